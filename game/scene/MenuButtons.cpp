#include "scene/MenuButtons.h"

#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {
constexpr float BUTTON = 150.0f;    // the round face
constexpr float STEP = 190.0f;      // from one button's centre to the next
}  // namespace

engine::Button& AddMenuButton(engine::GameObject& menu, std::string name, std::string_view caption,
                              std::string_view iconPath, std::function<void()> onClick) {
    const int index = static_cast<int>(menu.transform().children().size());
    engine::Button& button = ui::MakeButton(menu, std::move(name), {.anchor = Anchor::Left,
                                                                    .pos = {static_cast<float>(index) * STEP, 16.0f},
                                                                    .size = {BUTTON, BUTTON}});
    engine::Image& face = *button.gameObject().GetComponent<engine::Image>();
    face.color = Color{0.08f, 0.10f, 0.17f, 0.92f};
    face.SetSprite(ui::Disc(static_cast<int>(BUTTON)));
    auto& rim = button.gameObject().AddComponent<engine::Outline>();
    rim.effectColor = Color{1.0f, 0.82f, 0.30f, 0.6f};
    rim.effectDistance = {2.0f, -2.0f};
    engine::Image& icon = ui::MakeImage(button.gameObject(), "Icon", {.pos = {0.0f, 8.0f}, .size = {112.0f, 112.0f}});
    icon.raycastTarget = false;
    icon.SetSprite(iconPath);
    engine::Label& label = ui::MakeLabel(button.gameObject(), "Caption", {.anchor = Anchor::Bottom, .pos = {0.0f, -30.0f},
                                                                          .size = {BUTTON + 40.0f, 44.0f}},
                                         caption, 32.0f);
    label.SetWrap(false);
    label.raycastTarget = false;
    auto& shadow = label.gameObject().AddComponent<engine::Outline>();
    shadow.effectColor = Color{0.0f, 0.0f, 0.0f, 0.85f};
    shadow.effectDistance = {2.0f, -2.0f};
    button.onClick = std::move(onClick);
    return button;
}

engine::GameObject& BuildMenuButtons(engine::GameObject& hud, UIManager&) {
    engine::GameObject& menu = ui::MakeRect(hud, "Menu", {.anchor = Anchor::Bottom, .pos = {-190.0f, 40.0f},
                                                          .size = {0.0f, 200.0f}, .pivot = glm::vec2(0.5f, 0.0f)});
    AddMenuButton(menu, "UpgradeButton", "강화", "Icons/menu_upgrade", [] { UIManager::instance().ShowUpgradePopup(); });
    AddMenuButton(menu, "GachaButton", "뽑기", "Icons/menu_gacha", [] { UIManager::instance().ShowGachaPopup(); });
    return menu;
}
