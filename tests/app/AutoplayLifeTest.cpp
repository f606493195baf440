// The autoplay's long game on the real main scene: it rebirths a stalled life through the player
// info and moves between stages through the stage list, only by pressing their controls.
#include "app/Autoplay.h"
#include "game/scene/MainSceneFixture.h"

#include "data/GameDataBase.h"
#include "data/MonsterDB.h"
#include "data/UpgradeDB.h"

#include <vector>

namespace {

class AutoplayLifeTest : public gametest::MainSceneTest {
protected:
    // Starts the game on stage `stage`, open up to there, with an attack that kills an ordinary
    // monster of that stage in about `hits` blows: bosses (100 times the hit points, 30 s) are out
    // of reach.
    void StartOn(int stage, int hits) {
        Play();
        user().SetLastClearStageIndex(stage);
        const BigInteger hp = GameDataBase::instance().GetMonsterAtStage(stage + 1)->GetHP();
        int level = 1;
        while (level < 2000 && GameDataBase::instance().GetUpgreadData(level)->GetAtkValue() * hits < hp) ++level;
        user().SetAtkLv(level);
        gm().GotoStage(stage);
        Seconds(2.0);   // the fade and the reload
        ASSERT_EQ(user().currentStageIndex(), stage);
    }

    // Plays with the autoplay for at most `seconds` of game time, or until `done` says so; the
    // stages it played on, in order.
    template <typename Done>
    std::vector<int> Run(Autoplay& player, double seconds, Done done) {
        std::vector<int> stages{user().currentStageIndex()};
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !done(); ++frame) {
            Frames(1);
            player.Look();
            if (UserDataManager::IsCreated() && user().currentStageIndex() != stages.back())
                stages.push_back(user().currentStageIndex());
        }
        return stages;
    }
};

TEST_F(AutoplayLifeTest, AStalledLifeRebirthsThroughThePlayerInfoAfterAQuarterOfAnHour) {
    StartOn(25, 1);
    Autoplay player({.policy = AutoplayPolicy::Boss, .buyUpgrades = false, .useInventory = false});
    // Lost fights, but not yet stalled for long enough.
    Run(player, Autoplay::REBIRTH_STALL - 60.0, [] { return false; });
    EXPECT_GE(player.counts().bossLosses, 2);
    EXPECT_EQ(player.counts().rebirths, 0);
    EXPECT_EQ(user().GetRebirthCount(), 0);

    const std::vector<int> stages = Run(player, 600.0, [&] { return player.counts().rebirths > 0; });
    const AutoplayCounts& c = player.counts();
    ASSERT_EQ(c.rebirths, 1);
    EXPECT_EQ(user().GetRebirthCount(), 1);
    EXPECT_GE(c.rebirthCoins, Autoplay::REBIRTH_MIN_COINS);
    EXPECT_EQ(user().rebirthCoin(), c.rebirthCoins);   // the coins it read are the coins paid
    EXPECT_EQ(stages.back(), 0);                        // the new life starts at 1-1
    EXPECT_EQ(user().bestClearStageIndex(), 25);
    EXPECT_EQ(c.stageMoves, 0);                         // the farm was fast: no step back
    EXPECT_FALSE(UIManager::instance().myInfoPopup->isShown());
}

TEST_F(AutoplayLifeTest, BelowTwoTenThereIsNoRebirthToAskFor) {
    StartOn(12, 1);
    Autoplay player({.policy = AutoplayPolicy::Boss, .buyUpgrades = false, .useInventory = false});
    Run(player, Autoplay::REBIRTH_STALL + 600.0, [] { return false; });
    EXPECT_GE(player.counts().bossLosses, 2);
    EXPECT_EQ(player.counts().rebirths, 0);
    EXPECT_EQ(user().GetRebirthCount(), 0);
    EXPECT_EQ(player.counts().alerts, 0);   // it never pressed "환생" to be told
}

TEST_F(AutoplayLifeTest, ASlowFarmStepsBackAStageAcrossTheAreaAndComesBackUpForTheBoss) {
    // Stage index 30 (4-1): the stage before it, 3-10, is the last row of the area before.
    StartOn(30, 20);   // ten kills take well over a minute
    Autoplay player({.policy = AutoplayPolicy::Boss, .buyUpgrades = false, .useInventory = false});
    const std::vector<int> stages = Run(player, 900.0, [&] { return player.counts().stageMoves >= 2 && user().currentStageIndex() == 30; });
    ASSERT_EQ(player.counts().stageMoves, 2);
    ASSERT_EQ(stages, (std::vector<int>{30, 29, 30}));
    Run(player, 3.0, [] { return false; });   // the fade and the reload
    EXPECT_EQ(Label("Canvas/Hud/Stage"), "STAGE 4-1");
    EXPECT_GE(player.counts().bossLosses, 2);
    EXPECT_FALSE(UIManager::instance().stageSelectPopup->isShown());
    EXPECT_EQ(player.counts().rebirths, 0);
}

TEST_F(AutoplayLifeTest, TheFarmAndIdlePoliciesNeitherRebirthNorMove) {
    for (AutoplayPolicy policy : {AutoplayPolicy::Farm, AutoplayPolicy::Idle}) {
        SCOPED_TRACE(ToString(policy));
        StartOn(30, 20);
        Autoplay player({.policy = policy, .buyUpgrades = false, .useInventory = false});
        const std::vector<int> stages = Run(player, Autoplay::REBIRTH_STALL + 600.0, [] { return false; });
        EXPECT_EQ(player.counts().rebirths, 0);
        EXPECT_EQ(player.counts().stageMoves, 0);
        EXPECT_EQ(stages, std::vector<int>{30});
    }
}

}  // namespace
