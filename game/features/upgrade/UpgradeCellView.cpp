/*
 * Shows one ability from the offer UpgradeManager works out, and turns taps and holds into
 * purchases. SetData chooses the ability; after that GetValues asks for a fresh offer on every
 * refresh and after every purchase attempt, so the cell keeps no level or price of its own. A hold
 * runs a routine that repeats the tap handler, and StopAuto is the one place that ends it.
 */
#include "features/upgrade/UpgradeCellView.h"

#include "core/NumberUtils.h"
#include "data/UpgradeDB.h"
#include "features/upgrade/UpgradeManager.h"
#include "player/UserDataManager.h"
#include "ui/Messages.h"

#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <string>

using Type = UpgradeCellViewData::UpgardeType;

namespace {

constexpr char MAX_TEXT[] = "max";

std::string ValueText(Type type, const UpgradeDB& row) {
    switch (type) {
        case Type::attack: return NumberUtils::GetDisplayString(row.GetAtkValue(), 4, 2);
        case Type::criticalAttack: return engine::N(row.GetCriValue().ToInt64Saturated(), 0) + " %";
        case Type::criticalRate: return engine::N(static_cast<double>(row.cri_rate), 2) + " %";
    }
    return {};
}

void Set(const engine::Ref<engine::Label>& label, std::string_view text) {
    // Comparing first spares the label a SetText call when a refresh brings the same text.
    if (label && label->text() != text) label->SetText(text);
}

}  // namespace

void UpgradeCellView::SetData(const UpgradeCellViewData& data) {
    userInfo = &UserDataManager::instance();
    type = data.Type;
    const auto index = static_cast<size_t>(type);
    Set(titleLable, titleStringArr[index]);
    if (icon && iconSprArr[index]) icon->SetSprite(iconSprArr[index]);
    GetValues();
}

void UpgradeCellView::GetValues() {
    // userInfo is empty until SetData has run, so a refresh before that goes to the singleton.
    UserDataManager& user = userInfo ? *userInfo : UserDataManager::instance();
    const AbilityOffer offer = UpgradeManager::GetAbilityOffer(type);
    Set(currentLevel, "LV. " + std::to_string(offer.level));
    Set(currentValue, offer.current ? ValueText(type, *offer.current) : std::string());
    // atTop stays false when the current row is missing, so the next row needs its own test before
    // it is dereferenced.
    Set(nextValue, offer.atTop || !offer.next ? std::string(MAX_TEXT) : ValueText(type, *offer.next));
    Set(upgradeCost, offer.atTop || !offer.next ? std::string(MAX_TEXT) : NumberUtils::GetDisplayString(offer.price, 4, 4));
    if (upgradeCost) upgradeCost->color = AbilityOffer::Affords(user.gold(), offer.price) ? affordColor : shortColor;
}

void UpgradeCellView::OnClickUpgarade() {
    const AbilityPurchase result = UpgradeManager::instance().BuyAbilityLevel(type);
    if (result == AbilityPurchase::Bought) {
        GetValues();
        return;
    }
    ShowErrorNotice(result == AbilityPurchase::TopLevel ? TOP_LEVEL : NOT_ENOUGH_GOLD, 0.5f);
    // Without this, a held control would keep trying and raise the notice again on each refused
    // try.
    StopAuto();
    GetValues();
}

void UpgradeCellView::OnUpgradeAbility(bool isPress) {
    // Stopping first keeps a repeated press from starting a second loop while the handle of the
    // first is overwritten.
    StopAuto();
    if (isPress) autoUpgradeAbilityCoroutine = StartCoroutine(AutoUpgradeAbility());
}

engine::Routine UpgradeCellView::AutoUpgradeAbility() {
    // The loop has no exit of its own and relies on StopAuto, or on the cell being hidden, to end
    // it.
    for (;;) {
        OnClickUpgarade();
        co_await engine::WaitForSeconds(AUTO_UPGRADE_DELAY);
    }
}

void UpgradeCellView::StopAuto() {
    if (autoUpgradeAbilityCoroutine) StopCoroutine(autoUpgradeAbilityCoroutine);
    // The emptied handle makes a further StopAuto do nothing, so a release after a refusal is
    // harmless.
    autoUpgradeAbilityCoroutine = {};
}

void UpgradeCellView::RefreshCellView() {
    ScrollCellView::RefreshCellView();
    GetValues();
}
