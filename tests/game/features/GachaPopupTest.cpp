// The gacha as the player uses it: the HUD's button opens the store, a draw pays in rubies, the
// result reveals the items one after another and offers further draws of the same category.
#include "game/scene/MainSceneFixture.h"

#include "data/GameDataBase.h"
#include "data/ItemDB.h"
#include "features/gacha/GachaItem.h"
#include "features/gacha/GachaResultPopup.h"
#include "features/gacha/GachaStorePopup.h"
#include "ui/NotiPopup.h"

#include "engine/ui/ObjectPool.h"
#include "engine/platform/Backend.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"

#include <nlohmann/json.hpp>

#include <map>

namespace {

namespace ui = engine::ui;

constexpr char STORE_ROW[] = "GachaStorePopup/Panel/Rows/";
constexpr char RESULT_BUTTONS[] = "GachaResultPopup/Panel/Buttons/";

class GachaPopupTest : public gametest::MainSceneTest {
protected:
    void Open(int rubies) {
        Play();
        user().userInfo().ruby = rubies;
        user().SaveData();
        gm().isGamePause = true;   // no loot comes in while the test counts items
        Seconds(1.0);
        Click("Hud/GachaButton");
        ASSERT_TRUE(shop().isShown());
    }
    static GachaStorePopup& shop() { return *dynamic_cast<GachaStorePopup*>(hud().gachaPopup.get()); }
    static GachaResultPopup& reveal() { return *shop().resultPopup; }
    static std::string Notice() {
        NotiPopup& noti = *NotiPopup::instance;
        return noti.isShown() && noti.currentMessage ? noti.currentMessage->message : std::string();
    }
    std::string Stored() const { return store->GetString("UserInfoKey"); }
    // Copies held of each item of a category.
    static std::map<int, int> Stock(std::string_view category) {
        std::map<int, int> stock;
        for (const auto& entry : user().GetInventItemsAtCategory(category)) stock[entry->itemIndex] = entry->stockCount;
        return stock;
    }
    static int Total(const std::map<int, int>& stock) {
        int n = 0;
        for (const auto& [id, count] : stock) n += count;
        return n;
    }
    static bool ButtonsShown() {
        const engine::GameObject* buttons = reveal().buttonArea.get();
        return buttons && buttons->activeInHierarchy();
    }
};

// Exactly the price buys: the rubies go to 0, the item is in the inventory and counted, and all of
// it is in the saved record, so a crash after paying loses nothing that was paid for.
TEST_F(GachaPopupTest, ADrawWithExactlyThePriceCreditsTheItemAndSavesItAll) {
    Open(25);
    const std::map<int, int> before = Stock("sword");
    Click(std::string(STORE_ROW) + "sword/Draw1Button");
    EXPECT_EQ(user().ruby(), 0);
    EXPECT_EQ(Total(Stock("sword")), Total(before) + 1);
    EXPECT_EQ(user().garchaCount(), 1);
    EXPECT_FALSE(shop().isShown());
    EXPECT_TRUE(reveal().isShown());
    EXPECT_EQ(Label("Hud/TopBar/Gem"), "0");

    const auto saved = nlohmann::json::parse(Stored());
    EXPECT_EQ(saved["ruby"], 0);
    EXPECT_EQ(saved["garchaCount"], 1);
    int savedSwords = 0;
    for (const auto& entry : saved["invenItemList"])
        if (entry["category"] == "sword") savedSwords += entry["stockCount"].get<int>();
    EXPECT_EQ(savedSwords, Total(before) + 1);
}

// Too few rubies for a draw, from the store and from the result: the notice, and nothing changes at
// all (rubies, items, the counter, the save); the result on screen stays.
TEST_F(GachaPopupTest, TooFewRubiesChangeNothing) {
    Open(24);
    const std::string saved = Stored();
    const std::map<int, int> before = Stock("armor");
    for (const char* button : {"Draw1Button", "Draw11Button"}) {
        Click(std::string(STORE_ROW) + "armor/" + button);
        EXPECT_EQ(Notice(), "루비가 부족합니다.") << button;
        EXPECT_TRUE(shop().isShown());
        EXPECT_FALSE(reveal().isShown());
    }
    EXPECT_EQ(user().ruby(), 24);
    EXPECT_EQ(user().garchaCount(), 0);
    EXPECT_EQ(Stock("armor"), before);
    EXPECT_EQ(Stored(), saved);

    // From the result: 25 rubies buy one item, then 11 more are 250.
    user().userInfo().ruby = 25 + 249;
    Click(std::string(STORE_ROW) + "armor/Draw1Button");
    ASSERT_TRUE(reveal().isShown());
    Seconds(1.1);
    ASSERT_TRUE(ButtonsShown());
    const std::string afterOne = Stored();
    const auto shown = reveal().shownItems().size();
    Click(std::string(RESULT_BUTTONS) + "Draw11Button");
    EXPECT_EQ(Notice(), "루비가 부족합니다.");
    EXPECT_EQ(user().ruby(), 249);
    EXPECT_EQ(user().garchaCount(), 1);
    EXPECT_EQ(Stored(), afterOne);
    EXPECT_TRUE(reveal().isShown());
    EXPECT_EQ(reveal().shownItems().size(), shown);
}

TEST_F(GachaPopupTest, ACategoryWithoutItemsDrawsNothing) {
    Open(1000);
    const std::string saved = Stored();
    shop().TryGacha_1("shield");
    EXPECT_EQ(Notice(), "뽑을 수 있는 아이템이 없습니다.");
    EXPECT_EQ(user().ruby(), 1000);
    EXPECT_EQ(user().garchaCount(), 0);
    EXPECT_EQ(Stored(), saved);
    EXPECT_FALSE(reveal().isShown());
}

// The eleven items come one after another, 0.1 s apart, in rows of 4, 4 and 3; the buttons follow
// 1.1 s after the eleventh.
TEST_F(GachaPopupTest, ElevenItemsAreRevealedOneAfterAnotherInThreeRows) {
    Open(250);
    Click(std::string(STORE_ROW) + "accessory/Draw11Button");
    ASSERT_TRUE(reveal().isShown());
    EXPECT_EQ(user().ruby(), 0);
    EXPECT_EQ(user().garchaCount(), 11);
    EXPECT_EQ(Label("GachaResultPopup/Panel/Category"), "악세서리");
    // The click's frame placed the first; each 0.1 s (6 frames) one more.
    EXPECT_EQ(reveal().shownItems().size(), 1u);
    Frames(6);
    EXPECT_EQ(reveal().shownItems().size(), 2u);
    Frames(6 * 9);
    ASSERT_EQ(reveal().shownItems().size(), 11u);
    std::map<float, int> rows;
    for (size_t i = 0; i < 11; ++i) {
        const GachaItem& item = *reveal().shownItems()[i];
        const glm::vec3 at = item.transform().localPosition();
        EXPECT_FLOAT_EQ(at.x, static_cast<float>(i % 4) * 300.0f - 500.0f) << i;
        EXPECT_FLOAT_EQ(at.y, 150.0f - static_cast<float>(i / 4) * 180.0f) << i;
        EXPECT_FLOAT_EQ(item.transform().localScale().x, 1.5f);
        EXPECT_EQ(item.item()->category, "accessory");
        ++rows[at.y];
    }
    EXPECT_EQ(rows, (std::map<float, int>{{150.0f, 4}, {-30.0f, 4}, {-210.0f, 3}}));
    EXPECT_FALSE(ButtonsShown());
    Frames(6 + 60 - 1);   // 1.1 s after the eleventh, less a frame
    EXPECT_FALSE(ButtonsShown());
    Frames(1);
    EXPECT_TRUE(ButtonsShown());
    for (const auto& item : reveal().shownItems()) EXPECT_TRUE(item->revealed());
}

// A draw of 56 from the result: 1200 rubies, ten to a row and a sixth row of six, and every item
// in the inventory at once.
TEST_F(GachaPopupTest, FiftySixMoreFromTheResult) {
    Open(25 + 1200);
    Click(std::string(STORE_ROW) + "wing/Draw1Button");
    const GachaItem& one = *reveal().shownItems().at(0);
    EXPECT_FLOAT_EQ(one.transform().localPosition().y, 80.0f);
    EXPECT_FLOAT_EQ(one.transform().localScale().x, 3.0f);
    Frames(59);
    EXPECT_FALSE(ButtonsShown());
    Frames(1);   // 1 s after the item
    ASSERT_TRUE(ButtonsShown());
    const int before = Total(Stock("wing"));
    Click(std::string(RESULT_BUTTONS) + "Draw56Button");
    EXPECT_EQ(user().ruby(), 0);
    EXPECT_EQ(user().garchaCount(), 57);
    EXPECT_EQ(Total(Stock("wing")), before + 56);   // credited before the reveal shows them
    EXPECT_EQ(reveal().resultCategory, "wing");
    Seconds(56 * 0.05 + 0.2);
    ASSERT_EQ(reveal().shownItems().size(), 56u);
    std::map<float, int> rows;
    for (const auto& item : reveal().shownItems()) ++rows[item->transform().localPosition().y];
    EXPECT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[210.0f], 10);
    EXPECT_EQ(rows[-290.0f], 6);
    EXPECT_FLOAT_EQ(reveal().shownItems()[55]->transform().localScale().x, 0.9f);
}

// Closing the result gives every revealed item back to the pool, also in the middle of a reveal,
// and the reveal does not go on.
TEST_F(GachaPopupTest, ClosingTheResultReturnsItsItemsToThePool) {
    Open(250 + 250);
    Click(std::string(STORE_ROW) + "sword/Draw11Button");
    Seconds(0.25);
    ASSERT_GE(reveal().shownItems().size(), 2u);
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(reveal().isShown());
    EXPECT_EQ(reveal().area->children().size(), 0u);
    Seconds(2.0);
    EXPECT_EQ(reveal().area->children().size(), 0u);
    // The next draw reuses the pooled items.
    engine::SpawnPool& pool = *engine::PoolManager::Pools("EffectPool");
    const int made = pool.createdCount();
    Click("Hud/GachaButton");
    Click(std::string(STORE_ROW) + "sword/Draw11Button");
    Seconds(1.0);
    EXPECT_EQ(reveal().shownItems().size(), 11u);
    EXPECT_LE(pool.createdCount(), made + 11 - 2);
    Seconds(1.5);
    Click(std::string(RESULT_BUTTONS) + "CloseButton");
    EXPECT_FALSE(reveal().isShown());
    EXPECT_EQ(reveal().area->children().size(), 0u);
}

// The reveal's colours by grade: the label and the tint in the grade's colour, the glow of its tier.
TEST_F(GachaPopupTest, EachGradeIsRevealedInItsColour) {
    Open(0);
    struct Case {
        int grade;
        engine::Color color;
        int particle;   // -1: none
    };
    const std::vector<const ItemDB*> swords = GameDataBase::instance().GetItemsCategory("sword");
    reveal().Show();
    for (const Case c : {Case{4, engine::Color::white, -1}, Case{5, engine::Color::yellow, 3},
                         Case{7, engine::Color::yellow, 3}, Case{8, engine::Color::green, 2},
                         Case{10, engine::Color::cyan, 1}, Case{11, engine::Color::cyan, 1},
                         Case{12, engine::Color::red, 0}, Case{14, engine::Color::red, 0}}) {
        SCOPED_TRACE(c.grade);
        const ItemDB* row = nullptr;
        for (const ItemDB* s : swords)
            if (s->grade == c.grade) row = s;
        ASSERT_NE(row, nullptr);
        GachaItem& item = *engine::PoolManager::Pools("EffectPool")->Spawn<GachaItem>(reveal().gachaItemPrefab, reveal().area.get());
        item.SetImage(*row);
        EXPECT_EQ(item.gradeLabel->color, c.color);
        EXPECT_EQ(item.effect->color, c.color);
        EXPECT_FLOAT_EQ(item.effect->factor(), 1.0f);
        EXPECT_EQ(std::string(item.gradeLabel->text()), std::string(GameDataConfig::GRADE_STRING[c.grade]));
        EXPECT_FALSE(item.gradeLabel->gameObject().activeSelf());
        for (int p = 0; p < 4; ++p) EXPECT_EQ(item.particles[p]->activeSelf(), p == c.particle) << p;
        Seconds(0.4 + 0.3 + 0.05);
        EXPECT_FLOAT_EQ(item.effect->factor(), 0.0f);
        EXPECT_TRUE(item.revealed());
    }
}

TEST_F(GachaPopupTest, TheStoreClosesAndShowsItsOdds) {
    Open(0);
    EXPECT_FALSE(shop().rateTablePanel->activeSelf());
    Click("GachaStorePopup/Panel/RateButton");
    EXPECT_TRUE(shop().rateTablePanel->activeSelf());
    Click("GachaStorePopup/Panel/RateTable");
    EXPECT_FALSE(shop().rateTablePanel->activeSelf());
    Click("GachaStorePopup/Panel/CloseButton");
    EXPECT_FALSE(shop().isShown());
    Click("Hud/GachaButton");
    ASSERT_TRUE(shop().isShown());
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(shop().isShown());
}

}  // namespace
