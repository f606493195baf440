// The "while you were away" popup (features/away/AwayPopup.h), built on the canvas over the feature
// popups and under the message popups, and the time-away manager of the run.
//
//   AwayPopup                  a dim full-screen backdrop that takes every touch
//     Panel                    the card, golden rim as the boss result's: Title "오프라인 보상",
//                              Hint "자리를 비운 동안에도 전투는 계속되었습니다."
//       TimeRow/Value          the time away paid for (timeLabel)
//       StageRow/Value         the stage that fought on (stageLabel)
//       GoldRow/Value          the gold, counted up (goldLabel)
//       Bar/Fill               the bar filling with the count (bar)
//       Note                   the 8-hour cap (noteLabel)
//       OkButton               "확인": AwayPopup::OnClickOK
//
// BuildAway makes the popup on every build; on the run's first build (no AwayManager alive yet) it
// also makes the manager on a root "AwayManager" that survives stage changes, gives it the wall
// clock, and holds the record's save time until the manager has paid (UserDataManager::keepSaveTime).
#pragma once

#include <memory>

namespace engine {
class GameObject;
class Scene;
class WallClock;
}  // namespace engine
class AwayPopup;
class UserDataManager;

AwayPopup& BuildAwayPopup(engine::GameObject& canvas);
void BuildAway(engine::Scene& scene, engine::GameObject& canvas, UserDataManager& user,
               const std::shared_ptr<engine::WallClock>& wallClock);
