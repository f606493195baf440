// A small client of a single Redis or a Redis Cluster on hiredis, for the Redis storage.
//
// The cluster's slot map comes from CLUSTER SLOTS; every command goes to the master of its key's
// slot. A command runs inside a Session, which keeps one connection per node for its lifetime (so
// WATCH, MULTI and EXEC meet on one connection). What the cluster says while it moves or loses a
// node (MOVED, ASK, TRYAGAIN, CLUSTERDOWN, a connection that breaks or times out) ends the attempt
// with a Retry; Client::Run starts the attempt again on a fresh session, after learning the new map
// and waiting a little, until the request's time is up. A single Redis is a cluster of one node that
// holds every slot.
#pragma once

#include "server/storage/Storage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace server::storage::redis {

struct Endpoint {
    std::string host;
    int port = 0;
    std::string Text() const { return host + ":" + std::to_string(port); }
};

// "redis://HOST:PORT[,HOST:PORT...]"; the error says what is wrong.
bool ParseUrl(std::string_view url, std::vector<Endpoint>& out, std::string& error);

struct ClientOptions {
    std::vector<Endpoint> seeds;
    std::chrono::milliseconds connectTimeout{1000};
    std::chrono::milliseconds commandTimeout{2000};
    std::chrono::milliseconds requestTimeout{5000};   // all the attempts of one Run together
    // Replicas an acknowledged write waits for (WAIT): -1 one when the slot's master has one.
    int waitReplicas = -1;
    std::chrono::milliseconds waitTimeout{2000};
};

// The slot of a key (CRC16 of its hash tag, or of the whole key), 0..16383.
int SlotOf(std::string_view key);

struct ReplyFree {
    void operator()(redisReply* r) const;
};
using Reply = std::unique_ptr<redisReply, ReplyFree>;

// The attempt cannot go on (the cluster moved a slot, a node is down, a watched key changed); the
// whole attempt runs again.
struct Retry {
    std::string why;
    int pauseMs = 0;
    bool connectionLost = false;   // the commands may or may not have run
};

class Client;

class Session {
public:
    explicit Session(Client& client);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sends the commands to the master of `key`'s slot in one round trip and returns their replies.
    // An error reply that is the cluster's (MOVED, ASK, TRYAGAIN, CLUSTERDOWN, LOADING, READONLY)
    // throws Retry; others come back as replies for the caller to read.
    std::vector<Reply> Run(std::string_view key, const std::vector<std::vector<std::string>>& commands);
    Reply RunOne(std::string_view key, const std::vector<std::string>& command);

    // Which node serves `key` now (commands for one node can share a round trip).
    std::string NodeOf(std::string_view key);
    // The replicas a write on `key`'s slot waits for.
    int ReplicasFor(std::string_view key);
    // Connections that saw WATCH are reset before they return to the pool.
    void MarkWatched(std::string_view key);

private:
    struct Held;
    Held& Node(std::string_view key);
    Client& client_;
    std::vector<std::unique_ptr<Held>> held_;
};

class Client {
public:
    explicit Client(ClientOptions options);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Runs `attempt` on fresh sessions until it returns, or throws StorageError when the request's
    // time runs out (with the last reason) or when `attempt` throws anything else.
    void Run(const std::function<void(Session&)>& attempt);

    const ClientOptions& options() const { return options_; }
    bool cluster();   // whether it is a cluster (throws Retry while no node answers: call it inside Run)
    std::vector<Endpoint> Masters();

private:
    friend class Session;
    struct Node;
    struct Map;
    std::shared_ptr<const Map> CurrentMap();
    void Refresh(const std::string& why);
    void Moved(int slot, const Endpoint& to);
    redisContext* Connect(const Endpoint& at, std::string& error) const;
    std::string Unreachable();
    Node& NodeAt(const Endpoint& at);

    ClientOptions options_;
    std::mutex mapMutex_;
    std::shared_ptr<const Map> map_;
    std::string lastError_;   // why the last refresh found no node
    std::mutex nodesMutex_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::mutex refreshMutex_;
    std::chrono::steady_clock::time_point lastRefresh_{};
};

}  // namespace server::storage::redis
