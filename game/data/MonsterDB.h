// A row of the monster table: the ordinary monster of one stage (its boss is derived from it by
// the battle), and the loot rates it rolls on death.
#pragma once

#include "core/BigInteger.h"
#include "records/RowField.h"

#include <string>
#include <string_view>
#include <vector>

// One loot rate, decoded from one "grade:rate" pair of `rootableItems`.
struct RootingRate {
    int grade = 0;     // item grade dropped (index into the grade names)
    float rate = 0;    // chance in percent

    RootingRate() = default;
    // From one pair: the grade is the whole number before the first ":", the rate the decimal after
    // it; pieces after the second are ignored. A malformed piece logs an error and reads as 0.
    explicit RootingRate(std::string_view param);
};

struct MonsterDB {
    int level = 0;               // stage number, from 1
    std::string hp;              // big number: hit points of the ordinary monster
    std::string gold;            // big number: gold for a kill before multipliers
    std::string monsterModel;    // resource path of the model, e.g. "Monsters/Slime"
    float monsterScale = 0;      // uniform scale of the model
    std::string rootableItems;   // loot rates, "grade:rate" pairs separated by ";", e.g. "1:30;2:5"

    BigInteger GetHP() const;
    BigInteger GetGold() const;
    // A new array on every call, in text order; empty pieces are skipped.
    std::vector<RootingRate> GetRootableItemRates() const;

    static constexpr auto Fields() {
        return std::make_tuple(Field("level", &MonsterDB::level), Field("hp", &MonsterDB::hp),
                               Field("gold", &MonsterDB::gold), Field("monsterModel", &MonsterDB::monsterModel),
                               Field("monsterScale", &MonsterDB::monsterScale),
                               Field("rootableItems", &MonsterDB::rootableItems));
    }
};
