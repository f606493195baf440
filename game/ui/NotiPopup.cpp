/*
 * Adds a position shake and an immediate close to the timed message popup, keeping the shake's
 * handle so that the next shaking notice can finish the previous shake before starting its own.
 */
#include "ui/NotiPopup.h"

#include <glm/vec3.hpp>

NotiPopup::NotiPopup() : TimedMessagePopup("NotiPopup: an empty notice was shown and is ignored") {
    instance = this;
    escapeRule = EscapeRule::PassOver;
}

void NotiPopup::OnShown(const NotiMessage& message) {
    if (message.shakeTime <= 0.0f) return;
    shake_.Kill(true);  // back to the resting place before shaking again
    shake_ = engine::Tween::ShakePosition(
        transform(), message.shakeTime, glm::vec3(10.0f, 10.0f, 0.0f),  // in the screen plane
        engine::ShakeOptions{.vibrato = 20, .randomness = 90.0f, .snapping = true, .fadeOut = false});
}

void NotiPopup::CloseNow() {
    if (isShown()) Close();
}
