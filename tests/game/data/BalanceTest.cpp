// The balance of the shipped tables: a player who only buys ability levels (no items, no pet, no
// wings, no buffs) and farms each stage for three minutes beats every boss within its 30 seconds.
//
// The walk, stage by stage from 1 to 80:
//   1. the ten ordinary kills that open the boss (their gold is spent as it arrives);
//   2. the boss: hit points = row hp x 30/60/90 (stages 1-3) or x100, its time 30 s; one hit per
//      second (attack speed 10, no wings), each hit the expected damage;
//   3. the boss pays 85 x row gold; then ordinary kills until three minutes of the stage have passed.
// So the boss of each stage is fought with the gold of the stages before it plus its ten opening
// kills. An ordinary kill takes its hits at one per second plus half a second for the next spawn.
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

namespace {

constexpr int STAGES = 80;
constexpr int KILLS_FOR_BOSS = 10;
constexpr double FARM_SECONDS = 180;
constexpr double SPAWN_SECONDS = 0.5;
constexpr double ATTACK_DELAY = 1.0;      // 10 / attack speed 10
constexpr double BOSS_TIME = 30;
constexpr int MAX_LEVEL = 2000;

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
    int worstStage = 0;
    long long worstHits = 0;
    std::string failure;
};

Walk WalkAllStages(GameDataBase& db, Policy policy) {
    Player p(db, policy);
    Walk w;
    for (int s = 1; s <= STAGES; ++s) {
        const MonsterDB* row = db.GetMonsterAtStage(s);
        const BigInteger hp = row->GetHP();
        const BigInteger killGold = row->GetGold() * 1 * 100 / 100;
        double seconds = 0;
        for (int k = 0; k < KILLS_FOR_BOSS; ++k) {
            seconds += p.HitsFor(hp) * ATTACK_DELAY + SPAWN_SECONDS;
            p.gold += killGold;
            p.Spend();
        }
        const BigInteger bossHp = hp * (row->level < 4 ? row->level * 30 : 100);
        const long long hits = p.HitsFor(bossHp);
        if (hits > w.worstHits) w.worstHits = hits, w.worstStage = s;
        if (hits * ATTACK_DELAY > BOSS_TIME) {
            w.failure = "the boss of stage " + std::to_string(s) + " needs " + std::to_string(hits) +
                        " hits at attack level " + std::to_string(p.level[0]) + ", critical levels " +
                        std::to_string(p.level[1]) + " and " + std::to_string(p.level[2]);
            return w;
        }
        p.gold += row->GetGold() * 85 * 100 / 100;
        p.Spend();
        while (seconds < FARM_SECONDS) {
            seconds += p.HitsFor(hp) * ATTACK_DELAY + SPAWN_SECONDS;
            p.gold += killGold;
            p.Spend();
        }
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

TEST_F(Balance, EveryBossFallsInTimeForAPlayerWhoBuysTheCheapestUpgrade) {
    Walk w = WalkAllStages(db, Policy::Cheapest);
    EXPECT_TRUE(w.failure.empty()) << w.failure;
    // ... and the bosses are still a fight: the hardest one takes most of its time.
    EXPECT_GE(w.worstHits, 15) << "hardest boss: stage " << w.worstStage;
}

TEST_F(Balance, EveryBossFallsInTimeForAPlayerWhoBuysTheMostDamagePerGold) {
    Walk w = WalkAllStages(db, Policy::MostDamagePerGold);
    EXPECT_TRUE(w.failure.empty()) << w.failure;
}
