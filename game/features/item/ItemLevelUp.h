// The gold side of an item's level-up: its price, its chance and the roll. The upgrade manager's
// UpgradeItemLevel and the inventory's rows read the same numbers from here, so the row never shows
// a price other than the one charged.
//
//   price of the level-up from L   upgradeCost of the item x costMul of level row L / 100 (truncated)
//   chance of it                   succssRate of level row L, in percent
//   the highest level              100: no level-up from 100 on
//
// Affordable means gold >= price, for the row's red price, its button and the purchase alike.
#pragma once

#include "core/BigInteger.h"

#include <optional>

struct InvenItem;
struct ItemDB;
struct ItemUpgaredTable;

namespace itemlevel {

constexpr int MAX_LEVEL = 100;

// What the next level of an entry costs. Absent at the highest level, and for an entry whose item
// or level row the tables lack (a damaged or hand-edited record): such an entry is never levelled.
struct Quote {
    const ItemDB* item = nullptr;
    const ItemUpgaredTable* level = nullptr;
    BigInteger price;
    float successRate = 0.0f;
};
std::optional<Quote> NextLevel(const InvenItem& data);

// The ability bonus of an item at a level: abilityMul of level row L x abilityValue (in percent).
float AbilityAt(const ItemDB& item, int level);

// Whether `gold` pays `price`.
inline bool Affords(const BigInteger& gold, const BigInteger& price) { return gold >= price; }
// Whether the player's gold pays `price`. The gold text is parsed again only when it changed since
// the last call, so a held control that waits for gold costs no allocation per look.
bool GoldAffords(const BigInteger& price);

// One try at the next level of `data`: false, and nothing changes, at the highest level, for an
// unknown item or level row, or when the gold is short. Otherwise the gold is spent and the roll
// (0 to 100, both ends possible) succeeds when it is at most the chance: the level rises and the
// successful level-ups are counted (itemEnchantCount, and itemMasterCount when the level reaches
// the top). Either way the record is then saved once and the HUD refreshed. True when the level rose.
bool UpgradeItemLevel(InvenItem& data);

}  // namespace itemlevel
