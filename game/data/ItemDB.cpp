/*
 * Decodes the text cells of an item row on each call, naming the column so error lines show the
 * source.
 */
#include "data/ItemDB.h"

#include "data/CellText.h"

BigInteger ItemDB::GetUpgradeCost() const { return celltext::BigCell("ItemDB.upgradeCost", upgradeCost); }

ItemAbility ItemDB::GetItemAbility() const { return ItemAbility::Decode("ItemDB.ablity", ablity); }

float ItemDB::GetItemAbilityValue(std::string_view abilityName) const {
    return ItemAbility::ValueOf("ItemDB.ablity", ablity, abilityName);
}
