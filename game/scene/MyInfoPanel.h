// The player-info popup and the HUD's button that opens it, built under the canvas and bound to the
// HUD manager (UIManager::myInfoPopup, ShowMyInfoPopup).
//
// Objects (paths from the canvas):
//   Hud/MyInfoButton                      the menu row's left end, left of the stage select: a portrait, "내 정보"
//   MyInfoPopup                           a dim backdrop that takes every touch
//     Panel
//       Title, CloseButton                "내 정보"; the close control (Hide; Escape does the same)
//       Name/Value                        the player's name (userNameLabel)
//       BattlePoint/Value                 the battle points (battlePointLabel)
//       Stats/<Row>/Caption, Value        one row per stat: BaseAtk, CriticalAtk, CriticalRate,
//                                         AtkSpeed, BonusGold, KilledMonsters, RebirthCount
//       Rebirth/Coin/Value                the coins a rebirth pays now, "--" while it is locked
//       Rebirth/Hint                      the requirement and what a rebirth resets
//       Rebirth/RebirthButton             "환생" (MyInfoPopup::Rebirth)
#pragma once

namespace engine {
class GameObject;
}
class MyInfoPopup;
class UIManager;

MyInfoPopup& BuildMyInfoPopup(engine::GameObject& canvas, UIManager& ui);
void BuildMyInfoButton(engine::GameObject& hud, UIManager& ui);
