/*
 * Fills a panel of labels from the player character, the saved record and the active buffs, and
 * starts a rebirth on request. While shown, it listens for monster kills and refreshes on each
 * one; listening_ keeps adding and removing the listener in pairs. A refresh also writes the
 * battle points into the record, so it isn't purely a display step. The rebirth goes through a
 * confirmation that checks its conditions again before changing anything.
 */
#include "ui/MyInfoPopup.h"

#include "battle/GameManager.h"
#include "battle/PlayerControl.h"
#include "core/EventUtil.h"
#include "core/GameEvent.h"
#include "core/NumberUtils.h"
#include "features/BuffManager.h"
#include "player/UserDataManager.h"
#include "player/UserInfo.h"
#include "ui/Messages.h"

#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Label.h"

#include <string>

namespace {

// Takes the reference itself so that an unset label is skipped here instead of being tested at
// every call.
void Put(engine::Ref<engine::Label>& label, std::string_view text) {
    if (engine::Label* l = label.get()) l->SetText(text);
}

}  // namespace

void MyInfoPopup::Show() {
    PopupBase::Show();
    // A second Show without a Hide in between must not register the handler twice, or each kill
    // would refresh the panel twice.
    if (!listening_) {
        EventUtil::AddListener(GameEvent::MONSTER_KILL, EventHandler::Of<&MyInfoPopup::UpdateData>(this));
        listening_ = true;
    }
    UpdateData(EventArgs(GameEvent::MONSTER_KILL));
}

void MyInfoPopup::Hide() {
    PopupBase::Hide();
    // Hide can run on a popup that was never shown, so the listener is removed only if it was
    // added. The handler has to name the same method and object as in Show.
    if (listening_) {
        EventUtil::RemoveListener(GameEvent::MONSTER_KILL, EventHandler::Of<&MyInfoPopup::UpdateData>(this));
        listening_ = false;
    }
}

void MyInfoPopup::OnDestroy() {
    // A scene reload destroys the popup, shown or not: no kill may reach it afterwards.
    if (listening_) EventUtil::RemoveListener(GameEvent::MONSTER_KILL, EventHandler::Of<&MyInfoPopup::UpdateData>(this));
    listening_ = false;
    PopupBase::OnDestroy();
}

void MyInfoPopup::UpdateData(const EventArgs&) {
    // A refresh before either manager exists leaves the labels as they are.
    if (!GameManager::IsCreated() || !UserDataManager::IsCreated()) return;
    GameManager& game = GameManager::instance();
    UserDataManager& user = UserDataManager::instance();
    PlayerControl* p = game.player.get();
    if (!p) {
        engine::Log::Error("MyInfoPopup: the scene has no player character; the stats are not shown");
        return;
    }
    const BigInteger k = p->GetCriticalDmg();
    // The battle points live in the record (the rebirth's coins and the ranking read them there);
    // the next save of the record stores them.
    user.SetBattlePoint(game.GetBattlePoint());

    // Without a buff manager the bonus stays 0 and the attack speed is shown unbuffed.
    float speedBuff = 0.0f;
    if (BuffManager::IsCreated()) speedBuff = BuffManager::instance().allBuffResult.speedBuff;

    Put(userNameLabel, user.userInfo().userName);
    Put(battlePointLabel, engine::N(static_cast<long long>(user.battlePoint()), 0));
    Put(baseAtkLabel, NumberUtils::GetDisplayString(p->atkDmg, 4, 2));
    Put(criticalAtkLabel, NumberUtils::GetDisplayString(k, 4, 2));
    Put(criticalRateLabel, engine::N(static_cast<double>(p->criticalRate), 2) + "%");
    // The speed counts attacks per ten seconds: an attackSpeed of 12 with a buff of 3 gives 15 /
    // 10 = 1.5 per second.
    const float perSecond = (p->attackSpeed + speedBuff) / 10.0f;
    Put(atkSpeedLabel, "초당 " + engine::N(static_cast<double>(perSecond), 2) + "회 공격");
    Put(bonusGoldLabel, engine::N(user.GetAddGoldMul().ToInt64Saturated(), 2) + "%");
    Put(killedMonstesLabel, engine::N(static_cast<long long>(user.GetMonsterKillCount()), 0));
    Put(rebirthCountLabel, engine::N(static_cast<long long>(user.GetRebirthCount()), 0));
    // The same threshold guards Rebirth, so an amount appears only when a rebirth is possible:
    // index 19 shows "--", index 20 the award.
    if (user.lastClearStageIndex() >= REBIRTH_STAGE_INDEX) {
        Put(rebirthcoinLable, engine::N(static_cast<long long>(UserInfo::RebirthCoinAward(user.battlePoint())), 0));
    } else {
        Put(rebirthcoinLable, "--");
    }
}

void MyInfoPopup::Rebirth() {
    if (!UserDataManager::IsCreated()) return;
    if (UserDataManager::instance().lastClearStageIndex() < REBIRTH_STAGE_INDEX) {
        QueueAlert(REBIRTH_LOCKED_TEXT);
        return;
    }
    // The lambda captures nothing and fetches the managers again, so it doesn't depend on this
    // popup still existing when the player answers.
    QueueConfirmation(REBIRTH_TITLE, REBIRTH_WARNING, [] {
        if (!UserDataManager::IsCreated() || !GameManager::IsCreated()) return;
        UserDataManager& user = UserDataManager::instance();
        // Asked again: the record may have changed while the confirmation waited for an answer.
        if (user.lastClearStageIndex() < REBIRTH_STAGE_INDEX) return;
        // The record is reset before the stage change, which saves it and reloads the scene.
        user.Rebirth();
        GameManager::instance().GotoStage(0);
    });
}
