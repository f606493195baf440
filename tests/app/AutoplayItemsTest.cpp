// The autoplay's inventory round on the real main scene: it merges, equips the best and levels it,
// only by pressing the inventory's controls.
#include "app/Autoplay.h"
#include "game/scene/MainSceneFixture.h"

#include "player/UserInfo.h"

namespace {

using AutoplayItemsTest = gametest::MainSceneTest;

TEST_F(AutoplayItemsTest, ARoundMergesEquipsTheBestAndLevelsItWithinHalfTheGold) {
    Play();
    Seconds(1.0);
    gm().isGamePause = true;      // no kills: no loot, no gold but what is given here
    user().AddItemCount(2, 11);   // two merges into item 3, one copy left
    user().AddItemCount(5, 1);    // the best sword held
    user().AddItemCount(18, 1);   // an armour
    user().SetGold(BigInteger(200000));
    hud().UpdateUI();

    Autoplay player({.policy = AutoplayPolicy::Farm, .buyUpgrades = false});   // the items round alone
    for (int frame = 0; frame < 60 * 240 && player.counts().itemRounds < 2; ++frame) {
        Frames(1);
        player.Look();
    }
    const AutoplayCounts& c = player.counts();
    EXPECT_GE(c.itemRounds, 1);
    EXPECT_GE(c.itemMerges, 1);
    EXPECT_EQ(user().GetInvenItem(2)->stockCount, 1);
    EXPECT_EQ(user().GetInvenItem(3)->stockCount, 2);
    EXPECT_EQ(user().itemUpgradeCount(), 2);
    EXPECT_EQ(user().GetEquipIndex(UserDataManager::EQUIP_KIND::WEAPON), 5);
    EXPECT_EQ(user().GetEquipIndex(UserDataManager::EQUIP_KIND::ARMOR), 18);
    EXPECT_GE(c.itemEquips, 2);
    EXPECT_GE(c.itemLevelUps, 1);
    EXPECT_GT(user().GetInvenItem(5)->enchatCount, 1);
    EXPECT_EQ(user().itemEnchantCount(), c.itemLevelUps);   // below level 40 every roll succeeds
    EXPECT_GT(c.itemGold, 0.0);
    EXPECT_LE(c.itemGold, 100000.0 + 1e5 * c.itemRounds);   // half the gold of the first round, and later rounds' halves
    EXPECT_FALSE(UIManager::instance().inventoryPopup->isShown());   // closed after the round
}

}  // namespace
