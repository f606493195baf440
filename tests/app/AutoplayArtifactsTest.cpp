// The autoplay's artifacts on the real main scene: after a rebirth it buys and wears the artifacts
// that add the most, only by pressing the player info's and the artifact popup's controls, and
// before any rebirth it leaves them alone.
#include "app/Autoplay.h"
#include "game/scene/MainSceneFixture.h"

#include "player/UserInfo.h"

namespace {

using Kind = UserDataManager::EQUIP_KIND;

class AutoplayArtifactsTest : public gametest::MainSceneTest {
protected:
    void PlayWith(int rebirths, int coins) {
        Play();
        user().userInfo().rebirthCount = rebirths;
        user().userInfo().rebirthCoin = coins;
        ASSERT_TRUE(user().SaveData());
        Play();
        Seconds(1.0);
        gm().isGamePause = true;   // nothing but the artifacts changes
    }
    // Looks for a game time, the upgrades, the gacha and the inventory left out.
    AutoplayCounts PlayFor(double seconds) {
        Autoplay player({.policy = AutoplayPolicy::Farm, .buyUpgrades = false, .useInventory = false});
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            Frames(1);
            player.Look();
        }
        return player.counts();
    }
};

TEST_F(AutoplayArtifactsTest, AfterARebirthItBuysAndWearsWhatAddsTheMost) {
    // 75 coins: the golem (60 coins, five times the attack) adds more than any wing; with the 15
    // left, the feather wing (10 coins, a fifth more attacks); 5 coins are left.
    PlayWith(1, 75);
    const AutoplayCounts c = PlayFor(Autoplay::ARTIFACTS_EVERY + 30.0);
    EXPECT_EQ(user().userInfo().buyedArtifacts, (std::vector<int>{7, 1}));
    EXPECT_EQ(user().rebirthCoin(), 5);
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), 1);
    EXPECT_EQ(user().GetEquipIndex(Kind::PET), 7);
    EXPECT_EQ(c.artifactBuys, 2);
    EXPECT_EQ(c.artifactEquips, 2);
    EXPECT_NE(gm().player->myWingObject(), nullptr);
    EXPECT_NE(gm().player->myPetObject(), nullptr);
    EXPECT_FALSE(hud().artifactPopup->isShown());
    EXPECT_FALSE(hud().myInfoPopup->isShown());

    // The next rebirth's coins buy the next better ones at the next glance.
    user().userInfo().rebirthCount = 2;
    user().userInfo().rebirthCoin = 90;
    const AutoplayCounts more = PlayFor(Autoplay::ARTIFACTS_EVERY + 30.0);
    EXPECT_EQ(user().userInfo().buyedArtifacts, (std::vector<int>{7, 1, 4}));   // the phoenix (80); the dragon (120) is out of reach
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), 4);
    EXPECT_EQ(user().GetEquipIndex(Kind::PET), 7);
    EXPECT_EQ(user().rebirthCoin(), 10);
    EXPECT_EQ(more.artifactBuys, 1);
}

TEST_F(AutoplayArtifactsTest, BeforeAnyRebirthItNeverPressesTheArtifactButton) {
    PlayWith(0, 500);
    const AutoplayCounts c = PlayFor(2 * Autoplay::ARTIFACTS_EVERY + 30.0);
    EXPECT_TRUE(user().userInfo().buyedArtifacts.empty());
    EXPECT_EQ(user().rebirthCoin(), 500);
    EXPECT_EQ(c.artifactBuys, 0);
    EXPECT_EQ(c.alerts, 0);   // the "after a rebirth" alert never came up
    EXPECT_FALSE(hud().myInfoPopup->isShown());
}

}  // namespace
