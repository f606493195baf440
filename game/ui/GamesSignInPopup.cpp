/*
 * Collects an account name and password and passes them to a one-shot callback held in answer_.
 * AskAccount stores the callback, then either Submit or Hide takes it out and calls it, so each
 * question is answered at most once. While an answer is being checked, waiting_ blocks further
 * submits, and leaving during that time is remembered for the next question.
 */
#include "ui/GamesSignInPopup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"


namespace {

void Wipe(engine::InputField& field) { field.SetTextWithoutNotify(""); }

}  // namespace

void GamesSignInPopup::AskAccount(std::string problem, std::function<void(std::optional<Answer>)> answer) {
    if (closedWhileWaiting_) {
        // The player left while the last answer was being checked: this question is theirs to refuse.
        closedWhileWaiting_ = false;
        if (answer) answer(std::nullopt);
        return;
    }
    answer_ = std::move(answer);
    Show();
    SetWaiting(false);
    if (problemLabel) {
        problemLabel->gameObject().SetActive(!problem.empty());
        problemLabel->SetText(problem);
    }
    if (passwordField) Wipe(*passwordField);
    if (nameField && nameField->text().empty()) nameField->ActivateInputField();
    else if (passwordField) passwordField->ActivateInputField();
}

void GamesSignInPopup::CloseAccountPrompt() {
    // The callback is dropped uncalled because the service has finished. The base Hide is used
    // below, since this class's own Hide would record a departure or answer the question.
    answer_ = nullptr;
    closedWhileWaiting_ = false;
    SetWaiting(false);
    PopupBase::Hide();
    if (passwordField) Wipe(*passwordField);
}

void GamesSignInPopup::Hide() {
    if (passwordField) {
        passwordField->DeactivateInputField();
        Wipe(*passwordField);
    }
    if (nameField) nameField->DeactivateInputField();
    PopupBase::Hide();
    // This must read waiting_ before SetWaiting(false) clears it.
    if (waiting_) closedWhileWaiting_ = true;
    SetWaiting(false);
    // The callback is moved out before it runs, so one that asks again at once can store a new
    // answer_ without it being overwritten here.
    if (auto answer = std::move(answer_)) {
        answer_ = nullptr;
        answer(std::nullopt);
    }
}

void GamesSignInPopup::Submit(bool createAccount) {
    if (waiting_ || !answer_) return;
    // The fields are copied before the wipe below empties the password.
    Answer a{.createAccount = createAccount,
             .name = nameField ? nameField->text() : std::string(),
             .password = passwordField ? passwordField->text() : std::string()};
    if (passwordField) {
        passwordField->DeactivateInputField();
        Wipe(*passwordField);
    }
    if (nameField) nameField->DeactivateInputField();
    auto answer = std::move(answer_);
    answer_ = nullptr;
    // Waiting starts before the callback runs: the service may ask again or close the prompt from
    // inside it, and both reset the state.
    SetWaiting(true);
    answer(std::move(a));
}

void GamesSignInPopup::SetWaiting(bool waiting) {
    waiting_ = waiting;
    if (signInBtn) signInBtn->SetInteractable(!waiting);
    if (createBtn) createBtn->SetInteractable(!waiting);
    // Leaving the wait doesn't clear this text; the next AskAccount replaces or hides it.
    if (waiting && problemLabel) {
        problemLabel->gameObject().SetActive(true);
        problemLabel->SetText("확인 중...");
    }
}

void GamesSignInPopup::OnDestroy() {
    if (gamesService && gamesService->signInPrompt() == this) gamesService->SetSignInPrompt(nullptr);
    answer_ = nullptr;
    PopupBase::OnDestroy();
}
