#include "scene/InventoryPanel.h"

#include "features/item/InvenItemCellView.h"
#include "features/item/InvenPopup.h"
#include "ui/LongPressEventTrigger.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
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

constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.66f};
constexpr Color kPanel{0.10f, 0.12f, 0.17f, 1.0f};   // opaque: the dim is not drawn under it
constexpr Color kRow{1.0f, 1.0f, 1.0f, 0.06f};
constexpr Color kTitle = Color::FromBytes(255, 208, 92);
constexpr Color kBody{0.92f, 0.93f, 0.96f, 1.0f};
constexpr Color kMuted{0.66f, 0.70f, 0.78f, 1.0f};
constexpr Color kGold = Color::FromBytes(255, 214, 74);
constexpr Color kGreen = Color::FromBytes(120, 230, 150);
constexpr Color kLevelUp = Color::FromBytes(56, 126, 240);
constexpr Color kEquip = Color::FromBytes(46, 168, 98);
constexpr Color kUnequip = Color::FromBytes(86, 96, 118);
constexpr Color kMerge = Color::FromBytes(168, 92, 220);
constexpr Color kTab{1.0f, 1.0f, 1.0f, 0.08f};
constexpr Color kTabOn = Color::FromBytes(255, 196, 64);
constexpr Color kClose = Color::FromBytes(214, 48, 56);

engine::Label& Caption(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text,
                       float size, Color color, engine::TextAlign align) {
    engine::Label& label = ui::MakeLabel(parent, std::move(name), layout, text, size);
    label.color = color;
    label.SetAlignment(align);
    label.SetWrap(false);
    label.raycastTarget = false;
    return label;
}

engine::Button& RowButton(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text,
                          Color color, float fontSize = 32.0f) {
    engine::Button& button = ui::MakeButton(parent, std::move(name), layout, text);
    engine::Image& face = *button.gameObject().GetComponent<engine::Image>();
    face.color = color;
    ui::Round(face, 22.0f, 0.28f);
    button.colors.disabled = Color{0.42f, 0.42f, 0.46f, 0.92f};
    if (engine::Transform* t = button.transform().Find("Text")) {
        engine::Label& label = *t->gameObject().GetComponent<engine::Label>();
        label.color = Color::white;
        label.SetFontSize(fontSize);
        label.SetWrap(false);
    }
    return button;
}

// One row of the list: its look, and its controls bound to the row's cell view.
engine::Template InvenCellTemplate() {
    return [](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("InvenCell", parent);
        ui::Apply(*engine::RectTransform::Of(go), {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}});
        InvenItemCellView& cell = go.AddComponent<InvenItemCellView>();

        engine::Image& back = ui::MakeImage(go, "Back", {.anchor = Anchor::Stretch, .size = {-16.0f, -20.0f}}, kRow);
        back.raycastTarget = false;
        // Laid out at the cell's own size when it is placed; the rounded picture is drawn at the size
        // a row has in the list.
        back.SetSprite(ui::RoundedRect({1380, 280}, 26.0f, 0.12f));

        // The icon block, left.
        engine::GameObject& iconBlock = ui::MakeRect(go, "Icon", {.anchor = Anchor::Left, .pos = {34.0f, 0.0f},
                                                                  .size = {220.0f, 220.0f}});
        InvenCellItem& block = iconBlock.AddComponent<InvenCellItem>();
        engine::Image& frame = ui::MakeImage(iconBlock, "Frame", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}},
                                             Color{0.03f, 0.04f, 0.07f, 0.9f});
        frame.raycastTarget = false;
        frame.SetSprite(ui::RoundedRect({220, 220}, 28.0f, 0.0f));
        engine::Image& picture = ui::MakeImage(iconBlock, "Picture", {.anchor = Anchor::Center, .size = {188.0f, 188.0f}});
        picture.raycastTarget = false;
        block.icon = &picture;
        engine::Image& gradeBack = ui::MakeImage(iconBlock, "GradeBack", {.anchor = Anchor::TopLeft, .pos = {10.0f, -10.0f},
                                                                           .size = {84.0f, 52.0f}},
                                                 Color{0.0f, 0.0f, 0.0f, 0.78f});
        gradeBack.raycastTarget = false;
        gradeBack.SetSprite(ui::RoundedRect({84, 52}, 18.0f));
        block.gradeLabel = &Caption(gradeBack.gameObject(), "Grade", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}},
                                    "", 34.0f, kTitle, engine::TextAlign::MiddleCenter);
        engine::Image& levelBack = ui::MakeImage(iconBlock, "LevelBack", {.anchor = Anchor::Bottom, .pos = {0.0f, 8.0f},
                                                                           .size = {150.0f, 44.0f}},
                                                 Color{0.0f, 0.0f, 0.0f, 0.7f});
        levelBack.raycastTarget = false;
        levelBack.SetSprite(ui::RoundedRect({150, 44}, 22.0f));
        block.enchantLabel = &Caption(levelBack.gameObject(), "Level", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}},
                                      "", 28.0f, Color::white, engine::TextAlign::MiddleCenter);
        cell.itemIcon = &block;

        // The name and the copies, then the bonus now and next.
        cell.itemNameLable = &Caption(go, "Name", {.anchor = Anchor::TopLeft, .pos = {286.0f, -34.0f}, .size = {520.0f, 56.0f}},
                                      "", 42.0f, Color::white, engine::TextAlign::MiddleLeft);
        cell.itemCountLable = &Caption(go, "Count", {.anchor = Anchor::TopLeft, .pos = {740.0f, -34.0f}, .size = {170.0f, 56.0f}},
                                       "", 34.0f, kBody, engine::TextAlign::MiddleRight);
        cell.itemDiscription = &ui::MakeRect(go, "Description", {.anchor = Anchor::TopLeft, .pos = {286.0f, -100.0f},
                                                                 .size = {620.0f, 150.0f}});
        engine::GameObject& d = *cell.itemDiscription;
        cell.abilityTitle = &Caption(d, "AbilityTitle", {.anchor = Anchor::TopLeft, .size = {620.0f, 46.0f}}, "", 30.0f,
                                     kMuted, engine::TextAlign::MiddleLeft);
        cell.currentAbilityLable = &Caption(d, "Current", {.anchor = Anchor::TopLeft, .pos = {0.0f, -56.0f}, .size = {260.0f, 60.0f}},
                                            "", 40.0f, kGold, engine::TextAlign::MiddleLeft);
        Caption(d, "Arrow", {.anchor = Anchor::TopLeft, .pos = {262.0f, -56.0f}, .size = {60.0f, 60.0f}}, "▶", 30.0f, kMuted,
                engine::TextAlign::MiddleCenter);
        cell.nextAbilityLable = &Caption(d, "Next", {.anchor = Anchor::TopLeft, .pos = {330.0f, -56.0f}, .size = {290.0f, 60.0f}},
                                         "", 40.0f, kGreen, engine::TextAlign::MiddleLeft);

        // The controls, right: level up over equip; merge and merge all beside them.
        engine::Button& levelUp = RowButton(go, "LevelUpButton", {.anchor = Anchor::TopRight, .pos = {-262.0f, -30.0f},
                                                                   .size = {250.0f, 130.0f}},
                                            "", kLevelUp);
        engine::GameObject& l = levelUp.gameObject();
        Caption(l, "Caption", {.anchor = Anchor::Top, .pos = {0.0f, -8.0f}, .size = {240.0f, 44.0f}}, "강화", 32.0f, Color::white,
                engine::TextAlign::MiddleCenter);
        cell.requestGoldLable = &Caption(l, "Price", {.anchor = Anchor::Center, .pos = {0.0f, -6.0f}, .size = {240.0f, 44.0f}},
                                         "", 32.0f, kGold, engine::TextAlign::MiddleCenter);
        cell.successRateLable = &Caption(l, "Rate", {.anchor = Anchor::Bottom, .pos = {0.0f, 6.0f}, .size = {240.0f, 34.0f}},
                                         "", 26.0f, kBody, engine::TextAlign::MiddleCenter);
        cell.levelUpBtn = &levelUp;
        engine::Button& equip = RowButton(go, "EquipButton", {.anchor = Anchor::BottomRight, .pos = {-262.0f, 30.0f},
                                                              .size = {250.0f, 96.0f}},
                                          "장착", kEquip, 34.0f);
        engine::Button& unequip = RowButton(go, "UnequipButton", {.anchor = Anchor::BottomRight, .pos = {-262.0f, 30.0f},
                                                                  .size = {250.0f, 96.0f}},
                                            "장착 해제", kUnequip, 34.0f);
        cell.equipBtn = &equip;
        cell.unequipBtn = &unequip;
        engine::Button& merge = RowButton(go, "MergeButton", {.anchor = Anchor::TopRight, .pos = {-28.0f, -30.0f},
                                                              .size = {220.0f, 130.0f}},
                                          "합성\n<size=24>5개 → 1개</size>", kMerge, 32.0f);
        cell.upgradeBtn = &merge;
        engine::Button& mergeAll = RowButton(go, "MergeAllButton", {.anchor = Anchor::BottomRight, .pos = {-28.0f, 30.0f},
                                                                    .size = {220.0f, 96.0f}},
                                             "모두 합성", Color::FromBytes(120, 70, 170), 32.0f);

        // The flashes of a level-up, over the row; then the cover of a kind never obtained.
        auto flash = [&](const char* name, Color color) -> LevelUpEffect& {
            engine::Image& image = ui::MakeImage(go, name, {.anchor = Anchor::Stretch, .size = {-16.0f, -20.0f}}, color);
            image.raycastTarget = false;
            image.SetSprite(ui::RoundedRect({1380, 280}, 26.0f));
            LevelUpEffect& effect = image.gameObject().AddComponent<LevelUpEffect>();
            effect.image = &image;
            image.gameObject().SetActive(false);
            return effect;
        };
        cell.successEffect = &flash("SuccessFlash", Color{1.0f, 0.85f, 0.3f, 0.30f});
        cell.failEffect = &flash("FailFlash", Color{0.9f, 0.15f, 0.2f, 0.30f});
        engine::Image& locked = ui::MakeImage(go, "Locked", {.anchor = Anchor::Stretch, .size = {-16.0f, -20.0f}},
                                              Color{0.11f, 0.13f, 0.18f, 1.0f});
        locked.SetSprite(ui::RoundedRect({1380, 280}, 26.0f));
        locked.raycastTarget = true;   // nothing under the cover takes a press
        // A padlock: a ring, its lower half hidden by the body.
        engine::GameObject& lock = ui::MakeRect(locked.gameObject(), "Lock", {.anchor = Anchor::Center, .pos = {0.0f, 34.0f},
                                                                              .size = {64.0f, 76.0f}});
        engine::Image& ring = ui::MakeImage(lock, "Ring", {.anchor = Anchor::Top, .size = {48.0f, 48.0f}}, kMuted);
        ring.raycastTarget = false;
        ring.SetSprite(ui::Disc(48));
        engine::Image& hole = ui::MakeImage(ring.gameObject(), "Hole", {.anchor = Anchor::Center, .size = {28.0f, 28.0f}},
                                            Color{0.07f, 0.08f, 0.11f, 1.0f});
        hole.raycastTarget = false;
        hole.SetSprite(ui::Disc(28));
        engine::Image& body = ui::MakeImage(lock, "Body", {.anchor = Anchor::Bottom, .size = {64.0f, 46.0f}}, kMuted);
        body.raycastTarget = false;
        body.SetSprite(ui::RoundedRect({64, 46}, 10.0f, 0.2f));
        Caption(locked.gameObject(), "Text", {.anchor = Anchor::Center, .pos = {0.0f, -40.0f}, .size = {900.0f, 50.0f}},
                "아직 획득하지 못한 아이템", 34.0f, kMuted, engine::TextAlign::MiddleCenter);
        cell.unlockSpr = &locked.gameObject();

        // The bindings.
        engine::Ref<InvenItemCellView> ref = &cell;
        levelUp.onClick = [ref] {
            if (ref) ref->TryLevelUp();
        };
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
    // The backdrop takes every touch; its dim is drawn only where the panel does not cover it (four
    // strips around the panel and its four corners behind it), and the golden rim is four thin lines
    // along the panel's straight edges: under software GL every pixel blended counts.
    engine::Image& root = ui::MakeImage(canvas, "InventoryPopup", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}},
                                        Color{0.0f, 0.0f, 0.0f, 0.0f});
    constexpr glm::vec2 kPanelSize{1500.0f, 1010.0f};
    constexpr float kFar = 4000.0f;   // beyond any window's edge
    auto dim = [&](const char* name, const ui::Layout& layout) {
        ui::MakeImage(root.gameObject(), name, layout, kDim).raycastTarget = false;
    };
    dim("DimTop", {.anchor = Anchor::Center, .pos = {0.0f, kPanelSize.y / 2}, .size = {kFar, kFar}, .pivot = glm::vec2(0.5f, 0.0f)});
    dim("DimBottom", {.anchor = Anchor::Center, .pos = {0.0f, -kPanelSize.y / 2}, .size = {kFar, kFar}, .pivot = glm::vec2(0.5f, 1.0f)});
    dim("DimLeft", {.anchor = Anchor::Center, .pos = {-kPanelSize.x / 2, 0.0f}, .size = {kFar, kPanelSize.y}, .pivot = glm::vec2(1.0f, 0.5f)});
    dim("DimRight", {.anchor = Anchor::Center, .pos = {kPanelSize.x / 2, 0.0f}, .size = {kFar, kPanelSize.y}, .pivot = glm::vec2(0.0f, 0.5f)});
    constexpr float kCorner = 42.0f;
    for (int i = 0; i < 4; ++i) {
        const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f;
        dim("DimCorner", {.anchor = Anchor::Center, .pos = {sx * (kPanelSize.x / 2 - kCorner / 2), sy * (kPanelSize.y / 2 - kCorner / 2)},
                          .size = {kCorner, kCorner}});
    }
    engine::GameObject& panelObject = ui::MakeImage(root.gameObject(), "Panel", {.size = kPanelSize}, kPanel).gameObject();
    engine::Image& panel = *panelObject.GetComponent<engine::Image>();
    ui::Round(panel, 40.0f, 0.12f);
    constexpr Color kRim{1.0f, 0.82f, 0.36f, 0.40f};
    auto rim = [&](const char* name, const ui::Layout& layout) {
        ui::MakeImage(panelObject, name, layout, kRim).raycastTarget = false;
    };
    rim("RimTop", {.anchor = Anchor::Top, .pos = {0.0f, 1.0f}, .size = {kPanelSize.x - 84.0f, 2.0f}});
    rim("RimBottom", {.anchor = Anchor::Bottom, .pos = {0.0f, -1.0f}, .size = {kPanelSize.x - 84.0f, 2.0f}});
    rim("RimLeft", {.anchor = Anchor::Left, .pos = {-1.0f, 0.0f}, .size = {2.0f, kPanelSize.y - 84.0f}});
    rim("RimRight", {.anchor = Anchor::Right, .pos = {1.0f, 0.0f}, .size = {2.0f, kPanelSize.y - 84.0f}});
    engine::GameObject& p = panelObject;

    Caption(p, "Title", {.anchor = Anchor::TopLeft, .pos = {48.0f, -26.0f}, .size = {600.0f, 84.0f}}, "인벤토리", 60.0f, kTitle,
            engine::TextAlign::MiddleLeft);
    engine::Button& close = RowButton(p, "CloseButton", {.anchor = Anchor::TopRight, .pos = {-28.0f, -26.0f},
                                                         .size = {96.0f, 84.0f}},
                                      "×", kClose, 56.0f);

    InvenPopup& popup = root.gameObject().AddComponent<InvenPopup>();
    engine::Ref<InvenPopup> ref = &popup;
    close.onClick = [ref] {
        if (ref) ref->Hide();
    };

    // The tabs: one group, the first on.
    engine::GameObject& tabs = ui::MakeRect(p, "Tabs", {.anchor = Anchor::Top, .pos = {0.0f, -124.0f}, .size = {1420.0f, 84.0f}});
    auto& group = tabs.AddComponent<engine::ToggleGroup>();
    const std::array<std::pair<const char*, const char*>, 4> names{
        {{"SwordTab", "무기"}, {"ArmorTab", "갑옷"}, {"AccessoryTab", "장신구"}, {"WingTab", "날개"}}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        engine::Toggle& tab = ui::MakeToggle(tabs, names[i].first, {.anchor = Anchor::Left, .pos = {float(i) * 355.0f, 0.0f},
                                                                    .size = {345.0f, 84.0f}},
                                             i == 0);
        engine::Image& face = *tab.gameObject().GetComponent<engine::Image>();
        face.color = kTab;
        ui::Round(face, 24.0f);
        if (engine::Transform* mark = tab.transform().Find("Checkmark")) {
            engine::Image& on = *mark->gameObject().GetComponent<engine::Image>();
            ui::Apply(*on.rectTransform(), {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}});
            on.color = kTabOn;
            on.raycastTarget = false;
            ui::Round(on, 24.0f, 0.2f);
        }
        Caption(tab.gameObject(), "Label", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, names[i].second, 38.0f,
                Color::white, engine::TextAlign::MiddleCenter);
        tab.SetGroup(&group);
        tab.onValueChanged += [ref](bool isOn) {
            if (ref) ref->OnChangeTab(isOn);
        };
        popup.tabButtons.emplace_back(&tab);
    }

    engine::ScrollList& list = ui::MakeScrollList(p, "List", {.anchor = Anchor::Bottom, .pos = {0.0f, 28.0f},
                                                              .size = {1420.0f, 770.0f}});
    list.spacing = 0.0f;
    popup.scroller = &list;
    popup.cellViewPrefab = InvenCellTemplate();
    ui.inventoryPopup = &popup;
    return popup;
}

void BuildInventoryButton(engine::GameObject& hud, UIManager& ui) {
    (void)ui;
    engine::Button& button = RowButton(hud, "InventoryButton", {.anchor = Anchor::Bottom, .pos = {0.0f, 36.0f},
                                                                 .size = {170.0f, 170.0f}},
                                       "", Color{0.10f, 0.12f, 0.19f, 0.90f});
    auto& rim = button.gameObject().AddComponent<engine::Outline>();
    rim.effectColor = Color{1.0f, 0.82f, 0.36f, 0.55f};
    rim.effectDistance = {2.0f, -2.0f};
    engine::Image& icon = ui::MakeImage(button.gameObject(), "Icon", {.anchor = Anchor::Top, .pos = {0.0f, -10.0f},
                                                                      .size = {112.0f, 112.0f}});
    icon.raycastTarget = false;
    icon.SetSprite("Icons/sword_07");
    Caption(button.gameObject(), "Caption", {.anchor = Anchor::Bottom, .pos = {0.0f, 6.0f}, .size = {170.0f, 44.0f}}, "인벤토리",
            30.0f, Color::white, engine::TextAlign::MiddleCenter);
    button.onClick = [] { UIManager::instance().ShowInventoryPopup(); };
}
