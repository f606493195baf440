/*
 * Reports on a save from the outside in: the folder, the file, the store inside it, then the
 * record, buffs, missions and texts kept aside. Whatever leaves nothing further to read ends the
 * report early, but each way out still prints a status line and returns the number of findings.
 * The contents are read from a private copy, while questions about the lock and about write access
 * go to the real files. Findings both prints and counts, so the status line and the result agree.
 */
#include "app/SaveCheck.h"

#include "core/BigInteger.h"
#include "core/GameDataConfig.h"
#include "core/StoredText.h"
#include "features/BuffManager.h"
#include "features/mission/MissionState.h"
#include "player/StoredRecord.h"
#include "player/UserDataManager.h"

#include "engine/config/Paths.h"
#include "engine/store/KeyValueStore.h"

#include <fmt/format.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns an index from 0 into world and stage, ten stages to a world: 25 gives 25 / 10 + 1 = 3 and
// 25 % 10 + 1 = 6, so "3-6".
std::string StageText(int index) { return fmt::format("{}-{}", index / 10 + 1, index % 10 + 1); }

// A private copy of the store (and its journal) in a temporary folder, removed afterwards.
class PrivateCopy {
public:
    // The folder name is empty when mkdtemp failed, and then there is nothing to remove. The
    // error_code form keeps a failed removal from throwing out of a destructor.
    ~PrivateCopy() {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    // Copies `file` with its journal; false with the reason.
    bool Make(const fs::path& file, std::string& error) {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "myriad-check-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in `pattern` and makes the folder open to
        // this user alone, so `pattern` is the real path from here on.
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = fmt::format("cannot make a temporary folder in {}: {}", base.string(), std::strerror(errno));
            return false;
        }
        folder_ = pattern;
        // Keeps the file's own name, because SQLite finds a journal by adding "-wal" to the name
        // of the main file.
        copy_ = folder_ / file.filename();
        // The journal first: a write that lands between the two copies is then in the main file.
        for (const char* suffix : {"-wal", ""}) {
            fs::path from = file;
            from += suffix;
            fs::path to = copy_;
            to += suffix;
            // Only the journal may be absent. A missing main file goes on to copy_file and is
            // reported as an error.
            if (*suffix != '\0' && !fs::exists(from, ec)) continue;
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                error = fmt::format("cannot read {}: {}", from.string(), ec.message());
                return false;
            }
        }
        return true;
    }
    const fs::path& file() const { return copy_; }

private:
    fs::path folder_;
    fs::path copy_;
};

struct Findings {
    int count = 0;
    std::string Status() const {
        return count == 0 ? std::string("ok") : fmt::format("damaged ({} finding{})", count, count == 1 ? "" : "s");
    }
    // Prints at once, so a finding stands in the output next to the step that met it, not in a
    // list at the end.
    void Add(std::string_view name, std::string_view detail) {
        ++count;
        fmt::print("finding: {}: {}\n", name, detail);
    }
};

}  // namespace

int CheckSave(const fs::path& dataDir) {
    const fs::path file = dataDir / engine::Paths::PrefsFile().filename();
    fmt::print("save: {}\n", file.string());
    Findings findings;
    std::error_code ec;

    if (fs::exists(dataDir, ec) && !fs::is_directory(dataDir, ec)) {
        fmt::print("store: not intact\n");
        findings.Add("store not intact", fmt::format("the data folder {} is a file, not a folder", dataDir.string()));
        fmt::print("status: {}\n", findings.Status());
        return findings.count;
    }
    if (!fs::exists(file, ec)) {
        // No save yet: a first start. Nothing is made here; the game makes the store when it starts.
        fmt::print("store: none (no save yet)\n");
        // A missing folder is no finding, just a first start; a folder that is there but cannot be
        // written to is one.
        if (fs::exists(dataDir, ec)) {
            if (std::string why = engine::KeyValueStore::WhyNotWritable(dataDir.string() + "/."); !why.empty()) {
                findings.Add("store read-only", why + "; the game could not make its save there");
            }
        }
        fmt::print("record: new\n");
        fmt::print("status: {}\n", findings.Status());
        return findings.count;
    }
    if (fs::is_directory(file, ec)) {
        fmt::print("store: not intact\n");
        findings.Add("store not intact", fmt::format("{} is a folder, not a file; the game cannot start", file.string()));
        fmt::print("status: {}\n", findings.Status());
        return findings.count;
    }
    // A positive holder is a process number; any other value but 0 means the lock is held by a
    // process that cannot be named. Being in use is only printed and does not count as a finding.
    if (const long long holder = engine::KeyValueStore::LockHolder(engine::Paths::LockFile().string()); holder != 0) {
        fmt::print("in_use_by: {}\n", holder > 0 ? fmt::format("process {}", holder) : std::string("another process"));
    }
    // Asked of the real file, because the copy lies in a folder of our own and would say nothing
    // about the save's access rights.
    const std::string notWritable = engine::KeyValueStore::WhyNotWritable(file.string());

    // An empty file is handled before the copy is made. It yields two findings, or three when the
    // file cannot be written either.
    if (fs::file_size(file, ec) == 0 && !ec) {
        fmt::print("store: not intact\n");
        findings.Add("store not intact", "the file is empty (0 bytes): it holds no save; the game would start a new record in it");
        fmt::print("record: new\n");
        findings.Add("new record would start", "the store holds no record");
        if (!notWritable.empty()) findings.Add("store read-only", notWritable + ": nothing can be saved");
        fmt::print("status: {}\n", findings.Status());
        return findings.count;
    }

    PrivateCopy copy;
    std::string error;
    if (!copy.Make(file, error)) {
        fmt::print("store: not intact\n");
        findings.Add("store not intact", error);
        fmt::print("status: {}\n", findings.Status());
        return findings.count;
    }
    // Declared after `copy`, so the store is closed before the temporary folder is removed.
    auto opened = engine::KeyValueStore::Open(copy.file().string(), {.readOnly = true});
    if (!opened && opened.notSetUp) {
        // A first start stopped before it set up its store: nothing was ever saved in it, and the
        // game sets it up and starts a new record, as on a first start.
        fmt::print("store: none (no save yet; the file was never set up)\n");
        if (!notWritable.empty()) findings.Add("store read-only", notWritable + "; the game could not set up its save there");
        fmt::print("record: new\n");
        fmt::print("status: {}\n", findings.Status());
        return findings.count;
    }
    if (!opened) {
        fmt::print("store: not intact\n");
        // The copy's name in the message is the real file's.
        std::string why = opened.error;
        // Replaces each mention of the copy's path. The loop ends because the real path existed
        // before the temporary folder and cannot contain its new name.
        for (size_t at; (at = why.find(copy.file().string())) != std::string::npos;) why.replace(at, copy.file().string().size(), file.string());
        findings.Add("store not intact", why + "; the game cannot start on it");
        fmt::print("status: {}\n", findings.Status());
        return findings.count;
    }
    const engine::KeyValueStore& store = *opened.store;
    fmt::print("store: {}\n", notWritable.empty() ? "intact" : "read-only");
    if (!notWritable.empty()) findings.Add("store read-only", notWritable + ": nothing can be saved");

    // The record, as UserDataManager reads it.
    const RecordInspection seen =
        InspectStoredRecord(ReadStoredEntry(store, GameDataConfig::USER_INFO_KEY),
                            ReadStoredEntry(store, UserDataManager::BACKUP_KEY), GameDataConfig::USER_INFO_KEY,
                            UserDataManager::BACKUP_KEY);
    // The inspection is given two keys, so a problem that is not under the record's key is the
    // backup's.
    for (const RecordInspection::Problem& problem : seen.problems) {
        findings.Add(problem.key == GameDataConfig::USER_INFO_KEY ? "record unreadable" : "backup unreadable", problem.what);
    }
    switch (seen.source) {
        case RecordInspection::Source::Record: fmt::print("record: stored\n"); break;
        case RecordInspection::Source::Backup:
            fmt::print("record: backup\n");
            findings.Add("backup used", fmt::format("the game would go on from the backup under \"{}\"", UserDataManager::BACKUP_KEY));
            break;
        case RecordInspection::Source::New:
            fmt::print("record: new\n");
            // A store in which neither text was found is an ordinary new start; only stored text
            // that cannot be read counts as lost progress.
            if (seen.stored) findings.Add("new record would start", "neither the record nor its backup can be read");
            break;
    }
    // Without a readable record these lines are left out, so that made-up zeros are not taken for
    // progress.
    if (seen.record) {
        const UserInfo& info = *seen.record;
        fmt::print("kills: {}\n", info.killMonsterCount);
        // The clamp keeps an index outside 0 to 79 printable: 85 is shown as 79, which is "8-10".
        fmt::print("stage: {}\n", StageText(std::clamp(info.currentStage, 0, 79)));
        // The further of the two clears counts: a best of 12 and a last of 14 give "2-5".
        fmt::print("best_stage: {}\n", StageText(std::clamp(std::max(info.bestClearStage, info.lastClearStage), 0, 79)));
        fmt::print("gold: {}\n", info.gold);
        fmt::print("ruby: {}\n", info.ruby);
    }

    // The buff and mission states, as their managers read them.
    for (const char* key : {GameDataConfig::BUFF_TIME_KEY, GameDataConfig::ACTIVE_BUFF_KEY}) {
        const StoredEntry entry = ReadStoredEntry(store, key);
        std::string why;
        // These states are kept as text, so a number under the key is damage by itself; the other
        // kinds go to the manager's own reader.
        if (entry.kind == StoredEntry::Kind::Number) {
            findings.Add("buff state damaged", fmt::format("\"{}\" holds the number {}", key, entry.text));
        } else if (!BuffManager::StoredStateReads(key, entry.text, why)) {
            findings.Add("buff state damaged", why);
        }
    }
    {
        const StoredEntry entry = ReadStoredEntry(store, GameDataConfig::MISSION_KEY);
        if (entry.kind == StoredEntry::Kind::Number) {
            findings.Add("mission state damaged", fmt::format("\"{}\" holds the number {}", GameDataConfig::MISSION_KEY, entry.text));
        } else if (StoredMissionsRead read = ParseStoredMissions(entry.text); read.status == StoredMissionsRead::Status::Damaged) {
            findings.Add("mission state damaged", read.why);
        }
    }

    // Texts the game kept aside earlier: progress that was damaged once.
    std::vector<std::string> kept;
    for (const std::string& key : store.Keys()) {
        // The mark may stand anywhere in the key, so copies of different entries, numbered or not,
        // are found without a list of names.
        if (key.find(".damaged.") != std::string::npos) kept.push_back(key);
    }
    fmt::print("damaged_copies: {}\n", kept.size());
    if (!kept.empty()) {
        std::string list;
        for (const std::string& key : kept) list += (list.empty() ? "" : ", ") + key;
        // One finding covers all the copies: three of them print damaged_copies: 3 but raise the
        // count by 1.
        findings.Add("damaged copies kept", list);
    }
    fmt::print("status: {}\n", findings.Status());
    return findings.count;
}
