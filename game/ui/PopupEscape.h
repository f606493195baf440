// The player's Escape key (a phone's back button): it closes the popup on top, when that popup may
// be left that way. One per main scene, on the canvas (scene/MainScene.cpp).
//
// On Escape (a key press of the input phase), from the top of the drawing order down:
//   - nothing happens while an input field holds the keyboard (Escape is the field's: it undoes the
//     edit), while a rewarded video is on screen (Escape is its skip), or while the fade curtain
//     holds the screen (a stage change is under way);
//   - the sleep screen, when shown, wakes the game, as a touch would;
//   - the first shown popup whose rule is not PassOver decides, by its escapeRule (ui/PopupBase.h):
//       Hide      closed with Hide(): every feature popup (lists, stage select, options, ranking)
//       Cancel    EscapeCancel(): the alert is answered with Cancel when its Cancel button shows;
//                 an alert with only an OK button, or none, stays: its one answer is the player's
//       Stay      nothing, and nothing beneath it closes either: the boss result, the loading message
//   - PassOver popups (the notices: they let touches through, they are not what the player answers)
//     are passed over; with no other popup shown, the top one on screen closes at once with
//     EscapeClose(), for a notice as if its time had run out (NotiPopup::CloseNow: its completion
//     runs, so an action waiting for it is not lost).
// The rule is the popup's: PopupEscape knows no popup type.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/services/RewardedVideo.h"

#include <memory>

class PopupEscape : public engine::Behaviour {
public:
    std::shared_ptr<engine::RewardedVideo> rewardedVideo;   // set in the scene: Escape is its own while it shows

    // What one Escape press does now (the input handler calls it); false when it did nothing.
    bool OnEscape();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    bool FieldHasKeyboard() const;

    int handler_ = 0;
    bool fieldHadKeyboard_ = false;   // as the last frame ended
};
