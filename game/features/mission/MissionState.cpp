/*
 * Turns a stored text into checked missions, lays their levels over the table and decides when a
 * claim is allowed. Nothing is kept between calls, and the inputs are left unchanged. Parsing
 * comes first, and a caller must look at the status before it merges, because an empty and a
 * damaged read both carry no missions.
 */
#include "features/mission/MissionState.h"

#include "core/StoredText.h"
#include "records/TableJson.h"


StoredMissionsRead ParseStoredMissions(std::string_view text) {
    StoredMissionsRead read;
    if (storedtext::IsEmptyEntry(text)) return read;
    // Rows are gathered in a local list and moved out only once all of them pass, so one bad row
    // leaves none of the others in the result.
    std::vector<MissionInfo> missions;
    if (!MissionInfo::ListFromJson(text, missions, &read.why)) {
        read.status = StoredMissionsRead::Status::Damaged;
        return read;
    }
    for (size_t i = 0; i < missions.size(); ++i) {
        if (missions[i].lv < 0) {
            read.status = StoredMissionsRead::Status::Damaged;
            read.why = tablejson::RowLabel("missions", i, missions[i]) + ": field \"lv\": " + std::to_string(missions[i].lv) +
                       " is negative (the game never lowers a level)";
            return read;
        }
    }
    read.status = StoredMissionsRead::Status::Missions;
    read.missions = std::move(missions);
    return read;
}

MergedMissions MergeMissions(const std::vector<MissionInfo>& table, const std::vector<MissionInfo>& stored) {
    MergedMissions merged;
    merged.missions = table;
    std::vector<bool> taken(stored.size(), false);
    std::vector<bool> matched(table.size(), false);
    auto take = [&](size_t row, size_t s) {
        merged.missions[row].lv = stored[s].lv;
        taken[s] = true;
        matched[row] = true;
    };
    // Same id and title first, then the same id alone, each in order.
    for (size_t row = 0; row < table.size(); ++row) {
        for (size_t s = 0; s < stored.size(); ++s) {
            if (!taken[s] && stored[s].id == table[row].id && stored[s].title == table[row].title) {
                take(row, s);
                break;
            }
        }
    }
    // This has to be a second pass over the whole table. Take rows A "x" and A "y" with stored A
    // "y" at level 3 and A "z" at level 5: the title pass gives "y" its 3, then "x" gets 5.
    // Falling back to the id within the first pass would have given 3 to "x".
    for (size_t row = 0; row < table.size(); ++row) {
        if (matched[row]) continue;
        // Drops any level the table's own row carries, so an unmatched mission starts from zero.
        merged.missions[row].lv = 0;
        for (size_t s = 0; s < stored.size(); ++s) {
            if (!taken[s] && stored[s].id == table[row].id) {
                take(row, s);
                break;
            }
        }
    }
    for (size_t s = 0; s < stored.size(); ++s)
        if (!taken[s]) merged.retired.push_back(stored[s]);
    return merged;
}

long long MissionTarget(const MissionInfo& mission) {
    // Both factors are widened before the sum and the product. A request of 100 at level 2 gives
    // 100 x 3 = 300.
    return static_cast<long long>(mission.requestValue) * (static_cast<long long>(mission.lv) + 1);
}

bool MissionClaimable(const MissionInfo& mission, long long currentValue) {
    if (!MissionInfo::IsKnownCounter(mission.id) || mission.lv >= mission.maxlv) return false;
    const long long target = MissionTarget(mission);
    // Without the test for a positive target, a request of 0 would be met by a counter of 0 at
    // every level up to the top.
    return target > 0 && currentValue >= target;
}
