/*
 * Works out what the next level of an ability costs and sells it. GetAbilityOffer gathers level,
 * rows, price and top state in one value, and BuyAbilityLevel decides from that same value, so the
 * cell and the purchase follow one rule. All refusals come before the first write, which is why a
 * refused purchase leaves the record as it was. Item level-ups are passed straight on to
 * itemlevel.
 */
#include "features/upgrade/UpgradeManager.h"

#include "battle/GameManager.h"
#include "battle/PlayerControl.h"
#include "data/GameDataBase.h"
#include "data/UpgradeDB.h"
#include "features/item/ItemLevelUp.h"
#include "player/UserDataManager.h"
#include "ui/UIManager.h"

using Type = UpgradeCellViewData::UpgardeType;

namespace {

BigInteger PriceOf(const UpgradeDB& row, Type type) {
    switch (type) {
        case Type::attack: return row.GetAtkCost();
        case Type::criticalAttack: return row.GetCriCost();
        case Type::criticalRate: return row.GetCriRateCost();
    }
    // A type outside the enum is priced at 0, which GetAbilityOffer treats as the top, so nothing
    // is sold for it.
    return 0;
}

}  // namespace

void UpgradeManager::Start() {
    userInfo = &UserDataManager::instance();
    player = GameManager::instance().player;
}

int UpgradeManager::AbilityLevel(Type type) {
    UserDataManager& user = UserDataManager::instance();
    switch (type) {
        case Type::attack: return user.atkLv();
        case Type::criticalAttack: return user.criLv();
        case Type::criticalRate: return user.criRateLv();
    }
    return user.atkLv();
}

void UpgradeManager::SetAbilityLevel(Type type, int level) {
    UserDataManager& user = UserDataManager::instance();
    switch (type) {
        case Type::attack: user.SetAtkLv(level); break;
        case Type::criticalAttack: user.SetCriLv(level); break;
        case Type::criticalRate: user.SetCriRateLv(level); break;
    }
}

AbilityOffer UpgradeManager::GetAbilityOffer(Type type) {
    AbilityOffer offer;
    offer.level = AbilityLevel(type);
    GameDataBase& db = GameDataBase::instance();
    offer.current = db.GetUpgreadData(offer.level);
    offer.next = db.GetUpgreadData(offer.level + 1);
    if (offer.current) offer.price = PriceOf(*offer.current, type);
    // Needs a current row, so that a level missing from the table is reported as NoRow and not as
    // TopLevel. At level 1999 with a row 2000 and a positive price the offer is open; at 2000 it
    // is closed even if the table has a row 2001.
    offer.atTop = offer.current &&
                  (offer.level >= UserDataManager::MAX_ABILITY_LEVEL || !offer.next || offer.price.Sign() <= 0);
    return offer;
}

AbilityPurchase UpgradeManager::BuyAbilityLevel(Type type) {
    const AbilityOffer offer = GetAbilityOffer(type);
    // Must come before the gold check: without a row the price is still 0, which a balance of 0
    // would already cover.
    if (!offer.current) return AbilityPurchase::NoRow;
    if (offer.atTop) return AbilityPurchase::TopLevel;
    // Falls back to the singleton when a purchase comes before Start has set userInfo.
    UserDataManager& user = userInfo ? *userInfo : UserDataManager::instance();
    // One reading of the gold serves both the check and the subtraction. With 500 gold and a price
    // of 120, 380 remain and level 7 becomes 8.
    const BigInteger gold = user.gold();
    if (!AbilityOffer::Affords(gold, offer.price)) return AbilityPurchase::NotEnoughGold;

    user.SetGold(gold - offer.price);
    SetAbilityLevel(type, offer.level + 1);
    // Runs after the level is written, so the character's stats are brought up to date with the
    // new level. The player reference can be empty, and the purchase still counts.
    if (player) player->UpdatePlayerProperty();
    // Saved once both the gold and the level have changed, so this save does not hold one without
    // the other.
    user.SaveData();
    UIManager::instance().UpdateUI();
    return AbilityPurchase::Bought;
}

bool UpgradeManager::UpgradePlayerAtk() { return BuyAbilityLevel(Type::attack) == AbilityPurchase::Bought; }
bool UpgradeManager::UpgradePlayerCriLv() { return BuyAbilityLevel(Type::criticalAttack) == AbilityPurchase::Bought; }
bool UpgradeManager::UpgradePlayerCriRateLv() { return BuyAbilityLevel(Type::criticalRate) == AbilityPurchase::Bought; }

bool UpgradeManager::UpgradeItemLevel(InvenItem& data) { return itemlevel::UpgradeItemLevel(data); }
