/*
 * Keeps the pressed pointers in press order and turns their movement into pinch and drag values
 * that are read by polling. Press and drag events update the list and the stored distance, while
 * the wheel gathers in its own sum, which is emptied when read.
 */
#include "camera/TouchArea.h"

#include <glm/geometric.hpp>

#include <algorithm>

// The returned pointer is good only until the list next grows or shrinks.
engine::PointerEventData* TouchArea::Find(int pointerId) {
    for (auto& [id, data] : pressedPointerIDDic)
        if (id == pointerId) return &data;
    return nullptr;
}

float TouchArea::FirstTwoDistance() const {
    // Reads the first two entries unchecked, so callers must make sure that at least two pointers
    // are pressed.
    return glm::distance(pressedPointerIDDic[0].second.screenPosition, pressedPointerIDDic[1].second.screenPosition);
}

void TouchArea::OnPointerDown(const engine::PointerEventData& eventData) {
    if (Find(eventData.pointerId) == nullptr) pressedPointerIDDic.emplace_back(eventData.pointerId, eventData);
    // Measured at the press so that the first drag compares with the fingers' starting gap.
    if (pressedPointerIDDic.size() >= 2) pointDistance = FirstTwoDistance();
}

void TouchArea::OnDrag(const engine::PointerEventData& eventData) {
    engine::PointerEventData* known = Find(eventData.pointerId);
    if (known == nullptr) return;  // a finger the panel forgot while it was hidden
    *known = eventData;
    if (pressedPointerIDDic.size() > 1) {
        const float newDistance = FirstTwoDistance();
        // Spreading from 200 to 230 pixels gives -30.
        deltaDistance = pointDistance - newDistance;
        pointDistance = newDistance;
    }
    if (pressedPointerIDDic.size() == 1) {
        deltaPos = eventData.screenDelta / 100.0f;
    } else {
        deltaPos = {0.0f, 0.0f};
    }
}

void TouchArea::OnPointerUp(const engine::PointerEventData& eventData) {
    std::erase_if(pressedPointerIDDic, [&](const auto& entry) { return entry.first == eventData.pointerId; });
    deltaDistance = 0;
    deltaPos = {0.0f, 0.0f};
    wheel_ = 0.0f;
}

void TouchArea::OnDisable() {
    pressedPointerIDDic.clear();
    deltaDistance = 0;
    deltaPos = {0.0f, 0.0f};
}

void TouchArea::OnScroll(const engine::PointerEventData& eventData) {
    // Away from the user (y > 0) zooms in, as spreading two fingers does: a negative pinch.
    wheel_ -= eventData.scrollDelta.y * WHEEL_STEP_PIXELS;
}

float TouchArea::TakeWheel() {
    const float taken = wheel_;
    wheel_ = 0.0f;
    return taken;
}
