// The weapon models a sword's ItemDB::modelIndex points into: a data asset (SingletonScriptableObject)
// loaded under the name "WeaponDataScriptAble" from assets/config/weapons.json
// ({"myWeapons": [{"name", "weaponModel", "scale", "rotation": {x, y, z, w}}, ...]}).
#pragma once

#include "core/SingletonScriptableObject.h"

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct WeaponData {
    std::string name = "무슨무슨검";        // label of the entry (not shown by the game)
    std::string weaponModel;                // resource path of the model copied into the hand
    float scale = 1;                        // uniform scale of the copy
    glm::quat rotation{0.f, 0.f, 0.f, 0.f}; // local rotation of the copy (w, x, y, z all 0 until set)
};

class WeaponDataScriptAble : public SingletonScriptableObject<WeaponDataScriptAble> {
public:
    std::vector<WeaponData> myWeapons;

    // myWeapons[index]; an index below 0 or past the list gives entry 0. A list without entries
    // (which the start-up check refuses) gives a default weapon, with an error logged.
    const WeaponData& GetWeapon(int index) const;

    // Makes the asset from the weapon list's JSON text; nullptr with a message naming the entry and
    // the field when the text is not that form. Members left out of an entry keep the defaults above.
    static std::unique_ptr<WeaponDataScriptAble> Read(std::string_view json, std::string& error);
};
