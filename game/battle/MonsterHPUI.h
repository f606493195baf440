// A hit-point panel of the HUD: one for ordinary monsters (a bar and its label, floated above the
// monster by the HUD) and one for the boss (with the timer bar and its label). The HUD picks the panel
// and feeds it every frame. Any part may be absent; what is absent is skipped.
//
//   SetHp(cur, max)    hpGauge's fill = the whole percentage cur × 100 ÷ max (steps of one percent;
//                      0 for a max of zero or less), hpLabel = "cur / max" in Korean units (4, 2).
//                      Nothing without hpGauge. The same values as last time change nothing
//                      (the HUD calls it every frame; a hit changes them).
//   SetTime(cur, max)  timeGauge's size = cur ÷ max × 450 wide (never below 0), 25 high; timeLabel =
//                      cur as "00.00" + " sec" ("07.25 sec"). Nothing without timeGauge.
//   Show(), Hide()     the panel's object active or inactive
#pragma once

#include "core/BigInteger.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Label;
}  // namespace engine

class MonsterHPUI : public engine::Behaviour {
public:
    static constexpr float TIME_BAR_WIDTH = 450;
    static constexpr float TIME_BAR_HEIGHT = 25;

    engine::Ref<engine::Image> hpGauge;     // filled image
    engine::Ref<engine::Image> timeGauge;   // its width is set
    engine::Ref<engine::Label> hpLabel;
    engine::Ref<engine::Label> timeLabel;

    void SetHp(const BigInteger& cur, const BigInteger& max);
    void SetTime(float cur, float max);
    void Show();
    void Hide();

private:
    // What SetHp showed last, and where.
    BigInteger shownCur_ = 0;
    BigInteger shownMax_ = 0;
    const engine::Image* shownGauge_ = nullptr;
    const engine::Label* shownLabel_ = nullptr;
};
