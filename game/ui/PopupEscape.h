// The player's Escape key (a phone's back button): it closes the popup on top, when that popup may
// be left that way. One per main scene, on the canvas (scene/MainScene.cpp).
//
// On Escape (a key press of the input phase), from the top of the drawing order down:
//   - nothing happens while an input field holds the keyboard (Escape is the field's: it undoes the
//     edit), while a rewarded video is on screen (Escape is its skip), or while the fade curtain
//     holds the screen (a stage change is under way);
//   - the sleep screen, when shown, wakes the game, as a touch would;
//   - notices are passed over (they let touches through; they are not what the player answers);
//   - the first other shown popup decides, by its rule:
//       Hide      closed with Hide(): every feature popup (lists, stage select, options, ranking)
//       Cancel    the alert: answered with Cancel when its Cancel button shows (OnCancel); an alert
//                 with only an OK button, or none, stays: its one answer is the player's to give
//       Stay      nothing, and nothing beneath it closes either: the boss result (its gold and
//                 rubies are paid only by the player's choice of a button), the loading message
//                 (the caller ends it when its network call returns)
//   - with no other popup shown, a notice on screen closes at once as if its time had run out
//     (NotiPopup::CloseNow: its completion runs, so an action waiting for it is not lost).
// A popup type without a rule of its own is Hide. SetRule gives a type another rule (a name popup
// that must be answered, say: SetRule<UserNamePopup>(EscapeRule::Stay)).
#pragma once

#include "engine/core/Behaviour.h"

#include <typeindex>
#include <typeinfo>

class PopupBase;

enum class EscapeRule { Hide, Cancel, Stay };

class PopupEscape : public engine::Behaviour {
public:
    template <class Popup>
    static void SetRule(EscapeRule rule) {
        SetRule(std::type_index(typeid(Popup)), rule);
    }
    static void SetRule(std::type_index popupType, EscapeRule rule);
    static EscapeRule RuleFor(const PopupBase& popup);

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
