// The cloud copy of the progress: the saved game "cloudGameData" of the games service holds the UTF-8
// JSON of one CloudSaveData, {"userData": TEXT, "missionData": TEXT} in that order, both the stored
// texts of their owners (the player record as UserDataManager::GetStringData writes it, the mission
// state as MissionManager::GetStringData writes it). Buffs, the sound switches and the load
// cool-down stay on the device.
//
//   CloudCopyRead read = ReadCloudCopy(bytes);
// A copy is used only when both of its parts read as what they claim to be: the record as the game
// reads a stored record (player/StoredRecord.h ParseStoredRecord: a record, not empty, not
// damaged) and the missions as a stored mission state (features/mission/MissionState.h
// ParseStoredMissions). Anything else (not JSON, a member missing or not a text, a part that does
// not read) is no copy; `why` says what is wrong and nothing is to change.
//
// The load cool-down: "lastCloudLoadTick" holds the earliest moment of the next load, as decimal
// text of 100-nanosecond ticks since 0001-01-01 00:00 UTC. A missing or unreadable entry allows a
// load at once; a moment further ahead than the cool-down itself (a clock set back, a hand-edited
// store) is taken as now + the cool-down, so no player waits longer than that.
#pragma once

#include <string>
#include <string_view>

struct CloudSaveData {
    std::string userData;
    std::string missionData;

    std::string ToJson() const;
};

struct CloudCopyRead {
    bool ok = false;
    std::string why;        // when not ok
    CloudSaveData data;     // when ok: the two texts as stored in the copy
};

CloudCopyRead ReadCloudCopy(std::string_view bytes);

namespace CloudCoolDown {

inline constexpr char KEY[] = "lastCloudLoadTick";
inline constexpr long long TICKS_PER_SECOND = 10'000'000;
inline constexpr long long LIMIT_TICKS = 5LL * 3600 * TICKS_PER_SECOND;   // five hours
// Ticks of 1970-01-01 00:00 UTC.
inline constexpr long long UNIX_EPOCH_TICKS = 621'355'968'000'000'000LL;

// Now, in ticks (UTC).
long long NowTicks();
// The moment a stored text names, as a load allowed from then on (see above): 0 for a missing or
// unreadable text, at most now + LIMIT_TICKS.
long long AllowedFrom(std::string_view stored, long long now);
// The label's text for `remaining` ticks: "hh:mm" from one hour on (the hours of the day; whole
// days are left out), else "mm:ss", each two digits.
std::string RemainingText(long long remaining);

}  // namespace CloudCoolDown
