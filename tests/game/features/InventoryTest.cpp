// The inventory played through the main scene: the HUD's button, the tabs, the rows and their
// controls, clicked and held as a player does.
#include "game/scene/MainSceneFixture.h"

#include "core/NumberUtils.h"
#include "data/GameDataBase.h"
#include "features/item/InvenItemCellView.h"
#include "features/item/InvenPopup.h"
#include "features/item/ItemLevelUp.h"
#include "player/UserInfo.h"
#include "ui/AlertPopup.h"

#include "engine/log/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

#include <string>

namespace {

using engine::LogLevel;
namespace ui = engine::ui;
using Kind = UserDataManager::EQUIP_KIND;

constexpr char POPUP[] = "InventoryPopup";

class InventoryTest : public gametest::MainSceneTest {
protected:
    InventoryTest() {
        Play();
        Seconds(1.0);   // the curtain has lifted
    }

    static InvenPopup& popup() { return *dynamic_cast<InvenPopup*>(UIManager::instance().inventoryPopup.get()); }
    static std::string Row(int i, std::string_view part = {}) {
        std::string path = std::string(POPUP) + "/Panel/List/Content/Cell " + std::to_string(i);
        if (!part.empty()) path += "/" + std::string(part);
        return path;
    }
    static InvenItemCellView& Cell(int i) {
        return *ui::FindObject(Row(i))->GetComponent<InvenItemCellView>();
    }
    static InvenItem& Entry(int itemIndex) { return *user().GetInvenItem(itemIndex); }

    void Open() {
        Click("Hud/InventoryButton");
        ASSERT_TRUE(popup().isShown());
    }
    void Tab(const char* name) { Click(std::string(POPUP) + "/Panel/Tabs/" + name); }
    // Copies and gold as loot and kills would bring them, the rows refilled as the HUD does.
    void Give(int itemIndex, int copies) {
        user().AddItemCount(itemIndex, copies);
        hud().UpdateUI();
    }
    void SetGold(const BigInteger& gold) {
        user().SetGold(gold);
        hud().UpdateUI();
    }
    static UserInfo Saved() {
        UserInfo info;
        std::string why;
        EXPECT_TRUE(UserInfo::FromJson(engine::Prefs::GetString("UserInfoKey"), info, why)) << why;
        return info;
    }
    static const InvenItem* SavedEntry(const UserInfo& info, int itemIndex) {
        for (const auto& e : info.invenItemList)
            if (e && e->itemIndex == itemIndex) return e.get();
        return nullptr;
    }
    static BigInteger Price(int itemIndex) { return itemlevel::NextLevel(Entry(itemIndex))->price; }
    // Scrolls the list so that row i is at its top.
    void ShowRow(int i) {
        popup().scroller->JumpToDataIndex(i);
        Frames(1);
    }
    void Hold(const std::string& path, double seconds) {
        ASSERT_TRUE(ui::PointerDown(*ui::FindObject(path)));
        Seconds(seconds);
        ASSERT_TRUE(ui::PointerUp(*ui::FindObject(path)));
        Frames(1);
    }
};

TEST_F(InventoryTest, TheHudButtonOpensTheFirstTabAndTheCloseControlAndEscapeCloseIt) {
    EXPECT_FALSE(popup().isShown());
    Open();
    EXPECT_EQ(popup().currentCategory(), "sword");
    ASSERT_EQ(popup().invenList.size(), 14u);   // swords 2..15 of a new player
    EXPECT_TRUE(popup().tabButtons[0]->isOn());
    EXPECT_EQ(Cell(0).itemInfo->itemIndex, 2);
    // A new player holds nothing yet: every row is covered.
    EXPECT_TRUE(ui::FindObject(Row(0, "Locked")) != nullptr);

    Tab("WingTab");
    EXPECT_EQ(popup().currentCategory(), "wing");
    EXPECT_EQ(popup().invenList.size(), 13u);
    Tab("ArmorTab");
    EXPECT_EQ(Cell(0).itemInfo->itemIndex, 17);

    Click(std::string(POPUP) + "/Panel/CloseButton");
    EXPECT_FALSE(popup().isShown());
    Open();
    EXPECT_EQ(popup().currentCategory(), "sword");   // shown again on the first tab
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(popup().isShown());
}

TEST_F(InventoryTest, ARowShowsCopiesBonusPriceAndChance) {
    Give(2, 4);
    Open();
    EXPECT_EQ(ui::FindObject(Row(0, "Locked")), nullptr);
    EXPECT_EQ(Label(Row(0, "Count")), "[ <color=red>4</color>/5 ]");
    EXPECT_EQ(Label(Row(0, "Name")), "견습생의 검");
    EXPECT_EQ(Label(Row(0, "Description/AbilityTitle")), "공격력 증가");
    EXPECT_EQ(Label(Row(0, "Description/Current")), "4.40 %");   // 4 x 1.1 at level 1
    EXPECT_EQ(Label(Row(0, "Description/Next")), "4.80 %");
    EXPECT_EQ(Label(Row(0, "Icon/LevelBack/Level")), "Lv 1");
    EXPECT_EQ(Label(Row(0, "Icon/GradeBack/Grade")), GameDataConfig::GRADE_STRING[1]);
    EXPECT_EQ(Label(Row(0, "LevelUpButton/Rate")), "(100%)");
    Give(2, 1);
    EXPECT_EQ(Label(Row(0, "Count")), "[ 5/5 ]");

    // One comparison for the red price, the button and the purchase: exactly the price pays.
    const BigInteger price = Price(2);
    SetGold(price - 1);
    EXPECT_EQ(Label(Row(0, "LevelUpButton/Price")), "<color=red>" + NumberUtils::GetDisplayString(price, 4, 2) + "</color>");
    EXPECT_FALSE(ui::IsClickable(*ui::FindObject(Row(0, "LevelUpButton"))));
    SetGold(price);
    EXPECT_EQ(Label(Row(0, "LevelUpButton/Price")), NumberUtils::GetDisplayString(price, 4, 2));
    EXPECT_TRUE(ui::IsClickable(*ui::FindObject(Row(0, "LevelUpButton"))));
    Click(Row(0, "LevelUpButton"));
    EXPECT_EQ(Entry(2).enchatCount, 2);
    EXPECT_EQ(user().gold(), BigInteger(0));
}

TEST_F(InventoryTest, ALevelUpPaysRollsCountsAndIsSavedAtOnce) {
    Give(3, 1);
    Open();
    const BigInteger price = Price(3);
    SetGold(price * 3);
    Click(Row(1, "LevelUpButton"));
    EXPECT_EQ(Entry(3).enchatCount, 2);
    EXPECT_EQ(user().gold(), price * 2);
    EXPECT_EQ(user().itemEnchantCount(), 1);
    EXPECT_EQ(Label(Row(1, "Icon/LevelBack/Level")), "Lv 2");
    const UserInfo saved = Saved();
    EXPECT_EQ(SavedEntry(saved, 3)->enchatCount, 2);
    EXPECT_EQ(saved.itemEnchantCount, 1);   // the counter is in the same save
    EXPECT_EQ(saved.gold, (price * 2).ToString());

    // The character's attack follows the level of the equipped sword at once (from level 9 to 10
    // the bonus goes from 6 x 1.9 = 11.4 to 6 x 2.0 = 12: a whole percent more).
    Entry(3).enchatCount = 9;
    Click(Row(1, "EquipButton"));
    const BigInteger before = gm().player->atkDmg;
    SetGold(BigInteger(1000000000));
    Click(Row(1, "LevelUpButton"));
    EXPECT_GT(gm().player->atkDmg, before);
}

TEST_F(InventoryTest, RefusedOperationsChangeNothingAndSayWhy) {
    Give(2, 3);
    Give(15, 5);   // the top sword
    Give(4, 0);    // obtained once, no copy left
    Open();
    engine::LogCapture log;
    SetGold(Price(2) - 1);
    user().SaveData();
    const std::string stored = engine::Prefs::GetString("UserInfoKey");
    log.Clear();

    struct Case {
        const char* what;
        std::string path;
        const char* text;
    } cases[] = {
        {"level-up short of gold", Row(0, "LevelUpButton"), "Error notice: 금액이 부족합니다."},
        {"merge with too few copies", Row(0, "MergeButton"), "Error notice: 아이템이 부족합니다."},
        {"merge of the top grade", Row(13, "MergeButton"), "Notice: 최고 레벨입니다."},
        {"merge all of the top grade", Row(13, "MergeAllButton"), "Notice: 최고 레벨입니다."},
        {"equip without a copy", Row(2, "EquipButton"), "Error notice: 아이템이 부족합니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowRow(c.path.find("Cell 13") != std::string::npos ? 12 : c.path.find("Cell 2") != std::string::npos ? 1 : 0);
        const std::string record = user().GetStringData();
        log.Clear();
        // The level-up control is disabled when the gold is short: the cell's own handler is what a
        // press would reach once the price moved between the look and the press.
        if (c.path == Row(0, "LevelUpButton")) {
            Cell(0).TryLevelUp();
        } else {
            Click(c.path);
        }
        EXPECT_TRUE(log.Contains(LogLevel::Info, c.text));
        EXPECT_EQ(user().GetStringData(), record);
        EXPECT_EQ(engine::Prefs::GetString("UserInfoKey"), stored);
    }
}

TEST_F(InventoryTest, MergesTurnFiveCopiesIntoOneOfTheNextGradeAndAreSaved) {
    Give(2, 5);
    Open();
    Click(Row(0, "MergeButton"));
    EXPECT_EQ(Entry(2).stockCount, 0);
    EXPECT_EQ(Entry(3).stockCount, 1);
    EXPECT_TRUE(Entry(3).isVisible);
    EXPECT_EQ(user().itemUpgradeCount(), 1);
    EXPECT_EQ(Label(Row(1, "Count")), "[ <color=red>1</color>/5 ]");   // the next row follows
    UserInfo saved = Saved();
    EXPECT_EQ(SavedEntry(saved, 2)->stockCount, 0);
    EXPECT_EQ(SavedEntry(saved, 3)->stockCount, 1);
    EXPECT_EQ(saved.itemUpgradeCount, 1);

    Give(2, 12);
    Click(Row(0, "MergeAllButton"));
    EXPECT_EQ(Entry(2).stockCount, 2);
    EXPECT_EQ(Entry(3).stockCount, 3);
    EXPECT_EQ(user().itemUpgradeCount(), 3);
    saved = Saved();
    EXPECT_EQ(SavedEntry(saved, 3)->stockCount, 3);
    EXPECT_EQ(saved.itemUpgradeCount, 3);

    // A fresh start of the game reads it all back.
    Play();
    EXPECT_EQ(user().GetInvenItem(3)->stockCount, 3);
}

TEST_F(InventoryTest, MergingTheTopWingOfANewPlayerMakesItsEntry) {
    ASSERT_EQ(user().GetInvenItem(60), nullptr);
    Give(59, 5);
    Open();
    Tab("WingTab");
    ShowRow(12);
    ASSERT_EQ(Cell(12).itemInfo->itemIndex, 59);
    Click(Row(12, "MergeButton"));
    ASSERT_NE(user().GetInvenItem(60), nullptr);
    EXPECT_EQ(user().GetInvenItem(60)->stockCount, 1);
    EXPECT_TRUE(user().GetInvenItem(60)->isVisible);
    EXPECT_EQ(Entry(59).stockCount, 0);
    EXPECT_EQ(SavedEntry(Saved(), 60)->stockCount, 1);
    Tab("SwordTab");
    Tab("WingTab");
    EXPECT_EQ(popup().invenList.size(), 14u);
}

TEST_F(InventoryTest, AMergeOfEveryCopyOfTheEquippedItemAsksOnceAndUnequipsOnlyWhenItMerged) {
    Give(2, 10);
    Open();
    Click(Row(0, "EquipButton"));
    ASSERT_EQ(user().GetEquipIndex(Kind::WEAPON), 2);
    engine::LogCapture log;
    Click(Row(0, "MergeAllButton"));
    EXPECT_EQ(log.Count(LogLevel::Info, "합성시 아이템이 장착해제됩니다."), 1);
    ASSERT_EQ(AlertPopup::instance->messageList.size(), 1u);
    EXPECT_EQ(Entry(2).stockCount, 10);   // nothing yet

    // A held merge neither stacks a second question nor goes on asking.
    Hold(Row(0, "MergeButton"), 1.5);
    EXPECT_EQ(AlertPopup::instance->messageList.size(), 1u);
    EXPECT_EQ(Entry(2).stockCount, 10);

    // The copies went elsewhere before the answer: OK merges nothing and leaves the sword on.
    user().GetInvenItem(2)->stockCount = 4;
    Click("AlertPopup/Panel/Buttons/OkButton");
    EXPECT_EQ(AlertPopup::instance->messageList.size(), 0u);
    EXPECT_EQ(user().GetEquipIndex(Kind::WEAPON), 2);
    EXPECT_EQ(Entry(3).stockCount, 0);

    // Asked again with the copies there: OK merges and takes the sword off.
    user().GetInvenItem(2)->stockCount = 10;
    hud().UpdateUI();
    Click(Row(0, "MergeAllButton"));
    ASSERT_EQ(AlertPopup::instance->messageList.size(), 1u);
    Click("AlertPopup/Panel/Buttons/OkButton");
    EXPECT_EQ(Entry(2).stockCount, 0);
    EXPECT_EQ(Entry(3).stockCount, 2);
    EXPECT_EQ(user().GetEquipIndex(Kind::WEAPON), -1);
    EXPECT_EQ(gm().player->currentWeaponIndex(), 0);
    EXPECT_EQ(Saved().equip_weapon, -1);

    // With one copy more the merge leaves the item on.
    Give(3, 6);
    Click(Row(1, "EquipButton"));
    Click(Row(1, "MergeAllButton"));
    EXPECT_EQ(AlertPopup::instance->messageList.size(), 0u);
    EXPECT_EQ(Entry(3).stockCount, 3);
    EXPECT_EQ(user().GetEquipIndex(Kind::WEAPON), 3);
}

TEST_F(InventoryTest, EquipAndUnequipChangeTheHeroAtOnceAndAreSaved) {
    Give(6, 1);   // grade 5: a staff
    Open();
    ShowRow(4);
    Click(Row(4, "EquipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::WEAPON), 6);
    EXPECT_EQ(gm().player->currentWeaponIndex(), GameDataBase::instance().GetItem(6)->modelIndex);
    EXPECT_EQ(Saved().equip_weapon, 6);
    EXPECT_EQ(ui::FindObject(Row(4, "EquipButton")), nullptr);
    ASSERT_NE(ui::FindObject(Row(4, "UnequipButton")), nullptr);
    Click(Row(4, "UnequipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::WEAPON), -1);
    EXPECT_EQ(gm().player->currentWeaponIndex(), 0);
    EXPECT_EQ(Saved().equip_weapon, -1);

    Give(18, 1);
    Tab("ArmorTab");
    const BigInteger cri = gm().player->criticalAttackMultiDemage;
    Click(Row(1, "EquipButton"));
    EXPECT_EQ(Saved().equip_armor, 18);
    EXPECT_GT(gm().player->criticalAttackMultiDemage, cri);
}

TEST_F(InventoryTest, AHeldLevelUpRepeatsWhileGoldLastsAndStopsAtTheTop) {
    Give(2, 1);
    Open();
    SetGold(*BigInteger::TryParse("1000000000000000000000"));
    Hold(Row(0, "LevelUpButton"), 1.0 + 0.5);   // 1 s to take hold, then a level every 0.02 s
    const int level = Entry(2).enchatCount;
    EXPECT_GT(level, 15);
    EXPECT_EQ(user().itemEnchantCount(), level - 1 - 0);
    Frames(30);
    EXPECT_EQ(Entry(2).enchatCount, level);   // released: no more

    // Held to the top: it stops there, MAX twice, the control disabled.
    Entry(2).enchatCount = 99;
    hud().UpdateUI();
    Hold(Row(0, "LevelUpButton"), 2.0);   // at 40 % a roll, a level within the hold
    EXPECT_EQ(Entry(2).enchatCount, 100);
    EXPECT_EQ(user().itemMasterCount(), 1);   // the entries at the top, for the missions
    EXPECT_EQ(Saved().itemMasterCount, 1);
    EXPECT_EQ(Label(Row(0, "LevelUpButton/Price")), "MAX");
    EXPECT_EQ(Label(Row(0, "LevelUpButton/Rate")), "MAX");
    EXPECT_EQ(Label(Row(0, "Description/Next")), "");
    EXPECT_FALSE(ui::IsClickable(*ui::FindObject(Row(0, "LevelUpButton"))));
}

TEST_F(InventoryTest, AHeldMergeRepeatsAndStopsWhenTheCopiesRunOut) {
    Give(2, 27);
    Open();
    Hold(Row(0, "MergeButton"), 1.5);
    EXPECT_EQ(Entry(2).stockCount, 2);
    EXPECT_EQ(Entry(3).stockCount, 5);
    EXPECT_EQ(user().itemUpgradeCount(), 5);
}

TEST_F(InventoryTest, AnInventoryWingAddsItsShownSpeedAndWearsAWingModelBesideTheArtifacts) {
    Give(51, 1);   // grade 5, worn with the second artifact wing's model
    Open();
    Tab("WingTab");
    ShowRow(4);
    ASSERT_EQ(Cell(4).itemInfo->itemIndex, 51);
    EXPECT_EQ(Label(Row(4, "Description/AbilityTitle")), "공격속도 증가");
    EXPECT_EQ(Label(Row(4, "Description/Current")), "6.60 %");   // 6 x 1.1
    Click(Row(4, "EquipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), 51);
    EXPECT_FLOAT_EQ(gm().player->attackSpeed, 10.0f + 0.66f);   // 6.6 % of the base speed 10
    ASSERT_NE(gm().player->myWingObject(), nullptr);
    EXPECT_EQ(user().GetWingModelPath(), GameDataBase::instance().GetArtifact(2)->modelPath);
    EXPECT_EQ(Saved().equip_wing, 51);

    // An artifact id in the same slot still reads as that artifact (stored records and the
    // artifact popup are unchanged).
    user().EquipWing(3);
    gm().player->UpdatePlayerProperty();
    EXPECT_EQ(user().GetAddAtkSpeed(), 6);
    EXPECT_EQ(user().GetWingModelPath(), GameDataBase::instance().GetArtifact(3)->modelPath);
    hud().UpdateUI();
    ASSERT_NE(ui::FindObject(Row(4, "EquipButton")), nullptr);   // the item wing is off again
    Click(Row(4, "EquipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), 51);
    Click(Row(4, "UnequipButton"));
    EXPECT_EQ(user().GetEquipIndex(Kind::WING), -1);
    EXPECT_EQ(gm().player->myWingObject(), nullptr);
    EXPECT_FLOAT_EQ(gm().player->attackSpeed, 10.0f);
}

// Each sword's name says what its look is: a spear is a 창, an axe a 도끼, and so on.
TEST(ItemNames, EverySwordIsNamedForTheWeaponItShows) {
    gametest::ShippedContent content;
    engine::Engine engine(engine::EngineOptions::Headless(1.0 / 60.0, 1));
    engine.LoadScene([](engine::Scene& scene) { scene.CreateGameObject("GameDataBase").AddComponent<GameDataBase>(); });
    FillGameDataBase(GameDataBase::instance());
    const std::pair<const char*, const char*> kinds[] = {{"Spear", "창"}, {"Axe", "도끼"}, {"Staff", "지팡이"},
                                                         {"Hammer", "망치"}, {"Katana", "카타나"}, {"Sword", "검"}};
    int checked = 0;
    for (const ItemDB* row : GameDataBase::instance().GetItemsCategory("sword")) {
        const std::string& model = WeaponDataScriptAble::instance()->GetWeapon(row->modelIndex).weaponModel;
        for (auto [kind, noun] : kinds) {
            if (model.find(kind) == std::string::npos) continue;
            EXPECT_TRUE(row->name.ends_with(std::string(" ") + noun)) << row->name << " shows " << model;
            ++checked;
            break;
        }
    }
    EXPECT_EQ(checked, 15);
}

// A damaged or hand-edited record: negative copies, a level past 100, an unknown item id. The
// inventory shows it and refuses every operation on it without a crash, and nothing is made.
TEST_F(InventoryTest, ADamagedRecordNeverCrashesAndNeverMakesGoldOrItems) {
    {
        auto& list = user().userInfo().invenItemList;
        list.insert(list.begin(), std::make_shared<InvenItem>(InvenItem{"sword", 999, 5, 50, true}));   // unknown id
        Entry(2).stockCount = -7;
        Entry(2).isVisible = true;
        Entry(3).enchatCount = 150;
        Entry(3).stockCount = 3;
        Entry(3).isVisible = true;
        Entry(4).enchatCount = -4;
        Entry(4).stockCount = 1;
        Entry(4).isVisible = true;
        user().userInfo().equip_weapon = 999;
    }
    // A stored record with negative numbers is refused when it is read (it goes on from the backup);
    // the level past 100 and the unknown id read as they are. The record in play holds all of them.
    SetGold(BigInteger(1000000000));
    Open();
    ASSERT_EQ(popup().invenList.size(), 15u);
    struct Held {
        int itemIndex, stock, level;
    };
    auto snapshot = [] {
        std::vector<Held> held;
        for (const auto& e : user().userInfo().invenItemList) held.push_back({e->itemIndex, e->stockCount, e->enchatCount});
        return held;
    };
    const std::vector<Held> before = snapshot();
    const BigInteger goldBefore = user().gold();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ShowRow(row);
        for (const char* control : {"LevelUpButton", "MergeButton", "MergeAllButton", "EquipButton", "UnequipButton"}) {
            engine::GameObject* object = ui::FindObject(Row(row, control));
            if (object && ui::IsClickable(*object)) Click(Row(row, control));
            InvenItemCellView& cell = Cell(row);
            if (std::string_view(control) == "LevelUpButton") cell.TryLevelUp();
            if (std::string_view(control) == "MergeAllButton") cell.TryAllItemUpgrade();
            if (std::string_view(control) == "EquipButton") cell.Equip();
        }
        Hold(Row(row, "LevelUpButton"), 1.2);
    }
    // Nothing was made: no copies, no gold. Only the sound entry of the four (item 2, a level of its
    // own, even with a negative count) may have been bought levels; the others kept theirs.
    const std::vector<Held> now = snapshot();
    EXPECT_LE(user().gold(), goldBefore);
    ASSERT_EQ(now.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(now[i].stock, before[i].stock) << before[i].itemIndex;
        if (before[i].itemIndex != 2) {
            EXPECT_EQ(now[i].level, before[i].level) << before[i].itemIndex;
        }
    }
    EXPECT_EQ(user().itemUpgradeCount(), 0);
    EXPECT_EQ(user().itemEnchantCount(), user().GetInvenItem(2)->enchatCount - 1);
}

}  // namespace
