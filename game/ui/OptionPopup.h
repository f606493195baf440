// The options panel: the music and the effect switches (SoundManager, kept as "IsBGM" and "IsFX")
// and the cloud copy of the progress (the games service's saved game, GameManager's SaveCloudData
// and LoadCloudData).
//
//   Show()             the panel shows; each toggle shows its switch as it stands, without acting
//                      on it: opening the panel stores nothing; then the cloud part: the next load's
//                      moment is read from "lastCloudLoadTick" (online/CloudSaveData.h) and either
//                      the save and load buttons show (a player signed in to the games service) or
//                      the sign-in button
//   onChangeBGM(isOn)  bound to the music toggle: the music goes silent or sounds again at once,
//                      and the switch is stored
//   onChangeFx(isOn)   the same for the effects
//   Login()            the sign-in button: the games service's sign-in (its prompt); a failed or
//                      closed one reads "로그인 실패" (red, shaken 0.3 s); the buttons follow the outcome
//   CloudSave()        the save button: a "경고" confirmation whose OK saves the copy
//   CloudLoad()        the load button: a "경고" confirmation whose OK loads the copy; a load that
//                      worked stored the next load's moment (now + 5 h), which the panel then shows
//   ShowSaveLoadBtns(isShow)   the save and load buttons when true, the sign-in button when false
// Every frame while shown: loading is allowed once the moment has passed; until then the load button
// is disabled and the label shows the time left ("hh:mm", under an hour "mm:ss"). While a save or a
// load runs, both buttons are disabled.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"

namespace engine {
class Button;
class GameObject;
class Label;
class Toggle;
}

class OptionPopup : public PopupBase {
public:
    engine::Ref<engine::Toggle> bgmToggle, fxToggle;   // set in the scene: on while the switch is on
    // Set in the scene: each switch is a pair of toggles in one group, "켜기" (the toggle above) and
    // "끄기" (these); Show() sets both of a pair.
    engine::Ref<engine::Toggle> bgmOffToggle, fxOffToggle;

    // Set in the scene: the cloud part.
    engine::Ref<engine::GameObject> cloudSaveLoadBtns;   // the group of the save and load buttons
    engine::Ref<engine::Button> loginBtn, saveBtn, loadBtn;
    engine::Ref<engine::Label> nextLoadableLimitLabel;   // the cool-down left
    engine::Ref<engine::Label> accountLabel;             // the account signed in (none: hidden)

    long long lastLoadalbeDate = 0;   // ticks (UTC) from which the next load is allowed
    bool isAbleLoad = true;

    void Show() override;
    void onChangeBGM(bool isOn);
    void onChangeFx(bool isOn);
    void CloudSave();
    void CloudLoad();
    void Login();
    void ShowSaveLoadBtns(bool isShow);
    // Reads the next load's moment from the store.
    void ReadLoadableDate();

protected:
    void Update() override;   // the cool-down display

private:
    long long shownSeconds_ = -1;   // the remaining time the label shows, in whole seconds
};
