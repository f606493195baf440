// The notice strip: one line of text in a colour, optionally shaken, that closes by itself.
//
//   NotiPopup::instance->ShowMessage(NotiMessage{.message = "저장성공."});
//
// Features normally go through the phrases of ui/Messages.h (ShowNotice, ShowErrorNotice).
//
// NotiPopup (a PopupBase on the scene's notice strip):
//   instance          the notice popup of the current scene (the last one created)
//   currentMessage    the notice shown, or none
//   ShowMessage(m)    shows m at once, replacing any notice shown: text and colour, then a shake of
//                     the strip for m.shakeTime (strength 10 units, 20 jolts a second, randomness 90,
//                     whole units, no fade-out) when it is above 0, then a wait of m.autoClose when
//                     that is above 0. When a wait ends, the onComplete of the notice shown at that
//                     moment runs, and the popup clears currentMessage and hides, which cancels
//                     every other wait. A replaced notice's wait is not cancelled: two notices 1 s
//                     apart close together 0.5 s after the second, with the second's onComplete.
//   CloseNow()        closes the notice shown at once, as if its wait had just ended (its onComplete
//                     runs); nothing when hidden. The player's Escape (ui/PopupEscape.h).
// A notice whose onComplete shows a new notice leaves the new one on screen: the close still ends
// the waits of the earlier notices, and the new one closes by its own wait. A new shake first puts the strip back where it rests, so shakes never add up.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/time/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Label;
}

struct NotiMessage {
    std::string message;
    engine::Color textColor = engine::Color::white;
    float shakeTime = 0.0f;   // seconds; above 0: the strip shakes this long
    float autoClose = 1.5f;   // seconds; above 0: the notice closes after this long
    std::function<void()> onComplete;  // runs when the notice closes by its autoClose time
};

class NotiPopup : public PopupBase {
public:
    NotiPopup();

    static inline engine::Ref<NotiPopup> instance;

    std::shared_ptr<NotiMessage> currentMessage;

    engine::Ref<engine::Label> messageLabel;  // set in the scene

    void ShowMessage(std::shared_ptr<NotiMessage> message);
    void ShowMessage(NotiMessage message);
    void CloseNow();

private:
    engine::Routine AutoClose(float seconds);
    void Close();

    engine::TweenHandle shake_;
    std::uint64_t shown_ = 0;  // counts ShowMessage calls
};
