/*
 * Checks two kinds of single instance: a component that lives in an engine's scenes, and an asset
 * loaded by class name through the resource registry. Both are reached through a static instance()
 * that fills a slot on first use and are given up with Dispose. The component goes only when a
 * frame ends, so those tests run a frame before looking at the slot. Slots, registry and counters
 * are global, so tests must reset what they rely on.
 */
#include "core/GameDataConfig.h"
#include "core/SingletonMono.h"
#include "core/SingletonScriptableObject.h"
#include "engine/assets/Resources.h"
#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"

#include <gtest/gtest.h>

namespace {

// Counts across tests, so a test that reads it sets it to zero first.
int g_destroyed = 0;

class Keeper : public SingletonMono<Keeper> {
public:
    int value = 7;

protected:
    void OnDestroy() override {
        // The override replaces the base handler, so the base must be called here for its own
        // teardown to run.
        SingletonMono<Keeper>::OnDestroy();
        ++g_destroyed;
    }
};

// A second manager class, used to show that each class has its own slot and object.
class Counter : public SingletonMono<Counter> {};

engine::EngineOptions Headless() { return engine::EngineOptions::Headless(1.0 / 60.0, 1); }

}  // namespace

TEST(SingletonMono, WithoutASceneObjectTheFirstAccessMakesAPersistentSingletonObject) {
    engine::Engine e(Headless());
    // Asking IsCreated does not create the manager; only instance() does.
    EXPECT_FALSE(Keeper::IsCreated());
    Keeper& k = Keeper::instance();
    EXPECT_TRUE(Keeper::IsCreated());
    EXPECT_EQ(k.value, 7);
    EXPECT_EQ(k.gameObject().name(), "Singleton");
    EXPECT_TRUE(k.gameObject().scene().isPersistent());
    EXPECT_EQ(&Keeper::instance(), &k);
    // It survives a scene load; a manager of another class gets its own object.
    e.LoadScene([](engine::Scene&) {});
    e.RunFrames(2);
    EXPECT_EQ(&Keeper::instance(), &k);
    EXPECT_NE(&Counter::instance().gameObject(), &k.gameObject());
}

TEST(SingletonMono, FindsTheManagerPlacedInTheScene) {
    engine::Engine e(Headless());
    Keeper* placed = nullptr;
    e.LoadScene([&](engine::Scene& s) {
        placed = &s.CreateGameObject("Managers").AddComponent<Keeper>();
        placed->value = 42;
    });
    EXPECT_FALSE(Keeper::IsCreated());   // nothing asked for it yet
    EXPECT_EQ(&Keeper::instance(), placed);
    EXPECT_EQ(Keeper::instance().value, 42);
    // An empty persistent scene proves that instance() adopted the placed component and made no
    // "Singleton" object beside it.
    EXPECT_EQ(e.scenes().persistentScene().objectCount(), 0u);
}

TEST(SingletonMono, DisposeAndDestructionEmptyTheSlotAndTheNextAccessMakesANewOne) {
    engine::Engine e(Headless());
    g_destroyed = 0;
    Keeper& first = Keeper::instance();
    // Differs from the default 7, so reading 7 from the second manager shows a fresh object and
    // not this one kept alive.
    first.value = 1;
    Keeper::Dispose();
    EXPECT_TRUE(Keeper::IsCreated());   // destruction happens at the end of the frame
    e.RunFrames(1);
    EXPECT_FALSE(Keeper::IsCreated());
    EXPECT_EQ(g_destroyed, 1);
    Keeper::Dispose();                  // nothing to dispose: no effect
    e.RunFrames(1);
    EXPECT_EQ(g_destroyed, 1);

    Keeper& second = Keeper::instance();
    EXPECT_EQ(second.value, 7);
    EXPECT_EQ(second.gameObject().name(), "Singleton");
    // Destroying the object itself empties the slot too.
    engine::Object::Destroy(second.gameObject());
    e.RunFrames(1);
    EXPECT_FALSE(Keeper::IsCreated());
    EXPECT_EQ(g_destroyed, 2);
}

TEST(SingletonMono, TheSlotNeverOutlivesItsEngine) {
    {
        engine::Engine first(Headless());
        Keeper::instance().value = 3;
    }
    // The engine was destroyed with its manager still in place and no Dispose call, so a slot left
    // filled would point at a dead object.
    EXPECT_FALSE(Keeper::IsCreated());
    engine::Engine second(Headless());
    EXPECT_EQ(Keeper::instance().value, 7);
    // The new manager must belong to the second engine's scenes, not just hold default values.
    EXPECT_EQ(&Keeper::instance().gameObject().scene().system(), &second.scenes());
}

namespace {

// Counts runs of the palette loader, which tells a cached asset from one loaded again.
int g_loads = 0;

class Palette : public SingletonScriptableObject<Palette> {
public:
    int colours = 0;
    static void Install(std::shared_ptr<Palette> p) { SetInstance(std::move(p)); }
};

// Starts each test with a zero load count and afterwards empties the palette slot and the resource
// registry, so that no loader or asset leaks into the next test.
class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() { g_loads = 0; }
    ~ResourcesTest() override {
        Palette::Dispose();
        engine::Resources::Reset();
    }
    static void RegisterPalette(int colours) {
        // The loader runs later, on first access, so it captures colours by value; a reference
        // would dangle once this function returns.
        engine::Resources::RegisterLoader("Palette", [colours]() -> std::unique_ptr<engine::Asset> {
            ++g_loads;
            auto p = std::make_unique<Palette>();
            p->colours = colours;
            return p;
        });
    }
};

}  // namespace

TEST_F(ResourcesTest, AnAssetIsLoadedOnceUnderItsSimpleClassName) {
    EXPECT_EQ(Palette::ResourceName(), "Palette");
    EXPECT_EQ(GameDataConfig::ResourceName(), "GameDataConfig");
    RegisterPalette(16);
    Palette* p = Palette::instance();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->colours, 16);
    EXPECT_EQ(Palette::instance(), p);
    // Releasing unused assets does not take it away from the game.
    engine::Resources::UnloadUnusedAssets();
    EXPECT_EQ(Palette::instance(), p);
    // Three accesses and a release of unused assets still cost a single load.
    EXPECT_EQ(g_loads, 1);
    // Dispose unloads it: the next access loads again.
    Palette::Dispose();
    // The new loader gives 32 where the old one gave 16, so the value itself shows that a fresh
    // load took place.
    RegisterPalette(32);
    EXPECT_EQ(Palette::instance()->colours, 32);
    EXPECT_EQ(g_loads, 2);
}

TEST_F(ResourcesTest, AMissingOrMistypedAssetIsEmptyAndLookedUpAgain) {
    engine::LogCapture log;
    EXPECT_EQ(Palette::instance(), nullptr);
    EXPECT_EQ(Palette::instance(), nullptr);
    // Two accesses log two errors: a miss is not remembered, which is why the palette registered
    // later in this test is found without a Dispose.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Palette"), 2);
    engine::Resources::RegisterText("Palette", "not a palette");   // a text asset under that name
    EXPECT_EQ(Palette::instance(), nullptr);
    RegisterPalette(8);
    ASSERT_NE(Palette::instance(), nullptr);
    EXPECT_EQ(Palette::instance()->colours, 8);
}

TEST_F(ResourcesTest, SetInstanceReplacesTheLoadedAsset) {
    RegisterPalette(16);
    ASSERT_NE(Palette::instance(), nullptr);
    auto own = std::make_shared<Palette>();
    own->colours = 5;
    Palette::Install(own);
    EXPECT_EQ(Palette::instance(), own.get());
    // The count stays at 1 from the first access: the installed asset is returned without running
    // the loader again.
    EXPECT_EQ(g_loads, 1);
}
