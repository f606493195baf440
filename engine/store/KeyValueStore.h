// The engine's persistent store of whole numbers and texts, one SQLite file in the data folder.
//
// Ints and texts are two kinds kept apart: GetInt of a key that holds a text gives the default, and
// the other way round; HasKey is true for either kind. Setting a key replaces whatever it held.
// Every write is one committed transaction (WAL journal, synchronous FULL): a crash can lose at most
// the write in flight, never what was written before. A write that fails (disk full, read-only file,
// the file locked by another process) is logged with its reason in plain words and returns false;
// the store stays usable, and the next write tries again (after a full disk has room again, it
// succeeds).
//
// The journal is kept small: it is folded into the main file every few writes (every
// JOURNAL_PAGES pages) and cut back to JOURNAL_LIMIT bytes, so that it never grows to fill a disk
// and the main file alone lags the last write by at most a few writes (when the journal is lost).
// A store that Open had to create and could not set up (a full disk) leaves no file behind.
// Keys and values are arbitrary UTF-8 text without NUL characters.
//
// One store is used from one thread at a time in the game (the main thread); calls are nevertheless
// serialised by a mutex, so a stray call from a worker cannot break a statement in use.
#pragma once

#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    struct Options {
        // Open an existing file for reading only: every write returns false.
        bool readOnly = false;
        // How long a write waits for another connection's lock before it gives up (and fails).
        int busyTimeoutMs = 2000;
        // A lock file held (flock, with this process's id in it) while the store is open: a second
        // Open with the same lock file, in this or another process, is refused with the id of the
        // holder. Empty: no lock. The game locks its data folder this way (one copy per folder).
        std::string lockFile;
    };

    // Journal pages after which a write folds the journal into the main file, and the size the
    // journal file is cut back to afterwards.
    static constexpr int JOURNAL_PAGES = 32;
    static constexpr long long JOURNAL_LIMIT = 64 * 1024;

    // What an entry holds.
    enum class EntryKind { None, Int, Text };

    // The outcome of Open: a store, or a clear error text naming the file.
    struct OpenResult {
        std::unique_ptr<KeyValueStore> store;
        std::string error;
        // Opened for reading, the file was an SQLite file holding nothing yet: a first start that was
        // stopped before it set up its store. The game sets it up when it opens it for writing.
        bool notSetUp = false;
        explicit operator bool() const { return store != nullptr; }
    };

    // Opens (or creates) the store in the file at `path`, creating its parent folder. A file that is
    // not a store of this kind (not SQLite, damaged, a folder) is refused and left as it is.
    static OpenResult Open(const std::string& path) { return Open(path, Options{}); }
    static OpenResult Open(const std::string& path, const Options& options);
    // Why a store at `path` could take no writes (the file, or the folder its journal goes in, is
    // read-only), in plain words; empty when both can be written. Looks, changes nothing.
    static std::string WhyNotWritable(const std::string& path);
    // The process holding the lock file (Options::lockFile) now, or 0 when nobody holds it (or the
    // file is not there). Looks, changes nothing; -1 when the holder's id is unknown.
    static long long LockHolder(const std::string& lockFile);
    // A store that lives only in memory (tests, and the fallback of Prefs).
    static std::unique_ptr<KeyValueStore> InMemory();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    EntryKind KindOf(std::string_view key) const;
    // Every key, in sorted order (for the save check).
    std::vector<std::string> Keys() const;

    bool SetInt(std::string_view key, int value);
    bool SetString(std::string_view key, std::string_view value);
    // Several texts in one transaction: every entry is written, or (on any failure, a NUL in a key or
    // a text, a closed or read-only store) none is and every key keeps what it held. A crash in the
    // middle leaves the keys as they were before the call. For texts that must never part (a
    // reward paid and the mark that it was paid). A key named twice ends with its last text.
    struct TextEntry {
        std::string_view key;
        std::string_view text;
    };
    bool SetStrings(std::span<const TextEntry> entries);
    bool SetStrings(std::initializer_list<TextEntry> entries) { return SetStrings(std::span(entries.begin(), entries.size())); }
    // True when the key is gone afterwards (also when it was never there).
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // Every write is already committed; Flush moves the journal into the main file (a checkpoint), so
    // the file alone holds everything. Returns false when that fails.
    bool Flush();
    // Whether every write reaches the disk before it returns (the default: synchronous FULL). Off, a
    // write is still one atomic transaction and survives a crash of the program (it is with the
    // system as soon as the write returns), but nothing waits for the disk: no write and no fold of
    // the journal syncs, and the file stays locked by this connection from its next write on. If the
    // machine itself goes down the last writes may be lost and the file may be damaged (the game's
    // backup and damaged-copy keeping then apply). For runs whose speed matters more than their last
    // seconds (the sim). On again, writes sync from the next one on. Returns false when the store is
    // closed, read-only or the setting failed.
    bool SetDurable(bool durable);

    // Flushes and closes the file. Afterwards reads give the defaults and writes fail (logged).
    void Close();
    bool IsOpen() const;
    // The store takes no writes (the file or its folder cannot be written, or opened read-only).
    bool IsReadOnly() const { return readOnly_; }
    // Why it takes none, in plain words ("the file ... is read-only"); empty when it does.
    const std::string& readOnlyReason() const { return readOnlyReason_; }

    // Writes that failed since the store was opened, and the reason of the last failure in plain
    // words ("the disk is full (...)"). `WriteFailing` is true from a failed write until the next
    // write that succeeds.
    long long FailedWrites() const;
    std::string LastWriteError() const;
    bool WriteFailing() const;

    // The file this store lives in (":memory:" for an in-memory store).
    const std::string& path() const { return path_; }

private:
    enum class Kind { Int = 0, Text = 1 };
    KeyValueStore(sqlite3* db, std::string path, bool readOnly);
    std::string Prepare();
    bool Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
    void LogError(std::string_view what, std::string_view key) const;
    void WriteFailed(std::string_view what, std::string_view key, std::string reason);

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string path_;
    bool readOnly_ = false;
    std::string readOnlyReason_;
    int lockFd_ = -1;
    long long failedWrites_ = 0;
    bool writeFailing_ = false;
    std::string lastWriteError_;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* has_ = nullptr;
    sqlite3_stmt* setInt_ = nullptr;
    sqlite3_stmt* setText_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
};

// The process-wide front the game uses, like an engine's player preferences. It forwards to the store
// installed with Use (the application installs the file store, tests an in-memory one). With none
// installed it falls back to an in-memory store, with a warning logged once: nothing then survives
// the process.
namespace Prefs {
// Installs `store` (not owned; it must outlive its use). nullptr goes back to the fallback.
void Use(KeyValueStore* store);
// The store in use (the fallback when none is installed).
KeyValueStore& Store();

int GetInt(std::string_view key, int defaultValue = 0);
bool SetInt(std::string_view key, int value);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
bool SetString(std::string_view key, std::string_view value);
bool SetStrings(std::span<const KeyValueStore::TextEntry> entries);
bool HasKey(std::string_view key);
bool DeleteKey(std::string_view key);
bool DeleteAll();
// Writes are committed as they happen; Save checkpoints the journal into the file.
bool Save();
}  // namespace Prefs

}  // namespace engine
