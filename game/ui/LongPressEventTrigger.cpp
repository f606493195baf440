/*
 * Turns pointer presses into long-press events by comparing the game time with the start of the
 * press each frame.
 */
#include "ui/LongPressEventTrigger.h"

#include "engine/time/Time.h"

void LongPressEventTrigger::OnPointerDown(const engine::PointerEventData&) {
    timePressStarted = engine::Time::time();
    isPointerDown = true;
    longPressTriggered = false;
}

void LongPressEventTrigger::OnPointerUp(const engine::PointerEventData&) {
    isPointerDown = false;
    onLongRelese.Invoke();
}

void LongPressEventTrigger::OnPointerExit(const engine::PointerEventData&) {}

void LongPressEventTrigger::Update() {
    // With the default threshold, a press begun at 5.0 s fires on the first frame later than 6.0
    // s.
    if (isPointerDown && !longPressTriggered && engine::Time::time() - timePressStarted > durationThreshold) {
        longPressTriggered = true;
        onLongPress.Invoke();
    }
}

void LongPressEventTrigger::OnDisable() { isPointerDown = false; }
