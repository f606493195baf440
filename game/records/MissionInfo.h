// One mission: the unit of both the mission table and the saved mission state (the same JSON form:
// an array of objects with the keys "id", "title", "reward", "lv", "maxlv", "requestValue", in that
// order).
#pragma once

#include "records/RowField.h"

#include <string>
#include <string_view>
#include <vector>

struct MissionInfo {
    std::string id;         // the counter read: "killMonster", "rebirth", "garcha", ...
    std::string title;
    int reward = 0;         // rubies per claim
    int lv = 0;             // claims made so far
    int maxlv = 0;          // claims offered
    int requestValue = 0;   // step of the target: requestValue x (lv + 1)

    // The mission JSON on one line, keys in the order above.
    static std::string ListToJson(const std::vector<MissionInfo>& missions);
    // Reads the mission JSON (keys by name; missing keys keep their defaults, unknown keys are
    // ignored). On a text that is not that form, returns false, fills `error` and leaves `missions`.
    static bool ListFromJson(std::string_view text, std::vector<MissionInfo>& missions, std::string* error = nullptr);

    // The counters a mission may read (the "id"): "killMonster", "rebirth", "garcha", "itemEnchant",
    // "itemUpgrade", "itemMaster", "atklv", "crilv", "crirate".
    static constexpr std::string_view COUNTERS[] = {"killMonster", "rebirth", "garcha", "itemEnchant", "itemUpgrade",
                                                   "itemMaster",  "atklv",   "crilv",  "crirate"};
    static bool IsKnownCounter(std::string_view id) {
        for (std::string_view c : COUNTERS)
            if (c == id) return true;
        return false;
    }

    static constexpr auto Fields() {
        return std::make_tuple(Field("id", &MissionInfo::id), Field("title", &MissionInfo::title),
                               Field("reward", &MissionInfo::reward), Field("lv", &MissionInfo::lv),
                               Field("maxlv", &MissionInfo::maxlv), Field("requestValue", &MissionInfo::requestValue));
    }
};
