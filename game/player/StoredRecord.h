// Reading the player's stored record as the game does at start, from the texts alone (no store is
// opened, nothing is written): the game (UserDataManager), `myriad check` and the fuzzers all read a
// save through these two functions, so what they say about a save is what the game will do with it.
//
//   StoredRecordRead read = ParseStoredRecord(text);
//     Record   the text is a record (read.record)
//     Empty    nothing stored: an empty text, white space, or the JSON literal null
//     Damaged  anything else (read.why says what is wrong)
//
// A text is a record when UserInfo::FromJson reads it (right types, a whole-number gold text, no
// negative gold, counters or levels: the game never writes those) and it holds every member of
// REQUIRED_MEMBERS, which every record the game has written holds: the wallet, the levels, the
// stages, the equipment slots of the first version, the kill count and the inventory. Members of
// later features (the wing and the pet, the best stage, battle points, rebirth, the artifacts and
// the counters of missions) may be missing and read with their start values. So "{}" or a record
// cut down to a few members is damaged, not a new player.
//
//   RecordInspection seen = InspectStoredRecord(ReadStoredEntry(store, "UserInfoKey"),
//                                               ReadStoredEntry(store, "UserInfoKey.backup"));
// decides what the game goes on from:
//   - the record, when it reads;
//   - else the backup, when it reads; the record's entry is a problem then, whatever it holds
//     (missing, empty, null, a number, damaged text): the game never leaves it so while a backup
//     exists, so progress was lost from it;
//   - else a new record. With neither entry stored (or only empty ones) this is a new player and
//     no problem; otherwise every entry that held something is a problem.
// Problems with a text (`keep`) are what the game copies aside before anything can overwrite them.
#pragma once

#include "player/UserInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class KeyValueStore;
}

struct StoredRecordRead {
    enum class Status { Record, Empty, Damaged };
    Status status = Status::Empty;
    UserInfo record;    // Status::Record
    std::string why;    // Status::Damaged: what is wrong with the text
};

// The members a stored record must hold (see above).
inline constexpr const char* REQUIRED_MEMBERS[] = {
    "userID", "userName", "ruby", "gold", "atkLv", "criRateLv", "criMulLv", "lastClearStage", "currentStage",
    "equip_weapon", "equip_armor", "equip_etc", "killMonsterCount", "invenItemList"};

StoredRecordRead ParseStoredRecord(std::string_view text);

// One entry of the store as the record's reading sees it: absent, a text, or a whole number (which
// the game never stores under the record's keys).
struct StoredEntry {
    enum class Kind { Absent, Text, Number };
    Kind kind = Kind::Absent;
    std::string text;   // the text, or the number in decimal
};
StoredEntry ReadStoredEntry(const engine::KeyValueStore& store, std::string_view key);

struct RecordInspection {
    enum class Source { Record, Backup, New };
    struct Problem {
        std::string key;    // the entry
        std::string what;   // what it holds, in words ("cannot be read (...)", "is missing", ...)
        std::string text;   // its text, when `keep`
        bool keep = false;  // a text to copy aside before anything overwrites it
    };

    Source source = Source::New;
    bool stored = false;              // either entry held something: a save existed
    std::optional<UserInfo> record;   // Source::Record and Source::Backup
    std::string recordText;           // Source::Record: the good text under the record's key
    bool backupGood = false;          // the backup reads
    std::vector<Problem> problems;    // record first, then backup
};

RecordInspection InspectStoredRecord(const StoredEntry& record, const StoredEntry& backup,
                                     std::string_view recordKey = "UserInfoKey",
                                     std::string_view backupKey = "UserInfoKey.backup");
