// The name popup: a first-time player chooses the name the ranking shows. Start-up opens it when
// the signed-in player has no name, over the fade curtain (the battle waits behind it); it stays
// until a name is registered: no close control, and Escape leaves it (EscapeRule::Stay).
//
//   OnCompleteInput(username)   the field's text, on its button or on Return. The name the game
//                               registers is the text with spaces trimmed from its ends; first it
//                               is checked here, each refusal an error notice and the popup stays:
//                                 nothing (or only spaces)       "이름을 입력해주세요."
//                                 more than 16 characters        "이름은 16자 이내로 입력해주세요."
//                                 a control character, < or >    "사용할 수 없는 문자가 포함되어 있습니다."
//                               then the database: CheckRegistedName counts who carries it
//                                 a failed query                 "통신에러." (red, no shake)
//                                 taken (exactly, case counts)   "이미 사용된 이름입니다."
//                                 free                           RegistName; a failed write "통신에러."
//                               registered: the record's userName, saved; the notice "등록완료." whose
//                               close starts the stage (unless a stage already runs); the popup hides.
// While a check or a registration is under way further presses are ignored (one request at a time),
// and the field and button say so by not taking presses.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"

#include <string>

namespace engine {
class Button;
class InputField;
}  // namespace engine

class UserNamePopup : public PopupBase {
public:
    static constexpr char EMPTY_TEXT[] = "이름을 입력해주세요.";
    static constexpr char TOO_LONG_TEXT[] = "이름은 16자 이내로 입력해주세요.";
    static constexpr char BAD_CHARACTER_TEXT[] = "사용할 수 없는 문자가 포함되어 있습니다.";
    static constexpr char NETWORK_ERROR_TEXT[] = "통신에러.";
    static constexpr char TAKEN_TEXT[] = "이미 사용된 이름입니다.";
    static constexpr char DONE_TEXT[] = "등록완료.";

    engine::Ref<engine::InputField> nameField;   // set in the scene
    engine::Ref<engine::Button> okBtn;           // set in the scene

    UserNamePopup() { escapeRule = EscapeRule::Stay; }

    void OnCompleteInput(const std::string& username);
    bool busy() const { return busy_; }

private:
    void SetBusy(bool busy);

    bool busy_ = false;
};
