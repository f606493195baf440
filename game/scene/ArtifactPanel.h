// The artifact popup and the HUD's button that opens it, built under the canvas and bound to the HUD
// manager (UIManager::artifactPopup; the button goes through GameManager::TryShowAtifactor).
//
// Objects (paths from the canvas):
//   Hud/ArtifactButton                    the menu row, right of the gacha: wings, "유물"
//   ArtifactPopup                         a dim backdrop that takes every touch
//     Panel
//       Title, CloseButton                "유물"; the close control (Hide; Escape does the same)
//       Tabs/WingTab, Tabs/PetTab         "날개", "펫" (ArtifactPopup::OnChangeTab(bool))
//       Coins/Value                       the rebirth coins held (rebirthCoinLable)
//       List/Content/Cell N               the rows (ArtifactCellView), 200 units tall:
//         Icon/Picture                    the artifact's picture
//         Ability, Value                  "공격속도 증가" / "전체 공격력 증가" and "20 %" / "300 %"
//         Cost/Value                      the price in rebirth coins, red when the coins fall short
//         State                           "보유중" or "장착중" (owned)
//         BuyButton, EquipButton, UnequipButton   "구매", "장착", "장착 해제"
#pragma once

namespace engine {
class GameObject;
}
class ArtifactPopup;
class UIManager;

ArtifactPopup& BuildArtifactPopup(engine::GameObject& canvas, UIManager& ui);
void BuildArtifactButton(engine::GameObject& hud, UIManager& ui);
