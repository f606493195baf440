/*
 * Builds the upgrade popup: a list in a shared popup frame, and a template that makes one cell per
 * ability with its icon, level, present and next value, and a purchase button. Each cell's
 * UpgradeCellView receives pointers to the parts it has to fill and the loaded icons. The purchase
 * button carries both a click handler and a long press trigger, and the two are tied together by
 * the trigger's flag so that one press is not counted in both ways. BuildUpgradePopup hands the
 * list and the template to the popup and registers it with the UIManager.
 */
#include "scene/UpgradePanel.h"

#include "features/upgrade/UpgradeCellView.h"
#include "features/upgrade/UpgradePopup.h"
#include "scene/kit/Palette.h"
#include "ui/LongPressEventTrigger.h"
#include "scene/kit/Kit.h"
#include "ui/UIManager.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

// The ability icons, by UpgardeType.
constexpr const char* ABILITY_ICONS[] = {"Icons/ability_atk", "Icons/ability_cri", "Icons/ability_crirate"};
// A press held this long starts the automatic purchase.
constexpr float HOLD_SECONDS = 0.4f;

// Makes an empty, single-line label. It takes no touches, so a press on the caption or the cost
// reaches the button beneath. Returning the label lets the caller set a fixed text at once or
// store the pointer in the cell view.
engine::Label& Text(engine::GameObject& parent, std::string name, const ui::Layout& layout, float size,
                    engine::TextAlign align, Color color = Color::white) {
    engine::Label& label = ui::MakeLabel(parent, std::move(name), layout, {}, size);
    label.SetAlignment(align);
    label.SetWrap(false);
    label.color = color;
    label.raycastTarget = false;
    return label;
}

engine::Template CellTemplate() {
    return [](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("Cell", parent);
        // The anchor stretches the cell across its parent, so width 0 means no difference from the
        // parent's width; the height is the popup's CELL_SIZE.
        ui::Apply(*engine::RectTransform::Of(go), {.anchor = Anchor::StretchTop, .size = {0.0f, UpgradePopup::CELL_SIZE}});
        UpgradeCellView& cell = go.AddComponent<UpgradeCellView>();
        // On a stretched layout a negative size is an inset: -16 each way keeps the backing 8
        // units inside the cell on every side, which shows as a gap of 16 between neighbouring
        // cells.
        kit::Chip(go, "Back", {.anchor = Anchor::Stretch, .size = {-16.0f, -16.0f}},
                  {.color = palette::CellBack, .radius = 24.0f, .edge = palette::RowEdge});
        engine::GameObject& b = go;   // the cell's parts lie over its backing
        cell.icon = &ui::MakeImage(b, "Icon", {.anchor = Anchor::Left, .pos = {24.0f, 0.0f}, .size = {136.0f, 136.0f}});
        cell.icon->raycastTarget = false;
        cell.titleLable = &Text(b, "Title", {.anchor = Anchor::TopLeft, .pos = {184.0f, -18.0f}, .size = {420.0f, 56.0f}},
                                40.0f, engine::TextAlign::MiddleLeft);
        cell.currentLevel = &Text(b, "Level", {.anchor = Anchor::TopLeft, .pos = {640.0f, -18.0f}, .size = {240.0f, 56.0f}},
                                  34.0f, engine::TextAlign::MiddleLeft, palette::Title);
        cell.currentValue = &Text(b, "Now", {.anchor = Anchor::BottomLeft, .pos = {184.0f, 22.0f}, .size = {340.0f, 56.0f}},
                                  36.0f, engine::TextAlign::MiddleLeft);
        // The lower line is three boxes edge to edge: the present value from 184 to 524, the arrow
        // to 584, the next value to 924. The arrow's text is fixed, so the view gets no pointer to
        // it.
        Text(b, "Arrow", {.anchor = Anchor::BottomLeft, .pos = {524.0f, 22.0f}, .size = {60.0f, 56.0f}}, 36.0f,
             engine::TextAlign::MiddleCenter, palette::Faint)
            .SetText("▶");
        cell.nextValue = &Text(b, "Next", {.anchor = Anchor::BottomLeft, .pos = {584.0f, 22.0f}, .size = {340.0f, 56.0f}},
                               36.0f, engine::TextAlign::MiddleLeft, palette::Bonus);
        // The button's own text stays empty because two labels of different heights, caption and
        // cost, are placed on it instead.
        engine::Button& buy = kit::ColouredButton(b, "UpgradeButton", {.anchor = Anchor::Right, .pos = {-28.0f, 0.0f},
                                                                       .size = {400.0f, 140.0f}},
                                                  {}, {.face = palette::Reward});
        Text(buy.gameObject(), "Caption", {.anchor = Anchor::Top, .pos = {0.0f, -12.0f}, .size = {380.0f, 50.0f}}, 34.0f,
             engine::TextAlign::MiddleCenter)
            .SetText("강화");
        cell.upgradeCost = &Text(buy.gameObject(), "Cost", {.anchor = Anchor::Bottom, .pos = {0.0f, 14.0f}, .size = {370.0f, 56.0f}},
                                 34.0f, engine::TextAlign::MiddleCenter);
        cell.upgradeCost->SetAutoSize(true, 20.0f, 34.0f);   // four groups of digits fit the button
        // The view's array sets the number of turns, so ABILITY_ICONS needs at least as many
        // paths. An icon that fails to load is logged and left empty, and the cell is still built.
        for (size_t i = 0; i < cell.iconSprArr.size(); ++i) {
            cell.iconSprArr[i] = engine::Resources::Acquire<engine::Sprite>(ABILITY_ICONS[i]);
            if (!cell.iconSprArr[i]) engine::Log::Error("BuildUpgradePopup: no icon at \"{}\"", ABILITY_ICONS[i]);
        }

        // A tap buys one level; a held press buys on by itself until it is let go. The release that
        // ends a held press is not a tap as well.
        LongPressEventTrigger& hold = buy.gameObject().AddComponent<LongPressEventTrigger>();
        hold.durationThreshold = HOLD_SECONDS;
        engine::Ref<UpgradeCellView> self = &cell;
        engine::Ref<LongPressEventTrigger> trigger = &hold;
        // Depends on longPressTriggered still being set when the click of the same release
        // arrives. A press of 0.2 s stays under the threshold and buys one level here; one of 0.6
        // s has set the flag, so the click returns early.
        buy.onClick = [self, trigger] {
            if (trigger && trigger->longPressTriggered) return;
            if (self) self->OnClickUpgarade();
        };
        // Starts the repeated purchase; the release handler below passes false to end it, so the
        // two belong together.
        hold.onLongPress += [self] {
            if (self) self->OnUpgradeAbility(true);
        };
        hold.onLongRelese += [self] {
            if (self) self->OnUpgradeAbility(false);
        };
        return go;
    };
}

}  // namespace

UpgradePopup& BuildUpgradePopup(engine::GameObject& canvas, UIManager& ui) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "UpgradePopup", {.title = "능력치 강화", .size = {1500.0f, 860.0f}});
    // frame.body is the area left free by the title row and the margins: in this window of 1500 by
    // 860 the list gets 1420 by 708.
    engine::ScrollList& list = ui::MakeScrollList(frame.panel, "List", frame.body);
    UpgradePopup& popup = frame.root.gameObject().AddComponent<UpgradePopup>();
    popup.scroller = &list;
    popup.cellViewPrefab = CellTemplate();
    ui.upgradePopup = &popup;
    return popup;
}
