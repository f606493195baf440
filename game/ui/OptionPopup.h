// The options panel: the music and the effect switches (SoundManager, kept as "IsBGM" and "IsFX").
//
//   Show()             the panel shows; each toggle shows its switch as it stands, without acting
//                      on it: opening the panel stores nothing
//   onChangeBGM(isOn)  bound to the music toggle: the music goes silent or sounds again at once,
//                      and the switch is stored
//   onChangeFx(isOn)   the same for the effects
// The cloud save, cloud load and sign-in buttons belong here once the cloud copy works; until then
// the panel does not show them.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"

namespace engine {
class Toggle;
}

class OptionPopup : public PopupBase {
public:
    engine::Ref<engine::Toggle> bgmToggle, fxToggle;   // set in the scene: on while the switch is on
    // Set in the scene: each switch is a pair of toggles in one group, "켜기" (the toggle above) and
    // "끄기" (these); Show() sets both of a pair.
    engine::Ref<engine::Toggle> bgmOffToggle, fxOffToggle;

    void Show() override;
    void onChangeBGM(bool isOn);
    void onChangeFx(bool isOn);
};
