// The HUD's menu: round buttons along the bottom of the battle screen that open the feature popups.
//
//   Hud/Menu                    bottom centre, the buttons side by side
//     UpgradeButton             "강화": UIManager::ShowUpgradePopup
//     GachaButton               "뽑기": UIManager::ShowGachaPopup
// Each is an icon on a round face with its name under it. AddMenuButton adds another in the same
// look, after the ones already there.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class Button;
class GameObject;
}  // namespace engine
class UIManager;

engine::GameObject& BuildMenuButtons(engine::GameObject& hud, UIManager& ui);
engine::Button& AddMenuButton(engine::GameObject& menu, std::string name, std::string_view caption,
                              std::string_view iconPath, std::function<void()> onClick);
