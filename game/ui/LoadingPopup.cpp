/*
 * Adds a delayed backdrop to the timed message popup: a positive displayDelay hides the panel when
 * a message is shown, and a coroutine turns it back on once that delay has passed.
 */
#include "ui/LoadingPopup.h"

#include "engine/core/GameObject.h"

LoadingPopup::LoadingPopup() : TimedMessagePopup("LoadingPopup: an empty loading message was shown and is ignored") {
    instance = this;
    escapeRule = EscapeRule::Stay;
}

void LoadingPopup::OnShown(const LoadingMessage& message) {
    if (message.displayDelay > 0.0f && bgPanel) bgPanel->SetActive(false);
}

void LoadingPopup::StartOwnWaits(const LoadingMessage& message) {
    if (message.displayDelay > 0.0f) StartCoroutine(ShowBackdrop(message.displayDelay));
}

engine::Routine LoadingPopup::ShowBackdrop(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (bgPanel) bgPanel->SetActive(true);
}
