/*
 * Assembles the server from its settings. Open works in stages (data folder, rules text, store,
 * then the services on top), and the first failure fills the error text and returns null, so a
 * Backend handed to a caller has all its parts. The remaining methods forward to those parts and
 * rely on that.
 */
#include "server/Backend.h"

#include "protocol/Protocol.h"
#include "server/rules/Rules.h"
#include "server/storage/redis/RedisStorage.h"
#include "server/storage/sqlite/SqliteStorage.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace server {

bool RedisOptionsFor(const Settings& settings, const rules::Rules& rules, storage::RedisOptions& out, std::string& error) {
    if (!storage::redis::ParseUrl(settings.store, out.client.seeds, error)) return false;
    out.client.requestTimeout = std::chrono::milliseconds(settings.redisTimeoutMs);
    out.buckets = settings.redisBuckets;
    out.ns = settings.redisNamespace;
    // The indexed lists of the rules, the saved games by player and the accounts by name spread
    // over the cluster; sign-in tokens stay in the main slot (a token and its user's list of
    // tokens change together).
    out.shardedLists.clear();
    // Must run before Open moves the rules into the database, since the list names are read from
    // them here.
    for (const db::DbPath& list : rules.FixedIndexedLists()) out.shardedLists.push_back(db::StoragePath(list));
    out.shardedLists.push_back("g/saves");
    out.shardedLists.push_back("g/accounts");
    return true;
}

std::unique_ptr<Backend> Backend::Open(const Settings& settings, std::string& error) {
    namespace fs = std::filesystem;
    // The error_code overloads report file system failures here instead of throwing past Open.
    std::error_code ec;
    if (settings.dataDir.empty()) {
        error = "no data folder given";
        return nullptr;
    }
    fs::create_directories(settings.dataDir, ec);
    if (ec) {
        error = "cannot make the data folder " + settings.dataDir + ": " + ec.message();
        return nullptr;
    }
    // Just the default path is filled in when missing. A rules file named in the settings must
    // exist, so a mistyped path stops the start instead of running on the shipped rules.
    const fs::path rulesPath = settings.rulesFile.empty() ? fs::path(settings.dataDir) / "rules.json" : fs::path(settings.rulesFile);
    if (!fs::exists(rulesPath, ec)) {
        if (!settings.rulesFile.empty()) {
            error = "no rules file " + rulesPath.string();
            return nullptr;
        }
        // The stream closes at the end of this block, which flushes the text before the same file
        // is opened for reading below.
        std::ofstream out(rulesPath);
        out << rules::DefaultRulesText();
        if (!out) {
            error = "cannot write " + rulesPath.string();
            return nullptr;
        }
    }
    std::ifstream in(rulesPath);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        error = "cannot read " + rulesPath.string();
        return nullptr;
    }
    db::Result<rules::Rules> rules = rules::Rules::Parse(text.str());
    if (!rules.ok()) {
        error = rulesPath.string() + ": " + rules.error->message;
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Backend> b(new Backend());
    // Exceptions thrown while opening either store become the error text. The half-built Backend
    // is then destroyed with http_ still null.
    try {
        if (settings.store.empty()) {
            b->storage_ = storage::OpenSqlite((fs::path(settings.dataDir) / "myriad.db").string(),
                                              {.syncEveryCommit = settings.syncEveryCommit});
        } else {
            storage::RedisOptions redis;
            if (!RedisOptionsFor(settings, rules.value, redis, error)) return nullptr;
            b->storage_ = storage::OpenRedis(std::move(redis));
        }
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    // The order matters: each service takes the storage, and the HTTP server takes the three
    // services. Members are destroyed in reverse order of declaration, so the HTTP server goes
    // first and the storage last.
    b->database_ = std::make_unique<db::Database>(*b->storage_, std::move(rules.value));
    b->auth_ = std::make_unique<auth::AuthService>(*b->storage_);
    b->games_ = std::make_unique<games::GamesService>(*b->storage_, settings.passwordCost);
    b->http_ = std::make_unique<http::HttpServer>(*b->database_, *b->auth_, *b->games_, settings.limits, settings.log);
    return b;
}

Backend::~Backend() {
    // Stops serving while the services still exist; http_ is null when Open gave up early.
    if (http_) http_->Stop();
}

int Backend::Start(const std::string& host, int port) { return http_->Start(host, port); }
void Backend::Stop() { http_->Stop(); }
void Backend::Wait() { http_->Wait(); }

bool Backend::SetVersion(long long version, std::string& error) {
    // The path has the single segment "version". The error text is touched only on failure.
    db::Result<std::string> r = database_->AdminPut(db::DbPath{{std::string(protocol::kVersionPath)}}, version);
    if (!r.ok()) error = r.error->message;
    return r.ok();
}

std::size_t Backend::Revoke(const std::string& uid) { return auth_->Revoke(uid); }

}  // namespace server
