// A row of the item table: one kind of sword, armour, accessory or wing of one grade.
#pragma once

#include "core/BigInteger.h"
#include "data/ItemAbility.h"
#include "records/RowField.h"

#include <string>
#include <string_view>

struct ItemDB {
    int itemIndex = 0;          // unique item id
    std::string category;       // "sword", "armor", "accessory" or "wing"
    std::string name;
    int modelIndex = 0;         // entry of the weapon list (swords)
    int grade = 0;              // 0 to 14, index into the grade names
    std::string ablity;         // "name:value", e.g. "atk:10"
    std::string icon;           // resource path of the icon, e.g. "Icons/sword_05"
    std::string upgradeCost;    // big number: base gold of one level-up
    bool displayAble = false;

    BigInteger GetUpgradeCost() const;
    ItemAbility GetItemAbility() const;
    float GetItemAbilityValue(std::string_view abilityName) const;

    static constexpr auto Fields() {
        return std::make_tuple(Field("itemIndex", &ItemDB::itemIndex), Field("category", &ItemDB::category),
                               Field("name", &ItemDB::name), Field("modelIndex", &ItemDB::modelIndex),
                               Field("grade", &ItemDB::grade), Field("ablity", &ItemDB::ablity),
                               Field("icon", &ItemDB::icon), Field("upgradeCost", &ItemDB::upgradeCost),
                               Field("displayAble", &ItemDB::displayAble));
    }
};
