/*
 * Builds the two HUD buttons that flank the inventory button, mirrored about the bottom centre by
 * the same step. The click handlers hold no reference to the HUD or to a manager: they ask for
 * UIManager::instance() when pressed.
 */
#include "scene/MenuButtons.h"

#include "scene/kit/Kit.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"

#include <functional>
#include <string>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

constexpr float SIZE = 170.0f;     // as the inventory button
// Centre to centre: with faces 170 wide, a step of 200 leaves a gap of 30 between neighbours.
constexpr float STEP = 200.0f;     // from the inventory button's centre to its neighbours'

void MenuButton(engine::GameObject& hud, std::string name, float x, std::string_view caption, const char* icon,
                std::function<void()> onClick) {
    // Only x differs between the two buttons, so they stay level with each other.
    engine::Button& button = kit::IconButton(hud, std::move(name), {.anchor = Anchor::Bottom, .pos = {x, 36.0f},
                                                                    .size = {SIZE, SIZE}},
                                             icon, caption, kit::Shade::Shadow);
    button.onClick = std::move(onClick);
}

}  // namespace

void BuildMenuButtons(engine::GameObject& hud, UIManager&) {
    MenuButton(hud, "UpgradeButton", -STEP, "강화", "Icons/menu_upgrade", [] { UIManager::instance().ShowUpgradePopup(); });
    MenuButton(hud, "GachaButton", STEP, "뽑기", "Icons/menu_gacha", [] { UIManager::instance().ShowGachaPopup(); });
}
