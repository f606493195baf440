/*
 * Turns the earnings handed to ShowEarnings into texts and a count that starts at 0. Update
 * advances it each frame through ShowPart, which sets bar and number together, until counting()
 * turns false. OnClickOK jumps to the end first and hides only once the count is over.
 */
#include "features/away/AwayPopup.h"

#include "core/NumberUtils.h"

#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <fmt/format.h>

#include <algorithm>

// Whole minutes, rounded down: 11520 s is 192 minutes, so 3 hours and 12; 59 s or a negative value
// gives 0 minutes.
std::string AwayPopup::DurationText(std::int64_t seconds) {
    const std::int64_t minutes = std::max<std::int64_t>(seconds, 0) / 60;
    const std::int64_t hours = minutes / 60;
    if (hours == 0) return fmt::format("{}분", minutes);
    if (minutes % 60 == 0) return fmt::format("{}시간", hours);
    return fmt::format("{}시간 {}분", hours, minutes % 60);
}

void AwayPopup::ShowEarnings(const AwayEarnings& e) {
    gold_ = e.gold;
    if (engine::Label* label = timeLabel.get()) label->SetText(DurationText(e.paidSeconds));
    if (engine::Label* label = stageLabel.get()) {
        label->SetText(fmt::format("STAGE {}-{}", e.stageIndex / 10 + 1, e.stageIndex % 10 + 1));
    }
    if (engine::Label* label = noteLabel.get()) {
        label->SetText(e.capped ? fmt::format("{} 동안 자리를 비웠습니다. 보상은 최대 8시간까지 쌓입니다.", DurationText(e.awaySeconds))
                                : std::string("오프라인 보상은 최대 8시간까지 쌓입니다."));
    }
    Show();
    ShowPart(0.0f);
}

void AwayPopup::ShowPart(float part) {
    // The clamp lands an overshooting last frame on exactly 1, which ends counting().
    shown_ = std::clamp(part, 0.0f, 1.0f);
    if (engine::Image* fill = bar.get()) fill->SetFillAmount(shown_);
    if (engine::Label* label = goldLabel.get()) {
        // The amount so far, in thousandths of the whole: it ends on the exact amount.
        const BigInteger so = shown_ >= 1.0f ? gold_ : gold_ * BigInteger(static_cast<int>(shown_ * 1000.0f)) / BigInteger(1000);
        label->SetText(NumberUtils::GetDisplayString(so, 4, 2));
    }
}

void AwayPopup::OnClickOK() {
    if (counting()) {
        ShowPart(1.0f);
        return;
    }
    Hide();
}

void AwayPopup::Update() {
    if (!counting()) return;
    // Unscaled time keeps the count running at a time scale of 0.
    ShowPart(shown_ + engine::Time::unscaledDeltaTime() / COUNT_SECONDS);
}
