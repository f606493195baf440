#include "scene/BuffButtons.h"

#include "core/Buff.h"
#include "engine/core/Color.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"
#include "features/BuffManager.h"
#include "scene/kit/Kit.h"
#include "ui/BuffBtn.h"
#include "ui/CoolTimeBtn.h"
#include "ui/UIManager.h"

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

constexpr float MARGIN = 40;
constexpr float FEVER_SIZE = 180;
constexpr float BADGE_SIZE = 110;
constexpr float GAP = 20;

engine::Image& MakeIcon(engine::GameObject& parent, const char* path, Color tint, float inset) {
    engine::Image& icon = ui::MakeImage(parent, "Icon", {.anchor = Anchor::Stretch, .size = {-inset, -inset}}, tint);
    icon.raycastTarget = false;
    icon.preserveAspect = true;
    icon.SetSprite(path);
    return icon;
}

CoolTimeBtn& BuildFeverButton(engine::GameObject& group) {
    engine::Button& button = ui::MakeButton(
        group, "FeverButton", {.anchor = Anchor::BottomRight, .pos = {0, 0}, .size = {FEVER_SIZE, FEVER_SIZE}});
    engine::GameObject& go = button.gameObject();
    // A dark disc; the charge fills a ring around the icon.
    engine::Image& face = *go.GetComponent<engine::Image>();
    face.color = palette::FeverFace;
    face.SetSprite(ui::Disc(static_cast<int>(FEVER_SIZE)));

    engine::Image& fill = ui::MakeImage(go, "Fill", {.anchor = Anchor::Stretch, .size = {-12, -12}},
                                        palette::FeverCharge);
    fill.SetSprite(ui::Disc(static_cast<int>(FEVER_SIZE)));
    fill.raycastTarget = false;
    engine::Image& hole = ui::MakeImage(go, "Hole", {.anchor = Anchor::Stretch, .size = {-40, -40}},
                                        palette::FeverHole);
    hole.SetSprite(ui::Disc(static_cast<int>(FEVER_SIZE)));
    hole.raycastTarget = false;
    fill.type = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Radial360;
    fill.fillOrigin = 2;
    fill.fillClockwise = true;
    fill.SetFillAmount(0);

    MakeIcon(go, buffpath::FEVER_ICON, palette::FeverIcon, 60);
    engine::Label& text = ui::MakeLabel(go, "Text", {.anchor = Anchor::Bottom, .pos = {0, -6}, .size = {FEVER_SIZE, 40}},
                                        "FEVER", 30);
    kit::ApplyStyle(text, {.size = 30, .wrap = true, .shade = kit::Shade::Outline});

    // While it charges: darker, not see-through (the icon's dark corners stay on the dark disc).
    button.colors.disabled = palette::FeverCharging;
    CoolTimeBtn& fever = go.AddComponent<CoolTimeBtn>();
    fever.fillImage = &fill;
    fever.btn = &button;
    button.SetInteractable(false);
    button.onClick = [] { BuffManager::instance().ActiveFeverTime(); };
    return fever;
}

BuffBtn& BuildBadge(engine::GameObject& group, const char* name, const char* key, const char* iconPath, Color tint,
                    int slot) {
    // A row above the fever button, flush with its right edge: the corner stays as narrow as the
    // fever button, so the menu row along the bottom has the width of the screen to itself.
    const float x = -slot * (BADGE_SIZE + GAP);
    engine::Button& button = ui::MakeButton(
        group, name, {.anchor = Anchor::BottomRight, .pos = {x, FEVER_SIZE + GAP}, .size = {BADGE_SIZE, BADGE_SIZE}});
    engine::GameObject& go = button.gameObject();
    // Near black, as the icons' own corners are, with round corners and a thin rim.
    engine::Image& face = *go.GetComponent<engine::Image>();
    face.color = palette::BadgeFace;
    ui::Round(face, 24);
    kit::Rim(face, palette::BadgeRim, 1.5f);
    button.SetInteractable(false);
    // Shown as in force, not as greyed out: the badge takes no presses, yet looks lit.
    button.colors.disabled = button.colors.normal;

    engine::Image& icon = MakeIcon(go, iconPath, tint, 20);
    icon.type = engine::ImageType::Filled;
    icon.fillMethod = engine::FillMethod::Radial360;
    icon.fillOrigin = 2;
    engine::Label& time = ui::MakeLabel(go, "Time", {.anchor = Anchor::Bottom, .pos = {0, 6}, .size = {BADGE_SIZE, 30}},
                                        "", 22);
    kit::ApplyStyle(time, {.size = 22, .wrap = true, .shade = kit::Shade::ThinOutline});

    BuffBtn& badge = go.AddComponent<BuffBtn>();
    badge.icon = &icon;
    badge.buffKey = key;
    badge.timeLabel = &time;
    badge.btn = &button;
    return badge;
}

}  // namespace

BuffButtons BuildBuffButtons(engine::GameObject& hud, UIManager& ui) {
    const float width = 3 * BADGE_SIZE + 2 * GAP;
    const float height = FEVER_SIZE + GAP + BADGE_SIZE;
    engine::GameObject& group = ui::MakeRect(
        hud, "BuffButtons", {.anchor = Anchor::BottomRight, .pos = {-MARGIN, MARGIN}, .size = {width, height}});

    BuffButtons made;
    made.fever = &BuildFeverButton(group);
    made.buffs[0] = &BuildBadge(group, "AtkBuff", Buff::ATK, buffpath::ATK_ICON, palette::AtkBuff, 0);
    made.buffs[1] = &BuildBadge(group, "SpeedBuff", Buff::SPEED, buffpath::SPEED_ICON, palette::SpeedBuff, 1);
    made.buffs[2] = &BuildBadge(group, "GoldBuff", Buff::GOLD, buffpath::GOLD_ICON, palette::GoldBuff, 2);
    ui.feverBtn = made.fever;
    return made;
}
