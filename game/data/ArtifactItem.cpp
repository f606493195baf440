/*
 * Decodes the ability cell anew on every call, passing the column name for error lines.
 */
#include "data/ArtifactItem.h"

ItemAbility ArtifactItem::GetItemAbility() const { return ItemAbility::Decode("ArtifactItem.ablity", ablity); }

float ArtifactItem::GetItemAbilityValue(std::string_view abilityName) const {
    return ItemAbility::ValueOf("ArtifactItem.ablity", ablity, abilityName);
}
