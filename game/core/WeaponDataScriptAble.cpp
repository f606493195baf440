/*
 * Turns the weapon list's JSON text into an asset and hands out its entries by index. Read builds
 * the entries one at a time and gives up the whole asset at the first bad one, so a caller gets
 * either a complete list or nullptr with a message. GetWeapon then always yields a reference,
 * falling back rather than failing.
 */
#include "core/WeaponDataScriptAble.h"

#include "records/TableJson.h"

#include "engine/log/Log.h"

const WeaponData& WeaponDataScriptAble::GetWeapon(int index) const {
    if (myWeapons.empty()) {
        // Static, so the returned reference outlives the call.
        static const WeaponData none;
        engine::Log::Error("WeaponDataScriptAble: the weapon list is empty; weapon {} is the default weapon", index);
        return none;
    }
    // Out of range falls to entry 0, which exists because the empty list has returned above: with
    // 3 weapons, both -1 and 3 become 0.
    if (index < 0 || static_cast<size_t>(index) >= myWeapons.size()) index = 0;
    return myWeapons[static_cast<size_t>(index)];
}

std::unique_ptr<WeaponDataScriptAble> WeaponDataScriptAble::Read(std::string_view json, std::string& error) {
    const std::string table = "weapons";
    nlohmann::json doc;
    if (!tablejson::ParseDocument(json, table, doc, error)) return nullptr;
    // find is called on an object only; for other documents end() stands in and the test below
    // refuses them.
    auto list = doc.is_object() ? doc.find("myWeapons") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        error = table + ": expected an object with the array \"myWeapons\"";
        return nullptr;
    }
    auto asset = std::make_unique<WeaponDataScriptAble>();
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        const std::string label = table + " entry " + std::to_string(i);
        if (!entry.is_object()) {
            error = label + ": expected a JSON object";
            return nullptr;
        }
        WeaponData weapon;
        std::string problem;
        auto field = [&](const char* name, auto& out) {
            auto it = entry.find(name);
            // An absent member keeps its default, and once a problem is noted later fields are
            // skipped, so the message names the first one.
            if (it == entry.end() || !problem.empty()) return;
            if (!tablejson::Read(*it, out, problem)) problem = "field \"" + std::string(name) + "\": " + problem;
        };
        field("name", weapon.name);
        field("weaponModel", weapon.weaponModel);
        field("scale", weapon.scale);
        if (auto it = entry.find("rotation"); problem.empty() && it != entry.end()) {
            if (!it->is_object()) {
                problem = "field \"rotation\": expected an object with x, y, z and w";
            } else {
                for (auto [axis, out] : {std::pair<const char*, float*>{"x", &weapon.rotation.x},
                                         {"y", &weapon.rotation.y},
                                         {"z", &weapon.rotation.z},
                                         {"w", &weapon.rotation.w}}) {
                    auto a = it->find(axis);
                    if (a != it->end() && problem.empty() && !tablejson::Read(*a, *out, problem)) {
                        problem = "field \"rotation\": \"" + std::string(axis) + "\": " + problem;
                    }
                }
            }
        }
        if (!problem.empty()) {
            error = label + ": " + problem;
            return nullptr;
        }
        asset->myWeapons.push_back(std::move(weapon));
    }
    return asset;
}
