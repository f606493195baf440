/*
 * Charges a shared record by frame time and mirrors it on the gauge.
 */
#include "ui/CoolTimeBtn.h"

#include "engine/time/Time.h"

#include <algorithm>

void CoolTimeBtn::Init(std::shared_ptr<CoolTimeInfo> info) {
    buffInfo = std::move(info);
    if (buffInfo) SetProgress(buffInfo->GetProgress());
}

void CoolTimeBtn::Update() {
    if (!isCoolling || !buffInfo) return;
    CoolTimeInfo& charge = *buffInfo;
    // The inner max keeps the upper bound from dropping below 0, which std::clamp forbids.
    charge.coolCount = std::clamp(charge.coolCount + engine::Time::deltaTime(), 0.0f, std::max(charge.cooltime, 0.0f));
    SetProgress(charge.GetProgress());
}
