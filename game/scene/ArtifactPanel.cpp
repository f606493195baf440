/*
 * Builds the artifact popup, the template its rows are made from and the HUD button that leads to
 * it. BuildArtifactPopup creates the objects once and hands their labels, tabs, list and template
 * to the ArtifactPopup component as pointers; the texts that change start empty, or at "0" for the
 * coins, until other code fills them. The template wires each row's three buttons to the methods
 * of its own ArtifactCellView, and the tabs report to the popup. These callbacks hold a Ref and
 * test it before use, so they don't rely on the view still being there when they run.
 */
#include "scene/ArtifactPanel.h"

#include "battle/GameManager.h"
#include "features/artifact/ArtifactCellView.h"
#include "features/artifact/ArtifactPopup.h"
#include "scene/kit/Kit.h"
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
using engine::TextAlign;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

// Text style for labels that lie on a flat panel or chip: shade is off, and alignment is middle
// left unless the caller passes another.
kit::TextStyle OnPanel(float size, Color color, TextAlign align = TextAlign::MiddleLeft) {
    return {.size = size, .color = color, .align = align, .shade = kit::Shade::None};
}

// The name, text and face colour vary, but the rectangle is fixed, so buy, equip and unequip lie
// exactly on top of each other. Whoever shows one has to hide the other two, or the buttons
// overlap.
engine::Button& RowButton(engine::GameObject& parent, std::string name, std::string_view text, Color face) {
    return kit::ColouredButton(parent, std::move(name), {.anchor = Anchor::Right, .pos = {-34.0f, 0.0f}, .size = {270.0f, 112.0f}},
                               text, {.face = face, .fontSize = 38.0f, .radius = 22.0f, .rim = false, .textShade = kit::Shade::None});
}

// One row of the list: the picture, what the artifact does, its price or that it is owned, and the
// control for what can be done with it now.
engine::Template ArtifactCellTemplate() {
    // The lambda captures nothing and gets the scene and parent with each call, so it can be kept
    // and run long after this function has returned. Each call makes one complete row with its own
    // view and callbacks.
    return [](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("ArtifactCell", parent);
        ui::Apply(*engine::RectTransform::Of(go), kit::Fill());
        ArtifactCellView& cell = go.AddComponent<ArtifactCellView>();

        kit::RowCard(go, {1380, 180});

        // The picture, left, in a dark frame.
        engine::Image& frame = ui::MakeImage(go, "Icon", {.anchor = Anchor::Left, .pos = {30.0f, 0.0f}, .size = {150.0f, 150.0f}},
                                             palette::IconFrame);
        // The frame and the picture are decoration, so neither takes touches away from what lies
        // under them.
        frame.raycastTarget = false;
        frame.SetSprite(ui::RoundedRect({150, 150}, 24.0f, 0.0f));
        engine::Image& picture = ui::MakeImage(frame.gameObject(), "Picture", {.anchor = Anchor::Center, .size = {128.0f, 128.0f}});
        picture.raycastTarget = false;
        cell.icon = &picture;

        // What it does.
        cell.abilityTextLabel = &kit::Text(go, "Ability", {.anchor = Anchor::TopLeft, .pos = {214.0f, -34.0f}, .size = {560.0f, 56.0f}},
                                           "", OnPanel(40.0f, Color::white));
        cell.abilityValueLabel = &kit::Text(go, "Value", {.anchor = Anchor::TopLeft, .pos = {214.0f, -96.0f}, .size = {560.0f, 66.0f}},
                                            "", OnPanel(52.0f, palette::Bonus));

        // The price in rebirth coins, or what an owned artifact is.
        engine::Image& cost = kit::Chip(go, "Cost", {.anchor = Anchor::Right, .pos = {-340.0f, 0.0f}, .size = {300.0f, 124.0f}},
                                        {.color = palette::SolidChip, .radius = 22.0f, .edge = palette::GoldEdge});
        kit::Text(cost.gameObject(), "Caption", {.anchor = Anchor::Top, .pos = {0.0f, -10.0f}, .size = {280.0f, 40.0f}}, "환생 코인",
                  OnPanel(26.0f, palette::Muted, TextAlign::MiddleCenter));
        cell.costLabel = &kit::Text(cost.gameObject(), "Value", {.anchor = Anchor::Bottom, .pos = {0.0f, 12.0f}, .size = {280.0f, 62.0f}},
                                    "", OnPanel(46.0f, palette::Gold, TextAlign::MiddleCenter));
        cell.costArea = &cost.gameObject();
        // Same rectangle as the price chip, because the state text takes the price's place.
        // costArea holds the whole chip, so hiding that one object removes caption and value
        // together.
        cell.stateLabel = &kit::Text(go, "State", {.anchor = Anchor::Right, .pos = {-340.0f, 0.0f}, .size = {300.0f, 124.0f}}, "",
                                     OnPanel(42.0f, palette::Gold, TextAlign::MiddleCenter));

        // One of the three controls shows.
        engine::Button& buy = RowButton(go, "BuyButton", "구매", palette::Go);
        engine::Button& equip = RowButton(go, "EquipButton", "장착", palette::Reward);
        engine::Button& unequip = RowButton(go, "UnequipButton", "장착 해제", palette::Neutral);
        cell.buyArtifactBtn = &buy;
        cell.equipArtifactBtn = &equip;
        cell.unequipArtifactBtn = &unequip;

        // The lambdas outlive this call, so they copy the Ref; capturing the local `cell` by
        // reference would leave them dangling.
        engine::Ref<ArtifactCellView> ref = &cell;
        buy.onClick = [ref] {
            if (ref) ref->OnBuyArtifact();
        };
        equip.onClick = [ref] {
            if (ref) ref->OnEquipArtifact();
        };
        unequip.onClick = [ref] {
            if (ref) ref->OnUnequipArtifact();
        };
        return go;
    };
}

}  // namespace

// Returns the popup and also registers it with the UI manager, so a second call would leave `ui`
// pointing at the newer popup.
ArtifactPopup& BuildArtifactPopup(engine::GameObject& canvas, UIManager& ui) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "ArtifactPopup", {.title = "유물"});
    ArtifactPopup& popup = frame.root.gameObject().AddComponent<ArtifactPopup>();
    engine::Ref<ArtifactPopup> ref = &popup;
    engine::GameObject& p = frame.panel;

    // The tabs, left; the coins held, right; the list under them.
    engine::GameObject& tabs = ui::MakeRect(p, "Tabs", {.anchor = Anchor::Top, .pos = {0.0f, -124.0f}, .size = {1420.0f, 84.0f}});
    auto& group = tabs.AddComponent<engine::ToggleGroup>();
    const std::array<std::pair<const char*, const char*>, 2> names{{{"WingTab", "날개"}, {"PetTab", "펫"}}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Tabs are 345 wide and start 355 apart, a gap of 10: the first at 0, the second at 355.
        // Only the first starts selected.
        engine::Toggle& tab = kit::Tab(tabs, names[i].first, {.anchor = Anchor::Left, .pos = {float(i) * 355.0f, 0.0f},
                                                              .size = {345.0f, 84.0f}},
                                       names[i].second, i == 0);
        tab.SetGroup(&group);
        // Subscribed after the starting state and the group are set, so neither step can call
        // OnChangeTab on a popup that is still half built. The handler passes on the on/off value
        // but not which tab sent it.
        tab.onValueChanged += [ref](bool isOn) {
            if (ref) ref->OnChangeTab(isOn);
        };
        // Keeps the order of `names`: index 0 is the wings tab, index 1 the pets tab. Reordering
        // the array changes what an index means.
        popup.tabButtons.emplace_back(&tab);
    }
    engine::Image& coins = kit::Chip(p, "Coins", {.anchor = Anchor::TopRight, .pos = {-40.0f, -124.0f}, .size = {500.0f, 84.0f}},
                                     {.color = palette::SolidChip, .edge = palette::GoldEdge});
    kit::Text(coins.gameObject(), "Caption", {.anchor = Anchor::Left, .pos = {34.0f, 0.0f}, .size = {240.0f, 84.0f}}, "보유 환생 코인",
              OnPanel(30.0f, palette::Muted));
    popup.rebirthCoinLable = &kit::Text(coins.gameObject(), "Value", {.anchor = Anchor::Right, .pos = {-34.0f, 0.0f},
                                                                      .size = {200.0f, 84.0f}},
                                        "0", OnPanel(44.0f, palette::Gold, TextAlign::MiddleRight));

    engine::ScrollList& list = ui::MakeScrollList(p, "List", {.anchor = Anchor::Bottom, .pos = {0.0f, 28.0f},
                                                              .size = {1420.0f, 770.0f}});
    popup.scroller = &list;
    // The list is built without rows; the popup receives this template to make them from.
    popup.cellViewPrefab = ArtifactCellTemplate();
    ui.artifactPopup = &popup;
    return popup;
}

// Measured from the middle of the bottom edge, 400 is two steps of 200. The button covers 315 to
// 485, so 30 units stay free between neighbours.
void BuildArtifactButton(engine::GameObject& hud, UIManager&) {
    // The menu row: 170 units square, 200 apart from centre to centre; this one right of the gacha.
    engine::Button& button = kit::IconButton(hud, "ArtifactButton", {.anchor = Anchor::Bottom, .pos = {400.0f, 36.0f},
                                                                      .size = {170.0f, 170.0f}},
                                             "Icons/artifact_wing_04", "유물", kit::Shade::Shadow);
    // GameManager is looked up at the press, not while the HUD is being built, so the build order
    // of the two doesn't matter here.
    button.onClick = [] { GameManager::instance().TryShowAtifactor(); };
}
