// The autoplay's round of the mission list (see Autoplay.h): it opens the list when the HUD's button
// shows that something can be claimed, taps every claim button that takes presses, and closes it.
#include "Autoplay.h"

#include "engine/core/Transform.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/UiDriver.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float WHEEL_ROWS = 3.0f;   // wheel steps a look rolls (180 units: less than a 200-unit row)

}  // namespace

bool Autoplay::Missions(double now) {
    if (!Shown(missionPopup_)) {
        missionRound_ = false;
        if (now - lastMissions_ < MISSIONS_EVERY) return false;
        lastMissions_ = now;
        // A player opens the list when the button says there is something in it.
        if (!Shown(missionBadge_) || !Clickable(missionButton_)) return false;
        if (!Press(missionButton_)) return false;
        ++counts_.missionRounds;
        missionRound_ = true;
        missionLooks_ = 0;
        return true;
    }
    if (!missionRound_) return false;   // opened by someone else: not this round's
    auto close = [&] {
        missionRound_ = false;
        if (Clickable(missionClose_)) Press(missionClose_);
        return true;
    };
    if (++missionLooks_ > MISSION_ROUND_LOOKS) return close();

    engine::GameObject* rows = missionRows_.Get();
    engine::GameObject* listObject = missionList_.Get();
    engine::ScrollList* list = listObject ? listObject->GetComponent<engine::ScrollList>() : nullptr;
    if (!rows || !list) return close();
    // The rows in view, top to bottom: the first claim button that takes a press.
    std::vector<std::pair<int, engine::GameObject*>> visible;
    for (int i = 0; i < rows->transform().childCount(); ++i) {
        engine::GameObject& r = rows->transform().GetChild(i)->gameObject();
        if (!r.activeInHierarchy() || r.name().rfind("Cell ", 0) != 0) continue;
        visible.emplace_back(std::atoi(r.name().c_str() + 5), &r);
    }
    std::sort(visible.begin(), visible.end());
    for (const auto& [index, row] : visible) {
        engine::Transform* t = row->transform().Find("RewardButton");
        if (t && engine::ui::IsClickable(t->gameObject()) && engine::ui::Click(t->gameObject())) {
            ++counts_.missionsClaimed;
            return true;
        }
    }
    if (list->scrollPosition() + 1.0f < list->scrollSize()) {
        engine::ui::Scroll(engine::ui::CenterOf(*listObject), {0.0f, -WHEEL_ROWS});
        return true;
    }
    return close();
}
