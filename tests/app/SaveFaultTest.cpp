// The save as the `myriad` command meets it, run as a player runs it (the real binary, in a data
// folder of its own): `myriad check` names every damage it finds, exits non-zero for it and changes
// nothing on disk; the sim says when it cannot save (a read-only store, a full disk), refuses a
// folder another copy holds, and saves and sums up on SIGTERM. The full and read-only disks are
// small tmpfs mounts and need root (skipped with a message otherwise).
#include "core/BigInteger.h"
#include "player/UserInfo.h"

#include "engine/ScratchDisk.h"
#include "engine/TestSupport.h"
#include "engine/store/KeyValueStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using enginetest::ScratchDisk;
using enginetest::TempDir;

namespace {

const std::string MYRIAD = std::string(MYRIAD_BINARY_DIR) + "/app/myriad";

struct Outcome {
    int status = -1;   // the exit status, or 128 + the signal
    std::string out, err;
};

// Starts `myriad ARGS`, its output into files of `dir`; returns the process id.
pid_t Start(const std::vector<std::string>& args, const fs::path& dir) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(MYRIAD.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(MYRIAD.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

Outcome Wait(pid_t child, const fs::path& dir) {
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = TempDir::Read((dir / "out.txt").string());
    run.err = TempDir::Read((dir / "err.txt").string());
    return run;
}

Outcome Myriad(const std::vector<std::string>& args, const fs::path& outputs) {
    return Wait(Start(args, outputs), outputs);
}

// Every file under `dir` with its bytes: what "nothing changed on disk" compares.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (!fs::exists(dir, ec)) return files;
    if (!fs::is_directory(dir, ec)) {
        files[dir.string()] = TempDir::Read(dir.string());
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
        files[entry.path().string()] = entry.is_regular_file() ? TempDir::Read(entry.path().string()) : "<folder>";
    }
    return files;
}

// A record as the game writes it, 761 kills in.
std::string Record(int kills = 761) {
    auto record = nlohmann::json::parse(UserInfo{}.ToJson());
    record["killMonsterCount"] = kills;
    record["gold"] = "123456";
    return record.dump();
}

void WriteStore(const fs::path& folder, const std::function<void(engine::KeyValueStore&)>& fill) {
    auto opened = engine::KeyValueStore::Open((folder / "prefs.sqlite3").string());
    ASSERT_TRUE(opened) << opened.error;
    fill(*opened.store);
}

}  // namespace

TEST(SaveFault, CheckNamesEveryDamageExitsNonZeroAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;   // builds the data folder
        int status;
        std::vector<std::string> said;                // lines the check must print
    };
    auto store = [](std::function<void(engine::KeyValueStore&)> fill) {
        return [fill](const fs::path& d) { WriteStore(d, fill); };
    };
    const std::string good = Record();
    const Case cases[] = {
        {"a good save", store([&](auto& s) { s.SetString("UserInfoKey", good); s.SetString("UserInfoKey.backup", good); }),
         0, {"store: intact", "record: stored", "kills: 761", "status: ok"}},
        {"no folder", [](const fs::path&) {}, 0, {"store: none (no save yet)", "status: ok"}},
        {"a 0-byte store", [](const fs::path& d) { fs::create_directories(d); std::ofstream(d / "prefs.sqlite3"); },
         2, {"finding: store not intact: the file is empty (0 bytes)", "finding: new record would start"}},
        {"garbage record, good backup", store([&](auto& s) { s.SetString("UserInfoKey", "{\"ruby\":"); s.SetString("UserInfoKey.backup", good); }),
         2, {"finding: record unreadable", "finding: backup used", "record: backup", "kills: 761"}},
        {"record and backup damaged", store([](auto& s) { s.SetString("UserInfoKey", "{x"); s.SetString("UserInfoKey.backup", "{y"); }),
         2, {"finding: record unreadable", "finding: backup unreadable", "finding: new record would start", "record: new"}},
        {"an empty record, good backup", store([&](auto& s) { s.SetString("UserInfoKey", ""); s.SetString("UserInfoKey.backup", good); }),
         2, {"finding: record unreadable: the entry \"UserInfoKey\" is empty", "finding: backup used"}},
        {"a number, good backup", store([&](auto& s) { s.SetInt("UserInfoKey", 71); s.SetString("UserInfoKey.backup", good); }),
         2, {"holds the number 71", "finding: backup used"}},
        {"{}", store([](auto& s) { s.SetString("UserInfoKey", "{}"); }), 2, {"members that every stored record holds are missing", "finding: new record would start"}},
        {"negative gold", store([](auto& s) {
             auto r = nlohmann::json::parse(Record());
             r["gold"] = "-5";
             s.SetString("UserInfoKey", r.dump());
         }), 2, {"is negative", "finding: new record would start"}},
        {"damaged buff state", store([&](auto& s) { s.SetString("UserInfoKey", good); s.SetString("BuffTimeKey", "{\"Fever\":7}"); }),
         2, {"finding: buff state damaged", "record: stored"}},
        {"a mission state with a negative level", store([&](auto& s) { s.SetString("UserInfoKey", good); s.SetString("MissionKey", "[{\"id\":\"rebirth\",\"lv\":-2}]"); }),
         2, {"finding: mission state damaged: missions row 1 (id \"rebirth\"): field \"lv\": -2 is negative", "record: stored"}},
        {"a mission state of missions this game does not know", store([&](auto& s) { s.SetString("UserInfoKey", good); s.SetString("MissionKey", "[{\"id\":\"boss\",\"lv\":2}]"); }),
         0, {"record: stored", "status: ok"}},
        {"damaged copies", store([&](auto& s) { s.SetString("UserInfoKey", good); s.SetString("UserInfoKey.damaged.1", "{old"); }),
         2, {"finding: damaged copies kept: UserInfoKey.damaged.1", "damaged_copies: 1"}},
        {"a store that is a folder", [](const fs::path& d) { fs::create_directories(d / "prefs.sqlite3"); },
         2, {"finding: store not intact", "is a folder, not a file"}},
        {"a folder that is a file", [](const fs::path& d) { std::ofstream(d) << "x"; },
         2, {"finding: store not intact", "is a file, not a folder"}},
        // A first start killed after SQLite made the file and before the store was set up in it.
        {"a store never set up", [](const fs::path& d) {
             fs::create_directories(d);
             sqlite3* db = nullptr;
             sqlite3_open((d / "prefs.sqlite3").c_str(), &db);
             sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         0, {"store: none (no save yet", "record: new", "status: ok"}},
        {"not a store", [](const fs::path& d) { fs::create_directories(d); std::ofstream(d / "prefs.sqlite3") << "hello"; },
         2, {"finding: store not intact", "not a key-value store"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path data = dir.path() / "data";
        c.make(data);
        const auto before = Snapshot(data);
        const Outcome run = Myriad({"check", "--data-dir", data.string()}, dir.path());
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        for (const std::string& line : c.said) EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
        EXPECT_EQ(run.out.find("status: ok") != std::string::npos, c.status == 0) << run.out;
        EXPECT_EQ(Snapshot(data), before) << "the check changed the data folder";
    }
}

TEST(SaveFault, CheckAndTheSimOnAReadOnlyStoreSayNothingCanBeSaved) {
    ScratchDisk disk(1024 * 1024);
    if (!disk) GTEST_SKIP() << disk.whyNot();
    TempDir out;
    const fs::path data = disk.path() / "data";
    ASSERT_EQ(Myriad({"sim", "--seconds", "60", "--data-dir", data.string()}, out.path()).status, 0);
    const Outcome played = Myriad({"check", "--data-dir", data.string()}, out.path());
    ASSERT_EQ(played.status, 0) << played.out;
    ASSERT_TRUE(disk.SetReadOnly(true));

    const Outcome check = Myriad({"check", "--data-dir", data.string()}, out.path());
    EXPECT_EQ(check.status, 2);
    EXPECT_NE(check.out.find("finding: store read-only"), std::string::npos) << check.out;

    const Outcome sim = Myriad({"sim", "--seconds", "30", "--data-dir", data.string()}, out.path());
    EXPECT_EQ(sim.status, 3) << sim.out << sim.err;
    EXPECT_NE(sim.err.find("is read-only: nothing can be saved"), std::string::npos) << sim.err;
    EXPECT_NE(sim.err.find("the game cannot save"), std::string::npos) << sim.err;
    EXPECT_NE(sim.out.find("saving: read-only"), std::string::npos) << sim.out;
    EXPECT_EQ(sim.err.find("attempt to write a readonly database"), std::string::npos) << sim.err;
    // What was saved before is still all there.
    const Outcome after = Myriad({"check", "--data-dir", data.string()}, out.path());
    const auto kills = [](const std::string& text) { return text.substr(text.find("kills: "), text.find('\n', text.find("kills: ")) - text.find("kills: ")); };
    EXPECT_EQ(kills(after.out), kills(played.out));
}

TEST(SaveFault, AFullDiskDuringARunIsSaidAndTheProgressIsSavedOnceThereIsRoom) {
    ScratchDisk disk(512 * 1024);
    if (!disk) GTEST_SKIP() << disk.whyNot();
    TempDir out;
    const fs::path data = disk.path() / "data";
    const std::string beat = out.File("heartbeat");
    // Offline: the game's own server would keep its store on the same half-megabyte disk, and its
    // log competes with the save for the room that comes back.
    const pid_t sim = Start({"sim", "--hours", "6", "--offline", "--data-dir", data.string(), "--heartbeat", beat}, out.path());
    // The game second the run has reached (its heartbeat), -1 before the first.
    const auto gameSeconds = [&] {
        const std::string text = TempDir::Read(beat);
        return text.empty() ? -1L : std::stol(text);
    };
    // (Three minutes at most: a sanitizer build on a loaded two-core machine plays slowly.)
    const auto waitUntil = [&](long seconds) {
        for (int i = 0; i < 36000 && gameSeconds() < seconds; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // Once the run has saved a few times, the disk fills for two game minutes and is then freed.
    waitUntil(60);
    disk.Fill();
    const long filled = gameSeconds();
    waitUntil(filled + 120);
    disk.Unfill();
    const Outcome run = Wait(sim, out.path());
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.err.find("the game cannot save: the disk is full"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("saving: recovered"), std::string::npos) << run.out;
    // (The log shares the full disk, so its lines of that time may be lost; stderr has them.)
    EXPECT_LE(fs::file_size(data / "prefs.sqlite3"), 256u * 1024u);
    // The stored kills are the run's (the final save went through).
    const Outcome check = Myriad({"check", "--data-dir", data.string()}, out.path());
    EXPECT_EQ(check.status, 0) << check.out;
    const auto value = [](const std::string& text, const std::string& key) {
        const size_t at = text.find("\n" + key + ": ");
        return at == std::string::npos ? -1LL : std::stoll(text.substr(at + key.size() + 3));
    };
    const long long played = value(run.out, "kills") - value(run.out, "boss_kills");
    EXPECT_GT(played, 1000);
    // Nothing of the run was lost (the record and the run's own tally may part by a boss kill).
    EXPECT_GE(value(check.out, "kills"), played);
    EXPECT_LE(value(check.out, "kills"), value(run.out, "kills"));
}

TEST(SaveFault, ANewFolderOnAFullDiskIsRefusedAndLeavesNoEmptyStore) {
    ScratchDisk disk(256 * 1024);
    if (!disk) GTEST_SKIP() << disk.whyNot();
    TempDir out;
    disk.Fill();
    const fs::path data = disk.path() / "data";
    const Outcome run = Myriad({"sim", "--seconds", "10", "--data-dir", data.string()}, out.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the disk is full"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite3"));
}

TEST(SaveFault, ASecondCopyOnTheFolderIsRefusedAndSigtermSavesAndSumsUp) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(dir.path() / "first");
    fs::create_directories(dir.path() / "second");
    const std::string beat = dir.File("heartbeat");
    const pid_t first = Start({"sim", "--hours", "100", "--data-dir", data.string(), "--heartbeat", beat}, dir.path() / "first");
    // The first copy is playing (it has the lock and has beaten its first game second); however long a
    // loaded machine takes to start it, up to two minutes.
    for (int i = 0; i < 24000 && TempDir::Read(beat).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(TempDir::Read(beat).empty()) << TempDir::Read((dir.path() / "first" / "err.txt").string());

    const Outcome second = Myriad({"sim", "--seconds", "10", "--data-dir", data.string()}, dir.path() / "second");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("in use by another copy of the game (process " + std::to_string(first) + ")"), std::string::npos)
        << second.err;
    const Outcome check = Myriad({"check", "--data-dir", data.string()}, dir.path() / "second");
    EXPECT_NE(check.out.find("in_use_by: process " + std::to_string(first)), std::string::npos) << check.out;

    ::kill(first, SIGTERM);
    const Outcome run = Wait(first, dir.path() / "first");
    EXPECT_EQ(run.status, 143) << run.err;
    EXPECT_NE(run.err.find("stopped (terminated)"), std::string::npos) << run.err;
    ASSERT_NE(run.out.find("\nkills: "), std::string::npos) << run.out;
    const auto value = [](const std::string& text, const std::string& key) {
        const size_t at = text.find("\n" + key + ": ");
        return at == std::string::npos ? -1LL : std::stoll(text.substr(at + key.size() + 3));
    };
    const Outcome after = Myriad({"check", "--data-dir", data.string()}, dir.path() / "second");
    EXPECT_EQ(after.status, 0) << after.out;
    // Nothing lost: the record holds every ordinary kill of the run; it and the run's own tally may part by
    // the boss kill that was being paid when the signal came.
    EXPECT_GE(value(after.out, "kills"), value(run.out, "kills") - value(run.out, "boss_kills"));
    EXPECT_LE(value(after.out, "kills"), value(run.out, "kills"));
    EXPECT_EQ(after.out.find("in_use_by"), std::string::npos);
}

// A polite kill while the game is still starting (its store just made, the scene not yet loaded) stops
// the run before its first frame with the same save and summary as later, and leaves the folder free.
TEST(SaveFault, SigtermWhileTheGameIsStartingSavesAndSumsUp) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const pid_t sim = Start({"sim", "--hours", "100", "--data-dir", data.string()}, dir.path());
    for (int i = 0; i < 120000 && !fs::exists(data / "prefs.sqlite3"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(fs::exists(data / "prefs.sqlite3"));
    ::kill(sim, SIGTERM);
    const Outcome run = Wait(sim, dir.path());
    EXPECT_EQ(run.status, 143) << run.err;
    EXPECT_NE(run.err.find("stopped (terminated)"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("\nkills: "), std::string::npos) << run.out;
    const Outcome after = Myriad({"check", "--data-dir", data.string()}, dir.path());
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_EQ(after.out.find("in_use_by"), std::string::npos) << after.out;
}

TEST(SaveFault, AJournalLostOrDamagedAfterACrashCostsAFewSavesAtMost) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged journal" : "deleted journal");
        TempDir dir;
        const fs::path data = dir.path() / "data";
        const std::string beat = dir.File("heartbeat");
        const pid_t sim = Start({"sim", "--hours", "100", "--data-dir", data.string(), "--heartbeat", beat}, dir.path());
        // Well into the run (a thousand kills), then a crash.
        const auto kills = [&] {
            std::istringstream in(TempDir::Read(beat));
            long long seconds = -1, k = -1;
            in >> seconds >> k;
            return k;
        };
        for (int i = 0; i < 36000 && kills() < 1000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(sim, SIGKILL);
        Wait(sim, dir.path());
        const long long inMemory = kills();
        const fs::path wal = data / "prefs.sqlite3-wal";
        if (damaged) {
            if (fs::exists(wal)) std::ofstream(wal, std::ios::binary | std::ios::in | std::ios::out).write(std::string(64, '\x5a').data(), 64);
        } else {
            fs::remove(wal);
            fs::remove(data / "prefs.sqlite3-shm");
        }
        const Outcome check = Myriad({"check", "--data-dir", data.string()}, dir.path());
        EXPECT_EQ(check.status, 0) << check.out;
        const size_t at = check.out.find("\nkills: ");
        ASSERT_NE(at, std::string::npos) << check.out;
        const long long stored = std::stoll(check.out.substr(at + 8));
        // The journal is folded in every 32 pages: about four saves, some 40 game seconds of kills.
        EXPECT_GE(stored, inMemory - 60) << "in memory " << inMemory;
        // And the game goes on from it.
        EXPECT_EQ(Myriad({"sim", "--seconds", "30", "--data-dir", data.string()}, dir.path()).status, 0);
    }
}
