// The HTTP front of the backend, on cpp-httplib: the database under paths ending in ".json",
// anonymous sign-in and the games service. It owns the limits on what one client can hold:
// the body size, the JSON depth, the path length, the number of connections and the time one
// request may take. Every request is logged as "METHOD PATH STATUS TIME" (the query, where a token
// travels, and the bodies, where passwords travel, are never logged).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace server::db { class Database; }
namespace server::auth { class AuthService; }
namespace server::games { class GamesService; }

namespace server::http {

struct Limits {
    std::size_t maxBodyBytes = 1 << 20;
    int maxJsonDepth = 32;
    std::size_t maxPathBytes = 1024;
    std::size_t maxConnections = 256;   // more at once are answered 503 and closed
    double requestSeconds = 10;         // from the first byte of a request to its last; then 408
    double keepAliveSeconds = 5;        // an idle connection is closed after this
};

using RequestLog = std::function<void(std::string_view line)>;

class HttpServer {
public:
    HttpServer(db::Database& database, auth::AuthService& auth, games::GamesService& games, Limits limits,
               RequestLog log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds `host`:`port` (0: a free port) and serves on a thread of its own; returns the port, or
    // -1 when the address cannot be bound.
    int Start(const std::string& host, int port);
    // Stops accepting, ends the open connections and waits for them.
    void Stop();
    // Blocks until Stop (from another thread or a signal handler's thread).
    void Wait();

private:
    class Front;
    std::unique_ptr<Front> front_;
    std::thread thread_;
};

// Replaces what a log line must not carry raw (control characters, quotes) and shortens it.
std::string LoggablePath(std::string_view rawTarget);

}  // namespace server::http
