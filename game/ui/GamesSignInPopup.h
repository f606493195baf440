// The games service's sign-in prompt, drawn by the game (engine::SignInPrompt): an account's name
// and password, "로그인" to sign in to it and "계정 만들기" to create it, and the close control
// (Escape too) to leave it. The scene lends it to the games service while the popup lives.
//
//   AskAccount(problem, answer)   shows the popup with `problem` in red under the fields ("" none);
//                                 the name stays as typed, the password field is empty
//   OnClickSignIn / OnClickCreate the buttons: the answer goes to the service, and the popup waits
//                                 (buttons off, "확인 중...") for the service to close it or ask again
//   CloseAccountPrompt()          the service is done with it: hidden
//   Hide()                        the player leaves it: a question still open is answered "closed"
// The password is only ever in the field and in the answer handed over: the field is emptied as the
// answer goes, and whenever the popup hides.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"
#include "engine/services/GamesService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Button;
class InputField;
class Label;
}

class GamesSignInPopup : public PopupBase, public engine::SignInPrompt {
public:
    engine::Ref<engine::InputField> nameField, passwordField;   // set in the scene
    engine::Ref<engine::Label> problemLabel;                    // set in the scene
    engine::Ref<engine::Button> signInBtn, createBtn;           // set in the scene
    // Set in the scene: the service this popup is the prompt of (it is taken back on destruction).
    std::shared_ptr<engine::GamesService> gamesService;

    void AskAccount(std::string problem, std::function<void(std::optional<Answer>)> answer) override;
    void CloseAccountPrompt() override;
    void Hide() override;
    void OnClickSignIn() { Submit(false); }
    void OnClickCreate() { Submit(true); }
    // The service is checking an answer.
    bool isWaiting() const { return waiting_; }

protected:
    void OnDestroy() override;

private:
    void Submit(bool createAccount);
    void SetWaiting(bool waiting);
    std::function<void(std::optional<Answer>)> answer_;
    bool waiting_ = false;
    bool closedWhileWaiting_ = false;
};
