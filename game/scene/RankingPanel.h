// The ranking popup, the name popup and the HUD's ranking button, built under the canvas and bound
// to the HUD manager (UIManager::rankPopup / ShowRankPopup, UIManager::userNamePopup /
// ShowUserNameInputPopup).
//
// Objects (paths from the canvas):
//   Hud/RankButton                        the left column, under the settings and the missions: a
//                                         golden cup, "랭킹"
//   RankingPopup                          a dim backdrop that takes every touch
//     Panel
//       Title, CloseButton                "랭킹 (상위 1000명)"; the close control (Escape does the same)
//       Header                            the column captions "순위", "이름", "전투력"
//       List                              the recycling list (RankingPopup::scroller); rows "Cell N":
//         Back (bgImg), Rank, Name, BattlePoint
//       MyRank                            the player's own row, pinned under the list (same parts)
//   UserNamePopup                         a dim backdrop over everything, the fade curtain too
//     Panel
//       Title, Hint                       "이름 등록", what the name is for and what it may hold
//       NameField                         the entry (16 characters at most; Return registers)
//       OkButton                          "등록" (UserNamePopup::OnCompleteInput with the field's text)
// The name popup has no close control: it stays until a name is registered.
#pragma once

namespace engine {
class GameObject;
}
class RankingPopup;
class UIManager;
class UserNamePopup;

RankingPopup& BuildRankingPopup(engine::GameObject& canvas, UIManager& ui);
UserNamePopup& BuildUserNamePopup(engine::GameObject& canvas, UIManager& ui);
void BuildRankButton(engine::GameObject& hud, UIManager& ui);
