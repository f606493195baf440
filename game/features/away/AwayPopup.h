// The "while you were away" popup: how long the player was away, the stage that fought on, and the
// gold it brought in, counted up over COUNT_SECONDS with a bar that fills as the number grows. The
// gold is already in the purse when it opens (AwayManager pays first), so closing it early loses
// nothing: "확인" (and Escape) close it; a press during the count first shows the full amount.
#pragma once

#include "features/away/AwayManager.h"
#include "ui/PopupBase.h"

#include "engine/core/Object.h"

#include <string>

namespace engine {
class Image;
class Label;
}  // namespace engine

class AwayPopup : public PopupBase {
public:
    static constexpr float COUNT_SECONDS = 1.6f;

    // Set in the scene.
    engine::Ref<engine::Label> timeLabel;    // "3시간 12분"
    engine::Ref<engine::Label> stageLabel;   // "STAGE 2-3"
    engine::Ref<engine::Label> goldLabel;    // the gold counted so far
    engine::Ref<engine::Label> noteLabel;    // the cap, and whether it was reached
    engine::Ref<engine::Image> bar;          // filled horizontally as the count goes

    // Opens on `earnings`, the count at 0.
    void ShowEarnings(const AwayEarnings& earnings);
    // "확인": the full amount when the count still runs, else closes.
    void OnClickOK();
    bool counting() const { return shown_ < 1.0f; }
    const BigInteger& gold() const { return gold_; }

    // "3시간 12분", "45분", "8시간".
    static std::string DurationText(std::int64_t seconds);

protected:
    void Update() override;

private:
    void ShowPart(float part);
    BigInteger gold_ = 0;
    float shown_ = 1.0f;   // the part of the gold shown, 0..1
};
