// The whole backend in one object: the storage in a data folder, the rules, the database, sign-in,
// the games service and the HTTP front. myriad-server runs one; the game can run one inside
// itself on 127.0.0.1.
//
// The data folder holds "myriad.db" (SQLite, WAL; unless the store is Redis), "rules.json" (written
// from the shipped rules when missing; the operator edits it) and, for myriad-server, "requests.log".
#pragma once

#include "server/auth/Auth.h"
#include "server/db/Database.h"
#include "server/games/Games.h"
#include "server/http/HttpServer.h"
#include "server/storage/Storage.h"
#include "server/storage/redis/RedisStorage.h"

#include <memory>
#include <optional>
#include <string>

namespace server {

struct Settings {
    std::string dataDir;
    std::string rulesFile;            // "" : DATA/rules.json
    http::Limits limits;
    games::PasswordCost passwordCost;
    bool syncEveryCommit = false;     // wait for the disk on every commit
    // "" : SQLite in the data folder; "redis://HOST:PORT[,HOST:PORT...]": a single Redis or a
    // Redis Cluster shared with other servers (the data folder then holds the rules and the log).
    std::string store;
    std::string redisNamespace = "myriad";   // the start of every key (several games may share one Redis)
    int redisBuckets = 16;            // buckets of each sharded list (the same on every server)
    int redisTimeoutMs = 5000;        // the most one request waits for the store
    http::RequestLog log;             // one line per request (none: not logged)
};

// The Redis storage's settings for a store URL and the rules (which lists spread over buckets).
bool RedisOptionsFor(const Settings& settings, const rules::Rules& rules, storage::RedisOptions& out, std::string& error);

class Backend {
public:
    // Opens the store and reads the rules; the error says what is wrong (no exception).
    static std::unique_ptr<Backend> Open(const Settings& settings, std::string& error);
    ~Backend();

    // Serves on `host`:`port` (0: a free port). Returns the port, -1 when it cannot bind.
    int Start(const std::string& host, int port);
    void Stop();
    void Wait();

    db::Database& database() { return *database_; }
    auth::AuthService& auth() { return *auth_; }
    games::GamesService& games() { return *games_; }

    // The operator's commands.
    bool SetVersion(long long version, std::string& error);
    std::size_t Revoke(const std::string& uid);

private:
    Backend() = default;
    std::unique_ptr<storage::Storage> storage_;
    std::unique_ptr<db::Database> database_;
    std::unique_ptr<auth::AuthService> auth_;
    std::unique_ptr<games::GamesService> games_;
    std::unique_ptr<http::HttpServer> http_;
};

}  // namespace server
