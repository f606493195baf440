// One row of the artifact list (a recycling list cell): an artifact's icon, what it does ("공격속도
// 증가" / "전체 공격력 증가" and its value), and what the player can do with it now.
//
//   not owned   the price in rebirth coins ("N0", red when the coins held are fewer) and the buy
//               control, which takes presses only when the coins cover the price
//   owned       "보유중" and the equip control; equipped: "장착중" and the unequip control
//
// The three controls call the popup (BuyArtifact, EquipArtifact, UnequipArtifact) and then let it
// refresh every row and the coin label.
//
// Values: "atk" is shown as its value ("300 %": a pet of atk 300 triples the attack), "speed" and
// every other ability as ten times its value ("20 %": speed 2 adds 2 points to the base 10 of the
// attack speed); an ability of no other name reads "Unkwon".
#pragma once

#include "player/UserDataManager.h"

#include "engine/core/Object.h"
#include "engine/ui/ScrollList.h"

#include <string>
#include <string_view>

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine
class ArtifactPopup;
struct ArtifactItem;

class ArtifactCellView : public engine::ScrollCellView {
public:
    using EQUIP_KIND = UserDataManager::EQUIP_KIND;

    engine::Ref<engine::Image> icon;                                         // set in the scene
    engine::Ref<engine::Label> costLabel, abilityTextLabel, abilityValueLabel;   // set in the scene
    engine::Ref<engine::Button> buyArtifactBtn, equipArtifactBtn, unequipArtifactBtn;   // set in the scene
    // Set in the scene: the price block (shown while not owned; the costLabel is in it) and the
    // label of an owned artifact ("보유중", "장착중").
    engine::Ref<engine::GameObject> costArea;
    engine::Ref<engine::Label> stateLabel;
    engine::Ref<ArtifactPopup> parentPopup;   // set by the popup each time it hands the cell out
    const ArtifactItem* _data = nullptr;      // the row shown (a row of the artifact table)

    void SetData(const ArtifactItem* data);
    void RefreshCellView() override;   // the row refills itself from _data

    void OnBuyArtifact();
    void OnEquipArtifact();
    void OnUnequipArtifact();

    static std::string_view GetAbilityDiscript(std::string_view name);
    // The ability's value as the row shows it ("300 %", "20 %").
    static std::string GetAbilityValueText(std::string_view name, float value);
    static EQUIP_KIND GetEquipKind(std::string_view category);

private:
    int shownIcon_ = -1;   // the artifact whose picture is loaded (loading it again is skipped)
};
