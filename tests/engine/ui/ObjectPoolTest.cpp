/*
 * Checks that a spawn pool hands out instances, takes them back and reuses them in a clean state.
 * The fixture's template counts how often it builds an object, which tells a new instance from a
 * reused one. An instance moves from the spawn parent to the pool's own transform on despawn and
 * back again on the next spawn. Time-based cases rely on 60 frames a second.
 */
#include "UiFixture.h"

#include "engine/time/Tween.h"
#include "engine/ui/ObjectPool.h"

using engine::PoolManager;
using engine::SpawnPool;
using uitest::UiTest;
namespace ui = engine::ui;

namespace {

class ObjectPoolTest : public UiTest {
protected:
    ObjectPoolTest() : pool(PoolManager::Create(scene(), "EffectPool")) {
        area = &ui::MakeRect(root(), "GoldArea", {.anchor = Anchor::Center, .size = {400, 400}});
        // A sibling that is already there, so that being placed last among the children differs
        // from being placed first.
        ui::MakeRect(*area, "Other");
        // Builds one instance under the given parent and counts it. The object is created with a
        // RectTransform, which the static_cast below depends on.
        goldNumber = [this](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            ++made;
            GameObject& go = s.CreateGameObject<engine::RectTransform>("AddMoneyText", parent);
            ui::Apply(static_cast<engine::RectTransform&>(go.transform()), {.anchor = Anchor::Center, .size = {300, 60}});
            go.AddComponent<engine::Label>();
            return go;
        };
    }
    SpawnPool& pool;
    GameObject* area = nullptr;
    engine::Template goldNumber;
    int made = 0;
};

TEST_F(ObjectPoolTest, ADespawnedInstanceComesBackResetUnderTheNewParent) {
    GameObject& first = pool.Spawn(goldNumber, &area->transform());
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(pool.IsSpawned(first));
    EXPECT_EQ(first.transform().parent(), &area->transform());
    // Leaves the instance in a used state, so the checks after the next spawn can tell whether
    // position and scale were reset.
    first.transform().SetLocalPosition({0, 150, 0});  // it floated up and shrank
    first.transform().SetLocalScale({0.5f, 0.5f, 1});
    first.SetActive(true);

    pool.Despawn(first);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_FALSE(pool.IsSpawned(first));
    EXPECT_EQ(first.transform().parent(), &pool.transform());
    pool.Despawn(first);  // twice: harmless
    // The second despawn must not enter the instance twice, or two later spawns could receive the
    // same object.
    EXPECT_EQ(pool.despawnedCount(), 1);

    GameObject& again = pool.Spawn(goldNumber, &area->transform());
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(again.activeSelf());
    EXPECT_EQ(again.transform().GetSiblingIndex(), area->transform().childCount() - 1);
    EXPECT_EQ(again.transform().localPosition(), glm::vec3(0, 0, 0));
    EXPECT_EQ(again.transform().localScale(), glm::vec3(1, 1, 1));
    // The area is centred on a 1920 by 1080 canvas, so a 300 by 60 rect around (960, 540) starts
    // at 960 - 150 = 810 and 540 - 30 = 510.
    EXPECT_EQ(static_cast<engine::RectTransform&>(again.transform()).GetWorldRect(), (engine::Rect{810, 510, 300, 60}));

    // While one is out, another spawn makes a second; steady use after that makes no more.
    GameObject& second = pool.Spawn(goldNumber, &area->transform());
    EXPECT_NE(&second, &first);
    // Two instances are out, so the first round has to build a third; the other 19 rounds take
    // that one again. Hence three made and two still spawned.
    for (int i = 0; i < 20; ++i) {
        pool.Despawn(pool.Spawn(goldNumber, &area->transform()));
        Frames(1);
    }
    EXPECT_EQ(made, 3);
    EXPECT_EQ(pool.spawnedCount(), 2);
    EXPECT_EQ(pool.createdCount(), 3);
}

TEST_F(ObjectPoolTest, DelayedDespawnsAndTheTweensOfAReturnedInstance) {
    GameObject& number = pool.Spawn(goldNumber, &area->transform());
    pool.Despawn(number, 0.5f);
    Frames(24);  // 0.4 s
    EXPECT_TRUE(pool.IsSpawned(number));
    // Together 36 frames, or 0.6 s, which is past the delay of 0.5 s.
    Frames(12);
    EXPECT_FALSE(pool.IsSpawned(number));

    // A delayed despawn is forgotten once the instance went back and came out again.
    GameObject& reused = pool.Spawn(goldNumber, &area->transform());
    pool.Despawn(reused, 0.5f);
    pool.Despawn(reused);
    // The pool's sole instance was just returned, so this spawn brings the same object back. The
    // 60 frames that follow run past the old delay, which must no longer apply to it.
    pool.Spawn(goldNumber, &area->transform());
    Frames(60);
    EXPECT_TRUE(pool.IsSpawned(reused));

    // A tween still running on it stops when it goes back: a reused instance starts clean.
    auto* label = reused.GetComponent<engine::Label>();
    bool finished = false;
    ui::Fade(*label, 0.0f, 1.0f).OnComplete([&] { finished = true; });
    Frames(10);
    pool.Despawn(reused);
    // Read after the despawn, so a later difference could come only from a fade that was still
    // running.
    const float alpha = label->alpha();
    Frames(90);
    EXPECT_FALSE(finished);
    EXPECT_EQ(label->alpha(), alpha);
}

TEST_F(ObjectPoolTest, PoolsAreFoundByNameAndKeepWhatIsNotTheirs) {
    EXPECT_EQ(PoolManager::Pools("EffectPool"), &pool);
    engine::LogCapture log;
    EXPECT_EQ(PoolManager::Pools("NoSuchPool"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "NoSuchPool"));

    GameObject& stranger = ui::MakeRect(root(), "Stranger");
    // An object the pool did not hand out is refused with an error and left as it was, active and
    // under its own parent.
    pool.Despawn(stranger);
    EXPECT_TRUE(stranger.activeSelf());
    EXPECT_EQ(stranger.transform().parent(), &root().transform());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Stranger"));

    // Named prefabs, made ahead of time.
    pool.AddPrefab("DemageText", goldNumber, 3);
    EXPECT_EQ(made, 3);
    GameObject* text = pool.Spawn("DemageText", &area->transform());
    ASSERT_NE(text, nullptr);
    // Spawning by name takes one of the three prepared instances, so nothing new is built.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(pool.Spawn("Nothing"), nullptr);
}

}  // namespace
