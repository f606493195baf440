// The connection of FireBaseManager to a hosted JSON database: anonymous sign-in and reads and
// updates of JSON values by path. An implementation issues each request and calls its completion
// once, from any thread (a worker thread of its own as a rule); FireBaseManager carries the result
// over to the main thread.
//
// FireBaseManager::clientFactory (PlatformServices::databaseClient, scene/PlatformServices.h) makes
// the client for a database location; with no factory, or no
// location configured (online.projectID empty), the game has no client and plays offline: every
// request fails at once, and nothing pretends to be online.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct DatabaseReply {
    bool ok = false;          // completed without error
    bool cancelled = false;
    int status = 0;           // the server's status (HTTP), 0 when no answer came
    std::string error;        // the reason, when not ok (never holds a token)
    nlohmann::json value;     // the value read (Get)
    // The children of an ordered read, in the order of the reply (Query).
    std::vector<std::pair<std::string, nlohmann::json>> children;
};

// An ordered read of the children of a path: ordered by the child `orderBy`, those equal to
// `equalTo` when set, the last `limitToLast` (the highest) when set.
struct DatabaseQuery {
    std::string orderBy;
    std::optional<nlohmann::json> equalTo;
    std::optional<int> limitToLast;
};

struct SignInReply {
    bool ok = false;
    bool cancelled = false;
    std::string error;
    std::string userId;
    std::string displayName;
};

class DatabaseClient {
public:
    virtual ~DatabaseClient() = default;
    virtual void SignInAnonymously(std::function<void(SignInReply)> done) = 0;
    virtual void Get(const std::string& path, std::function<void(DatabaseReply)> done) = 0;
    // The user id of the sign-in this client keeps from an earlier run ("" when none).
    virtual std::string keptUserId() const { return {}; }
    // Updates the named children of the value at `path`, leaving the others.
    virtual void Patch(const std::string& path, const nlohmann::json& children, std::function<void(DatabaseReply)> done) = 0;
    // Replaces the value at `path` with `rawJson`, sent as it stands.
    virtual void Put(const std::string& path, const std::string& rawJson, std::function<void(DatabaseReply)> done) = 0;
    virtual void Query(const std::string& path, const DatabaseQuery& query, std::function<void(DatabaseReply)> done) = 0;
};

using DatabaseClientFactory = std::function<std::unique_ptr<DatabaseClient>(const std::string& location)>;
