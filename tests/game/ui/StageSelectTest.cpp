// Stage select played through the main scene: the HUD's button, the pager, the rows and their go
// controls, clicked as a player does; a stage is entered through the scene reload.
#include "game/scene/MainSceneFixture.h"

#include "core/NumberUtils.h"
#include "data/GameDataBase.h"
#include "data/MonsterDB.h"
#include "ui/StagePopup.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/platform/Backend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollList.h"

#include <string>

namespace {

using engine::LogLevel;
namespace ui = engine::ui;

constexpr char POPUP[] = "StagePopup";

class StageSelectTest : public gametest::MainSceneTest {
protected:
    StageSelectTest() {
        Play();
        Seconds(1.0);   // the curtain has lifted
    }

    static StagePopup& popup() { return *dynamic_cast<StagePopup*>(UIManager::instance().stageSelectPopup.get()); }
    static std::string Row(int i, std::string_view part = {}) {
        std::string path = std::string(POPUP) + "/Panel/List/Content/Cell " + std::to_string(i);
        if (!part.empty()) path += "/" + std::string(part);
        return path;
    }
    static StageCellView& Cell(int i) { return *ui::FindObject(Row(i))->GetComponent<StageCellView>(); }
    static bool Locked(int i) {
        const engine::GameObject* cover = Cell(i).lockMask.get();
        return cover != nullptr && cover->activeSelf();
    }
    void Open() {
        Click("Hud/StageButton");
        ASSERT_TRUE(popup().isShown());
    }
    // A record as the boss kills leave it: stages up to `open` beaten into, `current` played.
    static void Progress(int open, int current) {
        user().SetLastClearStageIndex(open);
        user().SetCurrentStageIndex(current);
    }
    static bool Interactable(std::string_view path) { return ui::FindButton(path)->interactable(); }
};

TEST_F(StageSelectTest, ANewPlayerSeesTheFirstAreaWithOnlyTheFirstStageOpen) {
    Open();
    EXPECT_EQ(Label(std::string(POPUP) + "/Panel/Pager/AreaTitle"), "AREA no.1");
    EXPECT_FALSE(Interactable(std::string(POPUP) + "/Panel/Pager/PrevButton"));
    EXPECT_TRUE(Interactable(std::string(POPUP) + "/Panel/Pager/NextButton"));
    engine::ScrollList& list = *popup().scroller;
    EXPECT_EQ(list.numberOfCells(), 10);
    EXPECT_FLOAT_EQ(list.scrollPosition(), 0.0f);
    EXPECT_FALSE(Locked(0));
    EXPECT_TRUE(Locked(1));
    EXPECT_TRUE(Locked(2));
    EXPECT_EQ(Label(Row(0, "Level")), "LEVEL 1");
    const MonsterDB& first = *GameDataBase::instance().GetMonsterAtStage(1);
    EXPECT_EQ(Label(Row(0, "Gold")), "획득 Gold : " + NumberUtils::GetDisplayString(first.GetGold(), 4, 1));
    EXPECT_EQ(Label(Row(0, "Hp")), "체력 : " + NumberUtils::GetDisplayString(first.GetHP(), 4, 1));
    EXPECT_NE(Cell(0).thumb->sprite(), nullptr);
}

TEST_F(StageSelectTest, TheDescriptionNamesTheGradesTheStageDrops) {
    Progress(12, 11);
    Open();
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        const int stage = 10 + i;
        const std::string text = Label(Row(i, "Description"));
        EXPECT_EQ(text, StageCellView::LootText(stage));
        EXPECT_EQ(text.rfind("획득가능장비\n", 0), 0u);
        EXPECT_EQ(text.find("불러오기"), std::string::npos);
        EXPECT_EQ(text.find(std::to_string(stage)), std::string::npos);   // no raw index
        // Every grade the stage's monster can drop is named, and nothing else.
        for (const RootingRate& rate : GameDataBase::instance().GetMonsterAtStage(stage + 1)->GetRootableItemRates())
            if (rate.grade >= 1 && rate.grade <= 10 && rate.rate > 0) {
                EXPECT_NE(text.find(std::string(GameDataConfig::GRADE_STRING[rate.grade]) + "급"), std::string::npos);
            }
    }
    EXPECT_EQ(StageCellView::LootText(0), "획득가능장비\nD급");
}

TEST_F(StageSelectTest, OpensOnTheAreaOfTheCurrentStageWithTheStageBeforeItOnTop) {
    struct Case {
        int current;
        int area;
        int topCell;   // the row scrolled to the top
    } cases[] = {{25, 3, 4}, {20, 3, 0}, {21, 3, 0}, {29, 3, 7}, {79, 8, 7}, {12, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Progress(c.current, c.current);
        Open();
        EXPECT_EQ(Label(std::string(POPUP) + "/Panel/Pager/AreaTitle"), "AREA no." + std::to_string(c.area));
        EXPECT_FLOAT_EQ(popup().scroller->scrollPosition(), c.topCell * StagePopup::CELL_SIZE);
        Click(std::string(POPUP) + "/Panel/CloseButton");
        EXPECT_FALSE(popup().isShown());
    }
}

TEST_F(StageSelectTest, ThePagerWalksTheAreasAndStopsAtBothEnds) {
    Progress(12, 0);
    Open();
    const std::string next = std::string(POPUP) + "/Panel/Pager/NextButton";
    const std::string prev = std::string(POPUP) + "/Panel/Pager/PrevButton";
    Click(next);
    EXPECT_EQ(Label(std::string(POPUP) + "/Panel/Pager/AreaTitle"), "AREA no.2");
    EXPECT_TRUE(Interactable(prev));
    EXPECT_FALSE(Locked(2));   // stage 12
    EXPECT_TRUE(Locked(3));    // stage 13
    for (int i = 0; i < 6; ++i) Click(next);
    EXPECT_EQ(Label(std::string(POPUP) + "/Panel/Pager/AreaTitle"), "AREA no.8");
    EXPECT_FALSE(Interactable(next));
    popup().NextStage();   // past the last area: nothing
    EXPECT_EQ(popup().stageIndex, 7);
    popup().scroller->SetNormalizedScrollPosition(1.0f);
    Frames(1);
    EXPECT_EQ(Cell(9).stageIndex, 79);
    EXPECT_EQ(StageCellView::ThumbPath(79), "stage_thumb/8-10");
    EXPECT_EQ(StageCellView::ThumbPath(0), "stage_thumb/1-1");
    EXPECT_NE(Cell(9).thumb->sprite(), nullptr);
    for (int i = 0; i < 7; ++i) Click(prev);
    EXPECT_EQ(Label(std::string(POPUP) + "/Panel/Pager/AreaTitle"), "AREA no.1");
    popup().PrevStage();   // before the first area: nothing
    EXPECT_EQ(popup().stageIndex, 0);
}

TEST_F(StageSelectTest, AnOpenStageIsEnteredThroughTheSceneReload) {
    Progress(12, 0);
    // A handle, not an address: the reload may build the new manager where the old one was.
    engine::Ref<GameManager> before(gm());
    Open();
    Click(std::string(POPUP) + "/Panel/Pager/NextButton");
    Click(Row(1, "GoButton"));   // stage 11
    EXPECT_EQ(user().currentStageIndex(), 11);
    EXPECT_EQ(nlohmann::json::parse(engine::Prefs::GetString("UserInfoKey")).at("currentStage"), 11);
    Seconds(1.5);   // the fade out, the reload
    EXPECT_FALSE(before.IsAlive()) << "the scene was not reloaded";
    EXPECT_TRUE(GameManager::IsCreated());
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 2-2");
    ASSERT_TRUE(WaitReady());
    EXPECT_EQ(monster().maxHP, GameDataBase::instance().GetMonsterAtStage(12)->GetHP());
    EXPECT_FALSE(popup().isShown());   // the new scene's popup starts hidden
}

TEST_F(StageSelectTest, ALockedStageIsRefusedByTheCodeNotOnlyByItsCover) {
    Progress(12, 11);
    Open();
    // A handle, not an address: the reload may build the new manager where the old one was.
    engine::Ref<GameManager> before(gm());
    const std::string stored = engine::Prefs::GetString("UserInfoKey");
    ASSERT_TRUE(Locked(3));   // stage 13
    // The cover takes the player's press...
    EXPECT_FALSE(ui::IsClickable(*ui::FindObject(Row(3, "GoButton"))));
    // ...and the control itself refuses, pressed from code.
    engine::LogCapture log;
    ui::FindButton(Row(3, "GoButton"))->onClick.Invoke();
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Error notice: 잠긴 스테이지입니다."));
    EXPECT_EQ(user().currentStageIndex(), 11);
    EXPECT_EQ(engine::Prefs::GetString("UserInfoKey"), stored);
    // A stage past the last one is no stage at all.
    Cell(3).stageIndex = 80;
    Cell(3).OnClickGoBtn();
    Seconds(1.5);
    EXPECT_EQ(&gm(), before);   // no reload
    EXPECT_EQ(user().currentStageIndex(), 11);
}

TEST_F(StageSelectTest, ClosesWithItsCloseControlAndWithEscape) {
    Open();
    Click(std::string(POPUP) + "/Panel/CloseButton");
    EXPECT_FALSE(popup().isShown());
    Open();
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(popup().isShown());
}

}  // namespace
