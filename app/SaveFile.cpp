/*
 * Turns the stored texts of a save into one checksummed JSON file and back. Export reads the
 * store, checks that the parts can be read, and writes the file; import checks the whole file
 * first, then locks the store, keeps the current save aside, writes the new texts and reads them
 * back. Both directions walk the same table of entries, so they agree on what a save file holds.
 * Export and import return 0 on success, or 1 after printing the reason to `err`.
 */
#include "app/SaveFile.h"

#include "core/GameDataConfig.h"
#include "player/StoredRecord.h"
#include "player/UserDataManager.h"

#include "engine/config/Paths.h"
#include "engine/store/KeyValueStore.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Pairs a store key with the member of SaveParts that carries its text, so writing and reading can
// share one loop.
struct Entry {
    const char* key;
    std::string SaveParts::*text;
};
// A new entry here is written and also demanded on reading, so older files without it would be
// refused. The order is the order in the file, which the checksum depends on.
constexpr Entry kEntries[] = {
    {GameDataConfig::USER_INFO_KEY, &SaveParts::record},
    {GameDataConfig::MISSION_KEY, &SaveParts::missions},
    {GameDataConfig::BUFF_TIME_KEY, &SaveParts::buffTime},
    {GameDataConfig::ACTIVE_BUFF_KEY, &SaveParts::activeBuff},
};

}  // namespace

std::string SaveFileChecksum(std::string_view text) {
    // sodium_init gives 1 when the library is already set up, so repeated calls pass; only a
    // negative result is a failure.
    if (sodium_init() < 0) return "sha256:unavailable";   // never on a working libsodium
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::string hex;
    // Two digits for each byte, with a leading zero where needed: 10 becomes "0a". The digest is
    // thus 64 characters long.
    for (unsigned char b : digest) hex += fmt::format("{:02x}", b);
    return "sha256:" + hex;
}

namespace {

// The text must fit in 40 bytes with its final zero, as strftime leaves the buffer undefined when
// it does not. The longer of the two formats used here takes 20 characters for a four-digit year.
std::string UtcStamp(std::int64_t seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[40];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

// Empty text is blank too, since all_of holds for an empty range.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The store of the data folder, opened with the folder's lock: refused (with the holder) while the
// game runs on it.
engine::KeyValueStore::OpenResult OpenLocked(const fs::path& dataDir, bool readOnly) {
    // Only the file names come from Paths; the folder is the caller's, so store and lock belong to
    // the same data folder.
    return engine::KeyValueStore::Open((dataDir / engine::Paths::PrefsFile().filename()).string(),
                                       {.readOnly = readOnly, .lockFile = (dataDir / engine::Paths::LockFile().filename()).string()});
}

bool ReadFile(const fs::path& file, std::string& text, std::string& why) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        why = fmt::format("there is no file {}", file.string());
        return false;
    }
    if (fs::is_directory(file, ec)) {
        why = fmt::format("{} is a folder, not a save file", file.string());
        return false;
    }
    const std::uintmax_t size = fs::file_size(file, ec);
    // Checked before reading, so a huge file is not pulled into memory. When the size cannot be
    // told, the read is tried anyway.
    if (!ec && size > SAVE_FILE_LIMIT) {
        why = fmt::format("{} is {} bytes, far more than any save ({} at most): not a Myriad save file", file.string(), size,
                          SAVE_FILE_LIMIT);
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = fmt::format("cannot read {}: {}", file.string(), std::strerror(errno));
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = std::move(all).str();
    return true;
}

}  // namespace

// Text that is not blank must be valid JSON, because Json::parse throws and nothing here catches
// it; ExportSave runs SavePartsRead first. The time is passed in, so equal arguments give an equal
// file.
std::string WriteSaveFile(const SaveParts& parts, std::int64_t unixSeconds) {
    Json entries = Json::object();
    for (const Entry& e : kEntries) {
        const std::string& text = parts.*(e.text);
        // Blank text becomes null, which ReadSaveFile turns back into an empty string.
        entries[e.key] = IsBlank(text) ? Json() : Json::parse(text);
    }
    Json file = Json::object();
    file["format"] = SAVE_FILE_FORMAT;
    file["version"] = SAVE_FILE_VERSION;
    file["exported"] = UtcStamp(unixSeconds, "%Y-%m-%dT%H:%M:%SZ");
    // Taken over the compact dump of the entries alone. The indented layout below therefore does
    // not affect it, and neither does a change to the export time.
    file["checksum"] = SaveFileChecksum(entries.dump());
    file["entries"] = std::move(entries);
    return file.dump(2) + "\n";
}

// The tests run from the general to the particular, so that the first to fail gives the most
// useful reason. `parts` may be partly filled when a later test fails; callers must look at `ok`
// first.
SaveFileRead ReadSaveFile(std::string_view text) {
    SaveFileRead read;
    if (IsBlank(text)) {
        read.why = "the file is empty";
        return read;
    }
    Json file;
    try {
        file = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // A cut-short file ends in the middle of its JSON.
        const bool cut = e.byte >= text.size() || std::string_view(e.what()).find("unexpected end of input") != std::string_view::npos;
        // Either sign will do: an error at or past the end of the text, or the parser's own words
        // for running out of input.
        read.why = cut ? "the file is cut short (truncated): its JSON ends before the save does"
                       : fmt::format("not a Myriad save file: not JSON ({})", e.what());
        return read;
    }
    // The order matters: `contains` guards the lookup after it, and is_object guards both.
    if (!file.is_object() || !file.contains("format") || file["format"] != SAVE_FILE_FORMAT) {
        read.why = fmt::format("not a Myriad save file (it has no \"format\": \"{}\")", SAVE_FILE_FORMAT);
        return read;
    }
    if (!file.contains("version") || !file["version"].is_number_integer() || file["version"].get<long long>() < 1) {
        read.why = "the file's version is missing or not a whole number above 0";
        return read;
    }
    // Comes before the checksum and the entries are looked for, so a newer file with another
    // layout asks for an update instead of being called damaged.
    if (const long long version = file["version"].get<long long>(); version > SAVE_FILE_VERSION) {
        read.why = fmt::format("the file was written by a newer version of the game (save file version {}; this game reads {}): "
                               "update the game first",
                               version, SAVE_FILE_VERSION);
        return read;
    }
    if (!file.contains("checksum") || !file["checksum"].is_string()) {
        read.why = "the file has no checksum";
        return read;
    }
    if (!file.contains("entries") || !file["entries"].is_object()) {
        read.why = "the file has no entries";
        return read;
    }
    const Json& entries = file["entries"];
    // Parsing and dumping again drops the indentation, so a file that was only re-indented still
    // matches. The ordered JSON type keeps the keys as they stand in the file, so swapping two
    // entries does not.
    if (SaveFileChecksum(entries.dump()) != file["checksum"].get<std::string>()) {
        read.why = "the checksum does not match: the file was changed or damaged after it was exported";
        return read;
    }
    for (const Entry& e : kEntries) {
        if (!entries.contains(e.key)) {
            read.why = fmt::format("the file has no entry \"{}\"", e.key);
            return read;
        }
        const Json& value = entries[e.key];
        // A value comes back as compact JSON, so its spacing can differ from the text first
        // exported though its content is the same.
        read.parts.*(e.text) = value.is_null() ? std::string() : value.dump();
    }
    // The loop above found every known key; this one refuses any other, so data is not dropped
    // silently on import.
    for (const auto& [key, value] : entries.items()) {
        if (std::none_of(std::begin(kEntries), std::end(kEntries), [&](const Entry& e) { return key == e.key; })) {
            read.why = fmt::format("the file has an entry this game does not know: \"{}\"", key);
            return read;
        }
    }
    std::string why;
    // A matching checksum only shows that the entries are as exported; this asks whether their
    // contents can be read as a save.
    if (!SavePartsRead(read.parts, why)) {
        read.why = why;
        return read;
    }
    read.ok = true;
    return read;
}

int ExportSave(const fs::path& dataDir, const fs::path& file, std::FILE* out, std::FILE* err) {
    auto fail = [err](const std::string& why) {
        fmt::print(err, "myriad save export: {}\n", why);
        return 1;
    };
    std::error_code ec;
    if (!fs::exists(dataDir / engine::Paths::PrefsFile().filename(), ec)) {
        return fail(fmt::format("there is no save in {} yet", dataDir.string()));
    }
    auto opened = OpenLocked(dataDir, true);
    // A file whose store was never set up holds no progress, so it gets the same answer as a
    // missing file.
    if (!opened) return fail(opened.notSetUp ? fmt::format("there is no save in {} yet", dataDir.string()) : opened.error);
    SaveParts parts = ReadSaveParts(*opened.store);
    // The record the game would go on from: the stored one, else its backup.
    const RecordInspection seen = InspectStoredRecord(ReadStoredEntry(*opened.store, GameDataConfig::USER_INFO_KEY),
                                                      ReadStoredEntry(*opened.store, UserDataManager::BACKUP_KEY),
                                                      GameDataConfig::USER_INFO_KEY, UserDataManager::BACKUP_KEY);
    if (!seen.record) return fail(fmt::format("the save in {} holds no readable player record (see myriad check)", dataDir.string()));
    if (seen.source == RecordInspection::Source::Backup) {
        // Only the record is replaced; missions and buffs still come from their own entries.
        parts.record = seen.record->ToJson();
        fmt::print(err, "myriad save export: the record is unreadable; its backup is exported, as the game would go on from it\n");
    }
    std::string why;
    if (!SavePartsRead(parts, why)) return fail(fmt::format("cannot export the save in {}: {} (see myriad check)", dataDir.string(), why));
    const std::string text = WriteSaveFile(parts, Now());

    // Whole or not at all: a temporary file next to it, renamed over it.
    fs::path temp = file;
    // The same folder means the same file system, which rename needs to replace the target in one
    // step. The process number keeps two exports apart: process 42 writes "a.json.tmp-42" for
    // "a.json".
    temp += fmt::format(".tmp-{}", ::getpid());
    {
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        if (!o) return fail(fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
        o << text;
        // Pushes the buffered text out now, so a full disk shows in the test below and not in the
        // destructor, where it would go unnoticed. The block then closes the stream before the
        // rename.
        o.flush();
        if (!o) {
            o.close();
            fs::remove(temp, ec);
            return fail(fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return fail(fmt::format("cannot write {}: {}", file.string(), ec.message()));
    }
    const UserInfo& info = *seen.record;
    // The stored stage is an index from 0, held to 0 to 79: 37 is printed as 4-8.
    fmt::print(out, "myriad save export: wrote {} (stage {}-{}, gold {}, {} rubies, {} rebirths)\n", file.string(),
               std::clamp(info.currentStage, 0, 79) / 10 + 1, std::clamp(info.currentStage, 0, 79) % 10 + 1, info.gold,
               info.ruby, info.rebirthCount);
    return 0;
}

int ImportSave(const fs::path& dataDir, const fs::path& file, std::FILE* out, std::FILE* err) {
    // This message promises that nothing was changed, so it must not be used once the write has
    // gone through; the read-back failure prints its own.
    auto fail = [err](const std::string& why) {
        fmt::print(err, "myriad save import: {}; nothing was changed\n", why);
        return 1;
    };
    std::string text, why;
    if (!ReadFile(file, text, why)) return fail(why);
    // The file is judged in full before the store is opened, so a bad one neither takes the lock
    // nor touches the save.
    const SaveFileRead read = ReadSaveFile(text);
    if (!read.ok) return fail(fmt::format("{}: {}", file.string(), read.why));

    std::error_code ec;
    const fs::path save = dataDir / engine::Paths::PrefsFile().filename();
    // Asked before the store is opened for writing, since that may itself create the file and make
    // a first import look like one over an existing save.
    const bool hadSave = fs::exists(save, ec);
    auto opened = OpenLocked(dataDir, false);
    if (!opened) return fail(opened.error);
    engine::KeyValueStore& store = *opened.store;
    if (store.IsReadOnly()) return fail(fmt::format("the save {} is read-only ({})", store.path(), store.readOnlyReason()));

    // The current save, kept aside whole (the lock is held: nothing writes it meanwhile).
    std::string aside;
    if (hadSave) {
        // Recent writes may still be in the journal. Only the main file is copied below, so
        // without this step the copy could lack them.
        if (!store.Flush()) return fail(fmt::format("cannot fold the journal of {} into it to keep a copy", save.string()));
        fs::path copy = save;
        copy += ".before-import-" + UtcStamp(Now(), "%Y%m%d-%H%M%S");
        // The stamp counts whole seconds, so a second import within the same second finds the name
        // taken and tries "-2", then "-3".
        for (int n = 2; fs::exists(copy, ec); ++n) {
            copy = save;
            copy += fmt::format(".before-import-{}-{}", UtcStamp(Now(), "%Y%m%d-%H%M%S"), n);
        }
        fs::copy_file(save, copy, fs::copy_options::none, ec);
        if (ec) {
            fs::remove(copy, ec);
            return fail(fmt::format("cannot keep the current save aside as {}: {}", copy.string(), ec.message()));
        }
        aside = copy.filename().string();
    }

    // The record also replaces the backup, or a later fallback would bring back progress from
    // before the import. Empty parts are passed on too, so old missions or buffs do not stay
    // beside the new record.
    const engine::KeyValueStore::TextEntry entries[] = {
        {GameDataConfig::USER_INFO_KEY, read.parts.record},
        {UserDataManager::BACKUP_KEY, read.parts.record},
        {GameDataConfig::MISSION_KEY, read.parts.missions},
        {GameDataConfig::BUFF_TIME_KEY, read.parts.buffTime},
        {GameDataConfig::ACTIVE_BUFF_KEY, read.parts.activeBuff},
    };
    if (!store.SetStrings(entries)) {
        // The copy is needless if the save is unchanged; removing it counts on SetStrings altering
        // nothing when it returns false.
        if (!aside.empty()) fs::remove(dataDir / aside, ec);
        return fail(fmt::format("the store refused the write ({})", store.LastWriteError()));
    }
    for (const auto& entry : entries) {
        // A mismatch means the store has already been written to, so the copy kept aside stays and
        // is named to the player as the way back.
        if (store.GetString(entry.key) != entry.text) {
            fmt::print(err, "myriad save import: \"{}\" does not read back as written; the save before the import is {}\n",
                       entry.key, aside.empty() ? std::string("gone (there was none)") : aside);
            return 1;
        }
    }
    store.Flush();
    // Parsed from the text just written, which ReadSaveFile has already accepted.
    const UserInfo& info = ParseStoredRecord(read.parts.record).record;
    fmt::print(out, "myriad save import: {} is now the save in {} (stage {}-{}, gold {}, {} rubies, {} rebirths)\n",
               file.string(), dataDir.string(), std::clamp(info.currentStage, 0, 79) / 10 + 1,
               std::clamp(info.currentStage, 0, 79) % 10 + 1, info.gold, info.ruby, info.rebirthCount);
    if (!aside.empty()) fmt::print(out, "myriad save import: the save before it is kept as {}\n", (dataDir / aside).string());
    return 0;
}
