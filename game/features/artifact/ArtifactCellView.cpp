/*
 * Paints one recycled row from an artifact record and the player's state, and passes button
 * presses on to the popup. SetData does all the painting, and RefreshCellView runs it again on the
 * same record, which is how a purchase or a change of equipment reaches a visible row. The helpers
 * skip absent scene references and values already shown, so repainting often is cheap.
 */
#include "features/artifact/ArtifactCellView.h"

#include "data/ArtifactItem.h"
#include "features/artifact/ArtifactPopup.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <fmt/format.h>

namespace {

void SetText(const engine::Ref<engine::Label>& label, std::string_view text) {
    if (label && label->text() != text) label->SetText(text);
}

void SetActive(engine::GameObject* object, bool on) {
    if (object && object->activeSelf() != on) object->SetActive(on);
}

// Tests the reference before taking its object, then goes through the pointer overload, so an
// unset control is skipped.
template <class T>
void SetActive(const engine::Ref<T>& component, bool on) {
    if (component) SetActive(&component->gameObject(), on);
}

}  // namespace

std::string_view ArtifactCellView::GetAbilityDiscript(std::string_view name) {
    if (name == "atk") return "전체 공격력 증가";
    if (name == "speed") return "공격속도 증가";
    return "Unkwon";
}

std::string ArtifactCellView::GetAbilityValueText(std::string_view name, float value) {
    const double shown = name == "atk" ? static_cast<double>(value) : static_cast<double>(value) * 10.0;
    return engine::N(shown, 0) + " %";
}

ArtifactCellView::EQUIP_KIND ArtifactCellView::GetEquipKind(std::string_view category) {
    if (category == "pet") return EQUIP_KIND::PET;
    return EQUIP_KIND::WING;   // "wing", and any other category
}

void ArtifactCellView::RefreshCellView() {
    engine::ScrollCellView::RefreshCellView();
    SetData(_data);
}

// With null the row keeps its last look, but the handlers below do nothing, since they test _data.
void ArtifactCellView::SetData(const ArtifactItem* data) {
    _data = data;
    if (!data) return;
    // A recycled cell loads a picture only when it moves to another artifact. The index is
    // recorded even when loading fails, so a missing picture is logged once per change of artifact
    // and not at every refresh.
    if (icon && shownIcon_ != data->itemIndex) {
        if (!icon->SetSprite(data->icon)) engine::Log::Error("ArtifactCellView: no picture at \"{}\"", data->icon);
        shownIcon_ = data->itemIndex;
    }

    UserDataManager& user = UserDataManager::instance();
    if (user.CheckHasArtifact(data->itemIndex)) {
        // The slot is chosen by category, so a wing is compared with the worn wing and never with
        // the worn pet.
        const bool equipped = user.GetEquipIndex(GetEquipKind(data->category)) == data->itemIndex;
        SetActive(buyArtifactBtn, false);
        SetActive(equipArtifactBtn, !equipped);
        SetActive(unequipArtifactBtn, equipped);
        SetActive(costArea.get(), false);
        SetActive(stateLabel, true);
        SetText(stateLabel, equipped ? "장착중" : "보유중");
    } else {
        // Holding exactly the price is enough: 5 coins cover a cost of 5, 4 turn it red and
        // disable the button.
        const bool affordable = user.rebirthCoin() >= data->cost;
        SetActive(buyArtifactBtn, true);
        SetActive(equipArtifactBtn, false);
        SetActive(unequipArtifactBtn, false);
        SetActive(costArea.get(), true);
        SetActive(stateLabel, false);
        const std::string cost = engine::N(static_cast<long long>(data->cost), 0);
        SetText(costLabel, affordable ? cost : fmt::format("<color=red>{0}</color>", cost));
        if (buyArtifactBtn) buyArtifactBtn->SetInteractable(affordable);
    }

    const ItemAbility ability = data->GetItemAbility();
    SetText(abilityTextLabel, GetAbilityDiscript(ability.abilityName));
    SetText(abilityValueLabel, GetAbilityValueText(ability.abilityName, ability.abilityValue));
}

// The popup's answer is not needed: the refresh repaints this row through SetData, so after a
// refusal it shows the unchanged state.
void ArtifactCellView::OnBuyArtifact() {
    ArtifactPopup* popup = parentPopup.get();
    if (!popup || !_data) return;
    popup->BuyArtifact(*_data);
    popup->Refreash();
}

void ArtifactCellView::OnEquipArtifact() {
    ArtifactPopup* popup = parentPopup.get();
    if (!popup || !_data) return;
    popup->EquipArtifact(*_data);
    popup->Refreash();
}

void ArtifactCellView::OnUnequipArtifact() {
    ArtifactPopup* popup = parentPopup.get();
    if (!popup || !_data) return;
    popup->UnequipArtifact(*_data);
    popup->Refreash();
}
