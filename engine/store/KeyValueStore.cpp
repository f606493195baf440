#include "engine/store/KeyValueStore.h"

#include "engine/log/Log.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// Marks a file as this engine's store ("MYRD"), so a foreign SQLite database is never taken over.
constexpr int kApplicationId = 0x4D595244;
// The layout of the entries table; a file written by a newer layout is refused, not rewritten.
constexpr int kSchemaVersion = 1;
constexpr const char* kMemoryPath = ":memory:";

bool HasNul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

// Runs a statement that returns at most one row and hands back its first column as text.
// Returns the SQLite result code of the step (SQLITE_ROW, SQLITE_DONE or an error).
int QueryText(sqlite3* db, const char* sql, std::string* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && out != nullptr) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        *out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    return rc;
}

int QueryInt(sqlite3* db, const char* sql, long long* out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && out != nullptr) *out = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return rc;
}

// Binds text without copying; the caller keeps it alive until the statement is reset.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Resets a statement on leaving a scope, whatever path the scope takes.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// "file:" URI of a plain path that SQLite opens as a file nobody changes (no locks, no journal).
std::string ImmutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789abcdef";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

bool Writable(const std::filesystem::path& p) { return ::access(p.c_str(), W_OK) == 0; }

std::filesystem::path FolderOf(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Why the store at `path` takes no writes, in plain words; empty when the file and its folder can
// both be written (then SQLite's own reason is all there is).
std::string ReadOnlyReason(const std::string& path) {
    if (path == kMemoryPath) return {};
    const std::filesystem::path folder = FolderOf(path);
    if (!Writable(path)) return "the file '" + path + "' is read-only (" + std::strerror(errno) + ")";
    if (!Writable(folder)) {
        return "the folder '" + folder.string() + "' is read-only (" + std::strerror(errno) +
               "): the journal beside the file cannot be written";
    }
    return {};
}

// The reason of a failed statement, in plain words: a full disk and a read-only file or folder are
// named as such, not as SQLite's "disk I/O error" or "attempt to write a readonly database".
std::string Explain(sqlite3* db, int rc, const std::string& path) {
    if (db == nullptr) return "the store is closed";
    const int primary = rc & 0xff;
    const int sys = sqlite3_system_errno(db);
    if (primary == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT) {
        return "the disk is full (" + std::string(std::strerror(sys != 0 ? sys : ENOSPC)) + ")";
    }
    if (primary == SQLITE_READONLY || sys == EROFS || sys == EACCES || sys == EPERM) {
        if (std::string why = ReadOnlyReason(path); !why.empty()) return why;
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "the file is locked by another program";
    std::string why = sqlite3_errmsg(db);
    if (sys != 0) why += std::string(" (") + std::strerror(sys) + ")";
    return why;
}

// A lock file held with flock while a store is open (Options::lockFile).
class LockFile {
public:
    // Takes the lock, or fills `error` (another process holds it) or `warning` (no lock file could
    // be made, as in a read-only folder: nothing can be saved there, so nothing is kept apart).
    bool Take(const std::string& file, std::string& error, std::string& warning) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            warning = "cannot make the lock file '" + file + "' (" + std::strerror(errno) +
                      "); a second copy of the game on this folder would not be noticed";
            return true;
        }
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            char text[32] = {};
            const ssize_t n = ::pread(fd_, text, sizeof text - 1, 0);
            std::string holder = n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
            while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
            ::close(fd_);
            fd_ = -1;
            if (why == EWOULDBLOCK) {
                error = "the data folder is in use by another copy of the game" +
                        (holder.empty() ? std::string() : " (process " + holder + ")") +
                        "; close it first (lock file '" + file + "')";
            } else {
                error = "cannot lock '" + file + "': " + std::strerror(why);
            }
            return false;
        }
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) < 0) {
            // The lock holds without the id; only the message of a second copy is poorer.
        }
        return true;
    }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    ~LockFile() {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    int fd_ = -1;
};

}  // namespace

KeyValueStore::KeyValueStore(sqlite3* db, std::string path, bool readOnly)
    : db_(db), path_(std::move(path)), readOnly_(readOnly) {}

KeyValueStore::~KeyValueStore() { Close(); }

KeyValueStore::OpenResult KeyValueStore::Open(const std::string& path, const Options& options) {
    namespace fs = std::filesystem;
    OpenResult result;
    sqlite3* db = nullptr;
    std::unique_ptr<KeyValueStore> store;
    bool created = false;   // this Open made the file: a failure removes it again
    auto fail = [&](std::string why) {
        result.error = "Cannot open the key-value store '" + path + "': " + why;
        if (store) {
            store.reset();   // closes the connection
        } else if (db != nullptr) {
            sqlite3_close_v2(db);
        }
        if (created) {
            std::error_code ec;
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix, ec);
        }
        return std::move(result);
    };
    if (path.empty()) return fail("no file name given");
    if (HasNul(path)) return fail("the file name holds a NUL character");

    std::error_code ec;
    const fs::path file(path);
    const bool memory = path == kMemoryPath;
    const auto status = fs::status(file, ec);
    if (fs::is_directory(status)) return fail("it is a folder, not a file");
    const bool exists = fs::exists(status);
    if (!exists && options.readOnly) return fail("the file does not exist");
    if (!exists && file.has_parent_path()) {
        const fs::path folder = file.parent_path();
        if (fs::exists(folder, ec) && !fs::is_directory(folder, ec)) {
            return fail("'" + folder.string() + "' is a file, not a folder");
        }
        fs::create_directories(folder, ec);
        if (ec) return fail("cannot create the folder '" + folder.string() + "': " + ec.message());
    }
    LockFile lock;
    std::string lockWarning;
    if (!options.lockFile.empty() && !memory) {
        std::string lockError;
        if (!lock.Take(options.lockFile, lockError, lockWarning)) return fail(lockError);
        if (!lockWarning.empty()) Log::Warning("Key-value store '{}': {}", path, lockWarning);
    }

    // No SQLITE_OPEN_URI: the name is a plain file name, never parsed for options.
    const int flags = options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    created = !exists && !memory;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = db != nullptr ? Explain(db, rc, path) : sqlite3_errstr(rc);
        return fail(why);
    }
    // A file (or folder) without write permission opens for reading: the game can still start with
    // its progress, and every write reports its failure.
    std::string readOnlyReason = options.readOnly ? std::string("opened for reading only") : std::string();
    if (!options.readOnly && !memory) {
        if (sqlite3_db_readonly(db, "main") == 1) {
            readOnlyReason = ReadOnlyReason(path);
            if (readOnlyReason.empty()) readOnlyReason = "the file '" + path + "' cannot be written";
        } else if (exists && !Writable(FolderOf(path))) {
            // The file could be written, its folder not: SQLite cannot make the journal beside it.
            readOnlyReason = ReadOnlyReason(path);
        }
    }
    bool readOnly = !readOnlyReason.empty();
    if (readOnly && !options.readOnly) {
        // Opened again for reading only, so that nothing tries to make a journal it cannot make.
        sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK) return fail(db != nullptr ? Explain(db, rc, path) : sqlite3_errstr(rc));
        Log::Warning("Key-value store '{}' is read-only: nothing can be saved ({})", path, readOnlyReason);
    }
    if (readOnly && !memory && (QueryInt(db, "SELECT count(*) FROM sqlite_master", nullptr) & 0xff) == SQLITE_CANTOPEN) {
        // A journalled store whose folder takes no files: SQLite cannot make the shared-memory file
        // it reads a journal with. The file is read as it stands, without the journal (which holds
        // at most the last few writes, see the header).
        sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) return fail(db != nullptr ? Explain(db, rc, path) : sqlite3_errstr(rc));
        std::error_code walEc;
        if (fs::file_size(path + "-wal", walEc) > 0 && !walEc) {
            Log::Warning("Key-value store '{}': its journal cannot be read in a folder that takes no files; the "
                         "last writes in it are not seen",
                         path);
        }
    }
    store.reset(new KeyValueStore(db, path, readOnly));
    store->readOnlyReason_ = readOnlyReason;
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);

    // Read before anything is written: a file that is not SQLite fails here and stays untouched.
    long long count = 0;
    rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", &count);
    if (rc != SQLITE_ROW) {
        if ((rc & 0xff) == SQLITE_NOTADB) return fail("the file is not a key-value store (not an SQLite database); it was left as it is");
        if ((rc & 0xff) == SQLITE_CORRUPT) return fail("the file is damaged; it was left as it is");
        return fail(Explain(db, rc, path));
    }
    std::string check;
    rc = QueryText(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_ROW || check != "ok") {
        return fail("the file is damaged (" + (rc == SQLITE_ROW ? check : Explain(db, rc, path)) +
                    "); it was left as it is");
    }
    long long appId = 0, version = 0;
    QueryInt(db, "PRAGMA application_id", &appId);
    QueryInt(db, "PRAGMA user_version", &version);
    if (appId != 0 && appId != kApplicationId) return fail("the file belongs to another application; it was left as it is");
    if (appId == 0 && count > 0) return fail("the file is an SQLite database of another kind; it was left as it is");
    if (version > kSchemaVersion) return fail("the file was written by a newer version of the game");

    if (!readOnly) {
        std::string mode;
        if ((rc = QueryText(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_ROW) return fail(Explain(db, rc, path));
        if ((rc = QueryText(db, "PRAGMA synchronous=FULL", nullptr)) != SQLITE_DONE) return fail(Explain(db, rc, path));
        // The journal stays small (see the header): folded into the file every few writes.
        const std::string bounds = "PRAGMA journal_size_limit=" + std::to_string(JOURNAL_LIMIT) + ";";
        if ((rc = sqlite3_exec(db, bounds.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(Explain(db, rc, path));
        sqlite3_wal_autocheckpoint(db, JOURNAL_PAGES);
        if (appId == 0) {
            const std::string setup =
                "BEGIN;"
                "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID;"
                "PRAGMA application_id=" + std::to_string(kApplicationId) + ";"
                "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";"
                "COMMIT;";
            char* message = nullptr;
            rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message);
            if (rc != SQLITE_OK) {
                std::string why = Explain(db, rc, path);
                sqlite3_free(message);
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return fail(why);
            }
        }
    } else if (appId == 0) {
        result.notSetUp = true;
        return fail("the file holds no key-value store yet");
    }

    if (std::string why = store->Prepare(); !why.empty()) return fail(why);
    store->lockFd_ = lock.Release();
    result.store = std::move(store);
    return result;
}

std::string KeyValueStore::WhyNotWritable(const std::string& path) { return ReadOnlyReason(path); }

long long KeyValueStore::LockHolder(const std::string& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    long long holder = 0;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        holder = n > 0 ? std::atoll(text) : 0;
        if (holder <= 0) holder = -1;
    }
    ::close(fd);
    return holder;
}

std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() {
    auto result = Open(kMemoryPath);
    if (!result) {
        // Only an out-of-memory situation gets here.
        Log::Error("{}", result.error);
        return nullptr;
    }
    return std::move(result.store);
}

std::string KeyValueStore::Prepare() {
    struct Statement {
        sqlite3_stmt** slot;
        const char* sql;
        bool write;
    };
    const Statement statements[] = {
        {&get_, "SELECT kind, value FROM entries WHERE key = ?1", false},
        {&has_, "SELECT 1 FROM entries WHERE key = ?1", false},
        {&setInt_, "INSERT OR REPLACE INTO entries (key, kind, value) VALUES (?1, 0, ?2)", true},
        {&setText_, "INSERT OR REPLACE INTO entries (key, kind, value) VALUES (?1, 1, ?2)", true},
        {&delete_, "DELETE FROM entries WHERE key = ?1", true},
        {&deleteAll_, "DELETE FROM entries", true},
    };
    for (const Statement& s : statements) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr) != SQLITE_OK) {
            return std::string("the entries table has an unexpected layout (") + sqlite3_errmsg(db_) + ")";
        }
    }
    return {};
}

void KeyValueStore::LogError(std::string_view what, std::string_view key) const {
    Log::Error("Key-value store '{}': {} '{}' failed: {}", path_, what, key,
               db_ != nullptr ? sqlite3_errmsg(db_) : "the store is closed");
}

void KeyValueStore::WriteFailed(std::string_view what, std::string_view key, std::string reason) {
    ++failedWrites_;
    writeFailing_ = true;
    Log::Error("Key-value store '{}': {} '{}' failed: {}", path_, what, key, reason);
    lastWriteError_ = std::move(reason);
}

bool KeyValueStore::Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    // Runs in autocommit mode, so the statement is its own transaction: it is committed (and
    // synced) when step returns, or rolled back as a whole when it fails.
    StatementUse use{stmt};
    if (readOnly_) {
        WriteFailed(what, key, readOnlyReason_.empty() ? "the store is read-only" : readOnlyReason_);
        return false;
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        WriteFailed(what, key, Explain(db_, rc, path_));
        return false;
    }
    writeFailing_ = false;
    return true;
}

long long KeyValueStore::FailedWrites() const {
    std::lock_guard lock(mutex_);
    return failedWrites_;
}

std::string KeyValueStore::LastWriteError() const {
    std::lock_guard lock(mutex_);
    return lastWriteError_;
}

bool KeyValueStore::WriteFailing() const {
    std::lock_guard lock(mutex_);
    return writeFailing_;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || HasNul(key)) return defaultValue;
    StatementUse use{get_};
    BindText(get_, 1, key);
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_DONE) return defaultValue;
    if (rc != SQLITE_ROW) {
        LogError("reading", key);
        return defaultValue;
    }
    if (sqlite3_column_int(get_, 0) != static_cast<int>(Kind::Int)) return defaultValue;
    const long long value = sqlite3_column_int64(get_, 1);
    if (value < INT_MIN || value > INT_MAX) {
        Log::Warning("Key-value store '{}': '{}' holds {} which is out of range for a whole number", path_, key, value);
        return defaultValue;
    }
    return static_cast<int>(value);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || HasNul(key)) return std::string(defaultValue);
    StatementUse use{get_};
    BindText(get_, 1, key);
    const int rc = sqlite3_step(get_);
    if (rc == SQLITE_DONE) return std::string(defaultValue);
    if (rc != SQLITE_ROW) {
        LogError("reading", key);
        return std::string(defaultValue);
    }
    if (sqlite3_column_int(get_, 0) != static_cast<int>(Kind::Text)) return std::string(defaultValue);
    const auto* text = static_cast<const char*>(sqlite3_column_blob(get_, 1));
    const int size = sqlite3_column_bytes(get_, 1);
    return text != nullptr ? std::string(text, static_cast<size_t>(size)) : std::string();
}

bool KeyValueStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || HasNul(key)) return false;
    StatementUse use{has_};
    BindText(has_, 1, key);
    const int rc = sqlite3_step(has_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogError("reading", key);
    return rc == SQLITE_ROW;
}

KeyValueStore::EntryKind KeyValueStore::KindOf(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || HasNul(key)) return EntryKind::None;
    StatementUse use{get_};
    BindText(get_, 1, key);
    const int rc = sqlite3_step(get_);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) LogError("reading", key);
        return EntryKind::None;
    }
    return sqlite3_column_int(get_, 0) == static_cast<int>(Kind::Int) ? EntryKind::Int : EntryKind::Text;
}

std::vector<std::string> KeyValueStore::Keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    if (db_ == nullptr) return keys;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key FROM entries ORDER BY key", -1, &stmt, nullptr) != SQLITE_OK) return keys;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
        keys.emplace_back(text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))) : "");
    }
    sqlite3_finalize(stmt);
    return keys;
}

bool KeyValueStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || HasNul(key)) {
        if (db_ == nullptr) LogError("writing", key);
        else Log::Error("Key-value store '{}': a key may not hold a NUL character", path_);
        return false;
    }
    BindText(setInt_, 1, key);
    sqlite3_bind_int64(setInt_, 2, value);
    return Write(setInt_, "writing", key);
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || HasNul(key) || HasNul(value)) {
        if (db_ == nullptr) LogError("writing", key);
        else Log::Error("Key-value store '{}': keys and texts may not hold NUL characters (key '{}')", path_, key);
        return false;
    }
    BindText(setText_, 1, key);
    BindText(setText_, 2, value);
    return Write(setText_, "writing", key);
}

bool KeyValueStore::SetStrings(std::span<const TextEntry> entries) {
    std::lock_guard lock(mutex_);
    const std::string_view first = entries.empty() ? std::string_view("(none)") : entries.front().key;
    if (db_ == nullptr) {
        LogError("writing", first);
        return false;
    }
    for (const TextEntry& e : entries) {
        if (HasNul(e.key) || HasNul(e.text)) {
            Log::Error("Key-value store '{}': keys and texts may not hold NUL characters (key '{}'); nothing of the "
                       "batch was written",
                       path_, e.key);
            return false;
        }
    }
    if (entries.empty()) return true;
    if (readOnly_) {
        WriteFailed("writing", first, readOnlyReason_.empty() ? "the store is read-only" : readOnlyReason_);
        return false;
    }
    // One transaction for the whole batch: the entries reach the file together at COMMIT, or not at
    // all. A failed statement may already have ended the transaction (SQLite rolls back on a full
    // disk); the explicit ROLLBACK covers every other case.
    auto fail = [&](std::string_view key, std::string reason) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        WriteFailed("writing", key, std::move(reason));
        return false;
    };
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(first, Explain(db_, rc, path_));
    for (const TextEntry& e : entries) {
        std::string reason;
        {
            StatementUse use{setText_};   // reset before a ROLLBACK below
            BindText(setText_, 1, e.key);
            BindText(setText_, 2, e.text);
            rc = sqlite3_step(setText_);
            if (rc != SQLITE_DONE) reason = Explain(db_, rc, path_);
        }
        if (rc != SQLITE_DONE) return fail(e.key, std::move(reason));
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(first, Explain(db_, rc, path_));
    writeFailing_ = false;
    return true;
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) {
        LogError("deleting", key);
        return false;
    }
    if (HasNul(key)) return true;  // no such key can exist
    BindText(delete_, 1, key);
    return Write(delete_, "deleting", key);
}

bool KeyValueStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) {
        LogError("deleting", "*");
        return false;
    }
    return Write(deleteAll_, "deleting", "*");
}

bool KeyValueStore::Flush() {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return false;
    if (readOnly_) return true;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error("Key-value store '{}': checkpoint failed: {}", path_, Explain(db_, rc, path_));
        return false;
    }
    return true;
}

bool KeyValueStore::SetDurable(bool durable) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || readOnly_) return false;
    char* message = nullptr;
    // Not durable: nothing syncs. The connection keeps its lock between writes (the data folder's
    // lock file keeps other copies of the game out anyway), which spares two lock calls per write.
    const char* pragmas = durable ? "PRAGMA synchronous=FULL; PRAGMA locking_mode=NORMAL"
                                  : "PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE";
    const int rc = sqlite3_exec(db_, pragmas, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        Log::Error("Key-value store '{}': cannot change how writes reach the disk: {}", path_, message ? message : sqlite3_errmsg(db_));
        sqlite3_free(message);
        return false;
    }
    return true;
}

void KeyValueStore::Close() {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr) return;
    for (sqlite3_stmt** stmt : {&get_, &has_, &setInt_, &setText_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    // Closing the last connection checkpoints the journal into the file.
    if (sqlite3_close(db_) != SQLITE_OK) {
        Log::Error("Key-value store '{}': closing failed: {}", path_, sqlite3_errmsg(db_));
        sqlite3_close_v2(db_);
    }
    db_ = nullptr;
    if (lockFd_ >= 0) {
        ::close(lockFd_);   // releases the lock
        lockFd_ = -1;
    }
}

bool KeyValueStore::IsOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

namespace Prefs {
namespace {

struct PrefsState {
    std::mutex mutex;
    KeyValueStore* installed = nullptr;
    std::unique_ptr<KeyValueStore> fallback;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

}  // namespace

void Use(KeyValueStore* store) {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    s.installed = store;
}

KeyValueStore& Store() {
    PrefsState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.installed != nullptr) return *s.installed;
    if (s.fallback == nullptr) {
        Log::Warning("No key-value store installed: preferences are kept in memory and lost when the game ends");
        s.fallback = KeyValueStore::InMemory();
    }
    return *s.fallback;
}

int GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
bool SetInt(std::string_view key, int value) { return Store().SetInt(key, value); }
std::string GetString(std::string_view key, std::string_view defaultValue) { return Store().GetString(key, defaultValue); }
bool SetString(std::string_view key, std::string_view value) { return Store().SetString(key, value); }
bool SetStrings(std::span<const KeyValueStore::TextEntry> entries) { return Store().SetStrings(entries); }
bool HasKey(std::string_view key) { return Store().HasKey(key); }
bool DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
bool DeleteAll() { return Store().DeleteAll(); }
bool Save() { return Store().Flush(); }

}  // namespace Prefs
}  // namespace engine
