// The shipped content for the life of a test: LoadContent() of the real assets and an in-memory store
// behind engine::Prefs, both undone afterwards. Derive a fixture from it (after ::testing::Test): a
// base outlives the fixture's members, so an engine held as a member goes first.
#pragma once

#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "scene/Content.h"

#include "engine/assets/Resources.h"
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>

#include <memory>

namespace gametest {

struct ShippedContent {
    ShippedContent() {
        engine::Prefs::Use(store.get());
        const ContentResult content = LoadContent();
        EXPECT_TRUE(content.ok()) << content.error;
    }
    ~ShippedContent() {
        engine::Prefs::Use(nullptr);
        GameDataConfig::Dispose();
        WeaponDataScriptAble::Dispose();
        engine::Resources::Reset();
    }
    ShippedContent(const ShippedContent&) = delete;
    ShippedContent& operator=(const ShippedContent&) = delete;

    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::InMemory();
};

}  // namespace gametest
