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
// the waits of the earlier notices, and the new one closes by its own wait (ui/TimedMessagePopup.h).
// A new shake first puts the strip back where it rests, so shakes never add up.
// Escape passes a notice over (EscapeRule::PassOver) and closes it with CloseNow when nothing else
// is shown.
#pragma once

#include "ui/TimedMessagePopup.h"

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/time/Tween.h"

#include <functional>
#include <memory>
#include <string>

struct NotiMessage {
    std::string message;
    engine::Color textColor = engine::Color::white;
    float shakeTime = 0.0f;   // seconds; above 0: the strip shakes this long
    float autoClose = 1.5f;   // seconds; above 0: the notice closes after this long
    std::function<void()> onComplete;  // runs when the notice closes by its autoClose time
};

class NotiPopup : public TimedMessagePopup<NotiMessage> {
public:
    NotiPopup();

    static inline engine::Ref<NotiPopup> instance;

    void CloseNow();
    void EscapeClose() override { CloseNow(); }

protected:
    void OnShown(const NotiMessage& message) override;

private:
    engine::TweenHandle shake_;
};
