// A row of the artifact table: a wing or a pet bought with rebirth coins.
#pragma once

#include "data/ItemAbility.h"
#include "records/RowField.h"

#include <string>
#include <string_view>

struct ArtifactItem {
    int itemIndex = 0;       // unique artifact id
    std::string category;    // "wing" or "pet"
    std::string modelPath;   // a wing's model path as is; a pet's is taken under "Monsters/"
    std::string ablity;      // "speed:2" (wings) or "atk:200" (pets)
    std::string icon;
    int cost = 0;            // price in rebirth coins

    ItemAbility GetItemAbility() const;
    float GetItemAbilityValue(std::string_view abilityName) const;

    static constexpr auto Fields() {
        return std::make_tuple(Field("itemIndex", &ArtifactItem::itemIndex), Field("category", &ArtifactItem::category),
                               Field("modelPath", &ArtifactItem::modelPath), Field("ablity", &ArtifactItem::ablity),
                               Field("icon", &ArtifactItem::icon), Field("cost", &ArtifactItem::cost));
    }
};
