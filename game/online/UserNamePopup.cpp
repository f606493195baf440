/*
 * Takes a typed name through a local check, a database query and a registration, then writes it to
 * the user record. Each step starts only when the one before it succeeded, and the two database
 * steps answer through callbacks. The popup is busy from the query until a refusal or the
 * registration's answer releases it.
 */
#include "online/UserNamePopup.h"

#include "battle/GameManager.h"
#include "online/FireBaseManager.h"
#include "player/UserDataManager.h"
#include "ui/Messages.h"

#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace {

// "통신에러." in red, not shaken.
void NetworkError() { ShowErrorNotice(UserNamePopup::NETWORK_ERROR_TEXT, 0.0f); }

}  // namespace

void UserNamePopup::SetBusy(bool busy) {
    busy_ = busy;
    if (nameField) nameField->SetInteractable(!busy);
    if (okBtn) okBtn->SetInteractable(!busy);
}

void UserNamePopup::OnCompleteInput(const std::string& username) {
    engine::Log::Info("UserNamePopup: {}", username);
    // Checked here as well as on the controls, since either of them may be unset in the scene.
    if (busy_) return;
    switch (FireBaseManager::CheckName(username)) {
        case NameIssue::Empty: ShowErrorNotice(EMPTY_TEXT); return;
        case NameIssue::TooLong: ShowErrorNotice(TOO_LONG_TEXT); return;
        case NameIssue::BadCharacter: ShowErrorNotice(BAD_CHARACTER_TEXT); return;
        case NameIssue::None: break;
    }
    SetBusy(true);
    engine::Ref<UserNamePopup> self = this;
    FireBaseManager::instance().CheckRegistedName(username, [self, username](int count) {
        UserNamePopup* popup = self.get();
        if (!popup) return;
        // A negative count means the query failed; it must not be taken for zero, which means the
        // name is free.
        if (count < 0) {
            popup->SetBusy(false);
            NetworkError();
            return;
        }
        if (count > 0) {
            popup->SetBusy(false);
            ShowNotice(TAKEN_TEXT);
            return;
        }
        FireBaseManager::instance().RegistName(username, [self, username](bool ok) {
            UserNamePopup* popup = self.get();
            if (!popup) return;
            // Released before the result is examined, so a failed write leaves the field usable
            // for another try.
            popup->SetBusy(false);
            if (!ok) {
                NetworkError();
                return;
            }
            UserDataManager& user = UserDataManager::instance();
            // The record takes the form the database registered, which can differ from the typed
            // text: spaces at the ends are trimmed.
            user.userInfo().userName = FireBaseManager::RegisteredName(username);
            user.userInfo().userID = FireBaseManager::instance().userID();
            user.SaveData();
            // The callback captures nothing from the popup, which is hidden right below, before
            // the player may have closed the notice.
            ShowNotice(DONE_TEXT, [] {
                if (GameManager::IsCreated() && !GameManager::instance().stageStarted()) GameManager::instance().StageStart();
            });
            popup->Hide();
        });
    });
}
