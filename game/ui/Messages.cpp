#include "ui/Messages.h"

#include "engine/log/Log.h"

void ShowNotice(std::string_view text) { engine::Log::Info("Notice: {}", text); }

void ShowErrorNotice(std::string_view text, float shakeTime) {
    engine::Log::Info("Error notice: {} (shake {} s)", text, shakeTime);
}

void QueueAlert(std::string_view text, std::string_view title, std::function<void()> onOK, std::string_view okBtnText) {
    (void)onOK;
    if (title.empty()) engine::Log::Info("Alert: {} [{}]", text, okBtnText);
    else engine::Log::Info("Alert: {}: {} [{}]", title, text, okBtnText);
}

void QueueConfirmation(std::string_view title, std::string_view text, std::function<void()> onOK) {
    (void)onOK;
    engine::Log::Info("Confirmation: {}: {} [O.K.] [Cancel]", title, text);
}
