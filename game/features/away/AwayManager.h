// The time away: when the game starts on a saved record, the time since its last save (by the
// machine's calendar clock) pays the gold its stage would have paid while the character fought on,
// and the "while you were away" popup (AwayPopup) tells the player what came in.
//
// What is paid (Settle, once per run, at the first frame of its first scene):
//   - nothing on the first run (a new record) or for a record saved before the save time was kept
//     (lastSaveTime 0): there is no time to pay for;
//   - the time away is now - lastSaveTime, never negative (a clock moved back pays nothing) and at
//     most MAX_AWAY_SECONDS (8 hours; a clock moved forward by years pays 8 hours);
//   - under MIN_AWAY_SECONDS (a restart) nothing is paid and nothing is shown;
//   - the kill rate is estimated from the character as it stands (attack, critical damage and rate,
//     attack speed of the equipment, artifacts and levels, with the three buffs always in force; not
//     the fever, which the player charges and starts) and the ordinary monster of the stage being played: a kill takes the
//     expected number of hits (ExpectedHits: each hit critical at the critical rate, an ordinary hit
//     at the middle of its spread, 99.5 % of the attack), one every attack delay (10 / attack speed
//     s), and a new monster needs its spawn and the first swing (SPAWN_SECONDS + SWING_SECONDS)
//     before it takes a hit; whole kills only;
//   - each kill pays the ordinary monster's gold with the accessory's bonus and the gold buff, as a
//     kill pays it in battle (no fever, no boss, no loot);
//   - gold is all that changes: no kill is counted, no item drops, the stage stays.
// The gold and the new save time are stored in one write (UserDataManager::PayAway): a run that ends
// before it pays nothing and leaves the time away to the next start; one that ends after it has
// paid and saved, and the next start counts only the time since. The scene holds the record's save
// time until then (UserDataManager::keepSaveTime).
//
// One manager lives for the whole run (it survives stage changes, which reload the scene): the
// scene makes it on its first build only. Scene settings: wallClock, popup (the newest scene's).
#pragma once

#include "core/BigInteger.h"
#include "core/SingletonMono.h"

#include "engine/core/Object.h"
#include "engine/services/WallClock.h"

#include <cstdint>
#include <memory>

class AwayPopup;
class PlayerControl;
struct MonsterDB;

struct AwayEarnings {
    std::int64_t awaySeconds = 0;   // the time away by the clock (0 when it moved back)
    std::int64_t paidSeconds = 0;   // the time paid for: awaySeconds, at most the cap
    bool capped = false;            // awaySeconds was over the cap
    std::int64_t kills = 0;         // whole kills in paidSeconds
    double secondsPerKill = 0;      // 0: the character cannot kill the stage's monster
    BigInteger goldPerKill = 0;
    BigInteger gold = 0;            // kills x goldPerKill
    int stageIndex = 0;
};

class AwayManager : public SingletonMono<AwayManager> {
public:
    static constexpr std::int64_t MAX_AWAY_SECONDS = 8 * 3600;
    static constexpr std::int64_t MIN_AWAY_SECONDS = 60;
    static constexpr double SPAWN_SECONDS = 0.35;   // the monster's spawn animation
    static constexpr double SWING_SECONDS = 0.25;   // from the start of a swing to its hit

    std::shared_ptr<engine::WallClock> wallClock;   // set in the scene
    engine::Ref<AwayPopup> popup;                   // set in the scene (each build sets its own)

    // The time away by a record saved at `lastSaveTime` at `now`: 0 without a save time, 0 when the
    // clock moved back, else the difference (uncapped).
    static std::int64_t AwaySeconds(std::int64_t lastSaveTime, std::int64_t now);
    // The expected hits a monster of `monsterHP` takes from hits of `hit` that are critical with
    // `criticalRate` percent and then deal `criticalPercent` percent of it. 0 when `hit` is 0 or less.
    static double ExpectedHits(const BigInteger& hit, const BigInteger& criticalPercent, float criticalRate,
                               const BigInteger& monsterHP);
    // Seconds a kill of `hits` hits takes (see above); 0 when hits or the attack speed are not above 0.
    static double SecondsPerKill(double hits, float attackSpeed);
    // What `awaySeconds` away pay the player as they stand now (the record's stage, the character's
    // stats, worked out afresh). Pays nothing, changes nothing.
    AwayEarnings Estimate(std::int64_t awaySeconds);

    // Pays the time away (once per manager; later calls do nothing) and shows the popup when gold
    // came in. Returns what was paid (gold 0 when nothing).
    const AwayEarnings& Settle();
    bool settled() const { return settled_; }
    const AwayEarnings& paid() const { return paid_; }

protected:
    void Start() override;

private:
    bool settled_ = false;
    AwayEarnings paid_;
};
