/*
 * Builds the inventory popup, the recipe for its list rows, and the HUD button that opens it.
 * BuildInventoryPopup makes the frame, the tabs and the scroll list, and gives the popup a row
 * template; each run of that template makes one row and ties its labels, buttons and flashes to an
 * InvenItemCellView. A press or hold then calls the row's cell view, and a tab change calls the
 * popup. The labels for item data are built empty, and their texts come later through the pointers
 * stored in the cell view.
 */
#include "scene/InventoryPanel.h"

#include "features/item/InvenItemCellView.h"
#include "features/item/InvenPopup.h"
#include "scene/kit/Kit.h"
#include "ui/LongPressEventTrigger.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"
#include "engine/ui/Toggle.h"

#include <array>
#include <string>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

// Text on the window's panel: no shade.
kit::TextStyle OnPanel(float size, Color color, engine::TextAlign align = engine::TextAlign::MiddleLeft) {
    return {.size = size, .color = color, .align = align, .shade = kit::Shade::None};
}

engine::Label& Caption(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text,
                       float size, Color color, engine::TextAlign align) {
    return kit::Text(parent, std::move(name), layout, text, OnPanel(size, color, align));
}

engine::Button& RowButton(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text,
                          Color color, float fontSize = 32.0f) {
    return kit::ColouredButton(parent, std::move(name), layout, text,
                               {.face = color, .fontSize = fontSize, .radius = 22.0f, .rim = false,
                                .textShade = kit::Shade::None});
}

// One row of the list: its look, and its controls bound to the row's cell view.
engine::Template InvenCellTemplate() {
    // Runs once for each row object made, after InvenCellTemplate has returned, which works
    // because the lambda captures nothing. The view component is added early and its fields are
    // filled as the children appear, so they are not all set until near the end of the lambda.
    return [](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("InvenCell", parent);
        ui::Apply(*engine::RectTransform::Of(go), {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}});
        InvenItemCellView& cell = go.AddComponent<InvenItemCellView>();

        kit::RowCard(go);

        // The icon block, left.
        engine::GameObject& iconBlock = ui::MakeRect(go, "Icon", {.anchor = Anchor::Left, .pos = {34.0f, 0.0f},
                                                                  .size = {220.0f, 220.0f}});
        // The icon has its own component for the picture, grade and level; the cell view reaches
        // them through itemIcon. The picture is 188 in a block of 220, which leaves 16 of frame on
        // each side.
        InvenCellItem& block = iconBlock.AddComponent<InvenCellItem>();
        engine::Image& frame = ui::MakeImage(iconBlock, "Frame", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}},
                                             palette::IconFrame);
        frame.raycastTarget = false;
        frame.SetSprite(ui::RoundedRect({220, 220}, 28.0f, 0.0f));
        engine::Image& picture = ui::MakeImage(iconBlock, "Picture", {.anchor = Anchor::Center, .size = {188.0f, 188.0f}});
        picture.raycastTarget = false;
        block.icon = &picture;
        engine::Image& gradeBack = ui::MakeImage(iconBlock, "GradeBack", {.anchor = Anchor::TopLeft, .pos = {10.0f, -10.0f},
                                                                           .size = {84.0f, 52.0f}},
                                                 palette::GradeBadge);
        gradeBack.raycastTarget = false;
        gradeBack.SetSprite(ui::RoundedRect({84, 52}, 18.0f));
        block.gradeLabel = &Caption(gradeBack.gameObject(), "Grade", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}},
                                    "", 34.0f, palette::Title, engine::TextAlign::MiddleCenter);
        engine::Image& levelBack = ui::MakeImage(iconBlock, "LevelBack", {.anchor = Anchor::Bottom, .pos = {0.0f, 8.0f},
                                                                           .size = {150.0f, 44.0f}},
                                                 palette::LevelBadge);
        levelBack.raycastTarget = false;
        // A radius of 22 is half the badge's 44, so its ends are full half circles; the drawn size
        // repeats the rect's 150 by 44, and the two must be changed together.
        levelBack.SetSprite(ui::RoundedRect({150, 44}, 22.0f));
        block.enchantLabel = &Caption(levelBack.gameObject(), "Level", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}},
                                      "", 28.0f, Color::white, engine::TextAlign::MiddleCenter);
        cell.itemIcon = &block;

        // The name and the copies, then the bonus now and next.
        cell.itemNameLable = &Caption(go, "Name", {.anchor = Anchor::TopLeft, .pos = {286.0f, -34.0f}, .size = {520.0f, 56.0f}},
                                      "", 42.0f, Color::white, engine::TextAlign::MiddleLeft);
        cell.itemCountLable = &Caption(go, "Count", {.anchor = Anchor::TopLeft, .pos = {740.0f, -34.0f}, .size = {170.0f, 56.0f}},
                                       "", 34.0f, palette::Body, engine::TextAlign::MiddleRight);
        // The title, both values and the arrow share one parent, so they can be hidden together;
        // the arrow is not bound to the cell view by itself and simply follows that parent.
        cell.itemDiscription = &ui::MakeRect(go, "Description", {.anchor = Anchor::TopLeft, .pos = {286.0f, -100.0f},
                                                                 .size = {620.0f, 150.0f}});
        engine::GameObject& d = *cell.itemDiscription;
        cell.abilityTitle = &Caption(d, "AbilityTitle", {.anchor = Anchor::TopLeft, .size = {620.0f, 46.0f}}, "", 30.0f,
                                     palette::Muted, engine::TextAlign::MiddleLeft);
        cell.currentAbilityLable = &Caption(d, "Current", {.anchor = Anchor::TopLeft, .pos = {0.0f, -56.0f}, .size = {260.0f, 60.0f}},
                                            "", 40.0f, palette::Gold, engine::TextAlign::MiddleLeft);
        Caption(d, "Arrow", {.anchor = Anchor::TopLeft, .pos = {262.0f, -56.0f}, .size = {60.0f, 60.0f}}, "▶", 30.0f, palette::Muted,
                engine::TextAlign::MiddleCenter);
        cell.nextAbilityLable = &Caption(d, "Next", {.anchor = Anchor::TopLeft, .pos = {330.0f, -56.0f}, .size = {290.0f, 60.0f}},
                                         "", 40.0f, palette::Bonus, engine::TextAlign::MiddleLeft);

        // The controls, right: level up over equip; merge and merge all beside them.
        engine::Button& levelUp = RowButton(go, "LevelUpButton", {.anchor = Anchor::TopRight, .pos = {-262.0f, -30.0f},
                                                                   .size = {250.0f, 130.0f}},
                                            "", palette::Go);
        // The button's own text is left empty because three labels share its face: the fixed word
        // on top, the price in the middle, the rate at the bottom.
        engine::GameObject& l = levelUp.gameObject();
        Caption(l, "Caption", {.anchor = Anchor::Top, .pos = {0.0f, -8.0f}, .size = {240.0f, 44.0f}}, "강화", 32.0f, Color::white,
                engine::TextAlign::MiddleCenter);
        cell.requestGoldLable = &Caption(l, "Price", {.anchor = Anchor::Center, .pos = {0.0f, -6.0f}, .size = {240.0f, 44.0f}},
                                         "", 32.0f, palette::Gold, engine::TextAlign::MiddleCenter);
        cell.successRateLable = &Caption(l, "Rate", {.anchor = Anchor::Bottom, .pos = {0.0f, 6.0f}, .size = {240.0f, 34.0f}},
                                         "", 26.0f, palette::Body, engine::TextAlign::MiddleCenter);
        cell.levelUpBtn = &levelUp;
        // Equip and unequip take the same rectangle and are both left active here; unequip is made
        // later and so lies on top until one of them is switched off through equipBtn or
        // unequipBtn.
        engine::Button& equip = RowButton(go, "EquipButton", {.anchor = Anchor::BottomRight, .pos = {-262.0f, 30.0f},
                                                              .size = {250.0f, 96.0f}},
                                          "장착", palette::Reward, 34.0f);
        engine::Button& unequip = RowButton(go, "UnequipButton", {.anchor = Anchor::BottomRight, .pos = {-262.0f, 30.0f},
                                                                  .size = {250.0f, 96.0f}},
                                            "장착 해제", palette::Neutral, 34.0f);
        cell.equipBtn = &equip;
        cell.unequipBtn = &unequip;
        // The outer column is 220 wide and 28 from the edge, so the inner one starts at 28 + 220 +
        // 14 = 262, the offset used by the level-up and equip buttons. A new width here means a
        // new offset there.
        engine::Button& merge = RowButton(go, "MergeButton", {.anchor = Anchor::TopRight, .pos = {-28.0f, -30.0f},
                                                              .size = {220.0f, 130.0f}},
                                          "합성\n<size=24>5개 → 1개</size>", palette::Merge, 32.0f);
        cell.upgradeBtn = &merge;
        engine::Button& mergeAll = RowButton(go, "MergeAllButton", {.anchor = Anchor::BottomRight, .pos = {-28.0f, 30.0f},
                                                                    .size = {220.0f, 96.0f}},
                                             "모두 합성", palette::MergeAll, 32.0f);

        // The flashes of a level-up, over the row; then the cover of a kind never obtained.
        auto flash = [&](const char* name, Color color) -> LevelUpEffect& {
            // Each flash takes the layout, picture size and corner radius of the kit's row card,
            // so it follows the card's shape. It lets touches through to the buttons below and
            // stays inactive until something plays it.
            engine::Image& image = ui::MakeImage(go, name, kit::RowCardLayout(), color);
            image.raycastTarget = false;
            image.SetSprite(ui::RoundedRect(kit::ROW_CARD_PICTURE, kit::ROW_CARD_RADIUS));
            LevelUpEffect& effect = image.gameObject().AddComponent<LevelUpEffect>();
            effect.image = &image;
            image.gameObject().SetActive(false);
            return effect;
        };
        cell.successEffect = &flash("SuccessFlash", palette::SuccessFlash);
        cell.failEffect = &flash("FailFlash", palette::FailFlash);
        cell.unlockSpr = &kit::RowLock(go, "아직 획득하지 못한 아이템");

        // The bindings.
        engine::Ref<InvenItemCellView> ref = &cell;
        // The handlers copy ref, because cell is a local name that ends with this lambda while the
        // buttons live on, and they test it so that a press after the view is gone does nothing.
        levelUp.onClick = [ref] {
            if (ref) ref->TryLevelUp();
        };
        // One button has two uses: a press calls TryLevelUp, a long hold turns OnAutoLevel on and
        // letting go turns it off. Both hold events are needed, since without the second nothing
        // here would end the repeating.
        auto& levelHold = levelUp.gameObject().AddComponent<LongPressEventTrigger>();
        levelHold.onLongPress += [ref] {
            if (ref) ref->OnAutoLevel(true);
        };
        levelHold.onLongRelese += [ref] {
            if (ref) ref->OnAutoLevel(false);
        };
        equip.onClick = [ref] {
            if (ref) ref->Equip();
        };
        unequip.onClick = [ref] {
            if (ref) ref->Unequip();
        };
        merge.onClick = [ref] {
            if (ref) ref->TryUpgradeItem();
        };
        auto& mergeHold = merge.gameObject().AddComponent<LongPressEventTrigger>();
        mergeHold.onLongPress += [ref] {
            if (ref) ref->OnUpgradeItem(true);
        };
        mergeHold.onLongRelese += [ref] {
            if (ref) ref->OnUpgradeItem(false);
        };
        mergeAll.onClick = [ref] {
            if (ref) ref->TryAllItemUpgrade();
        };
        return go;
    };
}

}  // namespace

InvenPopup& BuildInventoryPopup(engine::GameObject& canvas, UIManager& ui) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "InventoryPopup", {.title = "인벤토리"});
    InvenPopup& popup = frame.root.gameObject().AddComponent<InvenPopup>();
    engine::Ref<InvenPopup> ref = &popup;
    engine::GameObject& p = frame.panel;

    // The tabs: one group, the first on; the list under them.
    engine::GameObject& tabs = ui::MakeRect(p, "Tabs", {.anchor = Anchor::Top, .pos = {0.0f, -124.0f}, .size = {1420.0f, 84.0f}});
    auto& group = tabs.AddComponent<engine::ToggleGroup>();
    const std::array<std::pair<const char*, const char*>, 4> names{
        {{"SwordTab", "무기"}, {"ArmorTab", "갑옷"}, {"AccessoryTab", "장신구"}, {"WingTab", "날개"}}};
    // Tabs are 345 wide and set 355 apart, so the fourth starts at 3 × 355 = 1065 and ends at
    // 1410, inside the bar's 1420. Each pair gives the object's name first and the shown text
    // second. tabButtons gets the tabs in this same order, so an index there means the same tab as
    // here.
    for (std::size_t i = 0; i < names.size(); ++i) {
        engine::Toggle& tab = kit::Tab(tabs, names[i].first, {.anchor = Anchor::Left, .pos = {float(i) * 355.0f, 0.0f},
                                                              .size = {345.0f, 84.0f}},
                                       names[i].second, i == 0);
        tab.SetGroup(&group);
        // Added after the tab has its first state and its group, so changes those two steps make
        // to this tab are not reported to the popup. The handler passes on isOn but not which tab
        // it came from; a switch changes two tabs, one off and one on, so it can call the popup
        // twice.
        tab.onValueChanged += [ref](bool isOn) {
            if (ref) ref->OnChangeTab(isOn);
        };
        popup.tabButtons.emplace_back(&tab);
    }

    engine::ScrollList& list = ui::MakeScrollList(p, "List", {.anchor = Anchor::Bottom, .pos = {0.0f, 28.0f},
                                                              .size = {1420.0f, 770.0f}});
    popup.scroller = &list;
    // This stores the function that makes rows, not a row; nothing is created in the list here.
    popup.cellViewPrefab = InvenCellTemplate();
    ui.inventoryPopup = &popup;
    return popup;
}

void BuildInventoryButton(engine::GameObject& hud, UIManager&) {
    engine::Button& button = kit::IconButton(hud, "InventoryButton", {.anchor = Anchor::Bottom, .pos = {0.0f, 36.0f},
                                                                       .size = {170.0f, 170.0f}},
                                             "Icons/sword_07", "인벤토리");
    // The manager is looked up when the button is pressed, so this builder may run before the
    // popup exists, as it does in BuildMainScene.
    button.onClick = [] { UIManager::instance().ShowInventoryPopup(); };
}
