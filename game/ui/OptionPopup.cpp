/*
 * Connects the options panel to the sound settings, the platform login and the cloud save. Show
 * loads the current state into the controls, and Update then keeps the save and load buttons and
 * the cool-down text current every frame. Login and loading finish through callbacks, which hold a
 * reference to the popup and check it before use. shownSeconds_ remembers what the countdown label
 * last displayed, so that it's touched only on a change.
 */
#include "ui/OptionPopup.h"

#include "battle/GameManager.h"
#include "online/CloudSaveData.h"
#include "ui/Messages.h"
#include "ui/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"

void OptionPopup::Show() {
    PopupBase::Show();
    // Showing the switches is not switching them: no handler runs, nothing is stored.
    SoundManager& sound = SoundManager::instance();
    const bool bgm = sound.isBGMOn(), fx = sound.isFxOn();
    if (bgmToggle) bgmToggle->SetIsOnWithoutNotify(bgm);
    // Each setting has an on and an off toggle, so the second always gets the opposite value.
    if (bgmOffToggle) bgmOffToggle->SetIsOnWithoutNotify(!bgm);
    if (fxToggle) fxToggle->SetIsOnWithoutNotify(fx);
    if (fxOffToggle) fxOffToggle->SetIsOnWithoutNotify(!fx);
    ReadLoadableDate();
    ShowSaveLoadBtns(GameManager::IsCreated() && GameManager::instance().CheckPlayGamesPlatformLogin());
    // Running one update now puts the buttons and the countdown right at once instead of on the
    // next frame.
    Update();
}

void OptionPopup::onChangeBGM(bool isOn) { SoundManager::instance().SetBGMOn(isOn); }

void OptionPopup::onChangeFx(bool isOn) { SoundManager::instance().SetFxOn(isOn); }

void OptionPopup::ReadLoadableDate() {
    // With nothing stored the default "0" is used. The current time is passed in along with the
    // stored text.
    lastLoadalbeDate =
        CloudCoolDown::AllowedFrom(engine::Prefs::GetString(CloudCoolDown::KEY, "0"), CloudCoolDown::NowTicks());
    // No countdown second is negative, so -1 forces the next Update to write the label again.
    shownSeconds_ = -1;
}

void OptionPopup::ShowSaveLoadBtns(bool isShow) {
    if (cloudSaveLoadBtns) cloudSaveLoadBtns->SetActive(isShow);
    if (loginBtn) loginBtn->gameObject().SetActive(!isShow);
    if (accountLabel) {
        // The name stays empty when logged out or without a games service, and an empty name hides
        // the label.
        const std::string name = isShow && GameManager::IsCreated() && GameManager::instance().gamesService
                                     ? GameManager::instance().gamesService->playerName()
                                     : std::string();
        accountLabel->gameObject().SetActive(!name.empty());
        accountLabel->SetText(name);
    }
}

void OptionPopup::Login() {
    if (!GameManager::IsCreated()) return;
    engine::Ref<OptionPopup> self = this;
    GameManager::instance().LoginPlayGames([self](bool isSuccess) {
        if (!isSuccess) ShowErrorNotice("로그인 실패", 0.3f);
        // A failed login passes false, which keeps the login button visible for another try. The
        // popup may be gone by then, while the error notice doesn't need it.
        if (OptionPopup* popup = self.get()) popup->ShowSaveLoadBtns(isSuccess);
    });
}

void OptionPopup::CloudSave() {
    QueueConfirmation("경고",
                      "서버 저장시에 기존에 서버에 저장된\n 모든데이터는 없어지며, <color=red>복구가 불가능</color>합니다.\n"
                      "기기변경등의 특별한 경우에만 사용하세요.\n 클라우드 저장을 하시겠습니까?",
                      [] {
                          // Nothing is captured, so the save can start even if this popup has been
                          // destroyed since the question was asked.
                          if (GameManager::IsCreated()) GameManager::instance().SaveCloudData();
                      });
}

void OptionPopup::CloudLoad() {
    engine::Ref<OptionPopup> self = this;
    QueueConfirmation("경고",
                      "현재 기기의 모든데이터가 없어지며,\n <color=red>복구가 불가능</color>합니다.\n"
                      "기기변경등의 특별한 경우에만 사용하세요.\n 불러오기을 하시겠습니까?",
                      [self] {
                          if (!GameManager::IsCreated()) return;
                          // The cool-down is stored with the loaded copy, only when the load worked.
                          GameManager::instance().LoadCloudData([self](bool loaded) {
                              // After a successful load the cool-down is read again, so the button
                              // locks and the countdown starts without reopening the popup.
                              if (OptionPopup* popup = self.get(); popup && loaded) popup->ReadLoadableDate();
                          });
                      });
}

void OptionPopup::Update() {
    const long long remaining = lastLoadalbeDate - CloudCoolDown::NowTicks();
    // The comparison is strict: at exactly 0 ticks remaining, loading is still locked.
    isAbleLoad = remaining < 0;
    const bool busy = GameManager::IsCreated() && GameManager::instance().isCloudBusy();
    // Loading needs both an expired cool-down and no running cloud operation; saving only needs
    // the latter.
    if (loadBtn) loadBtn->SetInteractable(isAbleLoad && !busy);
    if (saveBtn) saveBtn->SetInteractable(!busy);
    if (!nextLoadableLimitLabel) return;
    if (isAbleLoad) {
        // -2 marks the label as already hidden, so SetActive isn't repeated every frame while
        // loading is allowed.
        if (shownSeconds_ != -2) nextLoadableLimitLabel->gameObject().SetActive(false);
        shownSeconds_ = -2;
        return;
    }
    // The text changes once a second: only then is it made again.
    const long long seconds = remaining / CloudCoolDown::TICKS_PER_SECOND;
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    nextLoadableLimitLabel->gameObject().SetActive(true);
    nextLoadableLimitLabel->SetText(CloudCoolDown::RemainingText(remaining));
}
