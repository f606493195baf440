// What the notice strip (NotiPopup) and the loading message (LoadingPopup) share: a message record
// (text, colour, autoClose seconds and an onComplete action) shown at once in place of the one
// before, its text and colour on messageLabel, and the wait that closes it by itself.
//
//   ShowMessage(m)   m becomes currentMessage: its text and colour on the label, the popup shown,
//                    then the popup's own look (OnShown: a shake, a hidden backdrop), then its
//                    waits: the popup's own (StartOwnWaits: a delayed backdrop) and, with
//                    m.autoClose above 0, the close after that many seconds. A null message is
//                    logged and changes nothing.
//   Close()          the close of a wait: the onComplete of the message shown at that moment runs;
//                    unless it showed a message of its own, currentMessage clears and the popup
//                    hides, which ends every other wait. When it did, this close still ends the
//                    waits of the messages before it, and the new message's waits begin again in
//                    this same frame. So two notices 1 s apart close together 0.5 s after the
//                    second (its wait began last), with the second's onComplete.
//
// Message is a struct with `message`, `textColor`, `autoClose` and `onComplete`.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/core/Routine.h"
#include "engine/ui/Label.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

template <class Message>
class TimedMessagePopup : public PopupBase {
public:
    std::shared_ptr<Message> currentMessage;

    engine::Ref<engine::Label> messageLabel;  // set in the scene

    void ShowMessage(std::shared_ptr<Message> message) {
        if (!message) {
            engine::Log::Warning("{}", emptyWarning_);
            return;
        }
        ++shown_;
        currentMessage = std::move(message);
        if (messageLabel) {
            messageLabel->SetText(currentMessage->message);
            messageLabel->color = currentMessage->textColor;
        }
        Show();
        OnShown(*currentMessage);
        StartWaits(*currentMessage);
    }
    void ShowMessage(Message message) { ShowMessage(std::make_shared<Message>(std::move(message))); }

protected:
    // `emptyWarning`: the log line of a null message.
    explicit TimedMessagePopup(const char* emptyWarning) : emptyWarning_(emptyWarning) {}

    // The look of a message just shown.
    virtual void OnShown(const Message&) {}
    // The waits of a message other than its close.
    virtual void StartOwnWaits(const Message&) {}

    void Close() {
        const std::uint64_t shownBefore = shown_;
        if (currentMessage) {
            const std::function<void()> onComplete = currentMessage->onComplete;   // a copy: it may replace the record
            if (onComplete) onComplete();
        }
        if (shown_ == shownBefore) {
            currentMessage = nullptr;
            Hide();
            return;
        }
        if (!isActiveAndEnabled()) return;
        StopAllCoroutines();
        if (currentMessage) StartWaits(*currentMessage);
    }

private:
    void StartWaits(const Message& message) {
        StartOwnWaits(message);
        if (message.autoClose > 0.0f) StartCoroutine(AutoClose(message.autoClose));
    }
    engine::Routine AutoClose(float seconds) {
        co_await engine::WaitForSeconds(seconds);
        Close();
    }

    const char* emptyWarning_;
    std::uint64_t shown_ = 0;   // counts ShowMessage calls
};
