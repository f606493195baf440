/*
 * Prices a level-up, checks the gold and rolls the outcome. UpgradeItemLevel takes both price and
 * chance from NextLevel, so an entry without a quote is refused before any gold moves.
 */
#include "features/item/ItemLevelUp.h"

#include "data/GameDataBase.h"
#include "player/UserDataManager.h"
#include "player/UserInfo.h"
#include "ui/UIManager.h"

#include "engine/core/Random.h"

#include <string>

namespace itemlevel {

std::optional<Quote> NextLevel(const InvenItem& data) {
    if (data.enchatCount >= MAX_LEVEL) return std::nullopt;
    GameDataBase& db = GameDataBase::instance();
    Quote quote;
    quote.item = db.GetItem(data.itemIndex);
    if (!quote.item) return std::nullopt;
    // A level below 1 (a hand-edited record) has no row of its own: the table's nearest row would
    // stand in for it and sell a level that the table never priced.
    if (data.enchatCount < 0) return std::nullopt;
    quote.level = db.GetUpgaredTable(data.enchatCount);
    if (!quote.level || quote.level->lv != data.enchatCount) return std::nullopt;
    // Multiplying before dividing leaves a single truncation at the end: a cost of 55 with a
    // costMul of 115 gives 6325 / 100 = 63.
    quote.price = quote.item->GetUpgradeCost() * quote.level->GetCostMul() / 100;
    quote.successRate = quote.level->succssRate;
    return quote;
}

bool GoldAffords(const BigInteger& price) {
    static std::string text;
    static BigInteger value;
    const std::string& now = UserDataManager::instance().userInfo().gold;
    if (now != text) {
        text = now;
        value = UserDataManager::instance().gold();
    }
    return Affords(value, price);
}

float AbilityAt(const ItemDB& item, int level) {
    const ItemUpgaredTable* row = GameDataBase::instance().GetUpgaredTable(level);
    const float mul = row ? row->abilityMul : 0.0f;
    return mul * item.GetItemAbility().abilityValue;
}

bool UpgradeItemLevel(InvenItem& data) {
    const std::optional<Quote> quote = NextLevel(data);
    if (!quote) return false;
    UserDataManager& user = UserDataManager::instance();
    const BigInteger gold = user.gold();
    if (!Affords(gold, quote->price)) return false;
    // The gold goes before the roll, so a failed try costs as much as a successful one.
    user.SetGold(gold - quote->price);
    const float roll = engine::Random::Range(0.0f, 100.0f);
    // With a chance of 30, a roll of 30.0 succeeds and 30.1 fails.
    const bool success = roll <= quote->successRate;
    if (success) {
        data.enchatCount += 1;
        user.SetItemEnchantCount(user.itemEnchantCount() + 1);
        // The master count is set from GetMasterItemCount instead of being incremented, which is
        // why the level is raised first.
        if (data.enchatCount >= MAX_LEVEL) user.SetItemMasterCount(user.GetMasterItemCount());
    }
    user.SaveData();
    if (UIManager::IsCreated()) UIManager::instance().UpdateUI();
    return success;
}

}  // namespace itemlevel
