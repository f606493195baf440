// The upgrade popup of the HUD, built under the canvas and bound to UIManager::upgradePopup.
//
// Objects (paths from the canvas):
//   UpgradePopup                          a dim full-screen backdrop that takes every touch
//     Panel                               the card: Title "능력치 강화", CloseButton (Hide)
//       List (scroller)                   the recycling list; its cells, "Cell 0" .. "Cell 2":
//         Content/Cell N                  Back, Icon, Title (titleLable), Level (currentLevel),
//                                         Now (currentValue), Next (nextValue),
//                                         UpgradeButton (a tap: OnClickUpgarade; held past 0.4 s:
//                                         OnUpgradeAbility(true) until the release) with its
//                                         Cost (upgradeCost)
#pragma once

namespace engine {
class GameObject;
}
class UIManager;
class UpgradePopup;

UpgradePopup& BuildUpgradePopup(engine::GameObject& canvas, UIManager& ui);
