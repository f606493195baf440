// The autoplay's mission round on the real main scene: it opens the list only when the HUD's button
// shows something to claim, claims every step that can be claimed by tapping the rows' buttons, and
// closes the list.
#include "app/Autoplay.h"
#include "game/scene/MainSceneFixture.h"

#include "features/mission/MissionManager.h"
#include "player/UserInfo.h"

namespace {

using AutoplayMissionsTest = gametest::MainSceneTest;

TEST_F(AutoplayMissionsTest, ARoundClaimsEveryStepReachedDownTheWholeListAndCloses) {
    Play();
    Seconds(1.0);
    gm().isGamePause = true;   // the counters stay as they are set here
    UserInfo& u = user().userInfo();
    u.killMonsterCount = 1000;   // five steps of 200
    u.garchaCount = 22;          // two of 11
    u.itemUpgradeCount = 5;      // one of 5
    u.criRateLv = 120;           // two of 50: the last row of the list
    const int rubies = user().ruby();

    Autoplay player({.policy = AutoplayPolicy::Farm, .buyUpgrades = false, .useInventory = false});
    bool opened = false;   // the press opens the list a frame later
    for (int frame = 0; frame < 60 * 90 && !(opened && !hud().missionPopup->isShown()); ++frame) {
        Frames(1);
        player.Look();
        opened = opened || hud().missionPopup->isShown();
    }
    EXPECT_TRUE(opened);
    const AutoplayCounts& c = player.counts();
    EXPECT_EQ(c.missionRounds, 1);
    EXPECT_EQ(c.missionsClaimed, 10);
    EXPECT_FALSE(hud().missionPopup->isShown());
    const auto& m = MissionManager::instance().missionInfoList;
    EXPECT_EQ(m[0]->lv, 5);   // killMonster
    EXPECT_EQ(m[1]->lv, 0);   // the mass kill: 1000 of 5000
    EXPECT_EQ(m[3]->lv, 2);   // garcha
    EXPECT_EQ(m[5]->lv, 1);   // itemUpgrade
    EXPECT_EQ(m[9]->lv, 2);   // crirate
    EXPECT_EQ(user().ruby(), rubies + 5 * 10 + 2 * 25 + 15 + 2 * 15);
    EXPECT_FALSE(MissionManager::instance().AnyClaimable());

    // Nothing left to claim, no red dot: the list is not opened again.
    for (int frame = 0; frame < 60 * 130; ++frame) {
        Frames(1);
        player.Look();
    }
    EXPECT_EQ(player.counts().missionRounds, 1);
}

}  // namespace
