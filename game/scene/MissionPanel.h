// The mission popup and the HUD's button that opens it, built under the canvas and bound to the HUD
// manager (UIManager::missionPopup, ShowMissionPopup).
//
// Objects (paths from the canvas):
//   Hud/MissionButton                     top left, under the options' button: a scroll of ticks,
//                                         "미션" (ShowMissionPopup)
//     Badge                               a red dot, shown while some mission can be claimed
//                                         (MissionManager::AnyClaimable, looked at twice a second)
//   MissionPopup                          a dim backdrop that takes every touch
//     Panel
//       Title, CloseButton                "미션"; the close control (Hide; Escape does the same)
//       List (scroller)                   the recycling list; rows "Cell N", 200 units:
//         Back, Icon (the counter's picture), Description (discriptionLabel),
//         Progress/Fill (progressImg), RewardButton (rewardBtn: a tap OnClickReward; held past
//         0.4 s OnAutoReward(true) until the release) with Caption "받기", Ruby "◆" and
//         Reward (rewardLabel)
#pragma once

namespace engine {
class GameObject;
}
class MissionPopup;
class UIManager;

MissionPopup& BuildMissionPopup(engine::GameObject& canvas, UIManager& ui);
void BuildMissionButton(engine::GameObject& hud, UIManager& ui);
