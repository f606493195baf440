// The player-info popup: the player's name, battle points and fighting stats, the kill and rebirth
// counts, the coins a rebirth would pay now, and the rebirth button.
//
//   Show()              shows the popup, follows every kill ("MonsterDie") while shown, refreshes
//   Hide()              hides it and stops following the kills (the popup starts hidden and
//                       unregistered: PopupBase::Awake hides it once before its first frame)
//   UpdateData(args)    stores GameManager::GetBattlePoint() in the record (no save) and refills
//                       every label; the argument is not read (a kill handler and a plain refresh)
//   Rebirth()           the rebirth button: below the clear of stage index 19 (2-10) an alert
//                       explains and nothing changes; otherwise a confirmation whose O.K. rebirths
//                       the record (UserDataManager::Rebirth) and goes to stage 0, which saves the
//                       record once and reloads the scene behind the fade. Cancel changes nothing.
//
// Labels set in the scene (a label left empty is skipped): battlePointLabel, userNameLabel,
// baseAtkLabel, criticalAtkLabel, criticalRateLabel, atkSpeedLabel, bonusGoldLabel,
// killedMonstesLabel, rebirthCountLabel, rebirthcoinLable.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"

namespace engine {
class Label;
}
class EventArgs;

class MyInfoPopup : public PopupBase {
public:
    // The rebirth needs lastClearStageIndex at least this: the boss of stage index 19 beaten.
    static constexpr int REBIRTH_STAGE_INDEX = 20;
    static constexpr char REBIRTH_LOCKED_TEXT[] = "2-10 스테이지 클리어 후 환생가능합니다.";
    static constexpr char REBIRTH_TITLE[] = "주의";
    static constexpr char REBIRTH_WARNING[] =
        "환생시 루비, 유물, 장비를 제외한\n 모든 스테이터스가 초기화되고,\n 다시는 되돌릴수 없습니다.\n그래도 환생하시겠습니까?";

    engine::Ref<engine::Label> battlePointLabel, userNameLabel, baseAtkLabel, criticalAtkLabel, criticalRateLabel,
        atkSpeedLabel, bonusGoldLabel, killedMonstesLabel, rebirthCountLabel, rebirthcoinLable;   // set in the scene

    void Show() override;
    void Hide() override;
    void UpdateData(const EventArgs& eventArgs);
    void Rebirth();

protected:
    void OnDestroy() override;

private:
    bool listening_ = false;
};
