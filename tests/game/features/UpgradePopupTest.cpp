// The ability upgrades as the player buys them: the HUD's button opens the list, its cells show the
// three abilities, a tap buys one level, a held control buys on by itself.
#include "game/scene/MainSceneFixture.h"

#include "core/NumberUtils.h"
#include "data/GameDataBase.h"
#include "data/UpgradeDB.h"
#include "features/upgrade/UpgradeCellView.h"
#include "features/upgrade/UpgradeManager.h"
#include "features/upgrade/UpgradePopup.h"
#include "ui/NotiPopup.h"

#include "engine/platform/Backend.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <nlohmann/json.hpp>

namespace {

namespace ui = engine::ui;
using Type = UpgradeCellViewData::UpgardeType;

constexpr char POPUP[] = "UpgradePopup";
constexpr char CELLS[] = "UpgradePopup/Panel/List/Content/Cell ";

class UpgradePopupTest : public gametest::MainSceneTest {
protected:
    // A record with these levels and this much gold, the game started and the popup opened.
    void Open(int atk = 1, int cri = 1, int rate = 1, const BigInteger& gold = 0) {
        Play();
        user().SetAtkLv(atk);
        user().SetCriLv(cri);
        user().SetCriRateLv(rate);
        user().SetGold(gold);
        user().SaveData();
        gm().isGamePause = true;   // no kill gold comes in while the test counts gold
        Seconds(1.0);              // the curtain has lifted
        Click("Hud/UpgradeButton");
        ASSERT_TRUE(popup().isShown());
    }
    static UpgradePopup& popup() { return *dynamic_cast<UpgradePopup*>(hud().upgradePopup.get()); }
    static std::string Cell(int i, std::string_view part) { return CELLS + std::to_string(i) + "/" + std::string(part); }
    static const UpgradeDB& Row(int level) { return *GameDataBase::instance().GetUpgreadData(level); }
    static std::string Notice() {
        NotiPopup& noti = *NotiPopup::instance;
        return noti.isShown() && noti.currentMessage ? noti.currentMessage->message : std::string();
    }
    std::string Stored() const { return store->GetString("UserInfoKey"); }
    // Holds the pointer down on a cell's upgrade control for `seconds`, then lets go.
    void Hold(int cell, double seconds) {
        engine::GameObject* button = ui::FindObject(Cell(cell, "UpgradeButton"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(ui::PointerDown(*button));
        Seconds(seconds);
        ASSERT_TRUE(ui::PointerUp(*button));
        Frames(1);
    }
};

TEST_F(UpgradePopupTest, ANewRecordShowsLevelOneOfEachAbility) {
    Open();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Label(Cell(i, "Level")), "LV. 1") << i;
    EXPECT_EQ(Label(Cell(0, "Title")), "공격력 강화");
    EXPECT_EQ(Label(Cell(1, "Title")), "치명타 공격력");
    EXPECT_EQ(Label(Cell(2, "Title")), "치명타 확률");
    EXPECT_EQ(Label(Cell(0, "Now")), NumberUtils::GetDisplayString(Row(1).GetAtkValue(), 4, 2));
    EXPECT_EQ(Label(Cell(0, "Next")), NumberUtils::GetDisplayString(Row(2).GetAtkValue(), 4, 2));
    EXPECT_EQ(Label(Cell(0, "UpgradeButton/Cost")), NumberUtils::GetDisplayString(Row(1).GetAtkCost(), 4, 4));
    EXPECT_EQ(Label(Cell(1, "Now")), "150 %");
    EXPECT_EQ(Label(Cell(1, "Next")), "160 %");
    EXPECT_EQ(Label(Cell(2, "Now")), "10.00 %");
    EXPECT_EQ(Label(Cell(2, "Next")), "10.05 %");
    EXPECT_EQ(Label(Cell(2, "UpgradeButton/Cost")), NumberUtils::GetDisplayString(Row(1).GetCriRateCost(), 4, 4));
    for (int i = 0; i < 3; ++i) {
        const engine::GameObject* icon = ui::FindObject(Cell(i, "Icon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->GetComponent<engine::Image>()->sprite(), nullptr) << i;
    }
}

TEST_F(UpgradePopupTest, ValuesReadInTheDevicesNumberFormat) {
    // Critical damage 1,500 % at level 136, critical rate 12.50 % at level 51.
    Open(1, 136, 51);
    EXPECT_EQ(Label(Cell(1, "Now")), "1,500 %");
    EXPECT_EQ(Label(Cell(2, "Now")), "12.50 %");
}

// The price label and the purchase ask the same question: gold equal to the price buys (and the
// price is white), one gold less buys nothing, changes nothing, says so and shows the price red.
TEST_F(UpgradePopupTest, GoldEqualToThePriceBuysOneGoldLessChangesNothing) {
    struct Case {
        int cell;
        int shortBy;
    };
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 0}, Case{1, 1}, Case{2, 0}, Case{2, 1}}) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " short by " << c.shortBy);
        store->DeleteAll();
        const int level = 40;
        Open(level, level, level);
        const UpgradeDB& row = Row(level);
        const BigInteger price = c.cell == 0 ? row.GetAtkCost() : c.cell == 1 ? row.GetCriCost() : row.GetCriRateCost();
        user().SetGold(price - BigInteger(c.shortBy));
        user().SaveData();
        hud().UpdateUI();   // as any change of gold does
        const engine::Label* cost = ui::FindLabel(Cell(c.cell, "UpgradeButton/Cost"));
        ASSERT_NE(cost, nullptr);
        EXPECT_EQ(cost->color, c.shortBy ? engine::Color::red : engine::Color::white);
        const std::string before = Stored();
        Click(Cell(c.cell, "UpgradeButton"));
        if (c.shortBy) {
            EXPECT_EQ(Notice(), "금액이 부족합니다.");
            EXPECT_EQ(user().gold(), price - BigInteger(1));
            EXPECT_EQ(Stored(), before);
            EXPECT_EQ(Label(Cell(c.cell, "Level")), "LV. 40");
        } else {
            EXPECT_EQ(Notice(), "");
            EXPECT_EQ(user().gold(), BigInteger(0));
            EXPECT_EQ(Label(Cell(c.cell, "Level")), "LV. 41");
            EXPECT_EQ(UpgradeManager::AbilityLevel(static_cast<Type>(c.cell)), 41);
            // Saved at once, and the HUD's gold follows.
            const auto saved = nlohmann::json::parse(Stored());
            EXPECT_EQ(saved["gold"], "0");
            EXPECT_EQ(saved[c.cell == 0 ? "atkLv" : c.cell == 1 ? "criMulLv" : "criRateLv"], 41);
            EXPECT_EQ(Label("Hud/TopBar/Gold"), "0");
        }
    }
}

TEST_F(UpgradePopupTest, AnAttackLevelStrengthensTheCharacterAtOnce) {
    Open(1, 1, 1, BigInteger(1000000));
    const BigInteger before = gm().player->atkDmg;
    Click(Cell(0, "UpgradeButton"));
    EXPECT_EQ(gm().player->atkDmg, Row(2).GetAtkValue());
    EXPECT_GT(gm().player->atkDmg, before);
    Click(Cell(1, "UpgradeButton"));
    EXPECT_EQ(gm().player->criticalAttackMultiDemage, Row(2).GetCriValue());
    Click(Cell(2, "UpgradeButton"));
    EXPECT_FLOAT_EQ(gm().player->criticalRate, Row(2).cri_rate);
}

// At its top an ability is not for sale, whatever gold the player has and whatever its row's price
// says: the next value and the price read "max", a tap tells the player the level is at its top,
// and nothing changes.
TEST_F(UpgradePopupTest, AnAbilityAtItsTopIsNotSold) {
    struct Case {
        int cell;
        int storedLevel;
        int shownLevel;
    };
    for (const Case c : {Case{2, 801, 801},     // the critical rate at its cap: the row's price is 0
                         Case{2, 1500, 1500},
                         Case{0, 2000, 2000},    // the last row
                         Case{1, 2000, 2000},
                         Case{0, 2500, 2000}}) { // a stored level past the cap reads as 2000
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " level " << c.storedLevel);
        store->DeleteAll();
        Open(c.storedLevel, c.storedLevel, c.storedLevel, BigInteger::Pow(10, 400));
        EXPECT_EQ(Label(Cell(c.cell, "Level")), "LV. " + std::to_string(c.shownLevel));
        EXPECT_EQ(Label(Cell(c.cell, "Next")), "max");
        EXPECT_EQ(Label(Cell(c.cell, "UpgradeButton/Cost")), "max");
        const std::string before = Stored();
        Click(Cell(c.cell, "UpgradeButton"));
        EXPECT_EQ(Notice(), "최고 레벨입니다.");
        EXPECT_EQ(user().gold(), BigInteger::Pow(10, 400));
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(UpgradeManager::AbilityLevel(static_cast<Type>(c.cell)), c.shownLevel);
    }
}

// Below the threshold a press is a tap: one level. Held past it, one level at once and one every
// 0.05 s until the release, and the release is not a tap as well.
TEST_F(UpgradePopupTest, AHeldControlBuysEveryTwentiethOfASecondUntilReleased) {
    Open(1, 1, 1, BigInteger::Pow(10, 60));
    Hold(0, 0.3);
    EXPECT_EQ(user().atkLv(), 2);

    // Held 0.4 s (the threshold) + 0.5 s: the long press fires in the first frame past 0.4 s, then
    // ten more levels in the 0.5 s after it (give or take the frame it started in).
    const int before = user().atkLv();
    Hold(0, 0.9);
    const int bought = user().atkLv() - before;
    EXPECT_GE(bought, 9);
    EXPECT_LE(bought, 11);
    EXPECT_EQ(Label(Cell(0, "Level")), "LV. " + std::to_string(user().atkLv()));
    // Nothing runs on after the release.
    const int released = user().atkLv();
    Seconds(0.5);
    EXPECT_EQ(user().atkLv(), released);
}

TEST_F(UpgradePopupTest, RunningOutOfGoldWhileHeldSaysSoOnceAndStops) {
    // Gold for exactly three levels of attack from level 1.
    Open();
    user().SetGold(Row(1).GetAtkCost() + Row(2).GetAtkCost() + Row(3).GetAtkCost());
    int notices = 0;
    engine::GameObject* button = ui::FindObject(Cell(0, "UpgradeButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ui::PointerDown(*button));
    std::string last;
    for (int f = 0; f < 120; ++f) {
        Frames(1);
        const std::string now = Notice();
        if (!now.empty() && last.empty()) ++notices;
        last = now;
    }
    EXPECT_EQ(user().atkLv(), 4);
    EXPECT_EQ(user().gold(), BigInteger(0));
    EXPECT_EQ(notices, 1);
    ASSERT_TRUE(ui::PointerUp(*button));
    Frames(1);
    EXPECT_EQ(user().atkLv(), 4);
}

TEST_F(UpgradePopupTest, ClosingThePopupStopsAHeldPurchase) {
    Open(1, 1, 1, BigInteger::Pow(10, 60));
    engine::GameObject* button = ui::FindObject(Cell(1, "UpgradeButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(ui::PointerDown(*button));
    Seconds(0.6);
    ASSERT_GT(user().criLv(), 1);
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(popup().isShown());
    const int level = user().criLv();
    Seconds(1.0);
    EXPECT_EQ(user().criLv(), level);
}

TEST_F(UpgradePopupTest, TheCloseControlAndEscapeCloseIt) {
    Open();
    Click("UpgradePopup/Panel/CloseButton");
    EXPECT_FALSE(popup().isShown());
    Click("Hud/UpgradeButton");
    ASSERT_TRUE(popup().isShown());
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(popup().isShown());
}

// The cells follow gold the player earns while the popup is open (UIManager::UpdateUI).
TEST_F(UpgradePopupTest, ThePriceTurnsWhiteWhenTheGoldArrives) {
    Open(1, 1, 1, 0);
    const engine::Label* cost = ui::FindLabel(Cell(0, "UpgradeButton/Cost"));
    ASSERT_NE(cost, nullptr);
    EXPECT_EQ(cost->color, engine::Color::red);
    hud().AddMoney(Row(1).GetAtkCost(), true);
    EXPECT_EQ(cost->color, engine::Color::white);
}

// The purchase operations of the manager, for a row the table lacks: refused, nothing changes.
TEST_F(UpgradePopupTest, ALevelWithoutARowIsRefused) {
    Open(0, 1, 1, BigInteger::Pow(10, 60));   // level 0: the table starts at 1
    const std::string before = Stored();
    EXPECT_EQ(UpgradeManager::instance().BuyAbilityLevel(Type::attack), AbilityPurchase::NoRow);
    EXPECT_FALSE(UpgradeManager::instance().UpgradePlayerAtk());
    EXPECT_EQ(user().atkLv(), 0);
    EXPECT_EQ(Stored(), before);
    Click(Cell(0, "UpgradeButton"));
    EXPECT_EQ(Notice(), "금액이 부족합니다.");
    EXPECT_EQ(Stored(), before);
}

}  // namespace
