// The phrases in which the game tells the player something: notices, error notices, alerts and
// confirmations. Every feature goes through these, never to a popup directly.
//
// The message popups (the notice strip and the alert box) are built with the HUD; until they are,
// each phrase writes its message to the engine log at info level ("Notice: ...", "Error notice:
// ...", "Alert: ...", "Confirmation: ...") and nothing is shown, so an alert's OK action does not
// run: nobody can press it.
#pragma once

#include <functional>
#include <string_view>

// A short notice in white that closes by itself after 1.5 s.
void ShowNotice(std::string_view text);
// A refusal or an error: the notice in red, shaken for `shakeTime` seconds.
void ShowErrorNotice(std::string_view text, float shakeTime = 0.5f);
// An alert with one button ("O.K." unless `okBtnText` is given); `onOK` runs when it is answered.
void QueueAlert(std::string_view text, std::string_view title = {}, std::function<void()> onOK = {},
                std::string_view okBtnText = "O.K.");
// A confirmation with the buttons "O.K." and "Cancel"; `onOK` runs on O.K., Cancel only closes it.
void QueueConfirmation(std::string_view title, std::string_view text, std::function<void()> onOK);
