// The waiting message shown while a network operation runs. The caller closes it.
//
//   LoadingPopup::instance->ShowMessage(LoadingMessage{.message = "서버 저장중.", .displayDelay = 0.3f});
//   ...
//   LoadingPopup::instance->Hide();     // the operation answered
//
// Features normally go through the phrases of ui/Messages.h (ShowLoadingMessage,
// CloseLoadingMessage).
//
// LoadingPopup (a PopupBase on the scene's loading panel):
//   instance          the loading popup of the current scene (the last one created)
//   currentMessage    the message shown last, or none
//   ShowMessage(m)    shows m's text at once, replacing any message shown. With m.displayDelay above
//                     0 the backdrop (bgPanel) is hidden and comes up after that many seconds, so a
//                     quick answer never flashes it; with 0 or less the backdrop stays as it was.
//                     With m.autoClose above 0 the message closes by itself after that long: the
//                     onComplete of the message shown then runs, currentMessage clears, the popup
//                     hides.
//   Hide()            the caller's close: cancels the pending backdrop and auto-close waits, runs no
//                     onComplete and leaves currentMessage (the next ShowMessage replaces it).
// An onComplete that shows a new message leaves the new one on screen: the close still ends the
// waits of the earlier messages, and the new one keeps its own backdrop delay and auto-close.
// Escape leaves a loading message alone (EscapeRule::Stay): its caller ends it.
#pragma once

#include "ui/TimedMessagePopup.h"

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class GameObject;
}  // namespace engine

struct LoadingMessage {
    std::string message;
    engine::Color textColor = engine::Color::white;
    float displayDelay = 1.0f;  // seconds before the backdrop shows; 0 or less: backdrop untouched
    float autoClose = -1.0f;    // seconds; above 0: the message closes after this long
    std::function<void()> onComplete;  // runs when the message closes by its autoClose time
};

class LoadingPopup : public TimedMessagePopup<LoadingMessage> {
public:
    LoadingPopup();

    static inline engine::Ref<LoadingPopup> instance;

    engine::Ref<engine::GameObject> bgPanel;   // set in the scene (messageLabel too)

protected:
    void OnShown(const LoadingMessage& message) override;
    void StartOwnWaits(const LoadingMessage& message) override;

private:
    engine::Routine ShowBackdrop(float delay);
};
