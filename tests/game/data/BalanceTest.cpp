// The balance of the shipped tables: a player who only buys ability levels (no items, no pet, no
// wings, no buffs) and farms each stage until its boss can be beaten within its 30 seconds.
//
// The walk, stage by stage:
//   1. the ten ordinary kills that open the boss, then more until the boss falls in time (their
//      gold is spent as it arrives);
//   2. the boss: hit points = row hp x 30/60/90 (stages 1-3) or x100, its time 30 s; one hit per
//      second (attack speed 10, no wings), each hit the expected damage;
//   3. the boss pays 85 x row gold, spent at once.
// An ordinary kill takes its hits at one per second plus half a second for the next spawn.
// Damage is the game's own: attack = atk x 100 / 100 x 1 (no sword, no pet), critical damage
// = cri x 100 / 100 (no armour), the expected hit GetAverageDmg = atk + (crit - atk) x rate / 100
// with the rate truncated, times the mean spread 99.5 %. Kill gold = gold x b x 100 / 100.
//
// Two players are walked: one who always buys the cheapest of the three upgrades (what tapping
// whichever is affordable amounts to) and one who buys the most damage per gold.
#include "game/GameFixture.h"
#include "data/GameDataBase.h"

#include "ShippedTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int STAGES = 80;
constexpr int KILLS_FOR_BOSS = 10;
constexpr double SPAWN_SECONDS = 0.5;
constexpr double ATTACK_DELAY = 1.0;      // 10 / attack speed 10
constexpr double BOSS_TIME = 30;
constexpr int MAX_LEVEL = 2000;
constexpr int REBIRTH_STAGES = 20;           // through 2-10
constexpr double WALL_MINUTES = 180.0;   // farming for a stage's boss longer than this: a wall

enum class Policy { Cheapest, MostDamagePerGold };

class Player {
public:
    Player(GameDataBase& db, Policy policy) : db_(db), policy_(policy) {}

    int level[3] = {1, 1, 1};   // attack, critical damage, critical rate
    BigInteger gold;

    // The expected damage of one hit (before the spread) at the given levels.
    BigInteger AverageDamage(int atkLv, int criLv, int rateLv) const {
        BigInteger atk = db_.GetUpgreadData(atkLv)->GetAtkValue() * 100 / 100 * 1;
        BigInteger critical = atk * (db_.GetUpgreadData(criLv)->GetCriValue() * 100 / 100) / 100;
        int t = static_cast<int>(db_.GetUpgreadData(rateLv)->cri_rate);
        return atk + (critical - atk) * t / 100;
    }
    BigInteger AverageDamage() const { return AverageDamage(level[0], level[1], level[2]); }

    // Hits for `hp` with the spread's mean of 99.5 %.
    long long HitsFor(const BigInteger& hp) const {
        BigInteger perHit = AverageDamage() * 995 / 1000;
        BigInteger hits = (hp + perHit - 1) / perHit;
        return std::max<long long>(1, hits.ToInt64Saturated());
    }

    void Spend() {
        for (;;) {
            int pick = -1;
            BigInteger pickPrice;
            double bestValue = -1;
            for (int k = 0; k < 3; ++k) {
                const int lv = std::min(level[k], MAX_LEVEL);
                const UpgradeDB* row = db_.GetUpgreadData(lv);
                if (!row) continue;
                BigInteger price = k == 0 ? row->GetAtkCost() : k == 1 ? row->GetCriCost() : row->GetCriRateCost();
                if (price.Sign() <= 0) continue;
                if (policy_ == Policy::Cheapest) {
                    if (pick < 0 || price < pickPrice) pick = k, pickPrice = price;
                } else {
                    int next[3] = {level[0], level[1], level[2]};
                    next[k] = std::min(next[k] + 1, MAX_LEVEL);
                    double gain = (AverageDamage(next[0], next[1], next[2]) - AverageDamage()).ToDouble() / price.ToDouble();
                    if (gain > bestValue) bestValue = gain, pick = k, pickPrice = price;
                }
            }
            if (pick < 0 || gold < pickPrice) return;
            gold -= pickPrice;
            level[pick] += 1;
        }
    }

private:
    GameDataBase& db_;
    Policy policy_;
};

struct Walk {
    std::vector<double> minutes;   // the game minutes each stage took, from its start to its boss's fall
    std::string failure;           // the stage whose boss does not fall within WALL_MINUTES
};

// Each stage: the ten opening kills, then ordinary kills (their gold spent as it arrives) until the
// boss falls within its 30 seconds, then the boss and its gold.
Walk WalkStages(GameDataBase& db, Policy policy, int stages) {
    Player p(db, policy);
    Walk w;
    for (int s = 1; s <= stages; ++s) {
        const MonsterDB* row = db.GetMonsterAtStage(s);
        const BigInteger hp = row->GetHP();
        const BigInteger killGold = row->GetGold() * 1 * 100 / 100;
        const BigInteger bossHp = hp * (row->level < 4 ? row->level * 30 : 100);
        double seconds = 0;
        int kills = 0;
        while (kills < KILLS_FOR_BOSS || p.HitsFor(bossHp) * ATTACK_DELAY > BOSS_TIME) {
            seconds += p.HitsFor(hp) * ATTACK_DELAY + SPAWN_SECONDS;
            p.gold += killGold;
            p.Spend();
            ++kills;
            if (seconds > WALL_MINUTES * 60) {
                w.failure = "the boss of stage " + std::to_string(s) + " does not fall after " +
                            std::to_string(kills) + " kills, at attack level " + std::to_string(p.level[0]);
                return w;
            }
        }
        seconds += p.HitsFor(bossHp) * ATTACK_DELAY;
        p.gold += row->GetGold() * 85 * 100 / 100;
        p.Spend();
        w.minutes.push_back(seconds / 60.0);
    }
    return w;
}

class Balance : public ::testing::Test {
protected:
    void SetUp() override { testdata::LoadShipped(db); }
    gametest::DbHost host;
    GameDataBase& db = host.db;
};

}  // namespace

// The walk counts no buff, no fever and no item, so it is far slower than a real run (the sim's
// own check, tests/app/SimBalance.cmake, holds the real timeline to its limits). What it shows is
// that the levels alone carry a player through 2-10, where rebirth opens: no boss there is a wall,
// and each stage asks for more farming than the stage five before it.
TEST_F(Balance, AbilityLevelsAloneCarryThePlayerThroughTwoTen) {
    for (Policy policy : {Policy::Cheapest, Policy::MostDamagePerGold}) {
        SCOPED_TRACE(policy == Policy::Cheapest ? "cheapest" : "most damage per gold");
        const Walk w = WalkStages(db, policy, REBIRTH_STAGES);
        ASSERT_TRUE(w.failure.empty()) << w.failure;
        ASSERT_EQ(w.minutes.size(), static_cast<size_t>(REBIRTH_STAGES));
        for (size_t s = 5; s < w.minutes.size(); ++s)
            EXPECT_GT(w.minutes[s], w.minutes[s - 5]) << "stage " << s + 1;
    }
}
