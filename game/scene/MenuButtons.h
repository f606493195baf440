// The HUD's feature buttons either side of the inventory button (bottom centre), in its look: a
// rounded dark face with a golden rim, the icon on top and the name under it.
//
//   Hud/UpgradeButton      left of the inventory:  "강화"  UIManager::ShowUpgradePopup
//   Hud/GachaButton        right of the inventory: "뽑기"  UIManager::ShowGachaPopup
#pragma once

namespace engine {
class GameObject;
}
class UIManager;

void BuildMenuButtons(engine::GameObject& hud, UIManager& ui);
