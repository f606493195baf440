// Fixtures of the game tests: a headless engine with the data manager on an object of the scene,
// and (GameTest) an in-memory key-value store installed for the player record.
#pragma once

#include "data/GameDataBase.h"
#include "data/ShippedTables.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"
#include "player/UserDataManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace gametest {

// A GameDataBase on an object named "GameDataBase" of its own headless engine.
class DbHost {
public:
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 1234)};
    GameDataBase& db{engine.scenes().activeScene().CreateGameObject("GameDataBase").AddComponent<GameDataBase>()};
};

// The shipped tables in the scene's GameDataBase (a test may replace a table text before its first
// lookup), an empty in-memory store behind engine::Prefs, and the engine's fixed 1/60 s frames.
class GameTest : public ::testing::Test {
protected:
    GameTest() {
        engine::Prefs::Use(store.get());
        testdata::LoadShipped(host.db);
    }
    ~GameTest() override { engine::Prefs::Use(nullptr); }

    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::InMemory();
    DbHost host;
    GameDataBase& db = host.db;
    engine::Engine& engine = host.engine;

    static UserDataManager& user() { return UserDataManager::instance(); }
};

}  // namespace gametest
