// The inventory popup and the HUD's button that opens it, built under the canvas and bound to the
// HUD manager (UIManager::inventoryPopup, ShowInventoryPopup).
//
// Objects (paths from the canvas):
//   Hud/InventoryButton                   bottom centre, the middle of the menu row: a bag of items, "인벤토리" (ShowInventoryPopup)
//   InventoryPopup                        a dim backdrop that takes every touch
//     Panel
//       Title, CloseButton                "인벤토리"; the close control (Hide; Escape does the same)
//       Tabs/SwordTab, ArmorTab, AccessoryTab, WingTab   the four tab toggles (one group)
//       List                              the recycling list (InvenPopup::scroller); rows "Cell N":
//         Back, Icon (Picture, Grade, Level), Name, Count, AbilityTitle, Current, Arrow, Next,
//         LevelUpButton (Caption, Price, Rate; held: repeats), EquipButton, UnequipButton,
//         MergeButton (held: repeats), MergeAllButton, SuccessFlash, FailFlash, Locked
#pragma once

namespace engine {
class GameObject;
}
class InvenPopup;
class UIManager;

InvenPopup& BuildInventoryPopup(engine::GameObject& canvas, UIManager& ui);
void BuildInventoryButton(engine::GameObject& hud, UIManager& ui);
