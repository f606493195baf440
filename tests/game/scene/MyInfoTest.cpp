// The player-info popup on the main scene, driven by clicks: its stats read the record and the
// character, it follows the kills only while open, and its rebirth button pays the coins, resets the
// run and keeps the rest, saved in one write, behind the fade; a refused or cancelled rebirth changes
// nothing. The record's battle points follow the kills and survive a save and a fresh run.
#include "game/scene/MainSceneFixture.h"

#include "core/NumberUtils.h"
#include "data/GameDataBase.h"
#include "player/UserInfo.h"
#include "features/BuffManager.h"
#include "ui/AlertPopup.h"
#include "ui/MyInfoPopup.h"

#include "engine/text/Format.h"
#include "engine/platform/Backend.h"
#include "engine/ui/UiDriver.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

using gametest::MainSceneTest;
using nlohmann::json;

class MyInfoTest : public MainSceneTest {
protected:
    static MyInfoPopup& popup() { return *dynamic_cast<MyInfoPopup*>(UIManager::instance().myInfoPopup.get()); }
    static AlertPopup& alert() { return *AlertPopup::instance; }
    // What a rebirth changes in a record, but the gold (the fight goes on and earns): the fields it
    // resets or pays, and the item levels.
    static json RunOf(const json& record) {
        json run;
        for (const char* field : {"rebirthCoin", "rebirthCount", "atkLv", "criRateLv", "criMulLv", "lastClearStage", "currentStage"})
            run[field] = record[field];
        for (const json& item : record["invenItemList"]) run["levels"].push_back(item["enchatCount"]);
        return run;
    }
    static json Run() { return RunOf(json::parse(user().GetStringData())); }
    json Stored() const { return json::parse(store->GetString("UserInfoKey")); }

    // A player well into a life: stats, counters, equipment, artifacts and item levels of every kind
    // (the levels: one at the top, one in the middle, one past the top), saved, then a fresh run on it.
    void PlayALongLife(int lastClear) {
        Play();
        UserInfo& u = user().userInfo();
        u.userName = "용사";
        u.gold = "987654321";
        u.ruby = 777;
        u.atkLv = 300;
        u.criRateLv = 40;
        u.criMulLv = 70;
        u.bestClearStage = 35;
        u.lastClearStage = lastClear;
        u.currentStage = lastClear - 1;
        u.killMonsterCount = 12345;
        u.rebirthCount = 2;
        u.rebirthCoin = 7;
        u.itemMasterCount = 4;
        u.itemUpgradeCount = 5;
        u.itemEnchantCount = 6;
        u.garchaCount = 8;
        u.buyedArtifacts = {1, 2};
        ASSERT_GE(u.invenItemList.size(), 3u);
        const int levels[] = {100, 57, 150};
        for (int i = 0; i < 3; ++i) {
            u.invenItemList[i]->enchatCount = levels[i];
            u.invenItemList[i]->stockCount = 3 + i;
            u.invenItemList[i]->isVisible = true;
        }
        u.equip_weapon = u.invenItemList[0]->itemIndex;
        ASSERT_TRUE(user().SaveData());
        Play();
        Seconds(1.0);  // the curtain has lifted
    }
    void Open() {
        Click("Hud/MyInfoButton");
        ASSERT_TRUE(popup().isShown());
    }
};

TEST_F(MyInfoTest, TheStatsReadWhatTheRecordAndTheCharacterHold) {
    PlayALongLife(19);
    Open();
    PlayerControl& p = *gm().player;
    EXPECT_EQ(Label("MyInfoPopup/Panel/Name/Value"), "용사");
    EXPECT_GT(gm().GetBattlePoint(), 0);
    EXPECT_EQ(user().battlePoint(), gm().GetBattlePoint());   // stored in the record on opening
    EXPECT_EQ(Label("MyInfoPopup/Panel/BattlePoint/Value"), engine::N(static_cast<long long>(gm().GetBattlePoint()), 0));
    EXPECT_EQ(Label("MyInfoPopup/Panel/Stats/BaseAtk/Value"), NumberUtils::GetDisplayString(p.atkDmg, 4, 2));
    EXPECT_EQ(Label("MyInfoPopup/Panel/Stats/CriticalAtk/Value"), NumberUtils::GetDisplayString(p.GetCriticalDmg(), 4, 2));
    EXPECT_EQ(Label("MyInfoPopup/Panel/Stats/CriticalRate/Value"), engine::N(static_cast<double>(p.criticalRate), 2) + "%");
    const float perSecond = (p.attackSpeed + BuffManager::instance().allBuffResult.speedBuff) / 10.0f;
    EXPECT_EQ(Label("MyInfoPopup/Panel/Stats/AtkSpeed/Value"), "초당 " + engine::N(static_cast<double>(perSecond), 2) + "회 공격");
    EXPECT_EQ(Label("MyInfoPopup/Panel/Stats/BonusGold/Value"), engine::N(user().GetAddGoldMul().ToInt64Saturated(), 2) + "%");
    EXPECT_EQ(Label("MyInfoPopup/Panel/Stats/KilledMonsters/Value"), engine::N(static_cast<long long>(user().GetMonsterKillCount()), 0));
    EXPECT_EQ(Label("MyInfoPopup/Panel/Stats/RebirthCount/Value"), "2");
    EXPECT_EQ(Label("MyInfoPopup/Panel/Rebirth/Coin/Value"), "--");   // 2-10 not beaten in this life

    Click("MyInfoPopup/Panel/CloseButton");
    EXPECT_FALSE(popup().isShown());
    Open();
    engine::ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(popup().isShown());
}

TEST_F(MyInfoTest, TheLabelsFollowTheKillsOnlyWhileOpen) {
    Play();
    Seconds(1.0);
    Open();
    const int kills = user().GetMonsterKillCount();
    KillNow();
    Frames(1);
    ASSERT_TRUE(popup().isShown());
    EXPECT_EQ(Label("MyInfoPopup/Panel/Stats/KilledMonsters/Value"), engine::N(static_cast<long long>(kills + 1), 0));
    EXPECT_EQ(Label("MyInfoPopup/Panel/BattlePoint/Value"), engine::N(static_cast<long long>(gm().GetBattlePoint()), 0));
    Click("MyInfoPopup/Panel/CloseButton");
    KillNow();
    Frames(1);
    EXPECT_EQ(user().GetMonsterKillCount(), kills + 2);
    EXPECT_EQ(popup().killedMonstesLabel->text(), engine::N(static_cast<long long>(kills + 1), 0));   // hidden: not followed
}

TEST_F(MyInfoTest, ARebirthBeforeTwoTenIsRefusedAndChangesNothing) {
    PlayALongLife(19);
    Open();
    const json record = Run();
    const BigInteger gold = user().gold();
    const std::string stored = store->GetString("UserInfoKey");
    Click("MyInfoPopup/Panel/Rebirth/RebirthButton");
    ASSERT_TRUE(alert().isShown());
    EXPECT_EQ(Label("AlertPopup/Panel/Message"), MyInfoPopup::REBIRTH_LOCKED_TEXT);
    Click("AlertPopup/Panel/Buttons/OkButton");
    EXPECT_FALSE(alert().isShown());
    Seconds(1.2);
    EXPECT_EQ(Run(), record);
    EXPECT_GE(user().gold(), gold);   // not reset: the fight went on
    EXPECT_EQ(store->GetString("UserInfoKey"), stored);
    EXPECT_EQ(user().currentStageIndex(), 18);
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 2-9");
}

TEST_F(MyInfoTest, ACancelledRebirthChangesNothing) {
    PlayALongLife(20);
    Open();
    EXPECT_NE(Label("MyInfoPopup/Panel/Rebirth/Coin/Value"), "--");
    const json record = Run();
    const BigInteger gold = user().gold();
    const std::string stored = store->GetString("UserInfoKey");
    Click("MyInfoPopup/Panel/Rebirth/RebirthButton");
    ASSERT_TRUE(alert().isShown());
    EXPECT_EQ(Label("AlertPopup/Panel/Title/Text"), "주의");
    EXPECT_EQ(Label("AlertPopup/Panel/Message"), MyInfoPopup::REBIRTH_WARNING);
    Click("AlertPopup/Panel/Buttons/CancelButton");
    EXPECT_FALSE(alert().isShown());
    Seconds(1.2);
    EXPECT_EQ(Run(), record);
    EXPECT_GE(user().gold(), gold);   // not reset: the fight went on
    EXPECT_EQ(store->GetString("UserInfoKey"), stored);
    EXPECT_TRUE(popup().isShown());
}

TEST_F(MyInfoTest, ARebirthPaysTheCoinsResetsTheRunKeepsTheRestInOneSave) {
    PlayALongLife(22);
    Open();
    const int battlePoint = gm().GetBattlePoint();
    const int coins = std::max(battlePoint / 2500000, 10);
    EXPECT_EQ(Label("MyInfoPopup/Panel/Rebirth/Coin/Value"), engine::N(static_cast<long long>(coins), 0));
    const json before = json::parse(user().GetStringData());
    const std::string storedBefore = store->GetString("UserInfoKey");

    Click("MyInfoPopup/Panel/Rebirth/RebirthButton");
    Click("AlertPopup/Panel/Buttons/OkButton");
    // Saved at once, in one save: the backup is the record stored before the rebirth, not a half step.
    const json after = Stored();
    EXPECT_EQ(store->GetString(UserDataManager::BACKUP_KEY), storedBefore);
    EXPECT_FALSE(engine::ui::IsClickable(*engine::ui::FindObject("MyInfoPopup/Panel/Rebirth/RebirthButton")));  // the curtain

    struct Change {
        const char* field;
        json value;   // null: as before
    };
    const Change table[] = {
        {"rebirthCoin", before["rebirthCoin"].get<int>() + coins},
        {"rebirthCount", 3},
        {"gold", "0"},
        {"atkLv", 1},
        {"criRateLv", 1},
        {"criMulLv", 1},
        {"lastClearStage", 0},
        {"currentStage", 0},
        {"userID", nullptr},
        {"userName", nullptr},
        {"ruby", nullptr},
        {"bestClearStage", nullptr},
        {"equip_weapon", nullptr},
        {"equip_armor", nullptr},
        {"equip_etc", nullptr},
        {"equip_wing", nullptr},
        {"equip_pet", nullptr},
        {"killMonsterCount", nullptr},
        {"battlePoint", battlePoint},   // what the popup stored on opening, unchanged by the rebirth
        {"itemMasterCount", nullptr},
        {"itemUpgradeCount", nullptr},
        {"itemEnchantCount", nullptr},
        {"garchaCount", nullptr},
        {"buyedArtifacts", nullptr},
        {"lastSaveTime", nullptr},      // the run's clock stands still
    };
    for (const Change& c : table) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(after[c.field], c.value.is_null() ? before[c.field] : c.value);
    }
    // The items: the levels below 100 start over, the copies and the visibility stay.
    const json& items = after["invenItemList"];
    ASSERT_EQ(items.size(), before["invenItemList"].size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const json& was = before["invenItemList"][i];
        const int level = was["enchatCount"].get<int>();
        EXPECT_EQ(items[i]["enchatCount"], level >= 100 ? level : 1);
        EXPECT_EQ(items[i]["stockCount"], was["stockCount"]);
        EXPECT_EQ(items[i]["isVisible"], was["isVisible"]);
        EXPECT_EQ(items[i]["itemIndex"], was["itemIndex"]);
    }
    EXPECT_EQ(items[0]["enchatCount"], 100);
    EXPECT_EQ(items[1]["enchatCount"], 1);
    EXPECT_EQ(items[2]["enchatCount"], 150);
    // Every field of the record is in the table or the items.
    EXPECT_EQ(after.size(), std::size(table) + 1);

    // Behind the curtain the scene reloads on the reset record.
    Seconds(1.2);
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 1-1");
    EXPECT_EQ(user().GetRebirthCount(), 3);
    EXPECT_EQ(user().atkLv(), 1);
    ASSERT_TRUE(WaitReady());
    EXPECT_EQ(monster().maxHP, BigInteger::TryParseTableCell(GameDataBase::instance().GetMonsterAtStage(1)->hp).value());
    Open();
    EXPECT_EQ(Label("MyInfoPopup/Panel/Stats/RebirthCount/Value"), "3");
    EXPECT_EQ(Label("MyInfoPopup/Panel/Rebirth/Coin/Value"), "--");
}

TEST_F(MyInfoTest, TheBattlePointsFollowTheKillsAndSurviveASaveAndAFreshRun) {
    Play();
    Seconds(1.0);
    KillOrdinaryMonsters(8);   // 7 kills add one point
    ASSERT_GT(gm().GetBattlePoint(), 0);
    EXPECT_EQ(user().battlePoint(), gm().GetBattlePoint());
    const int points = user().battlePoint();
    ASSERT_TRUE(user().SaveData());
    EXPECT_EQ(Stored()["battlePoint"], points);
    Play();
    EXPECT_EQ(user().battlePoint(), points);
}

}  // namespace
