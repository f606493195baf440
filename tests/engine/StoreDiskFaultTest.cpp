// The key-value store on a disk that fails: full, read-only, in the wrong shape, with a journal lost
// or damaged after a crash, and two processes on one folder. Each keeps the last good write and
// names what went wrong in plain words. The full and read-only disks are small tmpfs mounts and
// need root (they skip with a message otherwise).
#include "engine/store/KeyValueStore.h"

#include "ScratchDisk.h"
#include "TestSupport.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using engine::KeyValueStore;
using engine::LogCapture;
using engine::LogLevel;
using enginetest::ScratchDisk;
using enginetest::TempDir;

namespace fs = std::filesystem;

namespace {

// About the size of a player record with its inventory.
std::string RecordText(int n) { return "{\"killMonsterCount\":" + std::to_string(n) + ",\"pad\":\"" + std::string(4500, 'p') + "\"}"; }

// Gives -1 when the size cannot be read, which keeps a missing file apart from an empty one and
// never raises a running maximum.
long long FileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

// The old target goes first, because copy_file refuses to overwrite. If the source does not exist
// the target stays absent, so a stale copy from an earlier round cannot pass for a new one.
void CopyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::remove(to, ec);
    if (fs::exists(from)) fs::copy_file(from, to);
}

}  // namespace

TEST(StoreDiskFault, AFullDiskFailsWritesWithItsReasonKeepsTheLastGoodOneAndWritesAgainOnceThereIsRoom) {
    ScratchDisk disk(1024 * 1024);
    if (!disk) GTEST_SKIP() << disk.whyNot();
    const std::string path = disk.File("prefs.sqlite3");
    auto opened = KeyValueStore::Open(path);
    ASSERT_TRUE(opened) << opened.error;
    KeyValueStore& store = *opened.store;
    int saved = 0;
    // The same key is overwritten each time, so the store stays small and the small disk does not
    // fill by itself. 'saved' follows the number of the last accepted record.
    for (int i = 1; i <= 50; ++i) ASSERT_TRUE(store.SetString("UserInfoKey", RecordText(saved = i)));

    disk.Fill();
    LogCapture log;
    int failures = 0;
    // A write may still find room in space the store's files already hold, so successes are
    // allowed here and move 'saved' on.
    for (int i = 51; i <= 200; ++i) {
        if (store.SetString("UserInfoKey", RecordText(i))) {
            saved = i;
        } else {
            ++failures;
        }
    }
    ASSERT_GT(failures, 0) << "the disk never filled";
    EXPECT_TRUE(store.WriteFailing());
    // Nothing was refused before the disk was filled, so the store's own count has to equal the
    // one kept here.
    EXPECT_EQ(store.FailedWrites(), failures);
    EXPECT_NE(store.LastWriteError().find("the disk is full"), std::string::npos) << store.LastWriteError();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the disk is full"));
    // SQLite's own wording must not reach the log in place of the plain reason.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "disk I/O error"));
    // A refused write must leave the last accepted record readable, whole and unchanged.
    EXPECT_EQ(store.GetString("UserInfoKey"), RecordText(saved));

    // Room again: the very next write goes through, and so do the ones after it.
    disk.Unfill();
    EXPECT_TRUE(store.SetString("UserInfoKey", RecordText(1000)));
    // One success ends the failing state, without reopening the store.
    EXPECT_FALSE(store.WriteFailing());
    for (int i = 1001; i <= 1100; ++i) ASSERT_TRUE(store.SetString("UserInfoKey", RecordText(i)));
    // Closed before the second open, so the record is read back from the files and not through the
    // old connection.
    opened.store.reset();
    auto again = KeyValueStore::Open(path);
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.store->GetString("UserInfoKey"), RecordText(1100));
}

TEST(StoreDiskFault, ABatchOnAFullDiskChangesNeitherEntry) {
    ScratchDisk disk(1024 * 1024);
    if (!disk) GTEST_SKIP() << disk.whyNot();
    const std::string path = disk.File("prefs.sqlite3");
    auto opened = KeyValueStore::Open(path);
    ASSERT_TRUE(opened) << opened.error;
    KeyValueStore& store = *opened.store;
    // A known pair to fall back on: both entries must still read like this after the failed batch.
    ASSERT_TRUE(store.SetStrings({{"UserInfoKey.backup", RecordText(0)}, {"UserInfoKey", RecordText(1)}}));
    disk.Fill();
    LogCapture log;
    // Big enough that the second entry cannot fit where the first may have found room.
    const std::string big(200 * 1024, 'b');
    EXPECT_FALSE(store.SetStrings({{"UserInfoKey.backup", RecordText(1)}, {"UserInfoKey", big}}));
    EXPECT_NE(store.LastWriteError().find("the disk is full"), std::string::npos) << store.LastWriteError();
    // The backup entry comes first in the batch and could have fitted alone, so its old value
    // shows that the batch was undone as a whole.
    EXPECT_EQ(store.GetString("UserInfoKey.backup"), RecordText(0));
    EXPECT_EQ(store.GetString("UserInfoKey"), RecordText(1));
    disk.Unfill();
    EXPECT_TRUE(store.SetStrings({{"UserInfoKey.backup", RecordText(1)}, {"UserInfoKey", RecordText(2)}}));
    opened.store.reset();
    auto again = KeyValueStore::Open(path);
    ASSERT_TRUE(again) << again.error;
    EXPECT_EQ(again.store->GetString("UserInfoKey.backup"), RecordText(1));
    EXPECT_EQ(again.store->GetString("UserInfoKey"), RecordText(2));
}

// Measures two things while one record is rewritten 400 times: how large the journal grows, and
// how many rounds would be lost if the main file were all that survived.
TEST(StoreDiskFault, TheJournalStaysSmallAndTheFileAloneLagsByAFewWrites) {
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    auto opened = KeyValueStore::Open(path);
    ASSERT_TRUE(opened) << opened.error;
    opened.store->SetDurable(false);   // the same journal, without waiting for the disk
    long long largest = 0;
    int lostWorst = 0;
    for (int i = 1; i <= 400; ++i) {
        ASSERT_TRUE(opened.store->SetString("UserInfoKey", RecordText(i)));
        // The backup trails the record by one round, so each round makes two separate writes.
        ASSERT_TRUE(opened.store->SetString("UserInfoKey.backup", RecordText(i - 1)));
        largest = std::max(largest, FileSize(path + "-wal"));
        // Samples four moments, rounds 97, 194, 291 and 388. The store stays open, because closing
        // it would fold the journal into the main file and hide the lag.
        if (i % 97 == 0) {
            // A crash now, and the journal lost with it: what the main file holds by itself.
            CopyFile(path, dir.File("crash.sqlite3"));
            auto crashed = KeyValueStore::Open(dir.File("crash.sqlite3"), {.readOnly = true});
            ASSERT_TRUE(crashed) << crashed.error;
            const std::string text = crashed.store->GetString("UserInfoKey");
            // The record starts {"killMonsterCount":97, so the text after the first colon begins
            // with the number, and stoi stops at the comma. No record at all counts as round 0,
            // the largest possible loss.
            const int held = text.empty() ? 0 : std::stoi(text.substr(text.find(':') + 1));
            // In rounds, not bytes: a main file holding 92 at round 97 lags by 5.
            lostWorst = std::max(lostWorst, i - held);
        }
    }
    // The journal is folded in every JOURNAL_PAGES pages: two records a write pair, two pages each.
    EXPECT_LE(largest, (KeyValueStore::JOURNAL_PAGES + 16) * 4096LL + KeyValueStore::JOURNAL_LIMIT);
    EXPECT_LE(lostWorst, 10);
}

// Unlike a lost journal, a damaged one is still there to be read at the next open, and has to be
// recognised as bad instead of being applied.
TEST(StoreDiskFault, ADamagedJournalAfterACrashLosesOnlyTheWritesInIt) {
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    auto opened = KeyValueStore::Open(path);
    ASSERT_TRUE(opened) << opened.error;
    for (int i = 1; i <= 40; ++i) ASSERT_TRUE(opened.store->SetString("UserInfoKey", RecordText(i)));
    // The files as a crash leaves them, then the journal's frames overwritten with noise.
    const std::string crash = dir.File("crash.sqlite3");
    // Copied while the store is open; SQLite folds in and deletes the journal when the last
    // connection closes, which would leave nothing to damage.
    CopyFile(path, crash);
    CopyFile(path + "-wal", crash + "-wal");
    ASSERT_GT(FileSize(crash + "-wal"), 64);
    {
        // Opened for reading as well as writing, since writing alone would truncate the file. The
        // block closes the stream, so the noise is on file before the store opens it.
        std::fstream wal(crash + "-wal", std::ios::in | std::ios::out | std::ios::binary);
        // SQLite's journal header takes the first 32 bytes, so it stays whole while the first
        // frame's header is hit from its ninth byte on. The file still looks like a journal, but
        // its frames no longer match it.
        wal.seekp(40);
        const std::string noise(static_cast<size_t>(FileSize(crash + "-wal") - 40), '\x5a');
        wal.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    auto reopened = KeyValueStore::Open(crash);
    ASSERT_TRUE(reopened) << reopened.error;
    const std::string text = reopened.store->GetString("UserInfoKey");
    ASSERT_FALSE(text.empty());
    const int held = std::stoi(text.substr(text.find(':') + 1));
    // What had been folded into the main file survives: at least record 30 of 40.
    EXPECT_GE(held, 40 - 10);
    // The number alone could come from a half-written page; the full text shows that the record is
    // whole.
    EXPECT_EQ(text, RecordText(held));
    // The damage must not leave the store stuck: it takes new writes at once.
    EXPECT_TRUE(reopened.store->SetString("UserInfoKey", RecordText(41)));
}

// Creating a store takes space too, so here the open itself fails, and it has to clean up after
// itself.
TEST(StoreDiskFault, ANewStoreOnAFullDiskLeavesNoFileBehind) {
    ScratchDisk disk(256 * 1024);
    if (!disk) GTEST_SKIP() << disk.whyNot();
    disk.Fill();
    const std::string path = disk.File("data/prefs.sqlite3");
    fs::create_directories(disk.path() / "data");
    auto opened = KeyValueStore::Open(path);
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error.find("the disk is full"), std::string::npos) << opened.error;
    // Neither the database nor SQLite's side files may stay, so the later open, once there is
    // room, starts from nothing.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_FALSE(fs::exists(path + "-journal"));
    disk.Unfill();
    auto later = KeyValueStore::Open(path);
    ASSERT_TRUE(later) << later.error;
    EXPECT_TRUE(later.store->SetInt("IsBGM", 1));
}

TEST(StoreDiskFault, AReadOnlyDiskOpensTheStoreForReadingAndNamesTheReason) {
    ScratchDisk disk(512 * 1024);
    if (!disk) GTEST_SKIP() << disk.whyNot();
    const std::string path = disk.File("prefs.sqlite3");
    {
        // The block closes the store before the disk changes: Linux refuses to make a mount
        // read-only while a file on it is open for writing.
        auto opened = KeyValueStore::Open(path);
        ASSERT_TRUE(opened) << opened.error;
        ASSERT_TRUE(opened.store->SetString("UserInfoKey", RecordText(7)));
    }
    ASSERT_TRUE(disk.SetReadOnly(true));
    LogCapture log;
    auto opened = KeyValueStore::Open(path);
    // A disk that cannot be written is no reason to refuse the open: the player's data can still
    // be read, and the store reports the limit instead.
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_TRUE(opened.store->IsReadOnly());
    EXPECT_NE(opened.store->readOnlyReason().find("is read-only"), std::string::npos) << opened.store->readOnlyReason();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "nothing can be saved"));
    EXPECT_EQ(opened.store->GetString("UserInfoKey"), RecordText(7));
    EXPECT_FALSE(opened.store->SetString("UserInfoKey", RecordText(8)));
    EXPECT_NE(opened.store->LastWriteError().find("read-only"), std::string::npos) << opened.store->LastWriteError();
    // The refusal has to carry the store's own reason, not SQLite's raw message.
    EXPECT_FALSE(log.Contains(LogLevel::Error, "attempt to write a readonly database"));
    EXPECT_EQ(opened.store->GetString("UserInfoKey"), RecordText(7));
}

// SQLite creates its journal beside the database, so a writable file is not enough if its folder
// takes no new files. The reason has to name the folder, or the player would look at the wrong
// permissions.
TEST(StoreDiskFault, AWritableFileInAReadOnlyFolderIsNamedForItsFolder) {
    TempDir dir;
    ScratchDisk disk(256 * 1024);
    const std::string inner = dir.File("data/prefs.sqlite3");
    {
        auto opened = KeyValueStore::Open(inner);
        ASSERT_TRUE(opened) << opened.error;
        ASSERT_TRUE(opened.store->SetString("UserInfoKey", RecordText(3)));
    }
    std::string path = inner;
    // Root ignores permission bits, so for root the folder has to be a read-only disk. Other users
    // get the same effect by taking away the write bit, and need no disk.
    if (::geteuid() == 0) {
        if (!disk) GTEST_SKIP() << disk.whyNot();
        // The folder: a read-only disk; the file: the writable one from the temporary folder,
        // bound over a file of that disk.
        std::ofstream(disk.File("prefs.sqlite3")).put('\0');
        path = disk.File("prefs.sqlite3");
        // A bind mount needs an existing target, hence the one-byte file. The mounted file keeps
        // its own writable mount when the disk around it turns read-only in the next step.
        ASSERT_EQ(::mount(inner.c_str(), path.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        ASSERT_TRUE(disk.SetReadOnly(true));
    } else {
        // Files in the folder can still be listed and opened, but none can be created.
        fs::permissions(dir.path() / "data", fs::perms::owner_read | fs::perms::owner_exec);
    }
    LogCapture log;
    auto opened = KeyValueStore::Open(path);
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_TRUE(opened.store->IsReadOnly());
    EXPECT_NE(opened.store->readOnlyReason().find("folder"), std::string::npos) << opened.store->readOnlyReason();
    EXPECT_EQ(opened.store->GetString("UserInfoKey"), RecordText(3));
    EXPECT_FALSE(opened.store->SetString("UserInfoKey", RecordText(4)));
    EXPECT_NE(opened.store->LastWriteError().find("folder"), std::string::npos) << opened.store->LastWriteError();
    EXPECT_FALSE(log.Contains(LogLevel::Error, "attempt to write a readonly database"));
    // Closed before the folder is put back, so the store holds no file under the mount about to be
    // removed.
    opened.store.reset();
    // Has to happen before the destructors run: the mount sits on the scratch disk, and TempDir
    // gives write access back to its top folder, not to 'data' inside it.
    if (::geteuid() == 0) ::umount2(path.c_str(), MNT_DETACH);
    else fs::permissions(dir.path() / "data", fs::perms::owner_all);
}

TEST(StoreDiskFault, AFolderThatIsAFileAndAStoreThatIsAFolderAreRefusedByName) {
    TempDir dir;
    const std::string notAFolder = dir.Write("data", "a file where the data folder should be");
    auto inFile = KeyValueStore::Open(notAFolder + "/prefs.sqlite3");
    EXPECT_FALSE(inFile);
    EXPECT_NE(inFile.error.find("is a file, not a folder"), std::string::npos) << inFile.error;
    // The refused open must leave the file in the way as it was, neither emptied nor replaced.
    EXPECT_EQ(TempDir::Read(notAFolder), "a file where the data folder should be");

    fs::create_directories(dir.path() / "prefs.sqlite3");
    auto folder = KeyValueStore::Open(dir.File("prefs.sqlite3"));
    EXPECT_FALSE(folder);
    EXPECT_NE(folder.error.find("it is a folder, not a file"), std::string::npos) << folder.error;
    // The folder in the store's place is likewise left standing.
    EXPECT_TRUE(fs::is_directory(dir.path() / "prefs.sqlite3"));
}

TEST(StoreDiskFault, ASecondOpenWithTheSameLockFileIsRefusedWithTheHoldersProcess) {
    TempDir dir;
    const std::string path = dir.File("prefs.sqlite3");
    const std::string lock = dir.File("myriad.lock");
    auto first = KeyValueStore::Open(path, {.lockFile = lock});
    ASSERT_TRUE(first) << first.error;
    ASSERT_TRUE(first.store->SetString("UserInfoKey", RecordText(1)));

    // Another process: refused, with this process's id.
    const pid_t child = ::fork();
    // The child reports through its exit status, since a failed expectation would be recorded in
    // its own copy of the test state. It leaves with _exit, which skips destructors and exit
    // handlers, so it cannot remove the temporary folder or close the parent's store. The holder
    // it must name is its parent, hence getppid.
    if (child == 0) {
        auto second = KeyValueStore::Open(path, {.lockFile = lock});
        const bool named = !second && second.error.find("in use by another copy of the game (process " +
                                                        std::to_string(::getppid()) + ")") != std::string::npos;
        ::_exit(named ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Checks for a normal exit first, so a child that crashed does not count as a pass.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // And in this process too.
    auto same = KeyValueStore::Open(path, {.lockFile = lock});
    // Worth its own check, because POSIX record locks never conflict within one process and would
    // let this second open through.
    EXPECT_FALSE(same);
    EXPECT_NE(same.error.find("in use by another copy"), std::string::npos) << same.error;
    // The refused opens have not disturbed the holder, which still reads its record.
    EXPECT_EQ(first.store->GetString("UserInfoKey"), RecordText(1));

    // Closed, the folder is free again.
    first.store.reset();
    auto after = KeyValueStore::Open(path, {.lockFile = lock});
    ASSERT_TRUE(after) << after.error;
    EXPECT_EQ(after.store->GetString("UserInfoKey"), RecordText(1));
}
