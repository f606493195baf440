/*
 * Serves the database and the games service over HTTP, with its own connection pool, socket stream
 * and keep-alive loop around httplib's parser. An accepted socket goes through ConnectionPool to
 * process_and_close_socket, which reads one request after another through a DeadlineStream; the
 * pre-routing handler or a route then calls Handle, and Dispatch passes the request to sign-in,
 * the games service or the database. Thread-local flags carry facts about the current request
 * between stream, handlers and loop. That works because a connection stays on one thread until it
 * is closed and the loop resets the flags before each request.
 */
#include "server/http/HttpServer.h"

#include "protocol/Protocol.h"
#include "server/auth/Auth.h"
#include "server/db/Database.h"
#include "server/games/Games.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace server::http {
namespace {

using Clock = std::chrono::steady_clock;

// Set on the thread that answers connections over the limit.
thread_local bool tlsOverLimit = false;
// The start of the request being read on this thread, and whether its time ran out.
thread_local Clock::time_point tlsRequestStart;
thread_local bool tlsTimedOut = false;
// Set when the request was refused before it reached the routes (broken, too large): the
// connection is closed after the answer, as what follows on it cannot be trusted.
thread_local bool tlsCloseAfter = false;
// Set by the pre-routing handler; if it is still false in the error handler, httplib gave up on
// the request while reading it.
thread_local bool tlsRouted = false;

// Rounds up, so 0.3 ms left is a wait of 1 ms and not an early timeout. A passed deadline gives 0,
// as poll would take a negative value to mean no time limit. The cap keeps the value within int.
int MillisUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

bool WaitFor(int sock, short events, int millis) {
    pollfd p{sock, events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, millis);
    } while (rc < 0 && errno == EINTR);
    // A hang-up or socket error also counts as ready, so the caller's next recv or send reports
    // it.
    return rc > 0 && (p.revents & (events | POLLHUP | POLLERR));
}

// A connection's stream: reads are buffered and all of one request must arrive before its
// deadline; writes wait at most the request time for the client to take them.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int sock, double writeSeconds) : sock_(sock), writeMillis_(static_cast<int>(writeSeconds * 1000)) {}

    // Leaves the buffer as it is: it may already hold the start of the next request, sent right
    // behind the last one.
    void StartRequest(Clock::time_point deadline) {
        deadline_ = deadline;
        timedOut_ = false;
    }
    bool timedOut() const { return timedOut_; }
    // Such bytes have left the socket, so poll would no longer report them.
    bool buffered() const { return begin_ < end_; }

    bool is_readable() const override { return begin_ < end_ || WaitFor(sock_, POLLIN, MillisUntil(deadline_)); }
    bool is_writable() const override { return WaitFor(sock_, POLLOUT, writeMillis_); }

    ssize_t read(char* ptr, size_t size) override {
        if (begin_ == end_) {
            // The deadline is a point in time, so a client that sends a byte now and then does not
            // extend it.
            if (!WaitFor(sock_, POLLIN, MillisUntil(deadline_))) {
                timedOut_ = true;   // nothing came before the deadline
                tlsTimedOut = true;
                return -1;
            }
            ssize_t n;
            do {
                n = ::recv(sock_, buffer_, sizeof buffer_, 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0) return n;
            begin_ = 0;
            end_ = static_cast<std::size_t>(n);
        }
        const std::size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    // Sends everything unless the client takes no data for writeMillis_ or the connection fails;
    // then it returns the count sent so far, or -1 when that is nothing. The wait starts anew for
    // each piece.
    ssize_t write(const char* ptr, size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            if (!is_writable()) return done ? static_cast<ssize_t>(done) : -1;
            // Without MSG_NOSIGNAL, sending to a client that has gone would raise SIGPIPE, which
            // by default ends the process.
            const ssize_t n = ::send(sock_, ptr + done, size - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return done ? static_cast<ssize_t>(done) : -1;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(done);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(false, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    void Address(bool remote, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int rc = remote ? getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len)
                              : getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len);
        if (rc != 0) return;
        char text[INET6_ADDRSTRLEN] = {};
        if (addr.ss_family == AF_INET) {
            auto* a = reinterpret_cast<sockaddr_in*>(&addr);
            inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
            port = ntohs(a->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
            inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
            port = ntohs(a->sin6_port);
        }
        ip = text;
    }

    int sock_;
    int writeMillis_;
    Clock::time_point deadline_{};
    bool timedOut_ = false;
    char buffer_[4096];
    // The unread bytes run from begin_ up to but not including end_; equal indexes mean an empty
    // buffer.
    std::size_t begin_ = 0, end_ = 0;
};

std::string JsonError(std::string_view message) {
    return nlohmann::json{{std::string(protocol::kError), message}}.dump();
}

// A whole response written straight to the socket (for connections that never reach httplib).
void WriteRaw(int sock, int status, const char* reason, std::string_view message) {
    const std::string body = JsonError(message);
    char head[256];
    // The reason must be short enough for the head to fit in 256 bytes, since n is used as its
    // length below.
    const int n = std::snprintf(head, sizeof head,
                                "HTTP/1.1 %d %s\r\nContent-Type: application/json\r\nContent-Length: %zu\r\n"
                                "Connection: close\r\n\r\n",
                                status, reason, body.size());
    std::string all(head, static_cast<std::size_t>(n));
    all += body;
    std::size_t done = 0;
    // Gives up when the client takes nothing for 200 ms. A failed send is not reported, as the
    // callers close the connection either way.
    while (done < all.size() && WaitFor(sock, POLLOUT, 200)) {
        const ssize_t k = ::send(sock, all.data() + done, all.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (k <= 0) break;
        done += static_cast<std::size_t>(k);
    }
}

// Reads and drops what the client sent for up to `millis`, so closing does not reset the
// connection before the client has read the answer.
void Drain(int sock, int millis) {
    // One fixed end for the whole drain, so a client that goes on sending cannot prolong it. It
    // ends earlier when the client closes its side.
    const auto until = Clock::now() + std::chrono::milliseconds(millis);
    char sink[4096];
    while (WaitFor(sock, POLLIN, MillisUntil(until))) {
        const ssize_t n = ::recv(sock, sink, sizeof sink, MSG_DONTWAIT);
        if (n == 0) return;
        if (n < 0 && errno != EINTR && errno != EAGAIN) return;
    }
}

// The connections being served: one thread each, up to the limit. A connection beyond it is
// handed to one extra thread that answers 503 and closes it.
class ConnectionPool final : public httplib::TaskQueue {
public:
    // At least one connection, even for a limit of 0. The thread starts in the body because by
    // then every member it uses is initialised.
    explicit ConnectionPool(std::size_t limit) : limit_(std::max<std::size_t>(1, limit)) {
        rejecter_ = std::thread([this] { Reject(); });
    }
    ~ConnectionPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(mutex_);
        // Running and waiting connections both count: with a limit of 2, one running and one
        // queued, the next goes to the rejecter.
        if (busy_ + queue_.size() >= limit_) {
            rejects_.push_back(std::move(fn));
            rejectReady_.notify_one();
            return;
        }
        queue_.push_back(std::move(fn));
        if (idle_ == 0 && threads_.size() < limit_) threads_.emplace_back([this] { Work(); });
        ready_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            // The destructor calls this too, and a second call must not join the threads again.
            if (stopped_) return;
            stopped_ = true;
        }
        ready_.notify_all();
        rejectReady_.notify_all();
        // Joined without the lock, which the threads need in order to see stopped_ and leave.
        for (auto& t : threads_) t.join();
        rejecter_.join();
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [&] { return stopped_ || !queue_.empty(); });
            --idle_;
            // The queue is empty here only after a stop; connections still queued at a stop are
            // run first.
            if (queue_.empty()) return;
            auto fn = std::move(queue_.front());
            queue_.pop_front();
            // Counted in the same locked section as the removal, so enqueue does not miss a
            // connection on its way from queue_ to busy_.
            ++busy_;
            lock.unlock();
            fn();
            lock.lock();
            --busy_;
        }
    }
    void Reject() {
        // The queued function is of the same kind as for a served connection; this flag is what
        // makes process_and_close_socket answer 503. It holds for the thread's whole life.
        tlsOverLimit = true;
        std::unique_lock lock(mutex_);
        for (;;) {
            rejectReady_.wait(lock, [&] { return stopped_ || !rejects_.empty(); });
            if (rejects_.empty()) return;
            auto fn = std::move(rejects_.front());
            rejects_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable ready_, rejectReady_;
    std::deque<std::function<void()>> queue_, rejects_;
    std::vector<std::thread> threads_;
    std::thread rejecter_;
    std::size_t busy_ = 0, idle_ = 0;
    bool stopped_ = false;
};

const char* ReasonOf(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

}  // namespace

std::string LoggablePath(std::string_view rawTarget) {
    // The query is cut off because it can hold the auth token.
    std::string_view path = rawTarget.substr(0, rawTarget.find('?'));
    std::string out;
    for (char c : path.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        // A line break becomes \x0A, so one request stays one log line. The backslash is escaped
        // as well, so one in the path cannot pass for an escape written here.
        if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", u);
            out += esc;
        } else {
            out += c;
        }
    }
    if (path.size() > 200) out += "...";
    return out;
}

// The handlers capture `this`, so a Front must stay where it was made; HttpServer holds it by
// pointer.
class HttpServer::Front final : public httplib::Server {
public:
    Front(db::Database& database, auth::AuthService& auth, games::GamesService& games, Limits limits, RequestLog log)
        : database_(database), auth_(auth), games_(games), limits_(limits), log_(std::move(log)) {
        new_task_queue = [this] { return new ConnectionPool(limits_.maxConnections); };
        set_payload_max_length(limits_.maxBodyBytes);
        set_keep_alive_max_count(1000);
        // Matches any path, line breaks included, which "." would not; the choice by path is made
        // in Dispatch.
        const auto route = "[\\s\\S]*";
        auto handle = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
        Get(route, handle);
        Put(route, handle);
        Patch(route, handle);
        Delete(route, handle);
        Post(route, handle);
        // A request with neither a length nor chunks has no body (httplib would read to the end of
        // the connection): it is answered before any body is read.
        set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            tlsRouted = true;
            if (req.has_header("Content-Length")) {
                const std::string text = req.get_header_value("Content-Length");
                unsigned long long length = 0;
                // A sign, trailing text or a number too large for the type all fail here. The
                // length of the body is then unknown, so the connection cannot be used for another
                // request.
                auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
                if (ec != std::errc() || end != text.data() + text.size()) {
                    tlsCloseAfter = true;
                    Refuse(res, {400, "the Content-Length is not a number"});
                    return httplib::Server::HandlerResponse::Handled;
                }
                if (length > limits_.maxBodyBytes) {
                    // Refused before a byte of it is read.
                    tlsCloseAfter = true;
                    Refuse(res, {413, "the body is larger than " + std::to_string(limits_.maxBodyBytes) + " bytes"});
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
            if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) {
                // A plain GET or DELETE is answered here, not through its route. When a body is
                // announced, Unhandled below lets httplib read it and call the route.
                Handle(req, res);
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // httplib calls this for responses with a status of 400 or more, so refusals made by
        // Handle pass through it too; their body is already set and stays.
        set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (tlsTimedOut) res.status = 408;
            // In these cases part of the request may still be unread, and would be taken for the
            // start of the next one.
            if (!tlsRouted || tlsTimedOut || res.status == 413 || res.status == 414 || res.status == 431) {
                tlsCloseAfter = true;
                res.set_header("Connection", "close");
            }
            if (res.body.empty()) res.set_content(JsonError(ReasonOf(res.status)), "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }));
        // Handle already catches std::exception; this answers for what is thrown elsewhere or is
        // of another type.
        set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            res.set_content(JsonError("internal error"), "application/json");
        });
        set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            Log(req.method, LoggablePath(req.target), res.status);
        });
    }

    // Gives lines such as "GET /rank.json 200 1.25ms". The time runs from tlsRequestStart, so the
    // thread must have set that first; an empty log_ turns this off.
    void Log(std::string_view method, const std::string& path, int status) {
        if (!log_) return;
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - tlsRequestStart).count();
        char time[32];
        std::snprintf(time, sizeof time, "%.2fms", ms);
        std::string line;
        line.reserve(path.size() + 32);
        line += method.empty() ? "-" : method;
        line += ' ';
        line += path.empty() ? "-" : path;
        line += ' ';
        line += std::to_string(status);
        line += ' ';
        line += time;
        log_(line);
    }

    // httplib listens with a backlog of 5: a burst of players connecting at once would overflow it
    // and lose their first requests. Listening again on the bound socket raises it.
    void WidenBacklog() { ::listen(svr_sock_, 1024); }
    // Ends the idle waits of open connections at once (httplib says it stopped only after they end).
    void BeginStop() { stopping_ = true; }

private:
    bool process_and_close_socket(socket_t sock) override {
        // Taken on the rejecter thread alone. Reading some of the request first, then half-closing
        // and reading again, gives the client the chance to receive the 503 before the socket is
        // closed.
        if (tlsOverLimit) {
            tlsRequestStart = Clock::now();
            Drain(sock, 100);
            WriteRaw(sock, 503, "Service Unavailable", "too many connections; try again shortly");
            Log("-", "-", 503);
            ::shutdown(sock, SHUT_WR);
            Drain(sock, 200);
            ::close(sock);
            return true;
        }
        const int one = 1;
        // Sends small answers at once instead of holding them back for an acknowledgement.
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        DeadlineStream stream(sock, limits_.requestSeconds);
        const auto keepAlive = std::chrono::duration<double>(limits_.keepAliveSeconds);
        const auto requestTime = std::chrono::duration<double>(limits_.requestSeconds);
        bool ok = true;
        for (std::size_t served = 0; ok && !stopping_ && served < keep_alive_max_count_; ++served) {
            // Wait for the next request in short slices, so a stop ends idle connections at once.
            const auto idleUntil = Clock::now() + std::chrono::duration_cast<Clock::duration>(keepAlive);
            bool readable = stream.buffered();
            while (!readable && !stopping_ && Clock::now() < idleUntil)
                readable = WaitFor(sock, POLLIN, std::min(100, MillisUntil(idleUntil)));
            // Closed without an answer, as no request has begun. A client that hung up counts as
            // readable; process_request then finds the end of the stream and returns false.
            if (!readable || stopping_) break;
            // The request's time starts with its first bytes, not with the idle wait before them.
            tlsRequestStart = Clock::now();
            // The flags still hold the values of the previous request, which may have come from
            // another connection on this thread.
            tlsTimedOut = false;
            tlsCloseAfter = false;
            tlsRouted = false;
            stream.StartRequest(tlsRequestStart + std::chrono::duration_cast<Clock::duration>(requestTime));
            bool closed = false;
            // Tells httplib to announce the close in its answer: with a count of 1000 this is true
            // at served = 999.
            const bool last = served + 1 >= keep_alive_max_count_;
            ok = process_request(stream, last, closed, nullptr);
            // httplib returns false without an answer when not even the request line arrived in
            // time, so the 408 is written here. Later timeouts get theirs from the error handler.
            if (!ok && stream.timedOut()) {
                WriteRaw(sock, 408, "Request Timeout", "the request took longer than the server allows");
                Log("-", "-", 408);
            }
            if (closed || tlsCloseAfter) break;
        }
        if (tlsCloseAfter) {
            // Let the client read the answer before the unread rest of its request resets the line.
            ::shutdown(sock, SHUT_WR);
            Drain(sock, 100);
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    void Reply(httplib::Response& res, int status, const std::string& body) {
        res.status = status;
        res.set_content(body, "application/json; charset=utf-8");
    }
    void Refuse(httplib::Response& res, const db::Error& e) { Reply(res, e.status, JsonError(e.message)); }
    void Reply(httplib::Response& res, const games::Reply& r) { Reply(res, r.httpStatus, r.body.dump()); }

    // The bearer token of the games service.
    static std::string BearerToken(const httplib::Request& req) {
        const std::string header = req.get_header_value("Authorization");
        constexpr std::string_view prefix = "Bearer ";
        // The scheme is matched in this exact case. No header, another scheme or nothing after the
        // prefix all give an empty string.
        if (header.size() > prefix.size() && header.compare(0, prefix.size(), prefix) == 0)
            return header.substr(prefix.size());
        return {};
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        // The text of a StorageRefusal is sent back to the client; that of the other errors goes
        // only to the log. The general catch stays last so that the storage errors keep their own
        // statuses.
        try {
            Dispatch(req, res);
        } catch (const storage::StorageRefusal& e) {
            Reply(res, 400, JsonError(e.what()));
        } catch (const storage::StorageError& e) {
            // The store is down or too slow: the request failed, the server serves on.
            if (log_) log_(std::string("store: ") + e.what());
            Reply(res, 503, JsonError("the store is unavailable; try again shortly"));
        } catch (const std::exception& e) {
            if (log_) log_(std::string("error: ") + e.what());
            Reply(res, 500, JsonError("internal error"));
        }
    }

    // Works on the raw target rather than httplib's decoded path, because ParseRequestPath has to
    // split keys before decoding them. Each check returns on failure, so the first one that fails
    // decides the answer.
    void Dispatch(const httplib::Request& req, httplib::Response& res) {
        const std::string_view target = req.target;
        const std::size_t q = target.find('?');
        const std::string_view rawPath = target.substr(0, q);
        const std::string_view rawQuery = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
        if (rawPath.size() > limits_.maxPathBytes) {
            Refuse(res, {414, "the path is longer than " + std::to_string(limits_.maxPathBytes) + " bytes"});
            return;
        }
        if (rawPath == protocol::kAnonymousSignInRoute) {
            if (req.method != "POST") return Refuse(res, {405, "sign in with POST"});
            const auth::Credential c = auth_.SignInAnonymously();
            Reply(res, 200, nlohmann::json{{std::string(protocol::kUid), c.uid}, {std::string(protocol::kToken), c.token}}.dump());
            return;
        }
        // Whatever begins with "/games/" ends here, so it is not read as a database path.
        if (rawPath.rfind("/games/", 0) == 0) return Games(req, res, rawPath);

        db::Result<db::DbPath> path = db::ParseRequestPath(rawPath, limits_.maxPathBytes);
        if (!path.ok()) return Refuse(res, *path.error);
        db::Result<db::Query> query = db::ParseQuery(rawQuery);
        if (!query.ok()) return Refuse(res, *query.error);
        db::Database::Uid uid;
        // Without the parameter uid stays empty and goes to the database that way; a token that is
        // given but unknown is refused, not ignored.
        if (query.value.auth) {
            uid = auth_.UserOf(*query.value.auth);
            if (!uid) return Refuse(res, {401, "the token is not valid (unknown, or revoked)"});
        }
        if (req.method != "GET" && query.value.ordered())
            return Refuse(res, {400, "only a read takes orderBy and its filters"});
        db::Result<std::string> result;
        if (req.method == "GET") {
            result = database_.Get(path.value, query.value, uid);
        } else if (req.method == "DELETE") {
            result = database_.Delete(path.value, uid);
        } else if (req.method == "PUT" || req.method == "PATCH") {
            db::Result<nlohmann::json> body =
                db::ParseJsonBody(req.body, {.maxBytes = limits_.maxBodyBytes, .maxDepth = limits_.maxJsonDepth});
            if (!body.ok()) return Refuse(res, *body.error);
            result = req.method == "PUT" ? database_.Put(path.value, body.value, uid)
                                         : database_.Patch(path.value, body.value, uid);
        } else {
            return Refuse(res, {405, "the database takes GET, PUT, PATCH and DELETE"});
        }
        if (!result.ok()) return Refuse(res, *result.error);
        Reply(res, 200, result.value);
    }

    void Games(const httplib::Request& req, httplib::Response& res, std::string_view rawPath) {
        using protocol::SavedGameStatus;
        // An empty body stands for {}: opening a save then uses the default policy, while
        // registering fails for lack of a name. When this returns false, the reply has been
        // written.
        auto body = [&](nlohmann::json& out) -> bool {
            if (req.body.empty()) {
                out = nlohmann::json::object();
                return true;
            }
            db::Result<nlohmann::json> parsed =
                db::ParseJsonBody(req.body, {.maxBytes = limits_.maxBodyBytes, .maxDepth = limits_.maxJsonDepth});
            if (!parsed.ok()) {
                Reply(res, games::Failure(parsed.error->status, SavedGameStatus::BadInputError, parsed.error->message));
                return false;
            }
            out = std::move(parsed.value);
            return true;
        };
        nlohmann::json request;
        if (rawPath == protocol::kGamesRegisterRoute || rawPath == protocol::kGamesSignInRoute) {
            if (req.method != "POST") return Reply(res, games::Failure(405, SavedGameStatus::BadInputError, "use POST"));
            if (!body(request)) return;
            return Reply(res, rawPath == protocol::kGamesRegisterRoute ? games_.Register(request) : games_.SignIn(request));
        }
        if (rawPath.rfind(protocol::kGamesSavesRoute, 0) != 0)
            return Reply(res, games::Failure(404, SavedGameStatus::BadInputError, "not found"));
        std::string_view rest = rawPath.substr(protocol::kGamesSavesRoute.size());
        bool open = false;
        // "slot1/open" opens "slot1". A bare "/open" is not longer than 5, keeps its slash and
        // fails the name check.
        if (rest.size() > 5 && rest.substr(rest.size() - 5) == "/open") {
            open = true;
            rest.remove_suffix(5);
        }
        const std::string save(rest);
        if (!games::GamesService::IsValidSaveName(save))
            return Reply(res, games::Failure(400, SavedGameStatus::BadInputError,
                                             "a saved game's name is 1 to 100 letters, digits, '-' or '_'"));
        // The player comes from the token alone, so the path cannot name another player's saves.
        const std::optional<std::string> player = games_.PlayerOf(BearerToken(req));
        if (!player)
            return Reply(res, games::Failure(401, SavedGameStatus::AuthenticationError, "sign in to the games service first"));
        if (open) {
            if (req.method != "POST") return Reply(res, games::Failure(405, SavedGameStatus::BadInputError, "open with POST"));
            if (!body(request)) return;
            return Reply(res, games_.Open(*player, save, request));
        }
        if (req.method == "GET") return Reply(res, games_.Read(*player, save));
        if (req.method == "PUT") {
            if (!body(request)) return;
            return Reply(res, games_.Commit(*player, save, request));
        }
        Reply(res, games::Failure(405, SavedGameStatus::BadInputError, "a saved game takes GET, PUT and POST .../open"));
    }

    db::Database& database_;
    auth::AuthService& auth_;
    games::GamesService& games_;
    Limits limits_;
    RequestLog log_;
    // Atomic because Stop sets it from another thread while the connection threads read it.
    std::atomic<bool> stopping_{false};
};

HttpServer::HttpServer(db::Database& database, auth::AuthService& auth, games::GamesService& games, Limits limits,
                       RequestLog log)
    : front_(std::make_unique<Front>(database, auth, games, limits, std::move(log))) {}

HttpServer::~HttpServer() { Stop(); }

// Returns the port bound, which for port 0 is one the system picked, or -1 when binding failed; no
// thread is started then.
int HttpServer::Start(const std::string& host, int port) {
    int bound = -1;
    if (port == 0) {
        bound = front_->bind_to_any_port(host);
    } else if (front_->bind_to_port(host, port)) {
        bound = port;
    }
    if (bound < 0) return -1;
    front_->WidenBacklog();
    thread_ = std::thread([this] { front_->listen_after_bind(); });
    // Serving starts inside the thread; wait until it does, so a caller can connect at once.
    for (int i = 0; i < 500 && !front_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The wait ends after 500 rounds of 2 ms, about a second, so the port is returned even if
    // serving has not begun by then.
    return bound;
}

// May be called again, as the destructor does: once the thread is joined there is nothing left to
// wait for. BeginStop must come before stop(), or idle connections would sit out their keep-alive
// time.
void HttpServer::Stop() {
    if (front_) {
        front_->BeginStop();
        front_->stop();
    }
    if (thread_.joinable()) thread_.join();
}

// Blocks until the server stops listening but does not ask it to stop.
void HttpServer::Wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace server::http
