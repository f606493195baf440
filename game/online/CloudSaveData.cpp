/*
 * Writes and checks the cloud copy of the progress and does the sums of the load cool-down.
 * ReadCloudCopy first takes the outer JSON apart, then gives each text to its own parser, and sets
 * ok only after both accept. The cool-down functions keep no state: the caller passes in the
 * stored text and the current ticks.
 */
#include "online/CloudSaveData.h"

#include "features/mission/MissionState.h"
#include "player/StoredRecord.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>

std::string CloudSaveData::ToJson() const {
    nlohmann::ordered_json j;
    j["userData"] = userData;
    j["missionData"] = missionData;
    return j.dump();
}

CloudCopyRead ReadCloudCopy(std::string_view bytes) {
    CloudCopyRead read;
    // With exceptions turned off, damaged bytes give a discarded value instead of a throw.
    const nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        read.why = "the copy is not a JSON object";
        return read;
    }
    for (const char* member : {"userData", "missionData"}) {
        if (!j.contains(member) || !j[member].is_string()) {
            read.why = fmt::format("the copy has no text \"{}\"", member);
            return read;
        }
    }
    // The texts are filled in before they are checked, so data can hold something even when ok
    // stays false.
    read.data.userData = j["userData"].get<std::string>();
    read.data.missionData = j["missionData"].get<std::string>();
    const StoredRecordRead record = ParseStoredRecord(read.data.userData);
    if (record.status != StoredRecordRead::Status::Record) {
        read.why = record.status == StoredRecordRead::Status::Empty ? "its player record is empty"
                                                                    : "its player record cannot be read (" + record.why + ")";
        return read;
    }
    const StoredMissionsRead missions = ParseStoredMissions(read.data.missionData);
    if (missions.status != StoredMissionsRead::Status::Missions) {
        read.why = missions.status == StoredMissionsRead::Status::Empty ? "its mission state is empty"
                                                                        : "its mission state cannot be read (" + missions.why + ")";
        return read;
    }
    read.ok = true;
    return read;
}

namespace CloudCoolDown {

long long NowTicks() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return UNIX_EPOCH_TICKS + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

long long AllowedFrom(std::string_view stored, long long now) {
    long long ticks = 0;
    const char* end = stored.data() + stored.size();
    auto [ptr, ec] = std::from_chars(stored.data(), end, ticks);
    // The whole text must be a number: "12x" stops at the x and gives 0, as do an empty text and a
    // negative value.
    if (ec != std::errc() || ptr != end || ticks < 0) return 0;
    return std::min(ticks, now + LIMIT_TICKS);
}

std::string RemainingText(long long remaining) {
    const long long seconds = std::max(0LL, remaining) / TICKS_PER_SECOND;
    // 3725 seconds give "01:02" with the seconds dropped, and 125 seconds give "02:05". A
    // remainder below zero counts as 0 and gives "00:00".
    const long long hours = seconds / 3600 % 24, minutes = seconds / 60 % 60, secs = seconds % 60;
    return hours >= 1 ? fmt::format("{:02}:{:02}", hours, minutes) : fmt::format("{:02}:{:02}", minutes, secs);
}

}  // namespace CloudCoolDown
