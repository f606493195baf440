// The missions as the player meets them on the main scene: the HUD's button opens the list, a row
// shows a mission's progress and claims its rubies, a held button claims on by itself; the stored
// state meets the mission table, a damaged state is kept aside, and a claim is stored whole or not
// at all.
#include "game/scene/MainSceneFixture.h"

#include "engine/TestSupport.h"
#include "features/mission/MissionCellView.h"
#include "features/mission/MissionManager.h"
#include "features/mission/MissionPopup.h"
#include "ui/NotiPopup.h"

#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/platform/Backend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiDriver.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <map>
#include <string>

namespace {

namespace ui = engine::ui;
using engine::LogCapture;
using engine::LogLevel;
using nlohmann::json;

constexpr char CELLS[] = "MissionPopup/Panel/List/Content/Cell ";
constexpr char KEY[] = "MissionKey";

// The shipped table's rows, by index.
enum Row { KILL = 0, MASS_KILL = 1, REBIRTH = 2, GACHA = 3, ENCHANT = 4, MERGE = 5, MASTER = 6, ATK = 7, CRI = 8, CRI_RATE = 9 };

class MissionTest : public gametest::MainSceneTest {
protected:
    static MissionPopup& popup() { return *dynamic_cast<MissionPopup*>(hud().missionPopup.get()); }
    static MissionManager& missions() { return MissionManager::instance(); }
    static std::string Cell(int i, std::string_view part) { return CELLS + std::to_string(i) + "/" + std::string(part); }
    // The description with its colour tags, as the row holds it.
    static std::string Description(int i) {
        const engine::Label* label = ui::FindLabel(Cell(i, "Description"));
        return label ? std::string(label->text()) : "<no row " + std::to_string(i) + ">";
    }
    static engine::Button* RewardButton(int i) {
        engine::GameObject* go = ui::FindObject(Cell(i, "RewardButton"));
        return go ? go->GetComponent<engine::Button>() : nullptr;
    }
    static float Fill(int i) {
        engine::GameObject* go = ui::FindObject(Cell(i, "Progress/Fill"));
        return go ? go->GetComponent<engine::Image>()->fillAmount() : -1.0f;
    }
    static std::string Notice() {
        NotiPopup& noti = *NotiPopup::instance;
        return noti.isShown() && noti.currentMessage ? noti.currentMessage->message : std::string();
    }
    static std::string Table() { return engine::Resources::Load<engine::TextAsset>("tables/missionDB")->text; }
    // The shipped table as a stored state, with these levels.
    static std::string StateWith(const std::map<int, int>& levels) {
        json rows = json::parse(Table());
        for (const auto& [row, lv] : levels) rows[row]["lv"] = lv;
        return rows.dump();
    }
    json StoredMissions() const { return json::parse(store->GetString(KEY)); }
    int StoredRuby() const { return json::parse(store->GetString("UserInfoKey"))["ruby"].get<int>(); }

    // The game started (the curtain lifted, the fight paused so that no kill comes in by itself).
    void Start() {
        Play();
        gm().isGamePause = true;
        Seconds(1.0);
    }
    void Open() {
        Click("Hud/MissionButton");
        ASSERT_TRUE(popup().isShown());
    }
    void Hold(int i, double seconds) {
        engine::GameObject* button = ui::FindObject(Cell(i, "RewardButton"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(ui::PointerDown(*button));
        Seconds(seconds);
        ASSERT_TRUE(ui::PointerUp(*button));
        Frames(1);
    }
};

TEST_F(MissionTest, ANewPlayerSeesEveryMissionOfTheTableInProgress) {
    Start();
    Open();
    EXPECT_EQ(popup().dataList.size(), 10u);
    EXPECT_EQ(Label("MissionPopup/Panel/Title"), "미션");
    EXPECT_EQ(Description(KILL), "몬스터 처치 <color=white>[0/200]</color>");
    EXPECT_EQ(Description(REBIRTH), "환생 <color=white>[0/1]</color>");
    EXPECT_EQ(Label(Cell(KILL, "RewardButton/Reward")), "10");
    EXPECT_EQ(Label(Cell(MASS_KILL, "RewardButton/Reward")), "150");
    EXPECT_FALSE(RewardButton(KILL)->interactable());
    EXPECT_FLOAT_EQ(Fill(KILL), 0.0f);
    const engine::GameObject* icon = ui::FindObject(Cell(KILL, "IconFrame/Icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->GetComponent<engine::Image>()->sprite(), nullptr);
    // The ability levels start at 1.
    popup().scroller->JumpToDataIndex(ATK);
    Frames(1);
    EXPECT_EQ(Description(ATK), "공격력 레벨 <color=white>[1/50]</color>");
    EXPECT_EQ(ui::FindObject("Hud/MissionButton/Badge"), nullptr);   // nothing to claim: no red dot

    Click("MissionPopup/Panel/CloseButton");
    EXPECT_FALSE(popup().isShown());
    Open();
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(popup().isShown());
}

TEST_F(MissionTest, AKillMissionClaimsOneStepATimeAndEachClaimIsStored) {
    Start();
    user().userInfo().killMonsterCount = 450;
    const int rubies = user().ruby();
    Seconds(0.6);   // the badge looks twice a second
    EXPECT_NE(ui::FindObject("Hud/MissionButton/Badge"), nullptr);
    Open();
    EXPECT_EQ(Description(KILL), "몬스터 처치 <color=white>[450/200]</color>");
    EXPECT_FLOAT_EQ(Fill(KILL), 1.0f);
    ASSERT_TRUE(RewardButton(KILL)->interactable());

    Click(Cell(KILL, "RewardButton"));
    EXPECT_EQ(user().ruby(), rubies + 10);
    EXPECT_EQ(Label("Hud/TopBar/Gem"), engine::N(rubies + 10, 0));
    EXPECT_EQ(Description(KILL), "몬스터 처치 <color=white>[450/400]</color>");
    EXPECT_TRUE(RewardButton(KILL)->interactable());
    EXPECT_EQ(StoredMissions()[KILL]["lv"], 1);
    EXPECT_EQ(StoredRuby(), rubies + 10);

    Click(Cell(KILL, "RewardButton"));
    EXPECT_EQ(Description(KILL), "몬스터 처치 <color=white>[450/600]</color>");
    EXPECT_FLOAT_EQ(Fill(KILL), 0.75f);
    EXPECT_FALSE(RewardButton(KILL)->interactable());
    EXPECT_EQ(StoredMissions()[KILL]["lv"], 2);
    EXPECT_EQ(StoredRuby(), rubies + 20);

    // A tap on the button that is off pays nothing.
    Click(Cell(KILL, "RewardButton"));
    EXPECT_EQ(user().ruby(), rubies + 20);
    EXPECT_EQ(missions().claims(), 2);
    Seconds(0.6);
    EXPECT_EQ(ui::FindObject("Hud/MissionButton/Badge"), nullptr);

    // A fresh run goes on from the stored levels.
    Start();
    Open();
    EXPECT_EQ(Description(KILL), "몬스터 처치 <color=white>[450/600]</color>");
}

TEST_F(MissionTest, TheLastClaimShowsMaxAndAHeldButtonThenPaysNothingMore) {
    store->SetString(KEY, StateWith({{REBIRTH, 49}}));
    Start();
    user().userInfo().rebirthCount = 60;
    const int rubies = user().ruby();
    Open();
    EXPECT_EQ(Description(REBIRTH), "환생 <color=white>[60/50]</color>");
    Click(Cell(REBIRTH, "RewardButton"));
    EXPECT_EQ(user().ruby(), rubies + 100);
    EXPECT_EQ(Description(REBIRTH), "환생 max");
    EXPECT_EQ(Label(Cell(REBIRTH, "RewardButton/Reward")), "--");
    EXPECT_FLOAT_EQ(Fill(REBIRTH), 1.0f);
    EXPECT_FALSE(RewardButton(REBIRTH)->interactable());
    EXPECT_EQ(StoredMissions()[REBIRTH]["lv"], 50);

    // Held, the button at the top pays nothing.
    Hold(REBIRTH, 1.0);
    EXPECT_EQ(user().ruby(), rubies + 100);
    EXPECT_EQ(missions().missionInfoList[REBIRTH]->lv, 50);

    // Opened again, the finished mission is no longer listed.
    Click("MissionPopup/Panel/CloseButton");
    Open();
    EXPECT_EQ(popup().dataList.size(), 9u);
    EXPECT_EQ(Description(REBIRTH), "아이템 뽑기 <color=white>[0/11]</color>");
}

TEST_F(MissionTest, AHeldButtonClaimsEveryLevelReachedOneEveryFiftiethOfASecondThenIdles) {
    Start();
    user().userInfo().killMonsterCount = 2000;   // ten levels of 200
    const int rubies = user().ruby();
    Open();
    engine::GameObject* button = ui::FindObject(Cell(KILL, "RewardButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ui::PointerDown(*button));
    Seconds(0.45);   // past the hold threshold (0.4 s): the first claim at once
    EXPECT_GE(missions().missionInfoList[KILL]->lv, 1);
    EXPECT_LT(missions().missionInfoList[KILL]->lv, 10);
    Seconds(0.5);    // 25 more steps of 0.02 s: every level, and then nothing
    EXPECT_EQ(missions().missionInfoList[KILL]->lv, 10);
    ASSERT_TRUE(ui::PointerUp(*button));
    Frames(1);
    EXPECT_EQ(user().ruby(), rubies + 100);
    EXPECT_EQ(Description(KILL), "몬스터 처치 <color=white>[2000/2200]</color>");
    EXPECT_EQ(StoredMissions()[KILL]["lv"], 10);
    EXPECT_EQ(StoredRuby(), rubies + 100);

    // A release before the threshold is one tap.
    user().userInfo().killMonsterCount = 2600;
    Click("MissionPopup/Panel/CloseButton");
    Open();
    Hold(KILL, 0.1);
    EXPECT_EQ(missions().missionInfoList[KILL]->lv, 11);
}

TEST_F(MissionTest, TheRowsFollowTheKillsWhileOpenAndTheMasterCountIsTakenOnOpening) {
    Start();
    gm().isGamePause = false;
    user().userInfo().invenItemList[0]->enchatCount = 100;
    user().userInfo().invenItemList[1]->enchatCount = 120;
    Open();
    EXPECT_EQ(user().itemMasterCount(), 2);
    popup().scroller->JumpToDataIndex(MASTER);
    Frames(1);
    EXPECT_EQ(Description(MASTER), "아이템 마스터 <color=white>[2/1]</color>");
    popup().scroller->JumpToDataIndex(KILL);
    Frames(1);
    const int kills = user().GetMonsterKillCount();
    KillNow();
    Frames(1);
    const std::string shown = "몬스터 처치 <color=white>[" + std::to_string(kills + 1) + "/200]</color>";
    EXPECT_EQ(Description(KILL), shown);
    const engine::Label* row = ui::FindLabel(Cell(KILL, "Description"));
    ASSERT_NE(row, nullptr);
    Click("MissionPopup/Panel/CloseButton");
    KillNow();
    Frames(1);
    EXPECT_EQ(user().GetMonsterKillCount(), kills + 2);
    EXPECT_EQ(row->text(), shown);   // no kill reaches the hidden popup
}

TEST_F(MissionTest, AnAbilityMissionReachedBeforeARebirthWaitsForTheLevelAgain) {
    Start();
    user().SetAtkLv(60);
    Open();
    popup().scroller->JumpToDataIndex(ATK);
    Frames(1);
    EXPECT_EQ(Description(ATK), "공격력 레벨 <color=white>[60/50]</color>");
    EXPECT_TRUE(RewardButton(ATK)->interactable());
    Click("MissionPopup/Panel/CloseButton");
    user().Rebirth();
    Open();
    popup().scroller->JumpToDataIndex(ATK);
    Frames(1);
    EXPECT_EQ(Description(ATK), "공격력 레벨 <color=white>[1/50]</color>");
    EXPECT_FALSE(RewardButton(ATK)->interactable());
}

TEST_F(MissionTest, TheRewardIsShownWithDigitGrouping) {
    Start();
    Open();
    popup().dataList[KILL]->reward = 1500;
    popup().scroller->RefreshActiveCellViews();
    EXPECT_EQ(Label(Cell(KILL, "RewardButton/Reward")), "1,500");
}

// The table decides which missions there are; the stored state brings the levels. A player who saved
// before missions were added, renamed or dropped keeps every level and meets the new ones.
TEST_F(MissionTest, MissionsAddedToTheTableReachAPlayerWhoSavedBefore) {
    json old = json::array();
    json rows = json::parse(Table());
    old.push_back(rows[KILL]);
    old.back()["lv"] = 3;
    old.push_back(rows[GACHA]);
    old.back()["lv"] = 5;
    old.back()["title"] = "뽑기";          // renamed since
    old.back()["reward"] = 1;              // and paid less then
    old.push_back(json{{"id", "boss"}, {"title", "보스 처치"}, {"reward", 500}, {"lv", 2}, {"maxlv", 10}, {"requestValue", 0}});
    store->SetString(KEY, old.dump());
    {
        LogCapture log;
        Start();
        EXPECT_EQ(log.Count(LogLevel::Error, "MissionManager"), 0);
    }
    ASSERT_EQ(missions().missionInfoList.size(), 10u);
    EXPECT_EQ(missions().missionInfoList[KILL]->lv, 3);
    EXPECT_EQ(missions().missionInfoList[GACHA]->lv, 5);
    EXPECT_EQ(missions().missionInfoList[GACHA]->title, "아이템 뽑기");
    EXPECT_EQ(missions().missionInfoList[GACHA]->reward, 25);
    EXPECT_EQ(missions().missionInfoList[MASS_KILL]->lv, 0);
    user().userInfo().garchaCount = 66;
    Open();
    EXPECT_EQ(popup().dataList.size(), 10u);   // the unknown "boss" is not offered, even at a target of 0
    EXPECT_EQ(Description(GACHA), "아이템 뽑기 <color=white>[66/66]</color>");
    const int rubies = user().ruby();
    Click(Cell(GACHA, "RewardButton"));
    EXPECT_EQ(user().ruby(), rubies + 25);

    // The stored state now holds the table's missions, then the one kept aside, unchanged.
    const json stored = StoredMissions();
    ASSERT_EQ(stored.size(), 11u);
    EXPECT_EQ(stored[GACHA]["lv"], 6);
    EXPECT_EQ(stored[GACHA]["title"], "아이템 뽑기");
    EXPECT_EQ(stored[10], old[2]);
    EXPECT_EQ(missions().GetCurrentValue("boss"), 0);
}

struct Damaged {
    const char* text;   // nullptr: the whole number 7 under the key
    const char* why;
};

TEST_F(MissionTest, ADamagedStateIsKeptAsideTheMissionsStartFromTheTableAndNothingElseIsLost) {
    const Damaged cases[] = {
        {"[{\"id\":\"killMonster\",\"lv\":3", "not valid JSON"},
        {"{\"killMonster\":3}", "expected a JSON array"},
        {"[{\"id\":\"killMonster\",\"lv\":\"3\"}]", "field \"lv\""},
        {"[{\"id\":\"killMonster\",\"lv\":-4}]", "is negative"},
        {nullptr, "holds the number 7"},
    };
    for (const Damaged& c : cases) {
        const std::string what = c.text ? c.text : "7";
        game.reset();
        store->DeleteAll();
        // A player with rubies and kills, saved.
        Play();
        user().userInfo().ruby = 321;
        user().userInfo().killMonsterCount = 450;
        ASSERT_TRUE(user().SaveData());
        const std::string record = store->GetString("UserInfoKey");
        if (c.text) store->SetString(KEY, c.text);
        else store->SetInt(KEY, 7);

        LogCapture log;
        Start();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.why)) << what;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "MissionKey.damaged.1")) << what;
        EXPECT_EQ(store->GetString("MissionKey.damaged.1"), what) << what;
        EXPECT_EQ(store->GetString("UserInfoKey"), record) << what;
        EXPECT_EQ(user().ruby(), 321) << what;
        ASSERT_EQ(missions().missionInfoList.size(), 10u) << what;
        for (const auto& m : missions().missionInfoList) EXPECT_EQ(m->lv, 0) << what;

        // The game goes on: a claim stores a good state, and the copy stays.
        Open();
        Click(Cell(KILL, "RewardButton"));
        EXPECT_EQ(user().ruby(), 331) << what;
        EXPECT_EQ(StoredMissions()[KILL]["lv"], 1) << what;
        EXPECT_EQ(store->GetString("MissionKey.damaged.1"), what) << what;

        // The same damaged text again is not copied twice; another one gets the next key.
        if (c.text) store->SetString(KEY, c.text);
        else store->SetInt(KEY, 7);
        Start();
        EXPECT_FALSE(store->HasKey("MissionKey.damaged.2")) << what;
    }
}

TEST_F(MissionTest, AClaimThatIsNotAllowedChangesNothing) {
    store->SetString(KEY, StateWith({{REBIRTH, 50}}));
    Start();
    user().userInfo().killMonsterCount = 150;
    user().userInfo().rebirthCount = 80;
    ASSERT_TRUE(user().SaveData());
    ASSERT_TRUE(missions().SaveData());
    const std::string record = store->GetString("UserInfoKey");
    const std::string state = store->GetString(KEY);
    const int rubies = user().ruby();

    auto& list = missions().missionInfoList;
    auto stranger = std::make_shared<MissionInfo>(*list[KILL]);   // not one of the manager's missions
    stranger->requestValue = 1;
    auto unknown = std::make_shared<MissionInfo>(MissionInfo{"boss", "보스", 100, 0, 10, 0});
    list.push_back(unknown);   // even listed, an unknown counter reads 0 and never pays
    LogCapture log;
    EXPECT_FALSE(missions().Claim(list[KILL]));      // 150 of 200
    EXPECT_FALSE(missions().Claim(list[REBIRTH]));   // at its top
    EXPECT_FALSE(missions().Claim(stranger));
    EXPECT_FALSE(missions().Claim(unknown));
    EXPECT_FALSE(missions().Claim(nullptr));
    list.pop_back();
    EXPECT_EQ(user().ruby(), rubies);
    EXPECT_EQ(list[KILL]->lv, 0);
    EXPECT_EQ(list[REBIRTH]->lv, 50);
    EXPECT_EQ(store->GetString("UserInfoKey"), record);
    EXPECT_EQ(store->GetString(KEY), state);
    EXPECT_EQ(missions().claims(), 0);

    // By the controls: the button of a mission short of its target is off, and a press does nothing.
    Open();
    EXPECT_FALSE(RewardButton(KILL)->interactable());
    Hold(KILL, 0.6);
    EXPECT_EQ(user().ruby(), rubies);
    EXPECT_EQ(store->GetString(KEY), state);
}

// The rubies and the level are one write: when the store refuses the mission's text, the rubies are
// not stored either, the claim is taken back and the player is told.
TEST_F(MissionTest, AClaimTheStoreRefusesIsNotMadeAtAll) {
    enginetest::TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    auto opened = engine::KeyValueStore::Open(path, {.busyTimeoutMs = 0});
    ASSERT_TRUE(opened) << opened.error;
    engine::Prefs::Use(opened.store.get());
    Start();
    user().userInfo().killMonsterCount = 450;
    ASSERT_TRUE(user().SaveData());
    ASSERT_TRUE(missions().SaveData());
    const int rubies = user().ruby();
    const std::string record = opened.store->GetString("UserInfoKey");
    const std::string state = opened.store->GetString(KEY);

    // The store takes the record but refuses the missions' key, as a crash between two writes would
    // have left it.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.key = 'MissionKey' "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    Open();
    {
        LogCapture log;
        Click(Cell(KILL, "RewardButton"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot save"));
    }
    EXPECT_EQ(user().ruby(), rubies);
    EXPECT_EQ(missions().missionInfoList[KILL]->lv, 0);
    EXPECT_EQ(opened.store->GetString("UserInfoKey"), record);
    EXPECT_EQ(opened.store->GetString(KEY), state);
    EXPECT_TRUE(Notice().starts_with("저장할 수 없습니다.")) << Notice();
    EXPECT_EQ(Description(KILL), "몬스터 처치 <color=white>[450/200]</color>");
    EXPECT_TRUE(RewardButton(KILL)->interactable());

    // The retries of the record store what the player has, without the claim; once the store takes
    // writes again the claim goes through whole.
    Seconds(1.5);
    EXPECT_EQ(json::parse(opened.store->GetString("UserInfoKey"))["ruby"], rubies);
    ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    Click(Cell(KILL, "RewardButton"));
    EXPECT_EQ(user().ruby(), rubies + 10);
    EXPECT_EQ(json::parse(opened.store->GetString("UserInfoKey"))["ruby"], rubies + 10);
    EXPECT_EQ(json::parse(opened.store->GetString(KEY))[KILL]["lv"], 1);

    game.reset();
    engine::Prefs::Use(store.get());
}

TEST_F(MissionTest, ACloudTextReplacesTheLevelsOnlyWhenItReads) {
    Start();
    MissionManager& m = missions();
    EXPECT_TRUE(m.LoadDataFromString(StateWith({{KILL, 7}, {CRI, 3}})));
    EXPECT_EQ(m.missionInfoList[KILL]->lv, 7);
    EXPECT_EQ(m.missionInfoList[CRI]->lv, 3);
    LogCapture log;
    EXPECT_FALSE(m.LoadDataFromString("[{\"lv\":-1}]"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is negative"));
    EXPECT_EQ(m.missionInfoList[KILL]->lv, 7);
    EXPECT_TRUE(m.SaveData());
    EXPECT_EQ(StoredMissions()[CRI]["lv"], 3);
    EXPECT_EQ(m.GetStringData(), store->GetString(KEY));
}

TEST_F(MissionTest, TheAutosaveStoresTheMergedStateOnceAndOnlyChanges) {
    json rows = json::parse(Table());
    json old = json::array({rows[KILL]});
    old[0]["lv"] = 2;
    store->SetString(KEY, old.dump());
    Play({.isAutoSave = true});
    EXPECT_EQ(store->GetString(KEY), old.dump());   // nothing written at start
    Seconds(2.5);                                    // the mission autosave (2 s)
    const json stored = StoredMissions();
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored[KILL]["lv"], 2);
}

}  // namespace
