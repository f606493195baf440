/*
 * Draws one inventory entry as a list row and carries out what its buttons ask: equip, level up
 * and merge, once or repeatedly while held. GetValues is the one place that turns the entry and
 * the player's gold into texts, button states and upgradeCost, and the level-up code relies on
 * that stored price. Changes go through UserDataManager or the level-up code, after which the row
 * or the whole list is read again. The held actions are coroutines that end through their Stop
 * methods when the row changes entry or an action is refused.
 */
#include "features/item/InvenItemCellView.h"

#include "battle/GameManager.h"
#include "battle/PlayerControl.h"
#include "core/GameDataConfig.h"
#include "core/NumberUtils.h"
#include "data/GameDataBase.h"
#include "data/ItemDB.h"
#include "features/item/ItemLevelUp.h"
#include "features/upgrade/UpgradeManager.h"
#include "player/UserInfo.h"
#include "ui/AlertPopup.h"
#include "ui/Messages.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <fmt/format.h>

#include <climits>
#include <cstdint>

namespace {

// Copies used up by one merge, which yields one item of the next grade. The "/5" in the row's
// count text is written out separately and has to match.
constexpr int MERGE_COPIES = 5;
constexpr std::string_view MERGE_QUESTION = "장착중인 아이템입니다. \n합성시 아이템이 장착해제됩니다.";

// Writes only a changed text, so frequent refreshes do not set labels that already read the same.
void SetText(const engine::Ref<engine::Label>& label, std::string_view text) {
    if (label && label->text() != text) label->SetText(text);
}

void SetActive(engine::GameObject* object, bool on) {
    if (object && object->activeSelf() != on) object->SetActive(on);
}

// A merge question waits for an answer (one at a time: a held merge must not stack them).
bool MergeQuestionWaiting() {
    AlertPopup* popup = AlertPopup::instance.get();
    if (!popup) return false;
    for (const auto& message : popup->messageList) {
        if (message && message->message == MERGE_QUESTION) return true;
    }
    return false;
}

// Null when no GameManager has been created; callers then skip the character and change the record
// alone.
PlayerControl* Player() {
    if (!GameManager::IsCreated()) return nullptr;
    return GameManager::instance().player.get();
}

// The character follows an equipment change at once: its stats, and the look of the slot.
void FollowEquipment(UserDataManager::EQUIP_KIND kind) {
    PlayerControl* player = Player();
    if (!player) return;
    player->UpdatePlayerProperty();
    // Only the weapon and the wing have a look to reload; for the other kinds the new stats are
    // all.
    if (kind == UserDataManager::EQUIP_KIND::WEAPON) player->ReLoadWeapon();
    if (kind == UserDataManager::EQUIP_KIND::WING) player->ReLoadWing();
}

}  // namespace

// ------------------------------------------------------------------ the icon block

void InvenCellItem::SetData(const InvenItem* item) {
    const ItemDB* row = item ? GameDataBase::instance().GetItem(item->itemIndex) : nullptr;
    if (!row) {
        SetActive(&gameObject(), false);
        return;
    }
    SetActive(&gameObject(), true);
    // The picture is set only when the item changes. shownItem_ is stored even when loading fails,
    // so a missing picture is logged once rather than on every refresh.
    if (icon && shownItem_ != row->itemIndex) {
        if (!icon->SetSprite(row->icon)) engine::Log::Error("InvenCellItem: no picture at \"{}\"", row->icon);
        shownItem_ = row->itemIndex;
    }
    if (enchantLabel && shownLevel_ != item->enchatCount) {
        enchantLabel->SetText(fmt::format("Lv {0}", item->enchatCount));
        shownLevel_ = item->enchatCount;
    }
    if (gradeLabel) {
        const auto& grades = GameDataConfig::GRADE_STRING;
        if (row->grade >= 0 && row->grade < static_cast<int>(grades.size())) {
            SetText(gradeLabel, grades[static_cast<std::size_t>(row->grade)]);
        } else {
            SetText(gradeLabel, std::to_string(row->grade));
        }
    }
}

// ------------------------------------------------------------------ the flash

void LevelUpEffect::Play() {
    left_ = duration;
    // Update fades the image itself, so a replay in mid fade finds a lowered alpha. Taking the
    // larger value keeps the full strength: with alpha_ at 0.8 and the image faded to 0.3, the
    // flash starts again at 0.8.
    if (image) alpha_ = image->color.a > 0.0f ? std::max(alpha_, image->color.a) : alpha_;
    SetActive(&gameObject(), true);
    if (image) image->color.a = alpha_;
}

void LevelUpEffect::Hide() {
    left_ = 0.0f;
    SetActive(&gameObject(), false);
}

void LevelUpEffect::Update() {
    left_ -= engine::Time::deltaTime();
    if (left_ <= 0.0f) {
        Hide();
        return;
    }
    // Linear fade: with half of duration left, the alpha is half of alpha_. The test of duration
    // avoids a division by zero.
    if (image && duration > 0.0f) image->color.a = alpha_ * (left_ / duration);
}

// ------------------------------------------------------------------ the row

std::string_view InvenItemCellView::GetAbilityTitle(std::string_view abilityName) {
    if (abilityName == "atk") return "공격력 증가";
    if (abilityName == "cri") return "크리티컬 데미지 증가";
    if (abilityName == "goldAdd") return "획득금화 증가";
    if (abilityName == "atkSpdAdd") return "공격속도 증가";
    return {};
}

// Any category not named here counts as a weapon, so a new kind of equipment needs its own line or
// it would share the weapon slot.
InvenItemCellView::EQUIP_KIND InvenItemCellView::GetEquipKind(std::string_view category) {
    if (category == "armor") return EQUIP_KIND::ARMOR;
    if (category == "accessory") return EQUIP_KIND::ETC;
    if (category == "wing") return EQUIP_KIND::WING;
    return EQUIP_KIND::WEAPON;
}

const ItemDB* InvenItemCellView::Row() const {
    return itemInfo ? GameDataBase::instance().GetItem(itemInfo->itemIndex) : nullptr;
}

// Flashes are hidden even when the same entry is set again; the held actions stop only for a
// different one, so a plain refresh does not break a hold.
void InvenItemCellView::SetData(std::shared_ptr<InvenItem> data) {
    if (successEffect) successEffect->Hide();
    if (failEffect) failEffect->Hide();
    if (data != itemInfo) {
        // A recycled row shows another entry: what was held for the old one stops.
        StopAutoLevelUp();
        StopAutoUpgradeItem();
    }
    itemInfo = std::move(data);
    GetValues();
}

void InvenItemCellView::RefreshCellView() { GetValues(); }

void InvenItemCellView::GetValues() {
    const ItemDB* row = Row();
    if (!itemInfo || !itemInfo->isVisible || !row) {
        // Never obtained (or an entry the tables do not know): covered, nothing to offer.
        SetActive(unlockSpr.get(), true);
        // The icon is hidden only when there is no row to draw. A known item not yet obtained
        // leaves the icon block as it is, under the cover.
        if (!row && itemIcon) itemIcon->SetData(nullptr);
        upgradeCost = 0;
        if (levelUpBtn) levelUpBtn->SetInteractable(false);
        return;
    }
    const InvenItem& info = *itemInfo;
    const int level = info.enchatCount;
    UserDataManager& user = UserDataManager::instance();
    const BigInteger gold = user.gold();

    // Fewer than five copies show in red: 3 copies read "[ 3/5 ]" with a red 3, 12 read "[ 12/5 ]"
    // in the normal colour.
    text_ = "[ ";
    if (info.stockCount < MERGE_COPIES) {
        fmt::format_to(std::back_inserter(text_), "<color=red>{0}</color>", info.stockCount);
    } else {
        fmt::format_to(std::back_inserter(text_), "{0}", info.stockCount);
    }
    text_ += "/5 ]";
    SetText(itemCountLable, text_);
    SetText(itemNameLable, row->name);

    const ItemAbility ability = row->GetItemAbility();
    SetText(abilityTitle, GetAbilityTitle(ability.abilityName));
    SetText(currentAbilityLable, engine::N2(itemlevel::AbilityAt(*row, level)) + " %");

    const std::optional<itemlevel::Quote> next = itemlevel::NextLevel(info);
    bool canLevel = false;
    // Both conditions count: an entry below the highest level but without a quote is also shown as
    // MAX, and its button stays off.
    if (level < itemlevel::MAX_LEVEL && next) {
        SetText(nextAbilityLable, engine::N2(itemlevel::AbilityAt(*row, level + 1)) + " %");
        upgradeCost = next->price;
        const bool affords = itemlevel::Affords(gold, upgradeCost);
        const std::string price = NumberUtils::GetDisplayString(upgradeCost, 4, 2);
        SetText(requestGoldLable, affords ? price : "<color=red>" + price + "</color>");
        SetText(successRateLable, fmt::format("({0}%)", engine::FormatGeneral(next->successRate)));
        canLevel = affords;
    } else {
        SetText(nextAbilityLable, "");
        // This 0 means no price, not a free level. TryLevelUp therefore asks for a quote before it
        // compares the gold with upgradeCost.
        upgradeCost = 0;
        SetText(requestGoldLable, "MAX");
        SetText(successRateLable, "MAX");
    }
    if (levelUpBtn) levelUpBtn->SetInteractable(canLevel);

    // Worn means that the slot of this item's kind holds its index; exactly one of the two buttons
    // shows.
    isEquiped = user.GetEquipIndex(GetEquipKind(info.category)) == info.itemIndex;
    SetActive(equipBtn ? &equipBtn->gameObject() : nullptr, !isEquiped);
    SetActive(unequipBtn ? &unequipBtn->gameObject() : nullptr, isEquiped);

    if (itemIcon) itemIcon->SetData(itemInfo.get());
    SetActive(unlockSpr.get(), false);
}

// Equipping changes the buttons of the row worn before, and a merge changes the next grade's
// count, so all active rows are read again. A row outside a list refreshes only itself.
void InvenItemCellView::RefreshList() {
    if (engine::ScrollList* scroll = parentScroll.get()) {
        scroll->RefreshActiveCellViews();
    } else {
        GetValues();
    }
}

// ------------------------------------------------------------------ equipment

void InvenItemCellView::Equip() {
    if (!itemInfo || !Row() || itemInfo->stockCount <= 0) {
        ShowErrorNotice("아이템이 부족합니다.");
        return;
    }
    UserDataManager& user = UserDataManager::instance();
    const EQUIP_KIND kind = GetEquipKind(itemInfo->category);
    // The slot holds one index, so the item worn before is replaced without a separate Unequip.
    user.SetEquipIndex(kind, itemInfo->itemIndex);
    user.SaveData();
    FollowEquipment(kind);
    RefreshList();
}

void InvenItemCellView::Unequip() {
    if (!itemInfo) return;
    UserDataManager& user = UserDataManager::instance();
    const EQUIP_KIND kind = GetEquipKind(itemInfo->category);
    // Only the item this row shows leaves its slot (a late answer to a merge question must not
    // take off what the player has put on since).
    if (user.GetEquipIndex(kind) != itemInfo->itemIndex) return;
    // -1 empties the slot.
    user.SetEquipIndex(kind, -1);
    user.SaveData();
    FollowEquipment(kind);
    RefreshList();
}

// ------------------------------------------------------------------ level-up

void InvenItemCellView::TryLevelUp() {
    if (!itemInfo || !Row() || !itemlevel::NextLevel(*itemInfo)) {
        // The highest level, or an entry the tables cannot price: nothing to buy.
        StopAutoLevelUp();
        // At the highest level the failure flash is the whole answer; an entry that is missing or
        // has no price gets a notice instead.
        if (itemInfo && Row() && itemInfo->enchatCount >= itemlevel::MAX_LEVEL) {
            ShowLevelUpEffect(false);
        } else {
            ShowErrorNotice("아이템이 부족합니다.");
        }
        return;
    }
    // Compares with the price that GetValues last stored, which is the one the player sees on the
    // row.
    if (!itemlevel::GoldAffords(upgradeCost)) {
        ShowErrorNotice("금액이 부족합니다.");
        StopAutoLevelUp();
        return;
    }
    const bool ok = UpgradeManager::IsCreated() ? UpgradeManager::instance().UpgradeItemLevel(*itemInfo)
                                                : itemlevel::UpgradeItemLevel(*itemInfo);
    ShowLevelUpEffect(ok);
    if (ok) {
        // The stats are worked out again after any successful level, whether or not the item is
        // worn.
        if (PlayerControl* player = Player()) player->UpdatePlayerProperty();
    }
    // Reads the new level and price back into the row. Without this a held level-up would test its
    // next step against the old upgradeCost.
    GetValues();
}

// Both flashes are hidden first, so a quick success after a failure does not leave the two showing
// together.
void InvenItemCellView::ShowLevelUpEffect(bool isSuccess) {
    if (successEffect) successEffect->Hide();
    if (failEffect) failEffect->Hide();
    if (LevelUpEffect* effect = (isSuccess ? successEffect : failEffect).get()) effect->Play();
}

void InvenItemCellView::OnAutoLevel(bool isPress) {
    // Stopping first means a second press cannot leave two loops running; a release ends here as
    // well, since isPress is then false.
    StopAutoLevelUp();
    if (isPress && isActiveAndEnabled()) autoLevelUpCoroutine = StartCoroutine(AutoLevelUp());
}

// Tries once at the press, then every REPEAT_SECONDS. While the gold is short it waits without a
// notice and goes on by itself once enough has come in.
engine::Routine InvenItemCellView::AutoLevelUp() {
    for (;;) {
        if (!itemInfo || itemInfo->enchatCount >= itemlevel::MAX_LEVEL) {
            // At the top: no gold will ever buy another level.
            StopAutoLevelUp();
        } else if (itemlevel::GoldAffords(upgradeCost)) {
            TryLevelUp();   // an entry the tables cannot price is refused there, and the hold ends
        }
        co_await engine::WaitForSeconds(REPEAT_SECONDS);
    }
}

void InvenItemCellView::StopAutoLevelUp() {
    if (autoLevelUpCoroutine) StopCoroutine(autoLevelUpCoroutine);
    autoLevelUpCoroutine = {};
}

// ------------------------------------------------------------------ merges

bool InvenItemCellView::CheckUpgradeAble(int count) {
    if (count <= 0 || !itemInfo) return false;
    const ItemDB* row = Row();
    if (!row) {
        ShowErrorNotice("아이템이 부족합니다.");
        return false;
    }
    if (!GameDataBase::instance().GetNextGradeItem(itemInfo->itemIndex)) {
        ShowNotice("최고 레벨입니다.");
        return false;
    }
    // Computed in 64 bits, so a large count cannot overflow before the comparison.
    const std::int64_t needed = static_cast<std::int64_t>(count) * MERGE_COPIES;
    UserDataManager& user = UserDataManager::instance();
    // Asks only when the merge would use the last copy of a worn item. With 10 copies, two merges
    // need 10 and raise the question; with 12, two copies remain, the item stays on and no
    // question comes.
    if (user.GetEquipIndex(GetEquipKind(itemInfo->category)) == itemInfo->itemIndex && needed == itemInfo->stockCount) {
        if (!MergeQuestionWaiting()) {
            engine::Ref<InvenItemCellView> self = this;
            std::shared_ptr<InvenItem> entry = itemInfo;
            QueueConfirmation("주의", MERGE_QUESTION, [self, entry, count] {
                InvenItemCellView* cell = self.get();
                // The row may show another entry by now: the answer belongs to the entry asked about.
                if (!cell || cell->itemInfo != entry) return;
                // The merge goes first and the item is taken off only if it succeeded, so a failed
                // merge leaves the equipment alone.
                if (cell->UpgaradeItem(count)) cell->Unequip();
            });
        }
        return false;
    }
    if (needed <= itemInfo->stockCount) return true;
    ShowErrorNotice("아이템이 부족합니다.");
    return false;
}

// Turns count x 5 copies into count items of the next grade. With count 2, 10 copies leave, 2
// arrive, itemUpgradeCount rises by 2 and the record is saved once. It does not ask about worn
// items; that belongs to CheckUpgradeAble.
bool InvenItemCellView::UpgaradeItem(int count) {
    if (count <= 0 || !itemInfo || !Row()) return false;
    GameDataBase& db = GameDataBase::instance();
    UserDataManager& user = UserDataManager::instance();
    const ItemDB* next = db.GetNextGradeItem(itemInfo->itemIndex);
    if (!next) {
        ShowNotice("최고 레벨입니다.");
        return false;
    }
    const std::int64_t needed = static_cast<std::int64_t>(count) * MERGE_COPIES;
    std::shared_ptr<InvenItem> target = user.GetInvenItem(next->itemIndex);
    // Everything is checked before anything changes: enough copies, and room for the new ones.
    if (needed > itemInfo->stockCount || user.GetInvenItem(itemInfo->itemIndex) != itemInfo) {
        engine::Log::Error("RemoveItemCount");
        ShowErrorNotice("아이템이 부족합니다.");
        return false;
    }
    // The sum is made in 64 bits: 2147483640 copies plus 10 exceed INT_MAX and are refused, where
    // an int would overflow.
    if (target && static_cast<std::int64_t>(target->stockCount) + count > INT_MAX) {
        engine::Log::Error("InvenItemCellView: item {} cannot hold {} more copies", next->itemIndex, count);
        ShowErrorNotice("아이템이 부족합니다.");
        return false;
    }
    if (!target) {
        // A kind the record has no entry for (the top wing of a new player): its entry is made.
        if (!user.AddInvenItem(InvenItem::Parser(*next))) {
            engine::Log::Error("InvenItemCellView: no room for an entry of item {}", next->itemIndex);
            ShowErrorNotice("아이템이 부족합니다.");
            return false;
        }
    }
    // Copies are taken before the new ones are given, so a refused removal credits nothing.
    if (!user.RemoveItemCount(itemInfo->itemIndex, static_cast<int>(needed))) return false;
    user.AddItemCount(next->itemIndex, count);
    user.SetItemUpgradeCount(user.itemUpgradeCount() + count);
    user.SaveData();
    RefreshList();
    return true;
}

void InvenItemCellView::TryUpgradeItem() {
    if (CheckUpgradeAble(1)) {
        UpgaradeItem(1);
    } else {
        StopAutoUpgradeItem();
    }
}

// Merges as many whole sets as the stock holds: 23 copies make 4 merges, use 20 and leave 3.
void InvenItemCellView::TryAllItemUpgrade() {
    const int stock = itemInfo ? itemInfo->stockCount : 0;
    if (stock > 4 && CheckUpgradeAble(stock / MERGE_COPIES)) {
        UpgaradeItem(stock / MERGE_COPIES);
    } else {
        StopAutoUpgradeItem();
    }
}

void InvenItemCellView::OnUpgradeItem(bool isPress) {
    StopAutoUpgradeItem();
    if (isPress && isActiveAndEnabled()) autoUpgradeItemCoroutine = StartCoroutine(AutoUpgradeItem());
}

// Merges one set per REPEAT_SECONDS, so 12 copies go to 7 and then to 2. Below five copies it
// idles, and continues if the stock grows during the hold.
engine::Routine InvenItemCellView::AutoUpgradeItem() {
    for (;;) {
        const int stock = itemInfo ? itemInfo->stockCount : 0;
        if (stock >= MERGE_COPIES) {
            // The check covers all the sets in stock, though only one is merged per step. A worn
            // item with 10 copies is thus asked about at the start, for both merges, and not after
            // the first.
            if (CheckUpgradeAble(stock / MERGE_COPIES)) {
                TryUpgradeItem();
            } else {
                // Asked, or told why not: the hold ends here rather than asking again and again.
                StopAutoUpgradeItem();
            }
        }
        co_await engine::WaitForSeconds(REPEAT_SECONDS);
    }
}

void InvenItemCellView::StopAutoUpgradeItem() {
    if (autoUpgradeItemCoroutine) StopCoroutine(autoUpgradeItemCoroutine);
    autoUpgradeItemCoroutine = {};
}

// Forgets both handles, so a later press does not try to stop a coroutine from before the row was
// disabled.
void InvenItemCellView::OnDisable() {
    autoLevelUpCoroutine = {};
    autoUpgradeItemCoroutine = {};
}
