#include "scene/MenuButtons.h"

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
constexpr float STEP = 200.0f;     // from the inventory button's centre to its neighbours'

void MenuButton(engine::GameObject& hud, std::string name, float x, std::string_view caption, const char* icon,
                std::function<void()> onClick) {
    engine::Button& button = ui::MakeButton(hud, std::move(name), {.anchor = Anchor::Bottom, .pos = {x, 36.0f},
                                                                   .size = {SIZE, SIZE}});
    engine::Image& face = *button.gameObject().GetComponent<engine::Image>();
    face.color = Color{0.10f, 0.12f, 0.19f, 0.90f};
    ui::Round(face, 22.0f, 0.28f);
    auto& rim = button.gameObject().AddComponent<engine::Outline>();
    rim.effectColor = Color{1.0f, 0.82f, 0.36f, 0.55f};
    rim.effectDistance = {2.0f, -2.0f};
    engine::Image& picture = ui::MakeImage(button.gameObject(), "Icon", {.anchor = Anchor::Top, .pos = {0.0f, -10.0f},
                                                                         .size = {112.0f, 112.0f}});
    picture.raycastTarget = false;
    picture.SetSprite(icon);
    engine::Label& label = ui::MakeLabel(button.gameObject(), "Caption", {.anchor = Anchor::Bottom, .pos = {0.0f, 6.0f},
                                                                          .size = {SIZE, 44.0f}},
                                         caption, 30.0f);
    label.SetWrap(false);
    label.raycastTarget = false;
    auto& shadow = label.gameObject().AddComponent<engine::Outline>();
    shadow.effectColor = Color{0.0f, 0.0f, 0.0f, 0.85f};
    shadow.effectDistance = {2.0f, -2.0f};
    shadow.shadowOnly = true;
    button.onClick = std::move(onClick);
}

}  // namespace

void BuildMenuButtons(engine::GameObject& hud, UIManager&) {
    MenuButton(hud, "UpgradeButton", -STEP, "강화", "Icons/menu_upgrade", [] { UIManager::instance().ShowUpgradePopup(); });
    MenuButton(hud, "GachaButton", STEP, "뽑기", "Icons/menu_gacha", [] { UIManager::instance().ShowGachaPopup(); });
}
