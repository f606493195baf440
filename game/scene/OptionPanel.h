// The options panel and the HUD's button that opens it, built under the canvas and bound to the HUD
// manager (UIManager::optionPopup, ShowOptionPopup).
//
// Objects (paths from the canvas):
//   Hud/OptionButton                      top left, under the rubies: a gear, "설정"
//   OptionPopup                           a dim backdrop that takes every touch
//     Panel
//       Title, CloseButton                "설정"; the close control (Hide; Escape does the same)
//       Music/Caption, On, Off            "배경음악": two toggles in one group, "켜기" (bgmToggle) and "끄기"
//       Effects/Caption, On, Off          "효과음": the same (fxToggle)
// A press on either toggle of a pair acts at once (OptionPopup::onChangeBGM / onChangeFx).
#pragma once

namespace engine {
class GameObject;
}
class OptionPopup;
class UIManager;

OptionPopup& BuildOptionPopup(engine::GameObject& canvas, UIManager& ui);
void BuildOptionButton(engine::GameObject& hud, UIManager& ui);
