/*
 * Checks how the player's record turns equipment, item counts, artifacts and rebirth into numbers.
 * The tests work through the UserDataManager that user() hands out, and one replaces the fixture's
 * item and artifact tables to get awkward fractions. Entries and the UserInfo come back as live
 * objects, so a test can change a field directly and read the effect through the manager. Some
 * setters write to the store and others do not, which decides where the rebirth test clears it.
 */
#include "engine/log/Log.h"
#include "game/GameFixture.h"
#include "player/UserDataManager.h"

#include <gtest/gtest.h>

using engine::LogLevel;
using Kind = UserDataManager::EQUIP_KIND;

namespace {

class Inventory : public gametest::GameTest {};

}  // namespace

// Two neutral values are in play: the BigInteger multipliers are percentages, so 100 means
// unchanged, while the artifact multiplier is a plain factor whose neutral value is 1. Empty slots
// are a normal state and log no error.
TEST_F(Inventory, NothingEquippedChangesNothing) {
    UserDataManager& u = user();
    engine::LogCapture log;
    EXPECT_EQ(u.GetAtkMul(), BigInteger(100));
    EXPECT_EQ(u.GetCriDmgMul(), BigInteger(100));
    EXPECT_EQ(u.GetAddGoldMul(), BigInteger(100));
    EXPECT_EQ(u.GetAddAtkSpeed(), 0);
    EXPECT_EQ(u.GetArtifcatAtkMul(), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(Inventory, EquipmentStatsFollowTheAbilityAndTheItemLevel) {
    // Items whose value times the level factor is not a whole number; the shipped level table has
    // abilityMul 1.5 at level 5.
    db.itemDB = R"([{"itemIndex":100,"category":"sword","ablity":"atk:12.5"},
                    {"itemIndex":101,"category":"sword","ablity":"cri:50"},
                    {"itemIndex":102,"category":"armor","ablity":"cri:12.5"},
                    {"itemIndex":103,"category":"accessory","ablity":"goldAdd:12.5"}])";
    // Artifact numbers lose their fraction. A pet's 300 percent becomes the factor 3, while 150
    // percent is 1.5 and is cut to 1, the same as having no pet; the wing's 2.9 becomes 2.
    db.artifactDB = R"([{"itemIndex":1,"category":"wing","ablity":"speed:2.9"},
                        {"itemIndex":5,"category":"pet","ablity":"atk:150"},
                        {"itemIndex":6,"category":"pet","ablity":"atk:300"}])";
    UserDataManager& u = user();
    // The listed items sit at level 5, where the factor is 1.5, so each 12.5 grows to 18.75 and
    // the sum is cut to 118. The wing and the pet have no entry in invenItemList: their stats need
    // only the equipped index.
    ASSERT_TRUE(u.LoadDataFromString(R"({"equip_weapon":100,"equip_armor":102,"equip_etc":103,"equip_wing":1,"equip_pet":6,
        "invenItemList":[{"category":"sword","itemIndex":100,"enchatCount":5},{"category":"sword","itemIndex":101,"enchatCount":5},
                         {"category":"armor","itemIndex":102,"enchatCount":5},{"category":"accessory","itemIndex":103,"enchatCount":5}]})"));
    EXPECT_EQ(u.GetAtkMul(), BigInteger(118));   // 12.5 x 1.5 + 100 = 118.75
    EXPECT_EQ(u.GetCriDmgMul(), BigInteger(118));
    EXPECT_EQ(u.GetAddGoldMul(), BigInteger(118));
    EXPECT_EQ(u.GetAddAtkSpeed(), 2);
    EXPECT_EQ(u.GetArtifcatAtkMul(), 3);
    u.GetInvenItem(100)->enchatCount = 1;   // the stats follow the level at once
    EXPECT_EQ(u.GetAtkMul(), BigInteger(113));   // 12.5 x 1.1 + 100
    u.SetEquipIndex(Kind::WEAPON, 101);     // a sword whose ability is not "atk"
    EXPECT_EQ(u.GetAtkMul(), BigInteger(100));
    u.EquipPet(5);
    EXPECT_EQ(u.GetArtifcatAtkMul(), 1);
    u.UnequipPet();
    u.UnequipWing();
    EXPECT_EQ(u.GetArtifcatAtkMul(), 1);
    EXPECT_EQ(u.GetAddAtkSpeed(), 0);
}

TEST_F(Inventory, EquipmentSlots) {
    UserDataManager& u = user();
    u.SetEquipIndex(Kind::WEAPON, 5);
    u.SetEquipIndex(Kind::ARMOR, 20);
    u.SetEquipIndex(Kind::ETC, 35);
    u.SetEquipIndex(Kind::WING, 50);
    u.SetEquipIndex(Kind::PET, 5);       // pets go through EquipPet only
    EXPECT_EQ(u.userInfo().equip_pet, -1);
    EXPECT_EQ(u.GetEquipIndex(Kind::ARMOR), 20);
    EXPECT_EQ(u.GetEquipIndex(Kind::ETC), 35);
    EXPECT_EQ(u.GetEquipIndex(Kind::WING), 50);
    // Weapon and pet were both given 5, but the pet call was ignored and left -1, so a 5 here can
    // come from the weapon slot alone.
    EXPECT_EQ(u.GetEquipIndex(static_cast<Kind>(9)), 5);   // outside the enum: the weapon slot
    // Pet 7 was not added with AddBuyedArtifact first: equipping does not ask for ownership.
    u.EquipPet(7);
    EXPECT_EQ(u.GetEquipIndex(Kind::PET), 7);
    u.EquipWing(3);
    EXPECT_EQ(u.GetEquipIndex(Kind::WING), 3);
}

TEST_F(Inventory, CountsAddRemoveAndReveal) {
    UserDataManager& u = user();
    auto entry = u.GetInvenItem(5);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->isVisible);
    u.AddItemCount(5, 0);                     // revealed without copies
    EXPECT_TRUE(entry->isVisible);
    EXPECT_EQ(entry->stockCount, 0);
    // Comparing the whole serialized record catches a change in any stored field, not just in the
    // counts.
    const std::string before = u.GetStringData();
    u.AddItemCount(60, 3);                    // no entry for the top wing: nothing happens
    EXPECT_EQ(u.GetStringData(), before);

    u.AddItemCount(5, 5);
    EXPECT_TRUE(u.RemoveItemCount(5, 5));
    EXPECT_EQ(entry->stockCount, 0);
    EXPECT_TRUE(entry->isVisible);            // stays visible at 0

    // Four copies against a request for five: a removal is all or nothing, so the stock stays at
    // 4.
    u.AddItemCount(5, 4);
    engine::LogCapture log;
    EXPECT_FALSE(u.RemoveItemCount(5, 5));
    EXPECT_EQ(entry->stockCount, 4);
    EXPECT_FALSE(u.RemoveItemCount(999, 1));
    // An index without an entry fails like a stock that is too small: false, one error line and
    // one info line, so two failures give two of both.
    ASSERT_EQ(log.Count(LogLevel::Error), 2);
    for (const auto& line : log.entries()) {
        if (line.level == LogLevel::Error) {
            EXPECT_EQ(line.text, "RemoveItemCount");
        }
    }
    EXPECT_EQ(log.Count(LogLevel::Info, "아이템이 부족합니다."), 2);
}

TEST_F(Inventory, ACategoryHoldsAtMost800Entries) {
    UserDataManager& u = user();
    InvenItem sword = InvenItem::Parser(*db.GetItem(2));
    // A new player starts with 14 swords, so the loop adds 786 more copies of item 2. Repeated
    // indexes are accepted, which means the limit counts entries and not distinct items.
    const size_t swords = u.GetInventItemsAtCategory("sword").size();
    EXPECT_EQ(swords, 14u);
    for (size_t i = swords; i < 800; ++i) ASSERT_TRUE(u.AddInvenItem(sword)) << i;
    EXPECT_FALSE(u.AddInvenItem(sword));
    EXPECT_EQ(u.GetInventItemsAtCategory("sword").size(), 800u);
    EXPECT_TRUE(u.AddInvenItem(InvenItem::Parser(*db.GetItem(20))));   // other categories are not full
}

TEST_F(Inventory, CategoryListsShareTheEntriesAndLogTheTotal) {
    UserDataManager& u = user();
    engine::LogCapture log;
    auto armor = u.GetInventItemsAtCategory("armor");
    ASSERT_EQ(armor.size(), 14u);
    EXPECT_EQ(armor.front()->itemIndex, 17);
    EXPECT_EQ(log.Count(LogLevel::Info, "55 inventory entries"), 1);
    EXPECT_TRUE(u.GetInventItemsAtCategory("Armor").empty());
    // One level is set through the category list and one through GetInvenItem; the count sees both
    // because the entries are shared. Levels 100 and 120 both count as master.
    armor[0]->enchatCount = 100;
    u.GetInvenItem(40)->enchatCount = 120;
    EXPECT_EQ(u.GetMasterItemCount(), 2);
    // Entries handed out stay valid after the record is replaced.
    ASSERT_TRUE(u.LoadDataFromString("{}"));
    EXPECT_EQ(armor[0]->enchatCount, 100);
    EXPECT_EQ(u.GetMasterItemCount(), 0);
}

TEST_F(Inventory, Artifacts) {
    UserDataManager& u = user();
    EXPECT_FALSE(u.CheckHasArtifact(3));
    u.AddBuyedArtifact(3);
    u.AddBuyedArtifact(3);   // owned once, however often it is added
    EXPECT_EQ(u.userInfo().buyedArtifacts, (std::vector<int>{3}));
    EXPECT_TRUE(u.CheckHasArtifact(3));
}

TEST_F(Inventory, RebirthPaysCoinsAndResetsTheRunOnly) {
    struct Case {
        int battlePoint, coins;
    };
    // One coin for every 2,500,000 battle points, with a floor of 10: 30,000,000 gives 12 and
    // 62,500,000 gives 25, while 24,999,999 would come to 9 and is lifted to 10.
    for (Case c : {Case{0, 10}, Case{24999999, 10}, Case{25000000, 10}, Case{30000000, 12}, Case{62500000, 25}}) {
        EXPECT_EQ(UserInfo::RebirthCoinAward(c.battlePoint), c.coins) << c.battlePoint;
    }

    UserDataManager& u = user();
    UserInfo& info = u.userInfo();
    info.gold = "999999";
    info.ruby = 40;
    info.atkLv = info.criRateLv = info.criMulLv = 300;
    u.SetLastClearStageIndex(25);
    u.SetCurrentStageIndex(24);
    // Setting the stage indexes has already saved the record. The store is emptied after those
    // calls, so that a key found at the end could only come from the calls below, Rebirth among
    // them.
    store->DeleteAll();
    info.rebirthCoin = 3;
    u.SetBattlePoint(62500000);
    u.EquipPet(6);
    u.SetEquipIndex(Kind::WEAPON, 5);
    u.AddBuyedArtifact(6);
    auto master = u.GetInvenItem(5);
    master->enchatCount = 100;
    master->stockCount = 2;
    // The counterpart to the item at level 100: a level of 57 goes back to 1, while stock and
    // visibility survive.
    auto middle = u.GetInvenItem(20);
    middle->enchatCount = 57;
    middle->stockCount = 9;
    middle->isVisible = true;

    u.Rebirth();
    // The 3 coins held plus the 25 earned by 62,500,000 battle points, which are not used up by
    // the payout.
    EXPECT_EQ(info.rebirthCoin, 28);
    EXPECT_EQ(u.GetRebirthCount(), 1);
    EXPECT_EQ(info.gold, "0");
    EXPECT_EQ(u.atkLv(), 1);
    EXPECT_EQ(u.criLv(), 1);
    EXPECT_EQ(u.criRateLv(), 1);
    EXPECT_EQ(u.lastClearStageIndex(), 0);
    EXPECT_EQ(u.currentStageIndex(), 0);
    EXPECT_EQ(u.bestClearStageIndex(), 25);
    EXPECT_EQ(u.ruby(), 40);
    EXPECT_EQ(u.GetEquipIndex(Kind::PET), 6);
    EXPECT_EQ(u.GetEquipIndex(Kind::WEAPON), 5);
    EXPECT_TRUE(u.CheckHasArtifact(6));
    EXPECT_EQ(u.battlePoint(), 62500000);
    EXPECT_EQ(master->enchatCount, 100);
    EXPECT_EQ(master->stockCount, 2);
    EXPECT_EQ(middle->enchatCount, 1);
    EXPECT_EQ(middle->stockCount, 9);
    EXPECT_TRUE(middle->isVisible);
    EXPECT_FALSE(store->HasKey("UserInfoKey"));   // not saved by itself
}
