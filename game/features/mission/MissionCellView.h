// One row of the mission list: the mission's title with its progress, a bar of the progress and the
// claim button with the reward.
//
//   SetData(data)     at its top (lv >= maxlv): "<title> max", the bar full, the reward "--", the
//                     button off. Otherwise "<title> <color=white>[current/target]</color>" with the
//                     counter now and requestValue x (lv + 1), the bar at current / target, the
//                     reward in whole rubies with digit grouping ("1,500"), the button on exactly
//                     when the mission can be claimed (MissionClaimable)
//   OnClickReward()   the button: when claimable, one claim (MissionManager::Claim), then the row is
//                     filled again (the next target, or the "max" state)
//   OnAutoReward(b)   the button held (its LongPressEventTrigger): true starts AutoRewardp, which
//                     claims one level every 0.02 s of game time for as long as the press lasts (and
//                     idles once nothing is left); false, the release, stops it. Hiding the row stops
//                     it too.
#pragma once

#include "records/MissionInfo.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/ScrollList.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Button;
class Sprite;
class Image;
class Label;
}  // namespace engine

class MissionCellView : public engine::ScrollCellView {
public:
    static constexpr float AUTO_REWARD_DELAY = 0.02f;   // seconds between claims of a held button

    engine::Ref<engine::Label> discriptionLabel;   // set in the scene
    engine::Ref<engine::Label> rewardLabel;
    engine::Ref<engine::Image> progressImg;        // a filled image: the progress 0..1
    engine::Ref<engine::Button> rewardBtn;
    // The picture of the row's counter, by mission id (set in the scene; none for other ids).
    engine::Ref<engine::Image> icon;
    std::vector<std::pair<std::string, std::shared_ptr<engine::Sprite>>> iconSprites;
    std::shared_ptr<MissionInfo> _data;
    bool isRewardAble = false;
    engine::RoutineHandle autoRewardCoroutine;

    void SetData(const std::shared_ptr<MissionInfo>& data);
    static int GetCurrentValue(std::string_view id);
    void OnClickReward();
    void OnAutoReward(bool isPress);
    engine::Routine AutoRewardp();
    void RefreshCellView() override;
};
