// A row of the item level table: what one item level multiplies, costs and risks.
#pragma once

#include "core/BigInteger.h"
#include "records/RowField.h"

#include <string>

struct ItemUpgaredTable {
    int lv = 0;                // item level, 0 to 100
    float abilityMul = 0;      // factor on the item's ability value at this level
    std::string costMul;       // big number: level-up price in percent of the item's upgradeCost
    float succssRate = 0;      // chance in percent that a level-up from this level succeeds

    BigInteger GetCostMul() const;

    static constexpr auto Fields() {
        return std::make_tuple(Field("lv", &ItemUpgaredTable::lv), Field("abilityMul", &ItemUpgaredTable::abilityMul),
                               Field("costMul", &ItemUpgaredTable::costMul),
                               Field("succssRate", &ItemUpgaredTable::succssRate));
    }
};
