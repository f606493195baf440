/*
 * Runs database reads, writes and an anonymous sign-in as HTTP requests and hands each answer to a
 * callback. A public method builds a Call on the caller's thread, with a `then` that turns the raw
 * answer into a reply, and Enqueue puts it in a shared queue. Worker threads, each with its own
 * connection, take calls from the front and run `then` themselves, while a watchdog thread cuts
 * off requests past their deadline. One mutex guards the queue, the stop flag, the workers' state
 * and the credential; it is not recursive, so it is released before a callback runs.
 */
#include "online/HttpDatabaseClient.h"

#include "protocol/Protocol.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// Works on bytes, not characters, so a UTF-8 letter becomes several %XX groups. A '.' is encoded
// too: "a.b" gives "a%2Eb", and a key's own dot cannot be taken for the start of the suffix
// EncodePath adds.
std::string Encode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned on purpose: where char is signed, a byte above 127 would be negative and `c >> 4`
    // would index before the table.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: a space is 32, so 32 >> 4 = 2 and 32 & 15 = 0 give "%20".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Each key of a path, percent-encoded ("rank/UID" -> "/rank/UID.json").
std::string EncodePath(const std::string& path) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string key = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty keys are dropped, so "/a//b/" and "a/b" name the same target.
        if (!key.empty()) out += "/" + Encode(key);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out + std::string(protocol::kJsonSuffix);
}

// The reason of a refused request, from the server's JSON error.
std::string ErrorOf(int status, const std::string& body) {
    std::string why = "HTTP " + std::to_string(status);
    // With exceptions off, text that is not JSON gives a discarded value, which is not an object;
    // the reason is then the bare status, such as "HTTP 502".
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_object() && j.contains(protocol::kError) && j[std::string(protocol::kError)].is_string())
        why += ": " + j[std::string(protocol::kError)].get<std::string>();
    return why;
}

}  // namespace

struct HttpDatabaseClient::Call {
    std::string method, target, body;
    // status 0: no answer; `error` then says why.
    std::function<void(int status, const std::string& body, const std::string& error)> then;
};

// `busy`, `expired` and `deadline` are shared with the watchdog and the destructor, so they are
// touched under `mutex_` once the threads run. The httplib client is used by its own worker
// without the lock; other threads call only stop() on it.
struct HttpDatabaseClient::Worker {
    std::unique_ptr<httplib::Client> client;
    std::thread thread;
    bool busy = false;
    bool expired = false;
    Clock::time_point deadline;
};

HttpDatabaseClient::HttpDatabaseClient(std::string baseUrl, HttpClientOptions options)
    : baseUrl_(std::move(baseUrl)), options_(std::move(options)) {
    // Both strings must be there for the credential to count. A missing file, broken JSON or a
    // field of another type leaves `uid_` and `token_` empty, and the client starts without a
    // sign-in.
    if (!options_.credentialFile.empty()) {
        std::ifstream in(options_.credentialFile);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json kept = nlohmann::json::parse(text.str(), nullptr, false);
        if (kept.is_object() && kept.value(std::string(protocol::kUid), nlohmann::json()).is_string() &&
            kept.value(std::string(protocol::kToken), nlohmann::json()).is_string()) {
            uid_ = kept[std::string(protocol::kUid)].get<std::string>();
            token_ = kept[std::string(protocol::kToken)].get<std::string>();
            ::chmod(options_.credentialFile.c_str(), 0600);   // owner only, whatever made it
        }
    }
    // Splits seconds into the whole seconds and microseconds httplib takes: 2.5 gives 2 and
    // 500000.
    const auto seconds = [](double s) {
        return std::make_pair(static_cast<time_t>(s), static_cast<time_t>((s - static_cast<time_t>(s)) * 1e6));
    };
    // At least one worker is made even if the options ask for zero or fewer, or queued calls would
    // never run.
    for (int i = 0; i < std::max(1, options_.workers); ++i) {
        auto w = std::make_unique<Worker>();
        w->client = std::make_unique<httplib::Client>(baseUrl_);
        auto [cs, cu] = seconds(options_.connectSeconds);
        auto [rs, ru] = seconds(options_.requestSeconds);
        w->client->set_connection_timeout(cs, cu);
        w->client->set_read_timeout(rs, ru);
        w->client->set_write_timeout(rs, ru);
        w->client->set_keep_alive(true);
        w->client->set_tcp_nodelay(true);
        workers_.push_back(std::move(w));
    }
    // Threads start only after `workers_` is complete: the watchdog walks the vector, which must
    // not grow under it. Each thread gets the Worker's own address, which stays put because the
    // vector holds pointers.
    for (auto& w : workers_) w->thread = std::thread([this, worker = w.get()] { Work(*worker); });
    watchdog_ = std::thread([this] { Watch(); });
}

// Closes in a fixed order: stop new work, cut off running requests, join the threads, then fail
// what was still queued. Requests under way report from their worker before join returns; the
// queued ones report here, on the destroying thread. All callbacks have thus run before the
// members go, which the sign-in's callback needs because it uses `this`.
HttpDatabaseClient::~HttpDatabaseClient() {
    std::deque<std::unique_ptr<Call>> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Taking the queue in the same locked step as the stop flag means no worker can start one
        // of these calls, so each is reported once.
        left.swap(queue_);
        for (auto& w : workers_)
            if (w->busy) w->client->stop();
    }
    ready_.notify_all();
    watchWake_.notify_all();
    for (auto& w : workers_) w->thread.join();
    watchdog_.join();
    for (auto& call : left) call->then(0, {}, "the client was closed");
}

std::string HttpDatabaseClient::uid() const {
    std::lock_guard lock(mutex_);
    return uid_;
}

// Takes ownership of the call. Once the client is stopping, the call fails at once on the caller's
// own thread, outside the lock.
void HttpDatabaseClient::Enqueue(std::unique_ptr<Call> call) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back(std::move(call));
            ready_.notify_one();
            return;
        }
    }
    call->then(0, {}, "the client was closed");
}

void HttpDatabaseClient::Work(Worker& worker) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is tested under the lock, so a call queued before the wait begins is not
        // missed, and a wake-up without work goes back to waiting.
        ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::unique_ptr<Call> call = std::move(queue_.front());
        queue_.pop_front();
        worker.busy = true;
        worker.expired = false;
        // The time runs from here, not from Enqueue, so waiting in the queue does not count, but
        // connecting does. httplib's own read timeout applies to each wait for data, so a server
        // that trickles bytes could outlast it; this deadline bounds the whole request.
        worker.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(options_.requestSeconds));
        // The lock is dropped for the network call; otherwise one slow request would block the
        // other workers, new calls and the watchdog that has to end it.
        lock.unlock();
        watchWake_.notify_one();
        // Starts as a failed result, so a method that matches none of the branches is reported as
        // no answer.
        httplib::Result result{nullptr, httplib::Error::Unknown};
        const char* type = "application/json";
        if (call->method == "GET") result = worker.client->Get(call->target.c_str());
        else if (call->method == "PUT") result = worker.client->Put(call->target.c_str(), call->body, type);
        else if (call->method == "PATCH") result = worker.client->Patch(call->target.c_str(), call->body, type);
        else if (call->method == "POST") result = worker.client->Post(call->target.c_str(), call->body, type);
        lock.lock();
        // Read in the same locked step that clears `busy`. After that the watchdog leaves this
        // worker alone, and `expired` tells a time-out from other failures.
        const bool expired = worker.expired;
        worker.busy = false;
        lock.unlock();
        // The result decides, not `expired`: an answer that arrived just as the time ran out is
        // still delivered.
        if (result) {
            // Only 200 counts as success here; any other status, 201 or 204 included, gets an
            // error text from ErrorOf.
            call->then(result->status, result->body, result->status == 200 ? "" : ErrorOf(result->status, result->body));
        } else {
            call->then(0, {}, expired ? "the server did not answer in time" : "no answer: " + httplib::to_string(result.error()));
        }
        lock.lock();
    }
}

// Stops a request that has run past its time; the worker then reports the failure.
void HttpDatabaseClient::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Wakes at least every 50 ms, so with the default 8 seconds a request is stopped at about
        // 8.05 seconds at the latest, plus scheduling. A false wake-up only causes an extra look.
        watchWake_.wait_for(lock, std::chrono::milliseconds(50));
        const auto now = Clock::now();
        for (auto& w : workers_) {
            if (w->busy && !w->expired && now >= w->deadline) {
                // Set before stop() and under the lock, so the worker sees the reason when its
                // request returns, and stop() is called once per request.
                w->expired = true;
                w->client->stop();
            }
        }
    }
}

// The token is read when the call is built, not when it is sent: a request queued before the
// sign-in finishes goes out without one. `query` must come in already encoded. For path "a/b",
// query "x=1" and token "T" the result ends in "?x=1&", the auth parameter's name and "=T".
std::string HttpDatabaseClient::Target(const std::string& path, std::string query) const {
    std::string target = EncodePath(path);
    std::string token;
    {
        std::lock_guard lock(mutex_);
        token = token_;
    }
    if (!token.empty()) query += (query.empty() ? "" : "&") + std::string(protocol::kAuthParam) + "=" + Encode(token);
    if (!query.empty()) target += "?" + query;
    return target;
}

// Memory is updated first, so later requests carry the token even when the file cannot be written;
// a failed write is not reported and costs only the sign-in of the next run.
void HttpDatabaseClient::Keep(const std::string& uid, const std::string& token) {
    {
        std::lock_guard lock(mutex_);
        uid_ = uid;
        token_ = token;
    }
    if (options_.credentialFile.empty()) return;
    // Written beside, then moved over the old one: a crash leaves the old credential or the new.
    const std::string temp = options_.credentialFile + ".new";
    // The mode given to open counts only when the file is created; the fchmod after it also covers
    // a ".new" left over with wider rights.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::fchmod(fd, 0600);
    const std::string text = nlohmann::json{{std::string(protocol::kUid), uid}, {std::string(protocol::kToken), token}}.dump();
    // A short write counts as a failure, and fsync puts the bytes on disk before the rename can
    // make them the current file.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temp.c_str(), options_.credentialFile.c_str()) != 0) std::remove(temp.c_str());
}

void HttpDatabaseClient::SignInAnonymously(std::function<void(SignInReply)> done) {
    auto call = std::make_unique<Call>();
    call->method = "POST";
    // The route is used as it is, without Target: no token is sent and no suffix is added.
    call->target = std::string(protocol::kAnonymousSignInRoute);
    call->then = [this, done = std::move(done)](int status, const std::string& body, const std::string& error) {
        SignInReply reply;
        if (status != 200) {
            reply.error = error;
            done(std::move(reply));
            return;
        }
        // A 200 is not enough: both the user id and the token must be strings, or nothing is kept
        // and the reply carries an error.
        nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
        if (!j.is_object() || !j.value(std::string(protocol::kUid), nlohmann::json()).is_string() ||
            !j.value(std::string(protocol::kToken), nlohmann::json()).is_string()) {
            reply.error = "the sign-in answer is not understood";
            done(std::move(reply));
            return;
        }
        // Kept before `done` runs, so a request made inside the callback already has the new
        // token.
        Keep(j[std::string(protocol::kUid)].get<std::string>(), j[std::string(protocol::kToken)].get<std::string>());
        reply.ok = true;
        reply.userId = j[std::string(protocol::kUid)].get<std::string>();
        done(std::move(reply));
    };
    Enqueue(std::move(call));
}

namespace {

// Shared by Get, Patch and Put. A 200 with the body "null" is a success with a null value; an
// empty body is not JSON and fails, although `status` still says 200.
std::function<void(int, const std::string&, const std::string&)> ValueReply(std::function<void(DatabaseReply)> done) {
    return [done = std::move(done)](int status, const std::string& body, const std::string& error) {
        DatabaseReply reply;
        reply.status = status;
        if (status == 200) {
            reply.value = nlohmann::json::parse(body, nullptr, false);
            reply.ok = !reply.value.is_discarded();
            if (!reply.ok) reply.error = "the answer is not JSON";
        } else {
            reply.error = error;
        }
        done(std::move(reply));
    };
}

}  // namespace

void HttpDatabaseClient::Get(const std::string& path, std::function<void(DatabaseReply)> done) {
    auto call = std::make_unique<Call>();
    call->method = "GET";
    call->target = Target(path, {});
    call->then = ValueReply(std::move(done));
    Enqueue(std::move(call));
}

void HttpDatabaseClient::Patch(const std::string& path, const nlohmann::json& children, std::function<void(DatabaseReply)> done) {
    auto call = std::make_unique<Call>();
    call->method = "PATCH";
    call->target = Target(path, {});
    call->body = children.dump();
    call->then = ValueReply(std::move(done));
    Enqueue(std::move(call));
}

// Sends `rawJson` untouched and unchecked, so the caller must pass valid JSON text; Patch builds
// its text with dump() instead.
void HttpDatabaseClient::Put(const std::string& path, const std::string& rawJson, std::function<void(DatabaseReply)> done) {
    auto call = std::make_unique<Call>();
    call->method = "PUT";
    call->target = Target(path, {});
    call->body = rawJson;
    call->then = ValueReply(std::move(done));
    Enqueue(std::move(call));
}

void HttpDatabaseClient::Query(const std::string& path, const DatabaseQuery& query, std::function<void(DatabaseReply)> done) {
    // Values go as JSON text, then encoded: ordering by "score" is sent as %22score%22, with its
    // quotes. The limit is a plain number and needs neither step.
    std::string q = std::string(protocol::kOrderBy) + "=" + Encode(nlohmann::json(query.orderBy).dump());
    if (query.equalTo) q += "&" + std::string(protocol::kEqualTo) + "=" + Encode(query.equalTo->dump());
    if (query.limitToLast) q += "&" + std::string(protocol::kLimitToLast) + "=" + std::to_string(*query.limitToLast);
    auto call = std::make_unique<Call>();
    call->method = "GET";
    call->target = Target(path, q);
    call->then = [done = std::move(done)](int status, const std::string& body, const std::string& error) {
        DatabaseReply reply;
        reply.status = status;
        if (status != 200) {
            reply.error = error;
            done(std::move(reply));
            return;
        }
        // The members in the order of the reply's text: the order of the read.
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(body, nullptr, false);
        // Null passes as an empty result: `ok` is true and `children` stays empty. Arrays, plain
        // values and broken text fail.
        if (j.is_discarded() || !(j.is_object() || j.is_null())) {
            reply.error = "the answer is not a JSON object";
            done(std::move(reply));
            return;
        }
        if (j.is_object())
            for (auto& [key, value] : j.items()) reply.children.emplace_back(key, nlohmann::json::parse(value.dump()));
        reply.ok = true;
        // Parsed again as ordinary json, which sorts its keys; callers that need the order of the
        // answer must use `children`.
        reply.value = nlohmann::json::parse(body, nullptr, false);
        done(std::move(reply));
    };
    Enqueue(std::move(call));
}
