// The purchases of the upgrade popups (SingletonMono): a level of one of the three abilities for
// gold. Each purchase that goes through takes the gold, raises the level, brings the character's
// stats up to date, saves the record and refreshes the HUD; one that is refused changes nothing.
//
// Abilities (UpgradeCellViewData::UpgardeType), their level in the record and their columns of the
// upgrade table:
//   attack           atkLv      value atk        price atk_cost
//   criticalAttack   criLv      value cri (%)    price cri_cost
//   criticalRate     criRateLv  value cri_rate   price crirate_cost
// The price of going from level L to L+1 is the price column of row L.
//
// The top of an ability: a level of 2000 (the highest a record reads), a level whose next row the
// table lacks, or a row whose price is 0 or less (the sale ends there, as the critical rate's does
// at its cap). A level at its top is never sold, whatever its row's price says.
//
// The item level-up of the inventory lives here as well, in its own section below.
#pragma once

#include "core/BigInteger.h"
#include "core/SingletonMono.h"
#include "features/upgrade/UpgradeCellViewData.h"

#include "engine/core/Object.h"

struct InvenItem;
struct UpgradeDB;
class PlayerControl;
class UserDataManager;

// What a level of an ability stands at now, from the record and the table.
struct AbilityOffer {
    int level = 1;                        // the level as the record reads it (at most 2000)
    const UpgradeDB* current = nullptr;   // row `level`, or nullptr when the table lacks it
    const UpgradeDB* next = nullptr;      // row `level + 1`, or nullptr
    BigInteger price = 0;                 // the current row's price, 0 without a row
    bool atTop = false;                   // nothing more to sell (see above)

    // The one comparison the price label's colour and the purchase share: gold covers the price.
    static bool Affords(const BigInteger& gold, const BigInteger& price) { return gold >= price; }
};

// Why a purchase was refused, or that it went through.
enum class AbilityPurchase { Bought, NotEnoughGold, TopLevel, NoRow };

class UpgradeManager : public SingletonMono<UpgradeManager> {
public:
    UserDataManager* userInfo = nullptr;    // taken before the first frame
    engine::Ref<PlayerControl> player;      // GameManager's character, taken before the first frame

    // ---- ability levels ------------------------------------------------------------------------

    // One level of attack, critical damage, critical rate: true when it was bought.
    bool UpgradePlayerAtk();
    bool UpgradePlayerCriLv();
    bool UpgradePlayerCriRateLv();

    // The same purchase for any ability, with the reason of a refusal.
    AbilityPurchase BuyAbilityLevel(UpgradeCellViewData::UpgardeType type);
    // Where an ability stands (for the cells and the purchase alike).
    static AbilityOffer GetAbilityOffer(UpgradeCellViewData::UpgardeType type);
    // The ability's level as the record reads it, and its setter.
    static int AbilityLevel(UpgradeCellViewData::UpgardeType type);

    // ---- item levels ---------------------------------------------------------------------------

    // One try at the next level of an inventory entry for gold (features/item/ItemLevelUp.h).
    bool UpgradeItemLevel(InvenItem& data);

protected:
    void Start() override;

private:
    static void SetAbilityLevel(UpgradeCellViewData::UpgardeType type, int level);
};
