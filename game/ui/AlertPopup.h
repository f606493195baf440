// The alert box: a message, an optional title and one, two or no buttons. Alerts stack: the newest
// is shown, and older unanswered ones come back when it is answered.
//
//   auto alert = std::make_shared<AlertMessage>();
//   alert->type = AlertMessage::TYPE::ONE_BUTTON;
//   alert->message = "새 버전이 있습니다.";
//   alert->onCompleteOK = [] { ... };
//   AlertPopup::instance->AddMessage(alert);
//
// Features normally go through the phrases of ui/Messages.h (QueueAlert, QueueConfirmation).
//
// AlertPopup (a PopupBase on the scene's alert panel):
//   instance            the alert popup of the current scene (the last one created; empty once it
//                       is destroyed, so a scene reload hands out the new scene's popup)
//   messageList         every alert added and not yet answered, oldest first (the shown one last)
//   currentMessage      the alert shown, or none
//   AddMessage(m)       appends m and shows it at once, over any alert shown
//   ShowMessage()       shows the newest alert of the list (its title, text, buttons and labels),
//                       then starts its auto-close wait when its autoClose is above 0
//   OnOK(), OnCancel()  answer the alert shown: its callback runs first (while it is still shown,
//                       current and in the list), then it leaves the list, the popup hides, and the
//                       newest remaining alert, if any, is shown again with a fresh auto-close wait
// The auto-close wait belongs to the popup, not to one alert: only hiding cancels it. When a newer
// alert arrives while an older alert's wait runs, that wait answers OK on whatever alert is shown
// when it ends.
//
// Scene parts: titleObject (the title area, hidden for an empty title), okBtn and cancelBtn (bound
// to OnOK and OnCancel), and the labels titelLabel, messageLabel, okBtnLabel, cancelBtnLable. A part
// the scene left empty is skipped.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Label;
}  // namespace engine

struct AlertMessage {
    enum class TYPE : std::int32_t {
        ONE_BUTTON = 0,  // OK only
        TWO_BUTTON = 1,  // OK and Cancel
        NO_BUTTON = 2,   // neither
    };

    std::string title;                      // empty: no title area
    std::string message;                    // may hold '\n' and colour tags
    std::string okBtnText = "O.K.";
    std::string cancelBtnText = "Cancel";
    float autoClose = -1.0f;                // seconds; above 0: answers itself with OK
    TYPE type = TYPE::TWO_BUTTON;
    std::function<void()> onCompleteOK;
    std::function<void()> onCompleteCancel;
};

class AlertPopup : public PopupBase {
public:
    AlertPopup();

    static inline engine::Ref<AlertPopup> instance;

    std::vector<std::shared_ptr<AlertMessage>> messageList;  // empty from creation; hidden before the first frame
    std::shared_ptr<AlertMessage> currentMessage;

    // Set in the scene.
    engine::Ref<engine::GameObject> titleObject;
    engine::Ref<engine::Button> okBtn;
    engine::Ref<engine::Button> cancelBtn;
    engine::Ref<engine::Label> titelLabel;
    engine::Ref<engine::Label> messageLabel;
    engine::Ref<engine::Label> okBtnLabel;
    engine::Ref<engine::Label> cancelBtnLable;

    void AddMessage(std::shared_ptr<AlertMessage> message);
    // A record that only the popup keeps.
    void AddMessage(AlertMessage message);
    void ShowMessage();
    void OnOK();
    void OnCancel();
    // Escape (EscapeRule::Cancel): OnCancel when the alert shown shows its Cancel button; an alert
    // with only an OK button, or none, stays: its one answer is the player's to give.
    bool EscapeCancel() override;

private:
    void Answer(bool ok);
    engine::Routine AutoClose(float seconds);
};
