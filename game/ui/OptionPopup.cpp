#include "ui/OptionPopup.h"

#include "ui/SoundManager.h"

#include "engine/ui/Toggle.h"

void OptionPopup::Show() {
    PopupBase::Show();
    // Showing the switches is not switching them: no handler runs, nothing is stored.
    SoundManager& sound = SoundManager::instance();
    const bool bgm = sound.isBGMOn(), fx = sound.isFxOn();
    if (bgmToggle) bgmToggle->SetIsOnWithoutNotify(bgm);
    if (bgmOffToggle) bgmOffToggle->SetIsOnWithoutNotify(!bgm);
    if (fxToggle) fxToggle->SetIsOnWithoutNotify(fx);
    if (fxOffToggle) fxOffToggle->SetIsOnWithoutNotify(!fx);
}

void OptionPopup::onChangeBGM(bool isOn) { SoundManager::instance().SetBGMOn(isOn); }

void OptionPopup::onChangeFx(bool isOn) { SoundManager::instance().SetFxOn(isOn); }
