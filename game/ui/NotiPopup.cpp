#include "ui/NotiPopup.h"

#include "engine/log/Log.h"
#include "engine/ui/Label.h"

#include <glm/vec3.hpp>

NotiPopup::NotiPopup() { instance = this; }

void NotiPopup::ShowMessage(std::shared_ptr<NotiMessage> message) {
    if (!message) {
        engine::Log::Warning("NotiPopup: an empty notice was shown and is ignored");
        return;
    }
    ++shown_;
    currentMessage = std::move(message);
    if (messageLabel) {
        messageLabel->SetText(currentMessage->message);
        messageLabel->color = currentMessage->textColor;
    }
    Show();
    if (currentMessage->shakeTime > 0.0f) {
        shake_.Kill(true);  // back to the resting place before shaking again
        shake_ = engine::Tween::ShakePosition(
            transform(), currentMessage->shakeTime, glm::vec3(10.0f, 10.0f, 0.0f),  // in the screen plane
            engine::ShakeOptions{.vibrato = 20, .randomness = 90.0f, .snapping = true, .fadeOut = false});
    }
    if (currentMessage->autoClose > 0.0f) StartCoroutine(AutoClose(currentMessage->autoClose));
}

void NotiPopup::ShowMessage(NotiMessage message) { ShowMessage(std::make_shared<NotiMessage>(std::move(message))); }

engine::Routine NotiPopup::AutoClose(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    Close();
}

void NotiPopup::CloseNow() {
    if (isShown()) Close();
}

void NotiPopup::Close() {
    const std::uint64_t shownBefore = shown_;
    if (currentMessage) {
        const std::function<void()> onComplete = currentMessage->onComplete;
        if (onComplete) onComplete();
    }
    if (shown_ == shownBefore) {
        currentMessage = nullptr;
        Hide();
        return;
    }
    // The callback put up a notice of its own. This close still ends the waits of the notices
    // before it; the new notice keeps a wait of its own time, begun in this same frame.
    if (!isActiveAndEnabled()) return;
    StopAllCoroutines();
    if (currentMessage && currentMessage->autoClose > 0.0f) StartCoroutine(AutoClose(currentMessage->autoClose));
}
