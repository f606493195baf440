// `myriad save export/import`: a save played by the real game goes to a file and into a second data
// folder whole (record, missions, buffs); every damaged, foreign, newer or truncated file is refused
// with its reason and leaves the data folder as it was; both refuse while the game holds the folder.
#include "app/SaveFile.h"

#include "core/GameDataConfig.h"
#include "player/UserDataManager.h"
#include "player/UserInfo.h"
#include "records/MissionInfo.h"

#include "engine/TestSupport.h"
#include "engine/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using enginetest::TempDir;

// Only playing and checking go through this binary; export and import are called in-process
// through Command, so their exit status and messages can be read directly.
const std::string MYRIAD = std::string(MYRIAD_BINARY_DIR) + "/app/myriad";

// Everything a data folder holds: its files, and every entry of its store.
struct FolderState {
    // Names only, sorted, without the two SQLite journal names. A file whose bytes change shows up
    // here only if it is the store, through `entries`.
    std::vector<std::string> files;
    // Numbers are kept as decimal text, so the number 5 and the string "5" compare equal here.
    std::map<std::string, std::string> entries;
    bool operator==(const FolderState&) const = default;
    // googletest finds this by argument-dependent lookup when an EXPECT_EQ fails. Values are cut
    // at 60 characters, so two states can print alike and still differ further along.
    friend void PrintTo(const FolderState& s, std::ostream* os) {
        for (const std::string& f : s.files) *os << f << " ";
        *os << "| " << s.entries.size() << " entries";
        for (const auto& [k, v] : s.entries) *os << "\n  " << k << " = " << v.substr(0, 60);
    }
};

// A missing folder gives an empty state instead of an exception, because the iterator takes an
// error code. A store that does not open likewise leaves `entries` empty, and a test that then
// calls `entries.at` fails with std::out_of_range.
FolderState StateOf(const fs::path& dir) {
    FolderState state;
    std::error_code ec;
    // The journal files come and go with SQLite's connections (this one's too).
    for (const auto& f : fs::directory_iterator(dir, ec)) {
        const std::string name = f.path().filename().string();
        if (!name.ends_with("-wal") && !name.ends_with("-shm")) state.files.push_back(name);
    }
    // Directory order is unspecified, and operator== compares the vectors position by position, so
    // without the sort equal folders could compare as different.
    std::sort(state.files.begin(), state.files.end());
    // No lock file is named in these options, so a state can be taken even while a test holds the
    // folder's lock, as BothRefuseWhileTheGameHoldsTheFolder does.
    auto opened = engine::KeyValueStore::Open((dir / "prefs.sqlite3").string(), {.readOnly = true});
    if (opened) {
        for (const std::string& key : opened.store->Keys()) {
            state.entries[key] = opened.store->KindOf(key) == engine::KeyValueStore::EntryKind::Int
                                     ? std::to_string(opened.store->GetInt(key))
                                     : opened.store->GetString(key);
        }
    }
    return state;
}

// Runs a command's function with its lines caught.
struct Said {
    // Neither 0 nor 1, the two results the tests expect, so an outcome that was never filled in
    // cannot pass for either.
    int status = -1;
    std::string out, err;
};
// A template so that ExportSave and ImportSave both fit: whatever is passed is called with the
// data folder, the save file and two streams, and returns the status.
template <class CommandFn>
Said Command(CommandFn command, const fs::path& dir, const fs::path& file) {
    char* outText = nullptr;
    char* errText = nullptr;
    size_t outSize = 0, errSize = 0;
    // open_memstream grows a heap buffer behind the stream and reports its address and size
    // through the two pointers. The caller owns that buffer and must free it.
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* err = open_memstream(&errText, &errSize);
    Said said;
    said.status = command(dir, file, out, err);
    // Both streams must be closed before the texts are read: the pointer and size are only brought
    // up to date by a flush or a close.
    std::fclose(out);
    std::fclose(err);
    said.out.assign(outText, outSize);
    said.err.assign(errText, errSize);
    std::free(outText);
    std::free(errText);
    return said;
}

// A save as the game stores it, made by hand: a player some way in, two missions, no buffs yet.
SaveParts HandMadeSave() {
    UserInfo info;
    info.userName = "검객";
    // Thirty digits, far beyond the 19 or so of a 64-bit integer, so the amount has to travel as
    // text. The case "gold changed by hand" searches for exactly these digits; change them in both
    // places.
    info.gold = "123456789012345678901234567890";
    info.ruby = 30;
    info.currentStage = 13;
    info.lastClearStage = 14;
    info.bestClearStage = 14;
    info.rebirthCount = 2;
    info.lastSaveTime = 1798200000;
    MissionInfo kills;
    kills.id = "killMonster";
    kills.title = "몬스터 처치";
    kills.lv = 3;
    MissionInfo gacha;
    gacha.id = "garcha";
    gacha.lv = 1;
    // The buff members stay empty. The missions go in as the JSON list text that the store holds,
    // not as objects.
    return {.record = info.ToJson(), .missions = MissionInfo::ListToJson({kills, gacha})};
}

// The folder must exist already; each caller creates it first. An ASSERT here returns only from
// this helper, so the calling test still runs on after a failure. The store closes when the
// function ends, which leaves the folder free for the command that follows.
void Store(const fs::path& dir, const SaveParts& parts) {
    auto opened = engine::KeyValueStore::Open((dir / "prefs.sqlite3").string());
    ASSERT_TRUE(opened) << opened.error;
    // "SomethingElse" belongs to none of the save's parts. It lets
    // AnImportKeepsTheSaveItReplacesAside show that an import leaves other entries alone.
    ASSERT_TRUE(opened.store->SetStrings({{GameDataConfig::USER_INFO_KEY, parts.record},
                                          {GameDataConfig::MISSION_KEY, parts.missions},
                                          {"SomethingElse", "kept"}}));
}

TEST(SaveFile, APlayedSaveGoesToAFileAndIntoASecondFolderWhole) {
    TempDir tmp;
    const fs::path first = tmp.path() / "first", second = tmp.path() / "second";
    // The folder goes into a shell command unquoted, so its path must hold no spaces. The file
    // name with a space below is safe from that because it is only passed in-process.
    const std::string play = MYRIAD + " sim --seconds 240 --data-dir " + first.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(play.c_str()), 0);

    const fs::path file = tmp.path() / "my save.json";
    const Said exported = Command(ExportSave, first, file);
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.out.find("wrote"), std::string::npos);
    const FolderState played = StateOf(first);
    // These two make sure the run got far enough to have missions and an active buff; otherwise
    // the comparison below would have nothing worth copying.
    ASSERT_FALSE(played.entries.at(GameDataConfig::MISSION_KEY).empty());
    ASSERT_FALSE(played.entries.at(GameDataConfig::ACTIVE_BUFF_KEY).empty());

    // `second` does not exist yet, so the import has to make the folder as well as the store.
    const Said imported = Command(ImportSave, second, file);
    ASSERT_EQ(imported.status, 0) << imported.err;
    const FolderState copied = StateOf(second);
    for (const char* key : {GameDataConfig::USER_INFO_KEY, GameDataConfig::MISSION_KEY, GameDataConfig::BUFF_TIME_KEY,
                            GameDataConfig::ACTIVE_BUFF_KEY}) {
        SCOPED_TRACE(key);
        // Compared as parsed JSON, so spacing and member order do not matter, only the content.
        EXPECT_EQ(nlohmann::json::parse(copied.entries.at(key)), nlohmann::json::parse(played.entries.at(key)));
    }
    // The import writes the record twice, as the record and as its backup, and here the two must
    // match byte for byte.
    EXPECT_EQ(copied.entries.at(UserDataManager::BACKUP_KEY), copied.entries.at(GameDataConfig::USER_INFO_KEY));
    // Nothing was there before: nothing to keep aside.
    EXPECT_EQ(imported.out.find("kept as"), std::string::npos) << imported.out;

    // The game goes on from it, as from its own save.
    const std::string check = MYRIAD + " check --data-dir " + second.string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);
    // And a second export of it is the same file but for its date.
    const fs::path again = tmp.path() / "again.json";
    ASSERT_EQ(Command(ExportSave, second, again).status, 0);
    auto entries = [](const fs::path& f) { return nlohmann::json::parse(enginetest::TempDir::Read(f.string()))["entries"]; };
    EXPECT_EQ(entries(again), entries(file));
}

TEST(SaveFile, AnImportKeepsTheSaveItReplacesAside) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    fs::create_directories(dir);
    Store(dir, HandMadeSave());
    const FolderState before = StateOf(dir);
    UserInfo other;
    other.gold = "7";
    const fs::path file = tmp.path() / "other.json";
    std::FILE* f = std::fopen(file.c_str(), "w");
    // Only the record is filled in, so the file stands for a player without missions or buffs. The
    // import must then blank the old missions, not leave two players' data mixed.
    std::fputs(WriteSaveFile({.record = other.ToJson()}, 1798200000).c_str(), f);
    std::fclose(f);

    const Said imported = Command(ImportSave, dir, file);
    ASSERT_EQ(imported.status, 0) << imported.err;
    const FolderState after = StateOf(dir);
    EXPECT_EQ(after.entries.at(GameDataConfig::USER_INFO_KEY), other.ToJson());
    EXPECT_EQ(after.entries.at(GameDataConfig::MISSION_KEY), "");   // the file's player has none
    EXPECT_EQ(after.entries.at("SomethingElse"), "kept");
    // The rest of the name after the prefix is not fixed, so the copy is looked up by its prefix.
    // The same name must appear in the command's output, so that the player can find it.
    std::string aside;
    for (const std::string& name : after.files)
        if (name.starts_with("prefs.sqlite3.before-import-")) aside = name;
    ASSERT_FALSE(aside.empty()) << imported.out;
    EXPECT_NE(imported.out.find(aside), std::string::npos);
    // The copy aside is the save as it was.
    fs::path restored = tmp.path() / "restored";
    fs::create_directories(restored);
    // StateOf opens only `prefs.sqlite3`, hence the new name. The one file is copied without any
    // journal beside it, so the comparison also shows that the copy is complete by itself.
    fs::copy_file(dir / aside, restored / "prefs.sqlite3");
    EXPECT_EQ(StateOf(restored).entries, before.entries);
}

TEST(SaveFile, EveryBadFileIsRefusedWithItsReasonAndChangesNothing) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    fs::create_directories(dir);
    const SaveParts good = HandMadeSave();
    Store(dir, good);
    const std::string text = WriteSaveFile(good, 1798200000);
    // The unchanged text must be accepted first; otherwise the refusals below would prove nothing
    // about the damage each case adds.
    ASSERT_TRUE(ReadSaveFile(text).ok) << ReadSaveFile(text).why;

    // Edits the first match in the finished text and leaves the checksum as it was. A pattern that
    // is not found fails the test, since the case would otherwise run on the good file. The
    // patterns rely on the writer's layout, such as the space after a colon.
    auto replaced = [&](std::string from, std::string to) {
        std::string t = text;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    auto withRecord = [&](const std::string& record) {
        SaveParts parts = good;
        parts.record = record;
        return WriteSaveFile(parts, 1798200000);   // a checksum that fits: only the owner can refuse it
    };
    // These parts go through WriteSaveFile, which adds a fitting checksum, so the refusal has to
    // come from reading the missions, buffs or record themselves.
    SaveParts badMissions = good;
    badMissions.missions = R"([{"id":"garcha","lv":-1}])";
    SaveParts badBuffs = good;
    badBuffs.activeBuff = R"({"attack":"soon"})";
    SaveParts noRecord = good;
    noRecord.record.clear();
    // ordered_json keeps the members in file order. Plain nlohmann::json would sort them by key,
    // and the dumped text that the checksum covers could come out different.
    nlohmann::ordered_json extra = nlohmann::ordered_json::parse(text);
    extra["entries"]["Cheat"] = 1;
    extra["checksum"] = SaveFileChecksum(extra["entries"].dump());   // a checksum that fits
    // The same added entry as in `extra`, but with the old checksum. The two cases expect
    // different reasons, which pins down that a wrong checksum is reported ahead of an unknown
    // entry.
    nlohmann::ordered_json stale = nlohmann::ordered_json::parse(text);
    stale["entries"]["Cheat"] = 1;                                    // and one that does not

    struct Case {
        const char* what;
        std::string file;
        // A piece of the message, searched for in the error output, so the wording around it may
        // change freely.
        const char* reason;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"white space", "\n \n", "the file is empty"},
        {"cut in half", text.substr(0, text.size() / 2), "cut short"},
        {"cut before its last brace", text.substr(0, text.rfind('}')), "cut short"},
        {"not JSON (a picture)", "\x89PNG\r\n\x1a\n....", "not JSON"},
        {"foreign JSON", R"({"name": "a list of groceries", "items": [1, 2]})", "not a Myriad save file"},
        {"a JSON array", "[1,2,3]", "not a Myriad save file"},
        {"newer", replaced("\"version\": 1", "\"version\": 2"), "newer version of the game"},
        {"a version of text", replaced("\"version\": 1", "\"version\": \"1\""), "version is missing"},
        {"no checksum", replaced("\"checksum\"", "\"checksun\""), "no checksum"},
        {"gold changed by hand", replaced("\"gold\": \"123456789012345678901234567890\"", "\"gold\": \"923456789012345678901234567890\""),
         "checksum does not match"},
        {"a checksum changed", replaced("\"checksum\": \"sha256:", "\"checksum\": \"sha256:0"), "checksum does not match"},
        {"a record of negative gold", withRecord(R"({"userID":"","userName":"","ruby":0,"gold":"-5","atkLv":1,"criRateLv":1,"criMulLv":1,"lastClearStage":0,"currentStage":0,"equip_weapon":-1,"equip_armor":-1,"equip_etc":-1,"killMonsterCount":0,"invenItemList":[]})"),
         "the player record is damaged"},
        {"a record cut down to its gold", withRecord(R"({"gold":"5"})"), "the player record is damaged"},
        {"no record", WriteSaveFile(noRecord, 1798200000), "holds no player record"},
        {"missions of a negative level", WriteSaveFile(badMissions, 1798200000), "the missions are damaged"},
        {"buffs of the wrong kind", WriteSaveFile(badBuffs, 1798200000), "the buffs are damaged"},
        {"an entry of another game", extra.dump(2), "does not know"},
        {"an entry added after the export", stale.dump(2), "checksum does not match"},
    };
    // Taken once for all cases: each refusal is measured against the folder as first stored, so
    // small changes cannot add up unnoticed.
    const FolderState before = StateOf(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each file is tried twice, by the reader on the text alone and then by the whole command
        // from disk.
        EXPECT_FALSE(ReadSaveFile(c.file).ok);
        const fs::path file = tmp.path() / "bad.json";
        std::FILE* f = std::fopen(file.c_str(), "wb");
        // Written in binary mode by length, so that the picture bytes and the empty file reach the
        // disk exactly as given.
        std::fwrite(c.file.data(), 1, c.file.size(), f);
        std::fclose(f);
        const Said said = Command(ImportSave, dir, file);
        EXPECT_EQ(said.status, 1);
        EXPECT_NE(said.err.find(c.reason), std::string::npos) << said.err;
        EXPECT_NE(said.err.find("nothing was changed"), std::string::npos) << said.err;
        EXPECT_EQ(said.out, "");
        // The file list counts too, so a refused import that left a `before-import` copy behind
        // would fail here.
        EXPECT_EQ(StateOf(dir), before);
    }
    // No file at all, or a folder in its place.
    for (const fs::path& missing : {tmp.path() / "none.json", tmp.path()}) {
        // Only the status and the untouched folder are checked for these two; the wording of the
        // message is left open.
        const Said said = Command(ImportSave, dir, missing);
        EXPECT_EQ(said.status, 1) << missing;
        EXPECT_EQ(StateOf(dir), before);
    }
}

TEST(SaveFile, BothRefuseWhileTheGameHoldsTheFolder) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    fs::create_directories(dir);
    Store(dir, HandMadeSave());
    const fs::path file = tmp.path() / "save.json";
    // Made while the folder is free, so the import further down gets a good file and can only be
    // refused because of the lock.
    ASSERT_EQ(Command(ExportSave, dir, file).status, 0);
    // StateOf skips only the journal names, so a lock file that appears or vanishes between two
    // states counts as a difference.
    const FolderState before = StateOf(dir);
    {
        // The game's own way of holding its folder.
        auto game = engine::KeyValueStore::Open((dir / "prefs.sqlite3").string(), {.lockFile = (dir / "myriad.lock").string()});
        ASSERT_TRUE(game) << game.error;
        // A fresh name, not the file exported above, so that its absence afterwards shows the
        // refused export wrote nothing.
        const fs::path other = tmp.path() / "other.json";
        const Said exported = Command(ExportSave, dir, other);
        EXPECT_EQ(exported.status, 1);
        EXPECT_NE(exported.err.find("in use by another copy of the game"), std::string::npos) << exported.err;
        EXPECT_FALSE(fs::exists(other));
        const Said imported = Command(ImportSave, dir, file);
        EXPECT_EQ(imported.status, 1);
        EXPECT_NE(imported.err.find("in use by another copy of the game"), std::string::npos) << imported.err;
        EXPECT_EQ(StateOf(dir), before);
    }
    // Closed, it goes.
    EXPECT_EQ(Command(ImportSave, dir, file).status, 0);
}

TEST(SaveFile, ExportNeedsASave) {
    TempDir tmp;
    const Said said = Command(ExportSave, tmp.path() / "nothing", tmp.path() / "save.json");
    EXPECT_EQ(said.status, 1);
    EXPECT_NE(said.err.find("no save"), std::string::npos) << said.err;
    EXPECT_FALSE(fs::exists(tmp.path() / "save.json"));
    // Looking for a save must not create the folder it looks in.
    EXPECT_FALSE(fs::exists(tmp.path() / "nothing"));
}

}  // namespace
