/*
 * Decides whether the texts stored for a player can be used, and which of them the game goes on
 * from. An entry is first fetched by its kind; Read then turns it into a status, a problem in
 * words and a keep flag, and InspectStoredRecord weighs the results for the record and the backup.
 * Nothing here writes to the store: texts worth keeping go back to the caller inside the problems,
 * and the caller must copy them aside before it saves.
 */
#include "player/StoredRecord.h"

#include "core/StoredText.h"
#include "engine/store/KeyValueStore.h"

#include <nlohmann/json.hpp>

StoredRecordRead ParseStoredRecord(std::string_view text) {
    StoredRecordRead read;
    if (storedtext::IsEmptyEntry(text)) return read;
    // Set before the checks, so that both early returns below report damage and only a text that
    // passes them all becomes a Record.
    read.status = StoredRecordRead::Status::Damaged;
    if (!UserInfo::FromJson(text, read.record, read.why)) return read;
    // FromJson read it, so it is a JSON object: which members does it hold?
    const nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    std::string missing;
    for (const char* member : REQUIRED_MEMBERS) {
        if (doc.is_object() && doc.contains(member)) continue;
        if (!missing.empty()) missing += ", ";
        missing += member;
    }
    if (!missing.empty()) {
        // FromJson has already filled the record; resetting it keeps a half-filled save from
        // travelling with a Damaged status.
        read.record = UserInfo{};
        read.why = "record: members that every stored record holds are missing: " + missing;
        return read;
    }
    read.status = StoredRecordRead::Status::Record;
    return read;
}

StoredEntry ReadStoredEntry(const engine::KeyValueStore& store, std::string_view key) {
    StoredEntry entry;
    switch (store.KindOf(key)) {
        case engine::KeyValueStore::EntryKind::None: break;
        case engine::KeyValueStore::EntryKind::Text:
            entry.kind = StoredEntry::Kind::Text;
            entry.text = store.GetString(key);
            break;
        case engine::KeyValueStore::EntryKind::Int:
            entry.kind = StoredEntry::Kind::Number;
            // The number goes on as decimal text, so it can be quoted in the problem and copied
            // aside like any other text.
            entry.text = std::to_string(store.GetInt(key));
            break;
    }
    return entry;
}

namespace {

struct EntryRead {
    StoredRecordRead read;
    bool held = false;   // the entry held something (not absent, not an empty text)
    std::string what;    // the problem, in words, when it is not a record
    bool keep = false;
};

EntryRead Read(const StoredEntry& entry, std::string_view key) {
    EntryRead r;
    const std::string quoted = "\"" + std::string(key) + "\"";
    switch (entry.kind) {
        case StoredEntry::Kind::Absent:
            r.what = "the entry " + quoted + " is missing";
            return r;
        case StoredEntry::Kind::Number:
            r.held = true;
            r.keep = true;
            r.read.status = StoredRecordRead::Status::Damaged;
            r.read.why = "holds the number " + entry.text + ", not a record";
            r.what = "the record under " + quoted + " cannot be read (" + r.read.why + ")";
            return r;
        case StoredEntry::Kind::Text: break;
    }
    r.read = ParseStoredRecord(entry.text);
    switch (r.read.status) {
        case StoredRecordRead::Status::Record: r.held = true; break;
        // held stays false here, so a store with only blank or null entries still counts as a new
        // player's.
        case StoredRecordRead::Status::Empty: {
            std::string_view t = entry.text;
            // Empty covers two cases: " \n" has no character outside the set and is blank, so
            // there is nothing to keep, while "null" is found at position 0 and is kept.
            const bool blank = t.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
            r.keep = !blank;   // "null" is kept aside when a backup takes its place
            r.what = "the entry " + quoted + (blank ? " is empty" : " holds null");
            break;
        }
        case StoredRecordRead::Status::Damaged:
            r.held = true;
            r.keep = true;
            r.what = "the record under " + quoted + " cannot be read (" + r.read.why + ")";
            break;
    }
    return r;
}

}  // namespace

RecordInspection InspectStoredRecord(const StoredEntry& record, const StoredEntry& backup, std::string_view recordKey,
                                     std::string_view backupKey) {
    RecordInspection seen;
    EntryRead main = Read(record, recordKey);
    if (main.read.status == StoredRecordRead::Status::Record) {
        seen.source = RecordInspection::Source::Record;
        seen.stored = true;
        seen.record = std::move(main.read.record);
        seen.recordText = record.text;
        // The backup is looked at only when it is needed; whether it reads matters for the next save.
        seen.backupGood = backup.kind == StoredEntry::Kind::Text &&
                          ParseStoredRecord(backup.text).status == StoredRecordRead::Status::Record;
        return seen;
    }
    EntryRead copy = Read(backup, backupKey);
    // Taken from both entries before the source is chosen, because a damaged entry also proves
    // that a save existed.
    seen.stored = main.held || copy.held;
    auto problem = [&](const EntryRead& r, std::string_view key, const StoredEntry& entry) {
        seen.problems.push_back({std::string(key), r.what, r.keep ? entry.text : std::string(), r.keep});
    };
    if (copy.read.status == StoredRecordRead::Status::Record) {
        seen.source = RecordInspection::Source::Backup;
        seen.stored = true;
        seen.backupGood = true;
        seen.record = std::move(copy.read.record);
        // Reported even when the record's entry is absent: a readable backup means that a record
        // was there once.
        problem(main, recordKey, record);
        return seen;
    }
    seen.source = RecordInspection::Source::New;
    if (!seen.stored) return seen;   // a new player
    // Reached only when one of the two held something. A blank record beside a damaged backup
    // gives two problems; an absent record beside it gives only the backup's.
    if (main.held || record.kind != StoredEntry::Kind::Absent) problem(main, recordKey, record);
    if (copy.held) problem(copy, backupKey, backup);
    return seen;
}
