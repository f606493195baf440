#include "engine/store/KeyValueStore.h"

#include "engine/log/Log.h"

#include <sqlite3.h>

#include <climits>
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
    if (rc == SQLITE_ROW) *out = sqlite3_column_int64(stmt, 0);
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

}  // namespace

KeyValueStore::KeyValueStore(sqlite3* db, std::string path, bool readOnly)
    : db_(db), path_(std::move(path)), readOnly_(readOnly) {}

KeyValueStore::~KeyValueStore() { Close(); }

KeyValueStore::OpenResult KeyValueStore::Open(const std::string& path, const Options& options) {
    namespace fs = std::filesystem;
    OpenResult result;
    auto fail = [&](std::string why) {
        result.error = "Cannot open the key-value store '" + path + "': " + why;
        return std::move(result);
    };
    if (path.empty()) return fail("no file name given");
    if (HasNul(path)) return fail("the file name holds a NUL character");

    std::error_code ec;
    const fs::path file(path);
    const auto status = fs::status(file, ec);
    if (fs::is_directory(status)) return fail("it is a folder, not a file");
    const bool exists = fs::exists(status);
    if (!exists && options.readOnly) return fail("the file does not exist");
    if (!exists && file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) return fail("cannot create the folder '" + file.parent_path().string() + "': " + ec.message());
    }

    // No SQLITE_OPEN_URI: the name is a plain file name, never parsed for options.
    const int flags = options.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return fail(why);
    }
    // A file without write permission opens for reading: the game can still start with its
    // progress, and every write reports its failure.
    const bool readOnly = options.readOnly || sqlite3_db_readonly(db, "main") == 1;
    if (readOnly && !options.readOnly) Log::Warning("Key-value store '{}' is read-only: nothing can be saved", path);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, path, readOnly));
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);

    // Read before anything is written: a file that is not SQLite fails here and stays untouched.
    long long count = 0;
    rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", &count);
    if (rc != SQLITE_ROW) {
        if ((rc & 0xff) == SQLITE_NOTADB) return fail("the file is not a key-value store (not an SQLite database); it was left as it is");
        if ((rc & 0xff) == SQLITE_CORRUPT) return fail("the file is damaged; it was left as it is");
        return fail(sqlite3_errmsg(db));
    }
    std::string check;
    rc = QueryText(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_ROW || check != "ok") {
        return fail("the file is damaged (" + (rc == SQLITE_ROW ? check : std::string(sqlite3_errmsg(db))) +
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
        if (QueryText(db, "PRAGMA journal_mode=WAL", &mode) != SQLITE_ROW) return fail(sqlite3_errmsg(db));
        if (QueryText(db, "PRAGMA synchronous=FULL", nullptr) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
        if (appId == 0) {
            const std::string setup =
                "BEGIN;"
                "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL) WITHOUT ROWID;"
                "PRAGMA application_id=" + std::to_string(kApplicationId) + ";"
                "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";"
                "COMMIT;";
            char* message = nullptr;
            if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
                std::string why = message != nullptr ? message : sqlite3_errmsg(db);
                sqlite3_free(message);
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return fail(why);
            }
        }
    } else if (appId == 0) {
        return fail("the file holds no key-value store yet");
    }

    if (std::string why = store->Prepare(); !why.empty()) return fail(why);
    result.store = std::move(store);
    return result;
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

bool KeyValueStore::Write(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    // Runs in autocommit mode, so the statement is its own transaction: it is committed (and
    // synced) when step returns, or rolled back as a whole when it fails.
    StatementUse use{stmt};
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        LogError(what, key);
        return false;
    }
    return true;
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
        Log::Error("Key-value store '{}': checkpoint failed: {}", path_, sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

bool KeyValueStore::SetDurable(bool durable) {
    std::lock_guard lock(mutex_);
    if (db_ == nullptr || readOnly_) return false;
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr, &message);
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
bool HasKey(std::string_view key) { return Store().HasKey(key); }
bool DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
bool DeleteAll() { return Store().DeleteAll(); }
bool Save() { return Store().Flush(); }

}  // namespace Prefs
}  // namespace engine
