// The mission state as texts and values alone, without the store or the scene: what the mission
// manager, `myriad check`, the save export and the fuzzers read a stored "MissionKey" with, so that
// they all say the same of it.
//
//   StoredMissionsRead read = ParseStoredMissions(text);
//     Missions   the text is a mission state (read.missions, in stored order)
//     Empty      nothing stored: an empty text, white space, or the JSON literal null
//     Damaged    anything else; read.why says what is wrong, e.g.
//                  missions: expected a JSON array of rows
//                  missions row 2 (id "garcha"): field "lv": "3" is not a whole number
//                  missions row 4 (id "atklv"): field "lv": -1 is negative (the game never lowers a level)
// A state is the mission JSON (MissionInfo.h: an array of objects with "id", "title", "reward",
// "lv", "maxlv", "requestValue"; a missing key reads as its default, an unknown key is ignored)
// with no negative level. Missions of ids this game does not know are part of a good state: a newer
// version may have written them, and they are kept as they are.
//
//   MergedMissions merged = MergeMissions(table, stored);
// The mission table decides which missions are played and what they ask and pay; the stored state
// brings the levels claimed so far. Every table row is matched with at most one stored mission of the
// same id, first one with the same title, else the first of that id still unmatched (both in order,
// so two missions of one id keep their own levels even after one is renamed); the row takes its
// level. Table rows with no stored mission start at level 0 (a mission added since the last save).
// Stored missions that match no row (a mission taken out of the table, an unknown id) are kept aside
// unchanged in `retired`: never shown nor claimable, written back after the others so that nothing a
// player earned is lost should the row come back.
//
//   MissionTarget(m)           requestValue x (lv + 1), as a whole number that cannot overflow
//   MissionClaimable(m, value) a claim is allowed: the id names a counter of the game, lv < maxlv,
//                              the target is above 0 and `value` (the counter now) reaches it. So a
//                              mission at its top, one of an unknown id and one whose target is 0
//                              or less are never claimable.
#pragma once

#include "records/MissionInfo.h"

#include <string>
#include <string_view>
#include <vector>

struct StoredMissionsRead {
    enum class Status { Missions, Empty, Damaged };
    Status status = Status::Empty;
    std::vector<MissionInfo> missions;   // Status::Missions
    std::string why;                     // Status::Damaged
};

StoredMissionsRead ParseStoredMissions(std::string_view text);

struct MergedMissions {
    std::vector<MissionInfo> missions;   // the table's rows, in table order, at their stored levels
    std::vector<MissionInfo> retired;    // stored missions no row matched, in stored order
};

MergedMissions MergeMissions(const std::vector<MissionInfo>& table, const std::vector<MissionInfo>& stored);

long long MissionTarget(const MissionInfo& mission);
bool MissionClaimable(const MissionInfo& mission, long long currentValue);
