/*
 * Keeps unanswered alerts as a stack and shows the newest through one shared set of widgets.
 * Adding an alert pushes it and shows it at once. The buttons, Escape and the auto-close wait all
 * end in Answer, which runs the callback, drops that alert and shows the newest one left.
 */
#include "ui/AlertPopup.h"

#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

#include <algorithm>

AlertPopup::AlertPopup() {
    instance = this;
    escapeRule = EscapeRule::Cancel;
}

void AlertPopup::AddMessage(std::shared_ptr<AlertMessage> message) {
    if (!message) {
        engine::Log::Warning("AlertPopup: an empty alert was added and is ignored");
        return;
    }
    // A record added twice takes two entries, and each answer removes one.
    messageList.push_back(std::move(message));
    ShowMessage();
}

void AlertPopup::AddMessage(AlertMessage message) { AddMessage(std::make_shared<AlertMessage>(std::move(message))); }

void AlertPopup::ShowMessage() {
    if (messageList.empty()) return;
    currentMessage = messageList.back();
    const AlertMessage& m = *currentMessage;

    const bool titled = !m.title.empty();
    if (titleObject) titleObject->SetActive(titled);
    // An empty title leaves the old text in the label, since its area is hidden.
    if (titled && titelLabel) titelLabel->SetText(m.title);
    if (messageLabel) messageLabel->SetText(m.message);

    const auto showButton = [](const engine::Ref<engine::Button>& button, bool shown) {
        if (button) button->gameObject().SetActive(shown);
    };
    switch (m.type) {
        case AlertMessage::TYPE::ONE_BUTTON:
            showButton(okBtn, true);
            showButton(cancelBtn, false);
            break;
        case AlertMessage::TYPE::TWO_BUTTON:
            showButton(okBtn, true);
            showButton(cancelBtn, true);
            break;
        case AlertMessage::TYPE::NO_BUTTON:
            showButton(okBtn, false);
            showButton(cancelBtn, false);
            break;
        default: break;  // an unknown type leaves the buttons as they are
    }
    if (okBtnLabel) okBtnLabel->SetText(m.okBtnText);
    if (cancelBtnLable) cancelBtnLable->SetText(m.cancelBtnText);

    Show();
    if (m.autoClose > 0.0f) StartCoroutine(AutoClose(m.autoClose));
}

void AlertPopup::OnOK() { Answer(true); }

void AlertPopup::OnCancel() { Answer(false); }

bool AlertPopup::EscapeCancel() {
    // Escape counts as Cancel only while that button is active, so a one-button alert returns
    // false and stays unanswered.
    if (!currentMessage || !cancelBtn || !cancelBtn->gameObject().activeSelf()) return false;
    OnCancel();
    return true;
}

// If the callback of A adds B, the list is A, B and currentMessage is already B. Searching for A
// still removes the right entry, and B is shown again after the hide.
void AlertPopup::Answer(bool ok) {
    if (!currentMessage) return;  // nothing shown to answer
    // Held here: the callback may add alerts, so the answered one is found again by identity.
    const std::shared_ptr<AlertMessage> answered = currentMessage;
    // A copy: the callback may change the record it came from while it runs.
    const std::function<void()> callback = ok ? answered->onCompleteOK : answered->onCompleteCancel;
    if (callback) callback();

    const auto it = std::find(messageList.begin(), messageList.end(), answered);
    if (it != messageList.end()) messageList.erase(it);
    currentMessage = nullptr;
    // Hiding comes before the next ShowMessage: it cancels a wait still running, and in the
    // reverse order it would hide the alert just shown.
    Hide();
    if (!messageList.empty()) ShowMessage();
}

engine::Routine AlertPopup::AutoClose(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    OnOK();
}
