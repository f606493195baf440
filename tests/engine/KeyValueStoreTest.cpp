/*
 * Exercises the SQLite-backed store through its public calls, and steps outside them where a test
 * needs another party: raw sqlite3 connections play a foreign program or a lock holder, and forked
 * children play a program that dies. Most file tests follow one path: make a temporary folder,
 * open, write, close or die, open again and compare. LogCapture objects count the log entries a
 * failing call leaves. The tests at the end go through Prefs, whose installed store is shared
 * state, so they set it themselves before use.
 */
#include "engine/store/KeyValueStore.h"

#include "TestSupport.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;
using enginetest::TempDir;

namespace {

// Reports a failed open with the store's own error text, but only as an EXPECT, because ASSERT
// cannot be used in a function that returns a value. The pointer can therefore come back null, and
// callers follow up with ASSERT_TRUE before using it.
std::unique_ptr<KeyValueStore> OpenOrFail(const std::string& path, KeyValueStore::Options options = {}) {
    auto result = KeyValueStore::Open(path, options);
    EXPECT_TRUE(result) << result.error;
    return std::move(result.store);
}

}  // namespace

TEST(KeyValueStore, IntsAndTextsRoundTripAsSeparateKinds) {
    auto store = KeyValueStore::InMemory();
    ASSERT_TRUE(store);
    // A missing key gives the caller's default. HasKey is asked after both reads to show that
    // reading with a default does not create the key.
    EXPECT_EQ(store->GetInt("IsBGM", 7), 7);
    EXPECT_EQ(store->GetString("UserInfoKey", "none"), "none");
    EXPECT_FALSE(store->HasKey("IsBGM"));

    EXPECT_TRUE(store->SetInt("IsBGM", 1));
    EXPECT_TRUE(store->SetString("UserInfoKey", "{\"gold\":\"0\"}"));
    EXPECT_EQ(store->GetInt("IsBGM"), 1);
    EXPECT_EQ(store->GetString("UserInfoKey"), "{\"gold\":\"0\"}");

    // Asking for the other kind gives the default; both keys exist.
    EXPECT_EQ(store->GetString("IsBGM", "dflt"), "dflt");
    EXPECT_EQ(store->GetInt("UserInfoKey", -3), -3);
    EXPECT_TRUE(store->HasKey("IsBGM"));
    EXPECT_TRUE(store->HasKey("UserInfoKey"));

    // Overwriting replaces the value and, with another setter, the kind.
    EXPECT_TRUE(store->SetInt("IsBGM", 0));
    EXPECT_EQ(store->GetInt("IsBGM", 5), 0);
    EXPECT_TRUE(store->SetString("IsBGM", "yes"));
    EXPECT_EQ(store->GetString("IsBGM"), "yes");
    EXPECT_EQ(store->GetInt("IsBGM", 5), 5);

    // An empty text is a value, not a missing key.
    EXPECT_TRUE(store->SetString("empty", ""));
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "dflt"), "");

    // The ends of the int range come back unchanged only if no step between setter and getter
    // narrows the value or drops its sign.
    for (int v : {INT_MIN, -1, INT_MAX}) {
        EXPECT_TRUE(store->SetInt("edge", v));
        EXPECT_EQ(store->GetInt("edge"), v);
    }
}

TEST(KeyValueStore, DeleteKeyAndDeleteAll) {
    auto store = KeyValueStore::InMemory();
    store->SetInt("a", 1);
    store->SetString("b", "two");
    EXPECT_TRUE(store->DeleteKey("a"));
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 9), 9);
    // Deleting a key that does not exist counts as success, so callers need no HasKey check first.
    EXPECT_TRUE(store->DeleteKey("never-there"));
    EXPECT_TRUE(store->HasKey("b"));
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_TRUE(store->SetInt("a", 2));  // still usable afterwards
    EXPECT_EQ(store->GetInt("a"), 2);
}

TEST(KeyValueStore, PersistsAcrossReopenWithAnyUtf8) {
    TempDir dir;
    const std::string path = dir.File("data/nested/prefs.sqlite3");  // the folders do not exist yet
    // With pages of 4096 bytes this text cannot share one page with its key and row header, so it
    // also covers values that spill over into further pages.
    const std::string record(4096, 'x');
    const std::string korean = "현재 기기의 모든데이터가 없어지며,\n <color=red>복구가 불가능</color>합니다.";
    // Used as key and as value. It comes back whole only if texts reach SQL as data; pasted into a
    // statement, the quotes would end the literal early.
    const std::string quoted = "it's \"quoted\"; DROP TABLE entries; --";
    {
        // The inner block closes this handle before the file is opened again, so the reads below
        // come from disk and not from anything the first handle kept.
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->SetString("UserInfoKey", record));
        EXPECT_TRUE(store->SetString("닉네임", korean));
        EXPECT_TRUE(store->SetString(quoted, quoted));
        EXPECT_TRUE(store->SetInt("lastCloudLoadTick'", -42));
        EXPECT_TRUE(store->SetInt("gone", 1));
        EXPECT_TRUE(store->DeleteKey("gone"));
    }
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString("UserInfoKey"), record);
    EXPECT_EQ(store->GetString("닉네임"), korean);
    EXPECT_EQ(store->GetString(quoted), quoted);
    EXPECT_EQ(store->GetInt("lastCloudLoadTick'"), -42);
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->path(), path);
}

TEST(KeyValueStore, EveryWriteIsCommittedWithoutAClose) {
    // Durable or not, a write survives the death of the program that made it.
    for (const bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "durable" : "not durable");
        // A new folder for each round, so the second round cannot pass on data left by the first.
        TempDir dir;
        const std::string path = dir.File("prefs.sqlite3");
        // A child process writes and dies without closing or flushing anything.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child gathers its results in ok and hands them over as its exit status, because
            // a gtest failure recorded in the child's memory would never reach the parent. It also
            // opens the store itself after the fork, since an SQLite connection must not be
            // carried across one.
            auto result = KeyValueStore::Open(path);
            const bool ok = result && result.store->SetDurable(durable) &&
                            result.store->SetString("UserInfoKey", "{\"ruby\":10}") && result.store->SetInt("IsFX", 0);
            // Giving up ownership keeps the destructor from running. It goes together with _exit,
            // which skips the exit handlers and stream flushing that exit would do a second time
            // with state copied from the parent.
            result.store.release();  // never closed
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        // Waiting here ensures the child is gone before the parent opens the file. WEXITSTATUS has
        // a meaning only after WIFEXITED holds, hence the order of the checks.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetString("UserInfoKey"), "{\"ruby\":10}");
        EXPECT_EQ(store->GetInt("IsFX", 1), 0);
    }
}

TEST(KeyValueStore, ABatchSurvivesTheDeathOfTheProgramDurableOrNot) {
    for (const bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "durable" : "not durable");
        TempDir dir;
        const std::string path = dir.File("prefs.sqlite3");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto result = KeyValueStore::Open(path);
            bool ok = result && result.store->SetDurable(durable);
            // Round i writes i - 1 as the backup and i as the current text, and the first failure
            // ends the loop and turns into exit status 1.
            for (int i = 1; ok && i <= 100; ++i)
                ok = result.store->SetStrings({{"UserInfoKey.backup", std::to_string(i - 1)}, {"UserInfoKey", std::to_string(i)}});
            result.store.release();  // never closed
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        // Both texts must come from round 100. A current text of 100 beside a backup of 98 would
        // mean that half a batch had landed.
        EXPECT_EQ(store->GetString("UserInfoKey"), "100");
        EXPECT_EQ(store->GetString("UserInfoKey.backup"), "99");
    }
}

TEST(KeyValueStore, FlushLeavesEverythingInTheMainFile) {
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    store->SetString("MissionKey", "[1,2,3]");
    // The store stays open while the copy is made, so it is Flush, and not a close, that has to
    // bring the write into the main file.
    EXPECT_TRUE(store->Flush());
    // A copy of the main file alone, without its journal, holds the write.
    const std::string copy = dir.File("copy.sqlite3");
    std::filesystem::copy_file(path, copy);
    // SQLite finds a journal by the name of its database, so under the new name the original's
    // journal cannot supply the write.
    auto copied = OpenOrFail(copy);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->GetString("MissionKey"), "[1,2,3]");
}

TEST(KeyValueStore, RefusesFilesThatAreNotItsOwnAndLeavesThemAlone) {
    TempDir dir;
    std::string binary(8192, '\0');
    // A repeatable pattern that starts 7, 138, 18. An SQLite file starts with the letters "SQLite
    // format 3", so the first byte already differs.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 131 + 7) % 251);
    // The content is kept so that the file can be compared byte for byte after the refusal; reason
    // is the part of the error text that tells the kinds of refusal apart.
    struct Case { const char* name; std::string content; const char* reason; };
    const Case cases[] = {
        {"text.sqlite3", "this is my diary, not a database\n", "not an SQLite database"},
        {"binary.sqlite3", binary, "not an SQLite database"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Write(c.name, c.content);
        LogCapture capture;
        auto result = KeyValueStore::Open(path);
        EXPECT_FALSE(result) << c.name;
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        EXPECT_EQ(TempDir::Read(path), c.content) << c.name;
        // SQLite would put a write-ahead log beside the database under this name, so its absence
        // shows that the refused open left none behind.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << c.name;
    }

    // Another program's SQLite database is not taken over.
    const std::string foreign = dir.File("foreign.sqlite3");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('keep me');", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the bytes are read, so the snapshot is the finished file and no connection of
    // the test is left to interfere with the open.
    sqlite3_close(db);
    const std::string before = TempDir::Read(foreign);
    // This file is a sound SQLite database, so the refusal cannot rest on the file format as in
    // the cases above; it has to come from what the database contains.
    auto result = KeyValueStore::Open(foreign);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("another kind"), std::string::npos) << result.error;
    EXPECT_EQ(TempDir::Read(foreign), before);

    // A folder where the file should be.
    std::filesystem::create_directories(dir.path() / "folder.sqlite3");
    result = KeyValueStore::Open(dir.File("folder.sqlite3"));
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("folder"), std::string::npos) << result.error;
}

TEST(KeyValueStore, RefusesADamagedStoreAndLeavesItAlone) {
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        // 200 texts of 300 characters make at least 60,000 bytes, enough to spread the table over
        // many pages. The remainder by 26 keeps the fill character between 'a' and 'z'.
        for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(300, static_cast<char>('a' + i % 26)));
    }
    // Read only after the block above has closed the store, so that the main file holds the rows
    // and the later comparison is against a file at rest.
    std::string bytes = TempDir::Read(path);
    // Ensures that bytes 4096 to 4295, overwritten below, lie inside the file. The first page with
    // the SQLite header stays intact, so the file still looks like a database and the damage must
    // be found further in.
    ASSERT_GT(bytes.size(), 3u * 4096u);
    // Scribble over the second page, where the table's pages begin.
    for (size_t i = 4096; i < 4096 + 200; ++i) bytes[i] = static_cast<char>(0xA5);
    dir.Write("prefs.sqlite3", bytes);

    auto result = KeyValueStore::Open(path);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("damaged"), std::string::npos) << result.error;
    // Compared with the damaged bytes, not the earlier ones: a refused open must not attempt a
    // repair either.
    EXPECT_EQ(TempDir::Read(path), bytes);
}

TEST(KeyValueStore, AFailedWriteReturnsFalseAndTheStoreStaysUsable) {
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    // With no busy timeout a write that meets a lock fails at once instead of waiting for the lock
    // holder, which in this test would not let go in the meantime.
    auto store = OpenOrFail(path, {.busyTimeoutMs = 0});
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("UserInfoKey", "before"));

    // Another connection holds the write lock: the write fails, is logged, and changes nothing.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Takes the lock without writing anything, so the COMMIT below only releases it and any change
    // seen afterwards would have come from the store.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture capture;
        EXPECT_FALSE(store->SetString("UserInfoKey", "during"));
        EXPECT_FALSE(store->SetInt("IsBGM", 1));
        // Two writes fail in this block, and exactly one error names this key.
        EXPECT_EQ(capture.Count(LogLevel::Error, "UserInfoKey"), 1);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, path));
    }
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(store->GetString("UserInfoKey"), "before");
    EXPECT_FALSE(store->HasKey("IsBGM"));
    // The same handle writes again once the lock is gone; no reopen is needed after a failure.
    EXPECT_TRUE(store->SetString("UserInfoKey", "after"));
    EXPECT_EQ(store->GetString("UserInfoKey"), "after");

    // A read-only handle reads what is there and refuses every write.
    auto reader = OpenOrFail(path, {.readOnly = true});
    ASSERT_TRUE(reader);
    // The writing handle is still open, so this also shows a reader seeing the commits of a live
    // writer.
    EXPECT_EQ(reader->GetString("UserInfoKey"), "after");
    LogCapture capture;
    EXPECT_FALSE(reader->SetString("UserInfoKey", "x"));
    EXPECT_FALSE(reader->DeleteKey("UserInfoKey"));
    EXPECT_FALSE(reader->DeleteAll());
    // Three refused calls leave three errors, so the deletes are reported as well as the set.
    EXPECT_EQ(capture.Count(LogLevel::Error), 3);
    EXPECT_EQ(reader->GetString("UserInfoKey"), "after");
}

// A batch is one transaction: all of its texts land, or none. The failure in the middle of one is
// made by a trigger of another connection that refuses one key.
TEST(KeyValueStore, ABatchOfTextsIsWrittenWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    auto store = OpenOrFail(path, {.busyTimeoutMs = 0});
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("UserInfoKey", "ruby 10"));
    ASSERT_TRUE(store->SetString("MissionKey", "lv 0"));

    using Entry = KeyValueStore::TextEntry;
    // Two entries replace existing texts and the third adds a new key, so one batch covers both
    // ways of writing.
    const Entry claim[] = {{"UserInfoKey", "ruby 20"}, {"MissionKey", "lv 1"}, {"UserInfoKey.backup", "ruby 10"}};
    ASSERT_TRUE(store->SetStrings(claim));
    EXPECT_EQ(store->GetString("UserInfoKey"), "ruby 20");
    EXPECT_EQ(store->GetString("MissionKey"), "lv 1");
    EXPECT_EQ(store->GetString("UserInfoKey.backup"), "ruby 10");
    EXPECT_TRUE(store->SetStrings({}));   // nothing to write is no failure

    // The second statement of the batch fails: the first one is taken back.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // The trigger is stored in the database itself, so it also fires for the store's connection.
    // ABORT undoes only the statement that failed and leaves the transaction open, so the entry
    // written before it disappears only if the store rolls back. The SQL relies on the table being
    // called entries and its column key.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON entries WHEN NEW.key = 'MissionKey' "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture capture;
        // The order matters: the trigger lets the first entry through and refuses the second.
        // Finding "ruby 20" afterwards, and not "ruby 30", is what proves the rollback.
        const Entry next[] = {{"UserInfoKey", "ruby 30"}, {"MissionKey", "lv 2"}};
        EXPECT_FALSE(store->SetStrings(next));
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "MissionKey"));
        // Set by the failed batch and still set when asked later; the check after the last batch
        // shows that a successful write clears it.
        EXPECT_TRUE(store->WriteFailing());
    }
    EXPECT_EQ(store->GetString("UserInfoKey"), "ruby 20");
    EXPECT_EQ(store->GetString("MissionKey"), "lv 1");
    // Dropped before the lock is tried, or the next batch could fail because of the trigger and
    // not the lock, and the last batch could not succeed.
    ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);

    // Another connection holds the write lock: the batch cannot begin, nothing changes.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture capture;
        const Entry next[] = {{"UserInfoKey", "ruby 30"}, {"MissionKey", "lv 2"}};
        EXPECT_FALSE(store->SetStrings(next));
    }
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // A NUL anywhere refuses the batch before anything is written; the store goes on.
    {
        LogCapture capture;
        // The length is given because a plain literal would end at the NUL and yield "lv". The
        // five characters are l, v, NUL, a space and 3; the space keeps the digit from being read
        // as part of the octal escape.
        const std::string withNul("lv\0 3", 5);
        // The bad text comes second, so the unchanged first key shows that the valid entry ahead
        // of it was not kept.
        const Entry bad[] = {{"UserInfoKey", "ruby 40"}, {"MissionKey", withNul}};
        EXPECT_FALSE(store->SetStrings(bad));
        EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    }
    EXPECT_EQ(store->GetString("UserInfoKey"), "ruby 20");

    // The store works on, and a key named twice ends with its last text; all of it survives a reopen.
    const Entry last[] = {{"UserInfoKey", "ruby 50"}, {"MissionKey", "lv 2"}, {"MissionKey", "lv 3"}};
    // Entries take effect in the order given: MissionKey becomes "lv 2" and then "lv 3" within the
    // same transaction.
    ASSERT_TRUE(store->SetStrings(last));
    EXPECT_FALSE(store->WriteFailing());
    // Closes the writer, so the values below are read by a new handle from the file.
    store.reset();
    auto again = OpenOrFail(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetString("UserInfoKey"), "ruby 50");
    EXPECT_EQ(again->GetString("MissionKey"), "lv 3");

    // A read-only handle refuses a batch like any write.
    auto reader = OpenOrFail(path, {.readOnly = true});
    LogCapture capture;
    // The same batch succeeded on the writable handle, so only the read-only mode can be the cause
    // of this refusal.
    EXPECT_FALSE(reader->SetStrings(last));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

TEST(KeyValueStore, AReadOnlyFileOpensForReadingAndRefusesWrites) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        store->SetInt("IsBGM", 1);
    }
    // Replaces all permission bits, leaving the owner's read bit alone. It has to follow the close
    // above, since POSIX checks permissions when a file is opened and a handle already open could
    // go on writing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // Created before the open because the warning is given during it.
    LogCapture capture;
    // No readOnly option is passed: the store falls back to reading by itself and says so in a
    // warning, where a failed open would have lost access to the saved values.
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "read-only"));
    EXPECT_EQ(store->GetInt("IsBGM"), 1);
    EXPECT_FALSE(store->SetInt("IsBGM", 0));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "IsBGM"));
    // Even a change of the durability setting is refused here, though the same call succeeds on
    // the writable stores above.
    EXPECT_FALSE(store->SetDurable(false));
    EXPECT_EQ(store->GetInt("IsBGM"), 1);
}

TEST(KeyValueStore, RefusesNulAndWorksAfterClose) {
    auto store = KeyValueStore::InMemory();
    LogCapture capture;
    // The explicit length of 3 keeps the NUL and the b; without it the view would stop after the
    // a. Key and value are tried in turn, since a NUL in either must be refused.
    EXPECT_FALSE(store->SetString(std::string_view("a\0b", 3), "v"));
    EXPECT_FALSE(store->SetString("k", std::string_view("a\0b", 3)));
    EXPECT_FALSE(store->HasKey("k"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);

    store->SetInt("k", 3);
    store->Close();
    EXPECT_FALSE(store->IsOpen());
    // The stored 3 is out of reach after Close: reads act as if the store were empty and give the
    // default, and writes fail.
    EXPECT_EQ(store->GetInt("k", 11), 11);
    EXPECT_FALSE(store->HasKey("k"));
    EXPECT_FALSE(store->SetInt("k", 4));
    store->Close();  // twice is harmless
}

TEST(Prefs, ForwardsToTheInstalledStore) {
    auto store = KeyValueStore::InMemory();
    // Passes a plain pointer, so the test keeps ownership and must keep the store alive while it
    // is installed.
    engine::Prefs::Use(store.get());
    EXPECT_TRUE(engine::Prefs::SetInt("IsFX", 0));
    EXPECT_TRUE(engine::Prefs::SetString("ActiveBuffKey", "{}"));
    // Asked of the store directly, which proves that the write went there and not to some store of
    // Prefs' own.
    EXPECT_EQ(store->GetInt("IsFX", 1), 0);
    EXPECT_EQ(engine::Prefs::GetString("ActiveBuffKey"), "{}");
    const KeyValueStore::TextEntry both[] = {{"UserInfoKey", "{}"}, {"MissionKey", "[]"}};
    EXPECT_TRUE(engine::Prefs::SetStrings(both));
    EXPECT_EQ(store->GetString("MissionKey"), "[]");
    EXPECT_TRUE(engine::Prefs::HasKey("IsFX"));
    EXPECT_TRUE(engine::Prefs::DeleteKey("IsFX"));
    EXPECT_FALSE(store->HasKey("IsFX"));
    EXPECT_TRUE(engine::Prefs::Save());
    EXPECT_TRUE(engine::Prefs::DeleteAll());
    EXPECT_FALSE(store->HasKey("ActiveBuffKey"));
    // Uninstalled before the local store is destroyed, so that later Prefs calls do not reach a
    // dead object.
    engine::Prefs::Use(nullptr);
}

TEST(Prefs, FallsBackToMemoryWithOneWarning) {
    // Removes any store installed earlier, so the calls below have to use the fallback.
    engine::Prefs::Use(nullptr);
    LogCapture capture;
    EXPECT_TRUE(engine::Prefs::SetInt("IsBGM", 0));
    EXPECT_EQ(engine::Prefs::GetInt("IsBGM", 1), 0);
    EXPECT_TRUE(engine::Prefs::SetString("x", "y"));
    // Three calls have used the fallback by now, yet at most one may have warned. None is accepted
    // too, as when the warning was already given before this capture began.
    EXPECT_LE(capture.Count(LogLevel::Warning, "in memory"), 1);
    // SQLite's own name for a database that lives in memory only.
    EXPECT_EQ(engine::Prefs::Store().path(), ":memory:");
}
