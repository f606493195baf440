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
#pragma once

#include "engine/core/Behaviour.h"

class PopupBase : public engine::Behaviour {
public:
    virtual void Hide();
    virtual void Show();
    virtual void Refreash();

    bool isShown() const;

protected:
    PopupBase() = default;
    void Awake() override;

private:
    bool showing_ = false;  // inside Show(): an Awake it causes must not hide again
};
