#include "features/away/AwayManager.h"

#include "battle/GameManager.h"
#include "battle/PlayerControl.h"
#include "data/GameDataBase.h"
#include "data/MonsterDB.h"
#include "core/Buff.h"
#include "features/BuffManager.h"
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

double AwayManager::ExpectedHits(const BigInteger& hit, const BigInteger& criticalPercent, float criticalRate,
                                 const BigInteger& monsterHP) {
    if (hit <= BigInteger(0)) return 0.0;
    const BigInteger hp = std::max(monsterHP, BigInteger(1));
    // An ordinary hit lands at 90 to 109 % of the attack: 99.5 % on the mean.
    const BigInteger ordinary = std::max(hit * BigInteger(995) / BigInteger(1000), BigInteger(1));
    const double p = std::clamp(static_cast<double>(criticalRate) / 100.0, 0.0, 1.0);
    const double m = std::max(criticalPercent.ToDouble() / 100.0, 1.0);   // a critical hit in ordinary hits
    constexpr long long EXACT = 4096;   // more hits than this: the average hit is exact enough
    if (hp > ordinary * BigInteger(EXACT)) {
        const double average = 1.0 + p * (m - 1.0);
        return (hp * BigInteger(1000) / ordinary).ToDouble() / 1000.0 / average;
    }
    // h: the hit points in ordinary hits. After k hits with j of them critical the monster stands
    // while j (m - 1) + k < h; the expected hits are the sum over k of the chance it still stands.
    const double h = (hp * BigInteger(1000000) / ordinary).ToDouble() / 1e6;
    double expected = 0.0;
    for (long long k = 0; static_cast<double>(k) < h; ++k) {
        // The chance that fewer than `need` of k hits were critical (binomial, by its terms).
        const double room = h - static_cast<double>(k);   // > 0
        const double need = m > 1.0 ? std::ceil(room / (m - 1.0)) : static_cast<double>(k) + 1.0;   // crits that fell it
        if (need > static_cast<double>(k)) {
            expected += 1.0;   // even all critical, k hits leave it standing
            continue;
        }
        double term = std::pow(1.0 - p, static_cast<double>(k));   // j = 0
        double standing = 0.0;
        for (long long j = 0; static_cast<double>(j) < need; ++j) {
            standing += term;
            term = p >= 1.0 ? 0.0 : term * static_cast<double>(k - j) / static_cast<double>(j + 1) * p / (1.0 - p);
        }
        expected += std::min(standing, 1.0);
    }
    return std::max(expected, 1.0);
}

double AwayManager::SecondsPerKill(double hits, float attackSpeed) {
    if (!(hits > 0.0) || !(attackSpeed > 0.0f) || !std::isfinite(attackSpeed)) return 0.0;
    const double delay = 10.0 / static_cast<double>(attackSpeed);
    // The first hit on a new monster waits for its spawn and a swing (or the delay, if longer).
    return (hits - 1.0) * delay + std::max(delay, SPAWN_SECONDS + SWING_SECONDS);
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
    // The three buffs always in force count as in battle; the fever (the player's own press) not.
    BuffResult buffs;
    for (const char* key : {Buff::ATK, Buff::SPEED, Buff::GOLD}) {
        if (const ActiveBuffInfo* buff = BuffManager::instance().GetBuff(key)) buffs.Add(*buff);
    }
    const BigInteger hit = player->atkDmg * BigInteger(static_cast<int>((buffs.attackBuff + 1.0f) * 100.0f)) / BigInteger(100);
    const BigInteger critical = player->criticalAttackMultiDemage + BigInteger(static_cast<int>(buffs.criticalAtkBuff));
    const float criticalRate = player->criticalRate + buffs.criticalRateBuff;
    const float speed = player->attackSpeed + buffs.speedBuff;
    const double hits = ExpectedHits(hit, critical, criticalRate, row->GetHP());
    e.secondsPerKill = SecondsPerKill(hits, speed);
    e.goldPerKill = row->GetGold() * (user.GetAddGoldMul() + BigInteger(static_cast<long>(buffs.goldBuff))) / BigInteger(100);
    engine::Log::Info("AwayManager: hits of {} ({} % critical at {} %) at {} attacks per 10 s on {} hit points: {:.2f} hits, "
                      "{:.2f} s a kill",
                      hit.ToString(), critical.ToString(), criticalRate, speed, row->GetHP().ToString(), hits, e.secondsPerKill);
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
