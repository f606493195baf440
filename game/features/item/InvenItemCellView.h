// One row of the inventory list (a recycling list cell) and its icon block.
//
// A row shows one inventory entry: the icon with the grade and the level, the name, the copies held
// out of the five a merge takes ("[ n/5 ]", n red below 5), the ability's title, its bonus now and
// at the next level, the price of the next level with its chance of success, and five controls:
// equip or unequip (one of them shows), level up (held: repeats every 0.02 s), merge five into one
// copy of the next grade (held: repeats every 0.02 s) and merge all. A kind never obtained is
// covered by `unlockSpr` and offers nothing.
//
// What the controls do (the player record is saved once after each change, copies first):
//   Equip         with a copy held: the slot of the category holds the item; the character's stats
//                 follow at once, and a sword shows at once in the hero's hand
//   Unequip       the slot is emptied; the same follow-up
//   TryLevelUp    gold short of the shown price: "금액이 부족합니다." and the held repeat stops.
//                 Else one UpgradeItemLevel (gold spent, the roll, the save), its effect, the stats
//   TryUpgradeItem / TryAllItemUpgrade   merge 5 (or 5 x (copies / 5)) copies into one (or that many)
//                 of the next grade. No next grade: "최고 레벨입니다."; too few: "아이템이 부족합니다.";
//                 a merge that would use every copy of the equipped item asks first ("장착중인 아이템입니다.
//                 \n합성시 아이템이 장착해제됩니다."): OK merges and then unequips, only if the merge went
//                 through. One such question at a time: a held merge stops when it asks.
// A merge into a kind the record has no entry for (the top wing of a new player) makes the entry.
// Refused operations change nothing at all: gold, copies, levels, counters, the save.
#pragma once

#include "core/BigInteger.h"
#include "player/UserDataManager.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/ScrollList.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine
struct InvenItem;
struct ItemDB;

// The icon block of a row: the item's picture, its grade and its level.
class InvenCellItem : public engine::Behaviour {
public:
    engine::Ref<engine::Image> icon;            // set in the scene
    engine::Ref<engine::Label> gradeLabel;      // set in the scene
    engine::Ref<engine::Label> enchantLabel;    // set in the scene

    // Shows the block for an entry whose item has a row (hidden otherwise): the row's icon, the
    // grade's name ("D" ... "X", or the grade's number outside them) and "Lv N".
    void SetData(const InvenItem* item);

private:
    int shownItem_ = -2;      // the picture loaded last (loading it again is skipped)
    int shownLevel_ = -1;
};

// A short flash over a row when a level-up succeeds or fails: the object shows and its image fades.
class LevelUpEffect : public engine::Behaviour {
public:
    engine::Ref<engine::Image> image;   // set in the scene
    float duration = 0.45f;

    void Play();
    void Hide();

protected:
    void Update() override;

private:
    float left_ = 0.0f;
    float alpha_ = 1.0f;
};

class InvenItemCellView : public engine::ScrollCellView {
public:
    using EQUIP_KIND = UserDataManager::EQUIP_KIND;
    static constexpr float REPEAT_SECONDS = 0.02f;   // a held level-up or merge, between steps

    engine::Ref<engine::ScrollList> parentScroll;    // set by the popup with every hand-out
    engine::Ref<InvenCellItem> itemIcon;             // set in the scene
    engine::Ref<engine::Label> abilityTitle, currentAbilityLable, nextAbilityLable, requestGoldLable, itemCountLable,
        successRateLable;                            // set in the scene
    engine::Ref<engine::Label> itemNameLable;        // set in the scene: the item's name
    engine::Ref<engine::Button> levelUpBtn, equipBtn, unequipBtn, upgradeBtn;   // set in the scene
    engine::Ref<LevelUpEffect> successEffect, failEffect;                     // set in the scene
    engine::Ref<engine::GameObject> unlockSpr;       // set in the scene: the cover of a kind never obtained
    engine::Ref<engine::GameObject> itemDiscription; // set in the scene

    std::shared_ptr<InvenItem> itemInfo;   // the entry shown
    BigInteger upgradeCost = 0;            // the next level's price, as GetValues found it
    bool isEquiped = false;                // as GetValues found it
    engine::RoutineHandle autoLevelUpCoroutine, autoUpgradeItemCoroutine;

    void SetData(std::shared_ptr<InvenItem> data);
    void GetValues();
    void RefreshCellView() override;

    void Equip();
    void Unequip();
    void TryLevelUp();
    void OnAutoLevel(bool isPress);
    void TryUpgradeItem();
    void TryAllItemUpgrade();
    void OnUpgradeItem(bool isPress);
    bool CheckUpgradeAble(int count);
    // Merges 5 x count copies into count copies of the next grade; false, changing nothing, when
    // that cannot be done now (the merge is checked again: a confirmation may be answered later).
    bool UpgaradeItem(int count);
    void ShowLevelUpEffect(bool isSuccess);

    static std::string_view GetAbilityTitle(std::string_view abilityName);
    static EQUIP_KIND GetEquipKind(std::string_view category);

    // A merge question of this row waits for the player's answer.
    bool isConfirming() const { return confirming_; }

protected:
    void OnDisable() override;

private:
    engine::Routine AutoLevelUp();
    engine::Routine AutoUpgradeItem();
    void StopAutoLevelUp();
    void StopAutoUpgradeItem();
    void RefreshList();
    const ItemDB* Row() const;

    bool confirming_ = false;
    std::string text_;   // scratch text for the labels, kept so that a refill reuses its storage
};
