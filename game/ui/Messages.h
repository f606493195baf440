// The phrases in which the game tells the player something: notices, error notices, alerts,
// confirmations and loading messages. Every feature goes through these, never to a popup directly.
//
//   ShowNotice(T)                    a white notice, no shake, closes after 1.5 s
//   ShowNotice(T, A)                 the same; A runs when it closes after its 1.5 s
//   ShowErrorNotice(T, shake = 0.5)  a refusal or an error: red, shaken for `shake` s (0: no shake)
//   QueueAlert(T, title, onOK, okBtnText)
//                                    a one-button alert (title optional, "O.K." unless given); onOK
//                                    runs when it is answered
//   QueueConfirmation(title, T, onOK, okBtnText, cancelBtnText)
//                                    a two-button alert ("O.K." and "Cancel" unless given); onOK
//                                    runs on OK, Cancel only closes it
//   ShowLoadingMessage(T, delay = 1) a waiting message, its backdrop after `delay` s, no auto-close
//   CloseLoadingMessage()            ends the waiting message
//
// They reach the popups of the current scene (AlertPopup, NotiPopup, LoadingPopup). Every phrase
// also writes its text to the engine log at info level ("Notice: T", "Error notice: T", "Alert: T",
// "Confirmation: T", "Loading: T", "Loading closed"), so a headless run can read what the player was
// told. Without the popup in the scene (a test without a scene, the start-up check) the log line is
// all that happens; an alert's actions then never run (nobody can press its buttons), while the
// action of ShowNotice(T, A) still runs, in the engine's main-thread phase of the current frame (at
// once without an engine), as the notice would have closed.
#pragma once

#include <functional>
#include <string_view>

void ShowNotice(std::string_view text);
void ShowNotice(std::string_view text, std::function<void()> then);
void ShowErrorNotice(std::string_view text, float shakeTime = 0.5f);
void QueueAlert(std::string_view text, std::string_view title = {}, std::function<void()> onOK = {},
                std::string_view okBtnText = "O.K.");
void QueueConfirmation(std::string_view title, std::string_view text, std::function<void()> onOK,
                       std::string_view okBtnText = "O.K.", std::string_view cancelBtnText = "Cancel");
void ShowLoadingMessage(std::string_view text, float displayDelay = 1.0f);
void CloseLoadingMessage();
