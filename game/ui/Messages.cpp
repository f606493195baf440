/*
 * Turns plain text calls into message objects for the notice, alert and loading popups, after
 * writing each one to the log. Two helpers build the notices and the alerts, while loading
 * messages are built in place. Each call looks up the popup's current instance, and a missing
 * popup is tolerated.
 */
#include "ui/Messages.h"

#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/time/MainThread.h"
#include "ui/AlertPopup.h"
#include "ui/LoadingPopup.h"
#include "ui/NotiPopup.h"

#include <string>

namespace {

void PostNotice(std::string_view text, engine::Color color, float shakeTime, std::function<void()> then) {
    if (NotiPopup* popup = NotiPopup::instance.get()) {
        auto notice = std::make_shared<NotiMessage>();
        // The text is copied because the view may point at a temporary string of the caller, while
        // the message outlives this call.
        notice->message = std::string(text);
        notice->textColor = color;
        notice->shakeTime = shakeTime;
        notice->onComplete = std::move(then);
        popup->ShowMessage(std::move(notice));
        return;
    }
    if (!then) return;
    // No strip to close: the action follows as soon as the caller is done.
    if (!engine::MainThread::Post(then)) then();
}

void PostAlert(AlertMessage::TYPE type, std::string_view title, std::string_view text, std::function<void()> onOK,
               std::string_view okBtnText, std::string_view cancelBtnText) {
    AlertPopup* popup = AlertPopup::instance.get();
    // Without a popup onOK is dropped, unlike a notice's action, because nobody has confirmed
    // anything.
    if (!popup) return;
    auto alert = std::make_shared<AlertMessage>();
    alert->type = type;
    alert->title = std::string(title);
    alert->message = std::string(text);
    alert->okBtnText = std::string(okBtnText);
    alert->cancelBtnText = std::string(cancelBtnText);
    alert->onCompleteOK = std::move(onOK);
    popup->AddMessage(std::move(alert));
}

}  // namespace

void ShowNotice(std::string_view text) { ShowNotice(text, {}); }

void ShowNotice(std::string_view text, std::function<void()> then) {
    engine::Log::Info("Notice: {}", text);
    PostNotice(text, engine::Color::white, 0.0f, std::move(then));
}

void ShowErrorNotice(std::string_view text, float shakeTime) {
    engine::Log::Info("Error notice: {}", text);
    // The empty action means that without a popup an error notice does nothing beyond its log
    // line.
    PostNotice(text, engine::Color::red, shakeTime, {});
}

void QueueAlert(std::string_view text, std::string_view title, std::function<void()> onOK, std::string_view okBtnText) {
    // An empty title is left out with its colon: "Alert: Saved [O.K.]" instead of "Alert: Title:
    // Saved [O.K.]".
    if (title.empty()) engine::Log::Info("Alert: {} [{}]", text, okBtnText);
    else engine::Log::Info("Alert: {}: {} [{}]", title, text, okBtnText);
    // The cancel text only fills the parameter here; the ONE_BUTTON type marks this as an alert
    // with a single choice.
    PostAlert(AlertMessage::TYPE::ONE_BUTTON, title, text, std::move(onOK), okBtnText, "Cancel");
}

void QueueConfirmation(std::string_view title, std::string_view text, std::function<void()> onOK,
                       std::string_view okBtnText, std::string_view cancelBtnText) {
    if (title.empty()) engine::Log::Info("Confirmation: {} [{}] [{}]", text, okBtnText, cancelBtnText);
    else engine::Log::Info("Confirmation: {}: {} [{}] [{}]", title, text, okBtnText, cancelBtnText);
    PostAlert(AlertMessage::TYPE::TWO_BUTTON, title, text, std::move(onOK), okBtnText, cancelBtnText);
}

void ShowLoadingMessage(std::string_view text, float displayDelay) {
    engine::Log::Info("Loading: {}", text);
    LoadingPopup* popup = LoadingPopup::instance.get();
    if (!popup) return;
    auto loading = std::make_shared<LoadingMessage>();
    loading->message = std::string(text);
    loading->displayDelay = displayDelay;
    // A negative time means no auto-close, so the caller has to end the message with
    // CloseLoadingMessage on every outcome, failures included.
    loading->autoClose = -1.0f;
    popup->ShowMessage(std::move(loading));
}

void CloseLoadingMessage() {
    engine::Log::Info("Loading closed");
    if (LoadingPopup* popup = LoadingPopup::instance.get()) popup->Hide();
}
