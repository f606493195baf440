// The three message popups of the main scene, their look and their wiring, built under a canvas:
//
//   engine::GameObject& canvas = engine::ui::MakeCanvas(scene, "Canvas");
//   ... the HUD and the other popups ...
//   MessagePopups popups = BuildMessagePopups(canvas);   // last: drawn over everything else
//
// Objects (paths from the canvas), in drawing order:
//   LoadingPopup                     clear, full screen: holds the pointer while a wait runs
//     Backdrop (bgPanel)             a dimmed screen with a dark card, shown after the delay
//     Message (messageLabel)         the waiting text, shadowed so it reads without the backdrop
//   AlertPopup                       a dimmed full-screen backdrop that takes every touch
//     Panel                          the dark centred box
//       Title (titleObject)          the title band; Title/Text (titelLabel)
//       Message (messageLabel)       the body text, wrapped and shrunk to fit
//       Buttons                      the button row, its shown buttons centred side by side
//         CancelButton (cancelBtn)   -> OnCancel; CancelButton/Text (cancelBtnLable)
//         OkButton (okBtn)           -> OnOK; OkButton/Text (okBtnLabel)
//   NotiPopup                        the notice strip in the upper middle, under the boss's panel
//                                    (lets touches through)
//     Message (messageLabel)
// Each popup hides itself before its first frame and registers as its class's instance.
#pragma once

namespace engine {
class GameObject;
}
class AlertPopup;
class LoadingPopup;
class NotiPopup;

struct MessagePopups {
    AlertPopup& alert;
    NotiPopup& noti;
    LoadingPopup& loading;
};

MessagePopups BuildMessagePopups(engine::GameObject& canvas);
