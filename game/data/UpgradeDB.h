// A row of the ability upgrade table: one level, shared by attack, critical damage and critical
// rate. The price columns are the gold to go from this level to the next; a price of 0 ends the
// sale at this level.
#pragma once

#include "core/BigInteger.h"
#include "records/RowField.h"

#include <string>

struct UpgradeDB {
    int lv = 0;
    std::string atk;            // big number: base attack at this attack level
    std::string atk_cost;       // big number
    std::string cri;            // big number: critical damage in percent at this level
    std::string cri_cost;       // big number
    float cri_rate = 0;         // critical rate in percent at this level
    std::string crirate_cost;   // big number

    BigInteger GetAtkValue() const;
    BigInteger GetAtkCost() const;
    BigInteger GetCriValue() const;
    BigInteger GetCriCost() const;
    BigInteger GetCriRateCost() const;

    static constexpr auto Fields() {
        return std::make_tuple(Field("lv", &UpgradeDB::lv), Field("atk", &UpgradeDB::atk),
                               Field("atk_cost", &UpgradeDB::atk_cost), Field("cri", &UpgradeDB::cri),
                               Field("cri_cost", &UpgradeDB::cri_cost), Field("cri_rate", &UpgradeDB::cri_rate),
                               Field("crirate_cost", &UpgradeDB::crirate_cost));
    }
};

// Older per-ability upgrade rows. No table of the game uses them; they read like the rows above.
struct AtkUpgradeItem {
    int lv = 0;
    std::string atk;
    std::string cost;

    BigInteger GetCost() const;
    BigInteger GetAttack() const;

    static constexpr auto Fields() {
        return std::make_tuple(Field("lv", &AtkUpgradeItem::lv), Field("atk", &AtkUpgradeItem::atk),
                               Field("cost", &AtkUpgradeItem::cost));
    }
};

struct CriUpgradeItem {
    int lv = 0;
    float cri = 0;
    std::string cost;

    BigInteger GetCost() const;

    static constexpr auto Fields() {
        return std::make_tuple(Field("lv", &CriUpgradeItem::lv), Field("cri", &CriUpgradeItem::cri),
                               Field("cost", &CriUpgradeItem::cost));
    }
};

struct CriRateUpgradeItem {
    int lv = 0;
    float rate = 0;
    std::string cost;

    BigInteger GetCost() const;

    static constexpr auto Fields() {
        return std::make_tuple(Field("lv", &CriRateUpgradeItem::lv), Field("rate", &CriRateUpgradeItem::rate),
                               Field("cost", &CriRateUpgradeItem::cost));
    }
};
