#include "server/storage/sqlite/SqliteStorage.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <semaphore>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace server::storage {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS leaves(path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS idx(name TEXT NOT NULL, key TEXT NOT NULL, kind INTEGER NOT NULL,
                               num REAL NOT NULL, str TEXT NOT NULL, PRIMARY KEY(name, key)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_order ON idx(name, kind, num, str, key);
)sql";

// The statements every connection prepares once.
enum Stmt {
    kSubtree, kDeleteSubtree, kDeleteLeaf, kSetLeaf, kIndexPut, kIndexDelete, kIndexClearBelow, kRangeAsc, kRangeDesc,
    kBegin, kBeginWrite, kCommit, kRollback, kCheckpoint, kStmtCount
};

constexpr const char* kSql[kStmtCount] = {
    "SELECT path, value FROM leaves WHERE path = ?1 OR (path >= ?2 AND path < ?3) ORDER BY path",
    "DELETE FROM leaves WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
    "DELETE FROM leaves WHERE path IN (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
    "INSERT INTO leaves(path, value) VALUES(?1, ?2) ON CONFLICT(path) DO UPDATE SET value = excluded.value",
    "INSERT INTO idx(name, key, kind, num, str) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(name, key) DO UPDATE SET kind = excluded.kind, num = excluded.num, str = excluded.str",
    "DELETE FROM idx WHERE name = ?1 AND key = ?2",
    "DELETE FROM idx WHERE name >= ?2 AND name < ?3",
    "SELECT key FROM idx WHERE name = ?1 AND (kind, num, str) >= (?2, ?3, ?4) AND (kind, num, str) <= (?5, ?6, ?7) "
    "ORDER BY kind, num, str, key LIMIT ?8",
    "SELECT key FROM idx WHERE name = ?1 AND (kind, num, str) >= (?2, ?3, ?4) AND (kind, num, str) <= (?5, ?6, ?7) "
    "ORDER BY kind DESC, num DESC, str DESC, key DESC LIMIT ?8",
    "BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK",
    "PRAGMA wal_checkpoint(PASSIVE)",
};

class Connection final : public Writer {
public:
    Connection(const std::string& file, const SqliteOptions& options) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StorageError("cannot open " + file + ": " + why);
        }
        // A store that cannot be set up (a read-only folder, a damaged file) closes its connection
        // again before the error leaves: a constructor that throws runs no destructor.
        try {
            SetUp(options);
        } catch (...) {
            for (sqlite3_stmt*& st : stmts_) {
                sqlite3_finalize(st);
                st = nullptr;
            }
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw;
        }
    }
    ~Connection() override {
        for (sqlite3_stmt* s : stmts_) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void SetUp(const SqliteOptions& options) {
        sqlite3_busy_timeout(db_, 5000);
        Exec("PRAGMA journal_mode=WAL");
        Exec(options.syncEveryCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        // Checkpoints run on a thread of their own (below), never inside a commit.
        Exec("PRAGMA wal_autocheckpoint=0");
        // No mapping of the file (each read transaction would map it again as it grows, and the
        // unmapping stalls every thread), and a cache that holds the hot lists.
        Exec("PRAGMA mmap_size=0");
        Exec("PRAGMA cache_size=-32768");
        Exec(kSchema);
        for (int i = 0; i < kStmtCount; ++i) {
            if (sqlite3_prepare_v3(db_, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[i], nullptr) != SQLITE_OK)
                throw StorageError(std::string("cannot prepare a statement: ") + sqlite3_errmsg(db_));
        }
    }

    void Run(Stmt which) { Step(Bound(which)); }

    std::vector<Leaf> Subtree(std::string_view path) override {
        sqlite3_stmt* s = Bound(kSubtree);
        BindRange(s, path);
        std::vector<Leaf> out;
        while (StepRow(s)) out.push_back({Text(s, 0), Text(s, 1)});
        return out;
    }

    std::vector<std::string> Range(std::string_view index, const IndexRange& range) override {
        sqlite3_stmt* s = Bound(range.fromEnd ? kRangeDesc : kRangeAsc);
        BindText(s, 1, index);
        const SortKey lowest{-1, 0, {}};
        const SortKey highest{100, 0, {}};
        BindSort(s, 2, range.from ? *range.from : lowest);
        BindSort(s, 5, range.to ? *range.to : highest);
        sqlite3_bind_int64(s, 8, range.limit == 0 ? -1 : static_cast<sqlite3_int64>(range.limit));
        std::vector<std::string> out;
        while (StepRow(s)) out.push_back(Text(s, 0));
        if (range.fromEnd) std::reverse(out.begin(), out.end());
        return out;
    }

    void DeleteSubtree(std::string_view path) override {
        sqlite3_stmt* s = Bound(kDeleteSubtree);
        BindRange(s, path);
        Step(s);
    }
    void SetLeaf(std::string_view path, std::string_view value) override {
        sqlite3_stmt* s = Bound(kSetLeaf);
        BindText(s, 1, path);
        BindText(s, 2, value);
        Step(s);
    }
    void IndexPut(std::string_view index, std::string_view key, const SortKey& sort) override {
        sqlite3_stmt* s = Bound(kIndexPut);
        BindText(s, 1, index);
        BindText(s, 2, key);
        BindSort(s, 3, sort);
        Step(s);
    }
    void IndexDelete(std::string_view index, std::string_view key) override {
        sqlite3_stmt* s = Bound(kIndexDelete);
        BindText(s, 1, index);
        BindText(s, 2, key);
        Step(s);
    }
    void IndexClearBelow(std::string_view path) override {
        sqlite3_stmt* s = Bound(kIndexClearBelow);
        BindRange(s, path);
        Step(s);
    }
    void DeleteLeaves(const std::vector<std::string>& paths) override {
        for (std::size_t at = 0; at < paths.size(); at += 8) {
            sqlite3_stmt* s = Bound(kDeleteLeaf);   // unbound places stay NULL and match nothing
            for (std::size_t i = at; i < paths.size() && i < at + 8; ++i)
                BindText(s, static_cast<int>(i - at + 1), paths[i]);
            Step(s);
        }
    }

private:
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            throw StorageError("sqlite: " + why);
        }
    }
    sqlite3_stmt* Bound(Stmt which) {
        sqlite3_stmt* s = stmts_[which];
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    static void BindText(sqlite3_stmt* s, int at, std::string_view text) {
        sqlite3_bind_text(s, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // ?1 the path itself, ?2..?3 the half-open range of the paths below it ("p/" up to "p0").
    static void BindRange(sqlite3_stmt* s, std::string_view path) {
        std::string below(path);
        below += '/';
        std::string end(path);
        end += static_cast<char>('/' + 1);
        BindText(s, 1, path);
        BindText(s, 2, below);
        BindText(s, 3, end);
    }
    static void BindSort(sqlite3_stmt* s, int at, const SortKey& key) {
        sqlite3_bind_int(s, at, key.kind);
        sqlite3_bind_double(s, at + 1, key.number);
        BindText(s, at + 2, key.text);
    }
    static std::string Text(sqlite3_stmt* s, int column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
    }
    bool StepRow(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    void Step(sqlite3_stmt* s) {
        while (StepRow(s)) {
        }
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmts_[kStmtCount] = {};
};

// Writes are committed in groups: the writer that finds no commit under way takes every write
// queued so far and commits them in one transaction; each caller returns once its write is
// committed. So many clients share one commit.
class SqliteStorage final : public Storage {
public:
    SqliteStorage(std::string file, SqliteOptions options)
        : file_(std::move(file)), options_(options), writer_(file_, options_), checkpointer_(file_, options_) {
        checkpointThread_ = std::thread([this] { Checkpoints(); });
    }
    ~SqliteStorage() override {
        {
            std::lock_guard lock(checkpointMutex_);
            stopping_ = true;
        }
        checkpointWake_.notify_all();
        checkpointThread_.join();
    }

    void Read(const std::function<void(Reader&)>& body) override {
        std::unique_ptr<Connection> connection = Take();
        connection->Run(kBegin);
        try {
            body(*connection);
            connection->Run(kCommit);
        } catch (...) {
            try { connection->Run(kRollback); } catch (...) {}
            Give(std::move(connection));
            throw;
        }
        Give(std::move(connection));
    }

    void Write(const std::function<void(Writer&)>& body) override {
        Pending mine{&body};
        std::unique_lock lock(queueMutex_);
        queue_.push_back(&mine);
        if (committing_) {
            // Woken once: when a leader has committed this write, or to lead the next group.
            lock.unlock();
            mine.wake.acquire();
            lock.lock();
        } else {
            committing_ = true;
        }
        if (!mine.done) {
            // This writer leads: it commits every write queued so far, then wakes each of them and
            // hands the lead to the first write that queued meanwhile (none waits on all commits).
            while (!mine.done) {
                std::vector<Pending*> group;
                group.swap(queue_);
                lock.unlock();
                Commit(group);
                lock.lock();
                for (Pending* p : group) {
                    p->done = true;
                    if (p != &mine) p->wake.release();
                }
            }
            if (queue_.empty()) {
                committing_ = false;
            } else {
                queue_.front()->wake.release();   // still committing_: the next leader takes over
            }
        }
        lock.unlock();
        if (mine.error) std::rethrow_exception(mine.error);
    }

private:
    struct Pending {
        const std::function<void(Writer&)>* body;
        std::exception_ptr error;
        bool done = false;
        std::binary_semaphore wake{0};
    };

    // The group runs as one transaction. When one of its writes throws, the transaction is
    // rolled back and each write runs again in a transaction of its own, so only that one fails.
    void Commit(std::vector<Pending*>& group) {
        bool together = group.size() > 1;
        if (together) {
            try {
                writer_.Run(kBeginWrite);
                for (Pending* p : group) (*p->body)(writer_);
                writer_.Run(kCommit);
            } catch (...) {
                try { writer_.Run(kRollback); } catch (...) {}
                together = false;
            }
        }
        if (!together) {
            for (Pending* p : group) {
                try {
                    writer_.Run(kBeginWrite);
                    (*p->body)(writer_);
                    writer_.Run(kCommit);
                } catch (...) {
                    p->error = std::current_exception();
                    try { writer_.Run(kRollback); } catch (...) {}
                }
            }
        }
    }

    // Copies the log into the database file now and then, off the path of the writes.
    void Checkpoints() {
        std::unique_lock lock(checkpointMutex_);
        while (!checkpointWake_.wait_for(lock, std::chrono::milliseconds(500), [&] { return stopping_; })) {
            lock.unlock();
            try {
                checkpointer_.Run(kCheckpoint);
            } catch (...) {
                // busy with a reader or the writer: the next round catches up
            }
            lock.lock();
        }
        try { checkpointer_.Run(kCheckpoint); } catch (...) {}
    }

    std::unique_ptr<Connection> Take() {
        {
            std::lock_guard lock(poolMutex_);
            if (!pool_.empty()) {
                auto c = std::move(pool_.back());
                pool_.pop_back();
                return c;
            }
        }
        return std::make_unique<Connection>(file_, options_);
    }
    void Give(std::unique_ptr<Connection> connection) {
        std::lock_guard lock(poolMutex_);
        if (pool_.size() < 64) pool_.push_back(std::move(connection));
    }

    std::string file_;
    SqliteOptions options_;
    Connection writer_;
    Connection checkpointer_;
    std::mutex queueMutex_;
    std::vector<Pending*> queue_;
    bool committing_ = false;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointThread_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> pool_;
};

}  // namespace

std::unique_ptr<Storage> OpenSqlite(const std::string& file, SqliteOptions options) {
    // No allocation statistics: they put every allocation of every connection behind one lock.
    // (Refused, harmlessly, when SQLite was already started in this process.)
    static const int unused = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)unused;
    return std::make_unique<SqliteStorage>(file, options);
}

}  // namespace server::storage
