// PopupBase: the base of every popup of the game (the message popups, the boss result, the feature
// lists, the name and ranking popups, stage select, the options panel). Its three operations are the
// only contract between the HUD, which opens popups and asks the list popups to refresh, and the
// popups themselves.
//
//   Show()       makes the popup's object active: it is drawn, takes the pointer and gets frames.
//                On a shown popup it changes nothing.
//   Hide()       makes the popup's object inactive: no frames, and every routine running on it
//                (an auto-close wait, a delayed backdrop, a held-button repeat) stops for good; a
//                later Show() does not bring it back. On a hidden popup it changes nothing.
//   Refreash()   does nothing here; popups that list affordable things override it.
//   isShown()    the popup's own object is active (its parents may still hide it).
//
// Every popup hides itself once before its first frame, whatever the scene built: PopupBase::Awake
// calls Hide(). A popup that has its own set-up overrides Awake, does the set-up and then calls
// PopupBase::Awake(). The engine wakes every object of a scene build before any Start, so the
// popups are hidden before any start-up code can post a message. A popup built inactive wakes on
// its first Show() and then stays shown.
//
// The player's Escape key (ui/PopupEscape.h) asks the top shown popup what to do by its escapeRule,
// a property of the popup: a popup type sets its rule in its constructor, and the scene may give one
// popup another (a name popup that must be answered: popup.escapeRule = EscapeRule::Stay).
//   Hide       closed with Hide(): the default, every feature popup (lists, stage select, options)
//   Cancel     answered with EscapeCancel(): the alert, through the Cancel it shows; a popup with no
//              cancel to give now stays, and nothing beneath it closes
//   Stay       nothing, and nothing beneath it closes: the boss result (its gold and rubies are paid
//              only by the player's choice of a button), the loading message (its caller ends it)
//   PassOver   passed over, the popups under it decide; with no other popup shown, Escape closes it
//              with EscapeClose() (the notice strip: it lets touches through and is never answered)
#pragma once

#include "engine/core/Behaviour.h"

enum class EscapeRule { Hide, Cancel, Stay, PassOver };

class PopupBase : public engine::Behaviour {
public:
    virtual void Hide();
    virtual void Show();
    virtual void Refreash();

    bool isShown() const;

    EscapeRule escapeRule = EscapeRule::Hide;
    // The Cancel rule's answer; false when the popup has no cancel to give now. Here: false.
    virtual bool EscapeCancel();
    // The PassOver rule's close. Here: Hide().
    virtual void EscapeClose();

protected:
    PopupBase() = default;
    void Awake() override;

private:
    bool showing_ = false;  // inside Show(): an Awake it causes must not hide again
};
