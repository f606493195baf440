// The walking fighter: it walks to its target, stands, turns to it and attacks on its own delay.
#include "game/ContentFixture.h"
#include "game/scene/MainSceneFixture.h"

#include "battle/MoveChar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

class MoveCharTest : public ::testing::Test, protected gametest::ShippedContent {
protected:
    MoveCharTest() {
        game = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 7));
        game->LoadScene([this](engine::Scene& scene) {
            engine::GameObject& target = scene.CreateGameObject("Target");
            target.transform().SetPosition({10.0f, 0.0f, 4.0f});
            engine::GameObject& go = scene.CreateGameObject("Fighter");
            agent = &go.AddComponent<engine::NavMeshAgent>();
            animator = &go.AddComponent<engine::Animator>();
            animator->SetController(engine::Resources::Acquire<engine::AnimatorController>("Animators/Hero"));
            fighter = &go.AddComponent<MoveChar>();
            fighter->targetTran = &target.transform();
            targetObject = &target;
        });
        game->RunFrames(1);
    }
    ~MoveCharTest() override { game.reset(); }

    std::unique_ptr<engine::Engine> game;
    engine::NavMeshAgent* agent = nullptr;
    engine::Animator* animator = nullptr;
    MoveChar* fighter = nullptr;
    engine::GameObject* targetObject = nullptr;
};

TEST_F(MoveCharTest, ItWalksToItsTargetThenStandsAndAttacksEveryDelay) {
    game->RunFrames(30);
    EXPECT_GT(animator->GetFloat("RunSpeed"), 1.0f);   // on its way
    EXPECT_FALSE(animator->GetBool("IsBattle"));
    EXPECT_FALSE(fighter->isBattleMode);

    engine::LogCapture log;
    game->RunFor(6.0);   // 10.8 units at 3.5 per second, then the fight
    EXPECT_LT(glm::distance(fighter->transform().position(), targetObject->transform().position()), 0.01f);
    EXPECT_EQ(agent->velocity(), glm::vec3(0.0f));
    EXPECT_TRUE(animator->GetBool("IsBattle"));
    EXPECT_TRUE(fighter->isBattleMode);
    EXPECT_GE(log.Count(engine::LogLevel::Info, "attack"), 5);

    // Four attacks bring the attack index round to 0 again; the delay's remainder carries over.
    fighter->atkIdx = 0;
    fighter->atkDelayCount = 0.0f;
    int attacks = 0;
    log.Clear();
    while (log.Count(engine::LogLevel::Info, "attack") < 4 && attacks++ < 200) game->RunFrames(1);
    EXPECT_EQ(fighter->atkIdx, 0);
    EXPECT_LT(fighter->atkDelayCount, fighter->atkDelay);

    // The target moves away: the fighter leaves the battle and walks again.
    targetObject->transform().SetPosition({-10.0f, 0.0f, 4.0f});
    game->RunFrames(10);
    EXPECT_FALSE(fighter->isBattleMode);
    EXPECT_FALSE(animator->GetBool("IsBattle"));
    EXPECT_GT(animator->GetFloat("RunSpeed"), 0.1f);
}

TEST_F(MoveCharTest, EnteringTheBattleStartsTheCountAndTheIndexAtZero) {
    fighter->atkIdx = 2;
    fighter->atkDelayCount = 0.25f;
    fighter->SetBattleMode(true);   // entering
    EXPECT_TRUE(fighter->isBattleMode);
    EXPECT_EQ(fighter->atkIdx, 0);
    EXPECT_EQ(fighter->atkDelayCount, 0.0f);
    fighter->SetBattleMode(false);
    EXPECT_FALSE(fighter->isBattleMode);
    EXPECT_EQ(fighter->atkDelayCount, 0.0f);   // leaving changes nothing else
}

}  // namespace

namespace {

using HeroStanceTest = gametest::MainSceneTest;

// The character never walks: its model stands in the battle stance from the start.
TEST_F(HeroStanceTest, TheHeroStandsInTheBattleStance) {
    Play();
    engine::Animator* animator = gm().player->animator.get();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->GetBool("IsBattle"));
    EXPECT_EQ(animator->GetFloat("RunSpeed"), 0.0f);
}

}  // namespace
