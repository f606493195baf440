// The stage select popup and the HUD's button that opens it, built under the canvas and bound to
// the HUD manager (UIManager::stageSelectPopup, ShowStageSelectPopup).
//
// Objects (paths from the canvas):
//   Hud/StageButton                       the menu row, left of the upgrade button: a map, "스테이지"
//   StagePopup                            a dim backdrop that takes every touch
//     Panel
//       Title, CloseButton                "스테이지 선택"; the close control (Hide; Escape does the same)
//       Pager/PrevButton, AreaTitle, NextButton   "◀", "AREA no.N", "▶"
//       List                              the recycling list (StagePopup::scroller); rows "Cell N":
//         Back, Thumb, Level, Description, Gold, Hp, GoButton ("이동"), Locked (the cover: it takes
//         every touch over the row, the go control included)
#pragma once

namespace engine {
class GameObject;
}
class StagePopup;
class UIManager;

StagePopup& BuildStagePopup(engine::GameObject& canvas, UIManager& ui);
void BuildStageButton(engine::GameObject& hud, UIManager& ui);
