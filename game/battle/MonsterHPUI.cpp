#include "battle/MonsterHPUI.h"

#include "core/NumberUtils.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <string>

void MonsterHPUI::SetHp(const BigInteger& cur, const BigInteger& max) {
    if (!hpGauge) return;
    if (hpGauge.get() == shownGauge_ && hpLabel.get() == shownLabel_ && cur == shownCur_ && max == shownMax_) return;
    shownGauge_ = hpGauge.get();
    shownLabel_ = hpLabel.get();
    shownCur_ = cur;
    shownMax_ = max;
    float fill = 0;
    // A monster of no hit points shows an empty bar rather than dividing by zero.
    if (max > BigInteger(0)) fill = (cur * BigInteger(100) / max).ToFloat() / 100.0f;
    hpGauge->SetFillAmount(fill);
    if (hpLabel) {
        // The killing hit may take the points below zero; the label never shows less than 0.
        std::string text = NumberUtils::GetDisplayString(cur < BigInteger(0) ? BigInteger(0) : cur, 4, 2);
        text += " / ";
        text += NumberUtils::GetDisplayString(max, 4, 2);
        hpLabel->SetText(text);
    }
}

void MonsterHPUI::SetTime(float cur, float max) {
    if (!timeGauge) return;
    const float width = max > 0 ? std::max(0.0f, cur / max * TIME_BAR_WIDTH) : 0.0f;
    if (auto* rect = engine::RectTransform::Of(timeGauge->gameObject())) rect->SetSize(width, TIME_BAR_HEIGHT);
    if (timeLabel) timeLabel->SetText(engine::FormatCustom(cur, "00.00") + " sec");
}

void MonsterHPUI::Show() { gameObject().SetActive(true); }

void MonsterHPUI::Hide() { gameObject().SetActive(false); }
