// The HUD manager of the battle screen (SingletonMono). It shows gold and rubies, the stage label,
// the kill counter with the boss button, the hit-point panel of the monster, the last five loot
// messages and the floating gold gains; it fades the screen in and out around stage changes and
// blanks it into a sleep mode after five idle minutes; and it opens the popups.
//
// Every operation that spends or gains gold, rubies or rebirth coins calls UpdateUI() once it has
// changed the record. The stage flow calls AddMoney, FadeIn, FadeOut, UpdateStageLabel,
// UpadteLootLog, SetKillMonsterCount and ShowBossResultPopup.
//
// Scene fields may be absent (tests build only what they look at); what is absent is skipped.
#pragma once

#include "core/BigInteger.h"
#include "core/SingletonMono.h"
#include "engine/core/Object.h"

#include <deque>
#include <functional>
#include <string>

namespace engine {
class Button;
class Camera;
class GameObject;
class Image;
class Label;
class RectTransform;
}  // namespace engine
class CoolTimeBtn;
class MonsterHPUI;
class PopupBase;
class UserDataManager;
struct ItemDB;

class UIManager : public SingletonMono<UIManager> {
public:
    // ---- set in the scene -------------------------------------------------------------------
    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::Label> gemLable;
    engine::Ref<engine::Label> goldLable;
    engine::Ref<engine::Label> stageLabel;
    engine::Ref<engine::Label> killmobCountLabel;
    engine::Ref<engine::Label> lootLogLabel;
    engine::Ref<engine::Button> bossBtn;
    engine::Ref<engine::Image> fadeOutImage;
    engine::Ref<MonsterHPUI> bossHPUI;
    engine::Ref<MonsterHPUI> monsterHPUI;
    engine::Ref<engine::GameObject> sleepModeScreen;  // carries a full-screen Image
    engine::Ref<CoolTimeBtn> feverBtn;
    engine::Template addMoneyPrefab;                  // root carries an AddMoneyText
    engine::Ref<engine::RectTransform> deamgeUIArea;
    engine::Ref<engine::RectTransform> goldArea;

    engine::Ref<PopupBase> stageSelectPopup, upgradePopup, inventoryPopup, gachaPopup, myInfoPopup,
        bossResultPopup, artifactPopup, missionPopup, userNamePopup, rankPopup, optionPopup;

    // The texts of the gold and ruby labels as of the last UpdateUI(): the gold in Korean units with
    // four groups, the rubies as a whole number with thousands separators.
    std::string goldText;
    std::string gemText;

    // ---- operations ---------------------------------------------------------------------------
    // Ordinary monsters killed since the last boss attempt. Setting it refreshes the boss button:
    // from 10 on the label reads "보스도전" and the button takes presses; below, the label shows
    // "<color=red>N</color> / 10" and the button is disabled.
    int killMonsterCount() const { return _killMonster; }
    void SetKillMonsterCount(int value);

    // Gold and ruby labels from the record, then Refreash() of the upgrade, inventory and artifact
    // popups (shown or not).
    void UpdateUI();
    // Adds `value` to the record's gold (unsaved) and floats the gain from "EffectPool" under
    // goldArea; the gold label follows at once when `isUpdate`, else when the number has floated.
    void AddMoney(const BigInteger& value, bool isUpdate);
    // Floats a gain already credited to the record (the boss reward, paid at the kill) and brings
    // the gold label up to date when the number has floated.
    void ShowMoneyGain(const BigInteger& value);
    // The curtain's alpha to 0 over 0.3 s, then OnComplate, then touches pass through.
    void FadeIn(std::function<void()> OnComplate);
    // The curtain catches every touch at once and goes opaque over 1 s, then OnComplate.
    void FadeOut(std::function<void()> OnComplate);
    // "STAGE {index ÷ 10 + 1}-{index mod 10 + 1}".
    void UpdateStageLabel(int index);
    // Appends a loot line; the label shows the newest five, oldest first.
    void UpadteLootLog(const ItemDB& item);
    void SetSleepMode(bool isSleep);
    void SetSleepMode(bool isSleep, bool immediately);
    bool isSleepMode() const { return _isSleepMode; }
    float sleepModeTimer = 300;   // idle seconds before the sleep mode

    void ShowStageSelectPopup();
    void ShowUpgradePopup();
    void ShowInventoryPopup();
    void ShowGachaPopup();
    void ShowMyInfoPopup();
    void ShowArtifactPopup();
    void ShowMissionPopup();
    void ShowUserNameInputPopup();
    void ShowRankPopup();
    void ShowOptionPopup();
    // BossResultPopup::ShowResult(money, isFirst) on bossResultPopup.
    void ShowBossResultPopup(const BigInteger& money, bool isFirst);

protected:
    void Start() override;    // the start-up step: sleep mode off at once, counter 0, labels
    void Update() override;   // SleepModeCount(), then UpdateMonsterHP()

private:
    void UpdateBossButton();
    void UpdateMonsterHP();
    void SleepModeCount();
    bool FloatGain(const BigInteger& value);   // false when no floating number could be shown

    int _killMonster = 0;
    UserDataManager* user = nullptr;
    std::deque<const ItemDB*> LootItems;
    std::string lootText_;
    float sleepModeCount = 300;
    bool _isSleepMode = false;
};
