#include "ui/LoadingPopup.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/Label.h"

LoadingPopup::LoadingPopup() { instance = this; }

void LoadingPopup::ShowMessage(std::shared_ptr<LoadingMessage> message) {
    if (!message) {
        engine::Log::Warning("LoadingPopup: an empty loading message was shown and is ignored");
        return;
    }
    ++shown_;
    currentMessage = std::move(message);
    if (messageLabel) {
        messageLabel->SetText(currentMessage->message);
        messageLabel->color = currentMessage->textColor;
    }
    Show();
    if (currentMessage->displayDelay > 0.0f) {
        if (bgPanel) bgPanel->SetActive(false);
        StartCoroutine(ShowBackdrop(currentMessage->displayDelay));
    }
    if (currentMessage->autoClose > 0.0f) StartCoroutine(AutoClose(currentMessage->autoClose));
}

void LoadingPopup::ShowMessage(LoadingMessage message) {
    ShowMessage(std::make_shared<LoadingMessage>(std::move(message)));
}

engine::Routine LoadingPopup::ShowBackdrop(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (bgPanel) bgPanel->SetActive(true);
}

engine::Routine LoadingPopup::AutoClose(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    const std::uint64_t shownBefore = shown_;
    if (currentMessage) {
        const std::function<void()> onComplete = currentMessage->onComplete;
        if (onComplete) onComplete();
    }
    if (shown_ == shownBefore) {
        currentMessage = nullptr;
        Hide();
        co_return;
    }
    // The callback put up a message of its own. This close still ends the waits of the messages
    // before it; the new message keeps its own backdrop and close waits, begun in this same frame.
    if (!isActiveAndEnabled()) co_return;
    StopAllCoroutines();
    if (!currentMessage) co_return;
    if (currentMessage->displayDelay > 0.0f) StartCoroutine(ShowBackdrop(currentMessage->displayDelay));
    if (currentMessage->autoClose > 0.0f) StartCoroutine(AutoClose(currentMessage->autoClose));
}
