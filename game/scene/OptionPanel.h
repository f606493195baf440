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
//       Cloud/Caption, Account            "클라우드" and the games-service account signed in
//       Cloud/Buttons/SaveButton, LoadButton, NextLoadable
//                                         "서버 저장", "불러오기" and the load's cool-down (signed in)
//       Cloud/LoginButton                 "로그인" (nobody signed in)
//   GamesSignInPopup                      the games service's sign-in prompt, over the panel
//     Panel/Title, CloseButton            "계정 로그인"; closing leaves the sign-in
//     Panel/Hint, NameCaption, Name, PasswordCaption, Password, Problem
//     Panel/SignInButton, CreateButton    "로그인", "계정 만들기"
// A press on either toggle of a pair acts at once (OptionPopup::onChangeBGM / onChangeFx). The
// sign-in popup is lent to `gamesService` as its prompt while it lives.
#pragma once

#include <memory>

namespace engine {
class GameObject;
class GamesService;
}
class GamesSignInPopup;
class OptionPopup;
class UIManager;

OptionPopup& BuildOptionPopup(engine::GameObject& canvas, UIManager& ui,
                              std::shared_ptr<engine::GamesService> gamesService = nullptr);
GamesSignInPopup& BuildGamesSignInPopup(engine::GameObject& canvas, std::shared_ptr<engine::GamesService> gamesService);
void BuildOptionButton(engine::GameObject& hud, UIManager& ui);
