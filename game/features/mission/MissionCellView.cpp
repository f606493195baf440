/*
 * Fills a mission row and passes claims from its button to MissionManager. SetData works out
 * isRewardAble from the current counter, and OnClickReward relies on that flag, so the row is
 * filled again after each claim to match the new level. A held button repeats the same click path
 * in a coroutine.
 */
#include "features/mission/MissionCellView.h"

#include "features/mission/MissionManager.h"
#include "features/mission/MissionState.h"

#include "engine/assets/Sprite.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <fmt/format.h>

#include <string>

namespace {

void Set(const engine::Ref<engine::Label>& label, std::string_view text) {
    // Writes only a text that differs, so a row refilled many times a second leaves unchanged
    // labels alone.
    if (label && label->text() != text) label->SetText(text);
}

}  // namespace

int MissionCellView::GetCurrentValue(std::string_view id) { return MissionManager::GetCurrentValue(id); }

void MissionCellView::SetData(const std::shared_ptr<MissionInfo>& data) {
    _data = data;
    if (!_data) return;
    const MissionInfo& m = *_data;
    if (icon) {
        std::shared_ptr<engine::Sprite> picture;
        // The loop has no early exit, so the last picture wins for a repeated id. Without a match
        // the picture stays null and the icon is disabled.
        for (const auto& [id, sprite] : iconSprites)
            if (id == m.id) picture = sprite;
        if (icon->sprite() != picture.get()) icon->SetSprite(picture);
        if (icon->enabled() != (picture != nullptr)) icon->SetEnabled(picture != nullptr);
    }
    if (m.lv >= m.maxlv) {
        Set(discriptionLabel, m.title + " max");
        if (progressImg) progressImg->SetFillAmount(1.0f);
        Set(rewardLabel, "--");
        if (rewardBtn) rewardBtn->SetInteractable(false);
        isRewardAble = false;
        return;
    }
    const long long current = GetCurrentValue(m.id);
    const long long target = MissionTarget(m);
    // The counts as the whole numbers they are.
    Set(discriptionLabel, fmt::format("{0} <color=white>[{1}/{2}]</color>", m.title, current, target));
    if (progressImg) {
        // 30 of 120 fills the bar to 0.25; a target of zero shows an empty bar instead of dividing
        // by zero.
        progressImg->SetFillAmount(target > 0 ? static_cast<float>(current) / static_cast<float>(target) : 0.0f);
    }
    isRewardAble = MissionClaimable(m, current);
    Set(rewardLabel, engine::N(m.reward, 0));
    if (rewardBtn) rewardBtn->SetInteractable(isRewardAble);
}

void MissionCellView::OnClickReward() {
    if (!isRewardAble || !_data) return;
    MissionManager::instance().Claim(_data);
    RefreshCellView();
}

void MissionCellView::OnAutoReward(bool isPress) {
    // A running repeat is stopped first, so two press reports in a row cannot leave two loops
    // claiming.
    if (autoRewardCoroutine) StopCoroutine(autoRewardCoroutine);
    autoRewardCoroutine = {};
    if (isPress) autoRewardCoroutine = StartCoroutine(AutoRewardp());
}

engine::Routine MissionCellView::AutoRewardp() {
    for (;;) {
        OnClickReward();
        co_await engine::WaitForSeconds(AUTO_REWARD_DELAY);
    }
}

void MissionCellView::RefreshCellView() {
    ScrollCellView::RefreshCellView();
    SetData(_data);
}
