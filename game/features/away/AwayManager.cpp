#include "features/away/AwayManager.h"

#include "battle/GameManager.h"
#include "battle/PlayerControl.h"
#include "data/GameDataBase.h"
#include "data/MonsterDB.h"
#include "features/away/AwayPopup.h"
#include "player/UserDataManager.h"
#include "ui/UIManager.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>

std::int64_t AwayManager::AwaySeconds(std::int64_t lastSaveTime, std::int64_t now) {
    if (lastSaveTime <= 0 || now <= lastSaveTime) return 0;
    return now - lastSaveTime;
}

double AwayManager::SecondsPerKill(const BigInteger& averageHit, float attackSpeed, const BigInteger& monsterHP) {
    if (averageHit <= BigInteger(0) || !(attackSpeed > 0.0f) || !std::isfinite(attackSpeed)) return 0.0;
    // Hits a kill takes: at least one; a monster that needs more hits than the longest time away
    // has swings for is never killed.
    const BigInteger hp = std::max(monsterHP, BigInteger(1));
    const BigInteger hits = (hp + averageHit - BigInteger(1)) / averageHit;
    const double delay = 10.0 / static_cast<double>(attackSpeed);
    const double most = static_cast<double>(MAX_AWAY_SECONDS) / delay + 1.0;
    const double n = hits > BigInteger(static_cast<long long>(most)) ? most + 1.0 : hits.ToDouble();
    // The first hit on a new monster waits for its spawn and a swing (or the delay, if longer).
    return (n - 1.0) * delay + std::max(delay, SPAWN_SECONDS + SWING_SECONDS);
}

AwayEarnings AwayManager::Estimate(std::int64_t awaySeconds) {
    AwayEarnings e;
    e.awaySeconds = std::max<std::int64_t>(awaySeconds, 0);
    e.paidSeconds = std::min(e.awaySeconds, MAX_AWAY_SECONDS);
    e.capped = e.awaySeconds > MAX_AWAY_SECONDS;
    UserDataManager& user = UserDataManager::instance();
    e.stageIndex = std::clamp(user.currentStageIndex(), 0, GameManager::LAST_STAGE_INDEX);
    const MonsterDB* row = GameDataBase::instance().GetMonsterAtStage(e.stageIndex + 1);
    PlayerControl* player = GameManager::IsCreated() ? GameManager::instance().player.get() : nullptr;
    if (!row || !player) {
        engine::Log::Warning("AwayManager: no {} to work out the time away with; nothing is paid",
                             row ? "character" : "monster row");
        return e;
    }
    player->UpdatePlayerProperty();   // the stats as the record stands, whoever has run first
    e.secondsPerKill = SecondsPerKill(player->GetAverageDmg(), player->attackSpeed, row->GetHP());
    e.goldPerKill = row->GetGold() * user.GetAddGoldMul() / BigInteger(100);
    if (e.secondsPerKill > 0.0) {
        e.kills = static_cast<std::int64_t>(std::floor(static_cast<double>(e.paidSeconds) / e.secondsPerKill));
    }
    e.gold = e.goldPerKill * BigInteger(static_cast<long long>(e.kills));
    return e;
}

const AwayEarnings& AwayManager::Settle() {
    if (settled_) return paid_;
    settled_ = true;
    UserDataManager& user = UserDataManager::instance();
    const std::int64_t saved = user.userInfo().lastSaveTime;
    const std::int64_t now = wallClock ? wallClock->Now() : saved;
    if (saved > 0 && now < saved) {
        engine::Log::Warning("AwayManager: the clock is {} s behind the last save; the time away pays nothing", saved - now);
    }
    const std::int64_t away = AwaySeconds(saved, now);
    if (away < MIN_AWAY_SECONDS) {
        user.EndKeepSaveTime();
        paid_.awaySeconds = away;
        return paid_;
    }
    paid_ = Estimate(away);
    if (paid_.gold <= BigInteger(0)) {
        user.EndKeepSaveTime();
        return paid_;
    }
    engine::Log::Info("AwayManager: {} s away ({} s paid), {} kills on stage index {}: {} gold", paid_.awaySeconds,
                      paid_.paidSeconds, paid_.kills, paid_.stageIndex, paid_.gold.ToString());
    user.PayAway(paid_.gold);
    if (UIManager::IsCreated()) UIManager::instance().UpdateUI();
    if (AwayPopup* shown = popup.get()) shown->ShowEarnings(paid_);
    return paid_;
}

void AwayManager::Start() { Settle(); }
