/*
 * Builds the mission popup with its scrolling list, and the HUD button that opens it. The popup
 * gets a template, a function that makes one complete row with its graphics, claim handlers and
 * icon table, for the list to use when it needs a row. The button carries a small behaviour that
 * polls MissionManager and switches the red dot. The popup is registered on the UIManager passed
 * in, while the button asks UIManager::instance() at the press, so both must be the same manager
 * for the button to open this popup.
 */
#include "scene/MissionPanel.h"

#include "features/mission/MissionCellView.h"
#include "features/mission/MissionManager.h"
#include "features/mission/MissionPopup.h"
#include "scene/kit/Kit.h"
#include "ui/LongPressEventTrigger.h"
#include "ui/UIManager.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"

#include <string>
#include <utility>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

// A press held this long starts the automatic claims.
constexpr float HOLD_SECONDS = 0.4f;

// The picture of each counter's row.
constexpr std::pair<const char*, const char*> COUNTER_ICONS[] = {
    {"killMonster", "Icons/buff_atk"},       {"rebirth", "Icons/artifact_wing_04"}, {"garcha", "Icons/menu_gacha"},
    {"itemEnchant", "Icons/menu_upgrade"},   {"itemUpgrade", "Icons/armor_08"},     {"itemMaster", "Icons/sword_14"},
    {"atklv", "Icons/ability_atk"},          {"crilv", "Icons/ability_cri"},        {"crirate", "Icons/ability_crirate"},
};

// The returned function captures the shared pointer, so copies of the template use one icon table,
// and the table lives as long as any of them does.
engine::Template MissionCellTemplate(std::shared_ptr<std::vector<std::pair<std::string, std::shared_ptr<engine::Sprite>>>> icons) {
    return [icons](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("MissionCell", parent);
        // The row's height comes from MissionPopup::CELL_SIZE, the popup's own constant, so that
        // row and popup agree; the width follows the parent.
        ui::Apply(*engine::RectTransform::Of(go), {.anchor = Anchor::StretchTop, .size = {0.0f, MissionPopup::CELL_SIZE}});
        MissionCellView& cell = go.AddComponent<MissionCellView>();
        kit::RowCard(go, {1380, 180});

        // The counter's picture, left.
        engine::Image& frame = ui::MakeImage(go, "IconFrame", {.anchor = Anchor::Left, .pos = {24.0f, 0.0f}, .size = {144.0f, 144.0f}},
                                             palette::IconFrame);
        frame.raycastTarget = false;
        frame.SetSprite(ui::RoundedRect({144, 144}, 24.0f, 0.0f));
        engine::Image& icon = ui::MakeImage(frame.gameObject(), "Icon", {.anchor = Anchor::Center, .size = {124.0f, 124.0f}});
        icon.raycastTarget = false;
        cell.icon = &icon;
        cell.iconSprites = *icons;

        // The title with the progress, and the bar under it.
        cell.discriptionLabel = &kit::Text(go, "Description", {.anchor = Anchor::TopLeft, .pos = {196.0f, -30.0f},
                                                                .size = {820.0f, 64.0f}},
                                           "", {.size = 40.0f, .color = palette::Title, .align = engine::TextAlign::MiddleLeft,
                                                .minSize = 26.0f, .shade = kit::Shade::None});
        // The track is 820 by 40 and the fill is 8 smaller both ways, which leaves a rim of 4 on
        // every side.
        engine::Image& track = kit::Chip(go, "Progress", {.anchor = Anchor::BottomLeft, .pos = {196.0f, 40.0f}, .size = {820.0f, 40.0f}},
                                         {.color = palette::IconFrame, .radius = -1.0f, .edge = palette::RowEdge});
        engine::Image& fill = ui::MakeImage(track.gameObject(), "Fill", {.anchor = Anchor::Stretch, .size = {-8.0f, -8.0f}},
                                            palette::Bonus);
        fill.raycastTarget = false;
        // Drawn at the fill's real size, 812 by 32, with a radius of half the height for round
        // ends. A change to the track's size has to be carried over here by hand.
        fill.SetSprite(ui::RoundedRect({812, 32}, 16.0f, 0.18f));
        // Progress is shown by cutting the picture off, not by resizing it, so the rounded end is
        // not squashed at low values.
        fill.type = engine::ImageType::Filled;
        fill.fillMethod = engine::FillMethod::Horizontal;
        fill.fillOrigin = 0;
        // A new row starts empty, so it shows no progress before its first data arrives.
        fill.SetFillAmount(0.0f);
        cell.progressImg = &fill;

        // The claim control, right: "받기" over the reward in rubies.
        engine::Button& claim = kit::ColouredButton(go, "RewardButton", {.anchor = Anchor::Right, .pos = {-28.0f, 0.0f},
                                                                         .size = {340.0f, 140.0f}},
                                                    "", {.face = palette::Reward});
        engine::GameObject& c = claim.gameObject();
        kit::Text(c, "Caption", {.anchor = Anchor::Top, .pos = {0.0f, -10.0f}, .size = {320.0f, 56.0f}}, "받기",
                  {.size = 38.0f});
        kit::Text(c, "Ruby", {.anchor = Anchor::Bottom, .pos = {-70.0f, 14.0f}, .size = {56.0f, 56.0f}}, "◆",
                  {.size = 34.0f, .color = palette::Ruby});
        cell.rewardLabel = &kit::Text(c, "Reward", {.anchor = Anchor::Bottom, .pos = {24.0f, 14.0f}, .size = {150.0f, 56.0f}}, "",
                                      {.size = 36.0f, .align = engine::TextAlign::MiddleLeft});
        cell.rewardBtn = &claim;

        // A tap claims one level; a held press claims on by itself until it is let go. The release
        // that ends a held press is not a tap as well.
        LongPressEventTrigger& hold = c.AddComponent<LongPressEventTrigger>();
        hold.durationThreshold = HOLD_SECONDS;
        // The handlers name the cell, not a mission, so they are attached once and stay valid when
        // the list reuses the row for another mission. Refs are tested before use because a row
        // can be destroyed while a handler still exists.
        engine::Ref<MissionCellView> self = &cell;
        engine::Ref<LongPressEventTrigger> trigger = &hold;
        claim.onClick = [self, trigger] {
            // Depends on longPressTriggered still being set when the click of the same release
            // arrives. If it were cleared earlier, letting go after an automatic run would claim
            // one more level.
            if (trigger && trigger->longPressTriggered) return;
            if (self) self->OnClickReward();
        };
        hold.onLongPress += [self] {
            if (self) self->OnAutoReward(true);
        };
        // Ends what the long press began; without it the automatic claims would get no stop from
        // the release.
        hold.onLongRelese += [self] {
            if (self) self->OnAutoReward(false);
        };
        return go;
    };
}

// The red dot on the HUD's button while something can be claimed.
class MissionBadge : public engine::Behaviour {
public:
    static constexpr double LOOK_EVERY = 0.5;   // seconds of game time
    engine::Ref<engine::GameObject> dot;

protected:
    // nextLook_ starts at 0, so the first frame looks at once. The next look is counted from the
    // frame that looked: after one at 10.02 s, the next comes on the first frame at or past 10.52
    // s.
    void Update() override {
        const double now = engine::Time::timeAsDouble();
        if (now < nextLook_) return;
        nextLook_ = now + LOOK_EVERY;
        const bool lit = MissionManager::instance().AnyClaimable();
        // SetActive is called only on a change, not at each look.
        if (dot && dot->activeSelf() != lit) dot->SetActive(lit);
    }

private:
    double nextLook_ = 0.0;
};

}  // namespace

MissionPopup& BuildMissionPopup(engine::GameObject& canvas, UIManager& ui) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "MissionPopup", {.title = "미션"});
    MissionPopup& popup = frame.root.gameObject().AddComponent<MissionPopup>();
    engine::ScrollList& list = ui::MakeScrollList(frame.panel, "List", frame.body);
    popup.scroller = &list;

    auto icons = std::make_shared<std::vector<std::pair<std::string, std::shared_ptr<engine::Sprite>>>>();
    for (const auto& [id, path] : COUNTER_ICONS) {
        auto sprite = engine::Resources::Acquire<engine::Sprite>(path);
        // A missing picture is logged and its entry still added with a null sprite, so the popup
        // is built all the same and the id keeps its place in the table.
        if (!sprite) engine::Log::Error("BuildMissionPopup: no icon at \"{}\"", path);
        icons->emplace_back(id, std::move(sprite));
    }
    popup.cellViewPrefab = MissionCellTemplate(std::move(icons));
    ui.missionPopup = &popup;
    return popup;
}

void BuildMissionButton(engine::GameObject& hud, UIManager&) {
    engine::Button& button = kit::IconButton(hud, "MissionButton", {.anchor = Anchor::TopLeft, .pos = {36.0f, -386.0f},
                                                                     .size = {170.0f, 170.0f}},
                                             "Icons/menu_mission", "미션", kit::Shade::Shadow);
    button.onClick = [] { UIManager::instance().ShowMissionPopup(); };
    engine::Image& dot = ui::MakeImage(button.gameObject(), "Badge", {.anchor = Anchor::TopRight, .pos = {4.0f, 4.0f},
                                                                      .size = {44.0f, 44.0f}},
                                       palette::Danger);
    dot.raycastTarget = false;
    dot.SetSprite(ui::Disc(44));
    kit::Rim(dot, Color::white, 3.0f);
    // Hidden until the first look finds something to claim, so the dot does not flash when the
    // scene starts.
    dot.gameObject().SetActive(false);
    // Sits on the button and not on the dot: an inactive object gets no Update, so a dot that had
    // switched itself off could not come back on.
    MissionBadge& badge = button.gameObject().AddComponent<MissionBadge>();
    badge.dot = &dot.gameObject();
}
