/*
 * Shows and hides a popup by switching its object's active state, with a flag that keeps an Awake
 * caused by Show() from hiding it again.
 */
#include "ui/PopupBase.h"

#include "engine/core/GameObject.h"

void PopupBase::Hide() { gameObject().SetActive(false); }

void PopupBase::Show() {
    showing_ = true;
    gameObject().SetActive(true);
    showing_ = false;
}

void PopupBase::Refreash() {}

bool PopupBase::EscapeCancel() { return false; }

void PopupBase::EscapeClose() { Hide(); }

bool PopupBase::isShown() const { return gameObject().activeSelf(); }

void PopupBase::Awake() {
    if (!showing_) Hide();
}
