// The gacha's two popups, built under the canvas: the store (bound to UIManager::gachaPopup) and the
// result it opens.
//
// Objects (paths from the canvas):
//   GachaStorePopup                       a dim full-screen backdrop that takes every touch
//     Panel                               the card: Title "아이템 뽑기", CloseButton (Hide),
//                                         RateButton (shows RateTable: the odds of the 11 grades)
//       Rows/<category>                   one row per category ("sword", "armor", "accessory",
//                                         "wing"): its name, Draw1Button (TryGacha_1, 25 rubies)
//                                         and Draw11Button (TryGacha_11, 250 rubies)
//       RateTable (rateTablePanel)        hidden whenever the store opens; a tap closes it
//   GachaResultPopup                      a dim backdrop
//     Panel/Category                      the category drawn
//     Panel/Area (area)                   where the items are revealed (GachaItem instances from
//                                         "EffectPool"): Icon (tinted), Grade, Glow0..Glow3
//     Panel/Buttons (buttonArea)          shown when the reveal ends: Draw1Button, Draw11Button,
//                                         Draw56Button (TryGacha 1, 11, 56), CloseButton (Hide)
#pragma once

namespace engine {
class GameObject;
}
class GachaStorePopup;
class UIManager;

GachaStorePopup& BuildGachaPopups(engine::GameObject& canvas, UIManager& ui);
