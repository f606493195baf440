/*
 * Signs a player in to a games service and opens, writes and reads saved games over HTTP. Send
 * passes a request to Http, whose single worker runs requests in queue order while a watchdog
 * limits their time. The answer is posted to the main thread, where the account state changes;
 * that state has no lock, so the public methods belong on the main thread too. A sign-in asks
 * through the prompt until it succeeds or is closed, then answers everyone waiting. Saved games
 * need a sign-in first, and Commit and Read need a game that is open.
 */
#include "online/HttpGamesClient.h"

#include "protocol/Protocol.h"

#include "engine/log/Log.h"
#include "engine/time/MainThread.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

using engine::SavedGameStatus;

namespace {

using Clock = std::chrono::steady_clock;

// Each of these can stand in a URL path as it is. The save's name is put into the target without
// encoding, so adding a character such as '/' or '?' here would change which address is called.
constexpr char kSavedGameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";

// Three bytes become four characters of 6 bits each, and '=' fills the last group. One byte "M"
// (77) gives 77 >> 2 = 19 'T', then (77 & 3) << 4 = 16 'Q', so "TQ=="; "Ma" gives "TWE=".
std::string Base64(const std::string& bytes) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as `i + 2 < size` because the size is unsigned: `size - 2` would wrap to a huge
    // number for an input shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Strict: line breaks, spaces, other alphabets and missing padding are refused. On false, `out`
// may hold the groups decoded so far, so the caller must discard it. Empty text is valid and gives
// no bytes.
bool FromBase64(const std::string& text, std::string& out) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (text.size() % 4 != 0) return false;
    out.clear();
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding is accepted only as the third or fourth character of the last group;
            // elsewhere '=' falls through and is refused as an unknown character.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            // A character after padding, as in "TQ=A", is refused.
            if (pad > 0) return false;
            v[k] = value(c);
            if (v[k] < 0) return false;
        }
        const unsigned n = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                           (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
        out += static_cast<char>((n >> 16) & 255);
        // Each '=' takes one byte off the group: "TWE=" has one and gives two bytes, "TQ==" has
        // two and gives one.
        if (pad < 2) out += static_cast<char>((n >> 8) & 255);
        if (pad < 1) out += static_cast<char>(n & 255);
    }
    return true;
}

// The service's status named in a reply, as the engine names it (the same names).
SavedGameStatus StatusOf(int httpStatus, const nlohmann::json& body) {
    // Status 0 is any request without an answer, so a refused connection is reported as a time-out
    // as well.
    if (httpStatus == 0) return SavedGameStatus::TimeoutError;
    if (body.is_object() && body.contains("status") && body["status"].is_string()) {
        protocol::SavedGameStatus named{};
        if (protocol::StatusFromName(body["status"].get<std::string>(), named)) {
            switch (named) {
                case protocol::SavedGameStatus::Success:
                    // A body that claims success under a failing code is not believed: "Success"
                    // with HTTP 500 becomes InternalError.
                    return httpStatus / 100 == 2 ? SavedGameStatus::Success : SavedGameStatus::InternalError;
                case protocol::SavedGameStatus::TimeoutError: return SavedGameStatus::TimeoutError;
                case protocol::SavedGameStatus::InternalError: return SavedGameStatus::InternalError;
                case protocol::SavedGameStatus::AuthenticationError: return SavedGameStatus::AuthenticationError;
                case protocol::SavedGameStatus::BadInputError: return SavedGameStatus::BadInputError;
            }
        }
    }
    // A reply without a status of the service (a proxy's page, the connection limit): by its code.
    if (httpStatus == 401) return SavedGameStatus::AuthenticationError;
    if (httpStatus == 408) return SavedGameStatus::TimeoutError;
    // The remaining 4xx codes fall here, 429 for example. All else is InternalError, including a
    // 200 whose body names no known status, so success needs both the code and the name.
    if (httpStatus >= 400 && httpStatus < 500) return SavedGameStatus::BadInputError;
    return SavedGameStatus::InternalError;
}

// The saved game as the service describes it ("metadata").
bool ReadMetadata(const nlohmann::json& body, engine::SavedGame& game) {
    if (!body.is_object() || !body.contains("metadata") || !body["metadata"].is_object()) return false;
    const nlohmann::json& m = body["metadata"];
    if (!m.contains("revision") || !m["revision"].is_number_integer()) return false;
    game.revision = m["revision"].get<long long>();
    game.playedTimeMs = m.contains("playedTimeMs") && m["playedTimeMs"].is_number_integer()
                            ? m["playedTimeMs"].get<long long>()
                            : 0;
    if (m.contains("name") && m["name"].is_string()) game.name = m["name"].get<std::string>();
    return true;
}

bool ValidSaveName(std::string_view name) {
    return !name.empty() && name.size() <= 100 && name.find_first_not_of(kSavedGameChars) == std::string_view::npos;
}

}  // namespace

// The requests' worker threads, and a watchdog that stops a request past its time.
struct HttpGamesClient::Http {
    struct Call {
        std::string method, target, body, authorization;
        // From the worker thread: the HTTP status (0: no answer) and the body.
        std::function<void(int status, std::string body)> then;
    };

    Http(const std::string& baseUrl, const GamesClientOptions& options) : requestSeconds(options.requestSeconds) {
        client = std::make_unique<httplib::Client>(baseUrl);
        // Whole seconds and the rest in microseconds: 0.25 gives 0 and 250000.
        const auto split = [](double s) {
            return std::make_pair(static_cast<time_t>(s), static_cast<time_t>((s - static_cast<time_t>(s)) * 1e6));
        };
        auto [cs, cu] = split(options.connectSeconds);
        auto [rs, ru] = split(options.requestSeconds);
        client->set_connection_timeout(cs, cu);
        client->set_read_timeout(rs, ru);
        client->set_write_timeout(rs, ru);
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        // The threads start last, when the client they use is fully set up.
        worker = std::thread([this] { Work(); });
        watchdog = std::thread([this] { Watch(); });
    }

    // Same order as a normal stop needs: flag and queue under the lock, then cut off the running
    // request, join both threads, and only then fail the calls that never started. Each call is
    // therefore answered once, with status 0 if it got no answer.
    ~Http() {
        std::deque<std::unique_ptr<Call>> left;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            left.swap(queue);
            if (busy) client->stop();
        }
        ready.notify_all();
        wake.notify_all();
        worker.join();
        watchdog.join();
        for (auto& call : left) call->then(0, {});
    }

    void Enqueue(std::unique_ptr<Call> call) {
        {
            std::lock_guard lock(mutex);
            if (!stopping) {
                queue.push_back(std::move(call));
                ready.notify_one();
                return;
            }
        }
        // Reached only while stopping; the call is failed on the caller's thread.
        call->then(0, {});
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            ready.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping) return;
            std::unique_ptr<Call> call = std::move(queue.front());
            queue.pop_front();
            busy = true;
            // Counts from when the worker takes the call, so time spent behind another request is
            // not held against this one.
            deadline = Clock::now() +
                       std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(requestSeconds));
            lock.unlock();
            wake.notify_one();
            httplib::Headers headers;
            // Register and sign-in requests have no session yet, so the header is left out for
            // them.
            if (!call->authorization.empty()) headers.emplace("Authorization", call->authorization);
            httplib::Result result{nullptr, httplib::Error::Unknown};
            const char* type = "application/json";
            if (call->method == "GET") result = client->Get(call->target, headers);
            else if (call->method == "PUT") result = client->Put(call->target, headers, call->body, type);
            else result = client->Post(call->target, headers, call->body, type);
            // The body may hold a password: it is wiped once sent.
            std::fill(call->body.begin(), call->body.end(), '\0');
            call->body.clear();
            lock.lock();
            // Cleared under the lock before `then` runs, so the watchdog cannot count the
            // callback's time against the request.
            busy = false;
            lock.unlock();
            if (result) call->then(result->status, std::move(result->body));
            else call->then(0, {});
            lock.lock();
        }
    }

    void Watch() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            wake.wait_for(lock, std::chrono::milliseconds(50));
            if (busy && Clock::now() >= deadline) {
                // Moved out of reach so that stop() is called once per request; the worker sets a
                // new deadline when it takes the next call.
                deadline = Clock::time_point::max();
                client->stop();
            }
        }
    }

    double requestSeconds;
    std::unique_ptr<httplib::Client> client;
    std::mutex mutex;
    std::condition_variable ready, wake;
    std::deque<std::unique_ptr<Call>> queue;
    std::thread worker, watchdog;
    bool stopping = false;
    bool busy = false;
    Clock::time_point deadline;
};

// The object must be owned by a shared_ptr: Send and SignIn use weak_from_this(), which is empty
// otherwise, and each answer would then be dropped.
std::shared_ptr<HttpGamesClient> HttpGamesClient::Make(std::string baseUrl, GamesClientOptions options) {
    return std::shared_ptr<HttpGamesClient>(new HttpGamesClient(std::move(baseUrl), std::move(options)));
}

HttpGamesClient::HttpGamesClient(std::string baseUrl, GamesClientOptions options) : options_(std::move(options)) {
    if (!options_.credentialFile.empty()) {
        std::ifstream in(options_.credentialFile);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json kept = nlohmann::json::parse(text.str(), nullptr, false);
        // Gives "" for a missing key, a value of another type or a file that is not JSON, so the
        // checks below need no cases of their own.
        auto textOf = [&](const char* key) {
            return kept.is_object() && kept.contains(key) && kept[key].is_string() ? kept[key].get<std::string>()
                                                                                   : std::string();
        };
        // A kept sign-in needs both the token and the player; the name is only shown and may be
        // empty. A missing file is the ordinary first start and passes without a warning.
        if (!textOf("token").empty() && !textOf("player").empty()) {
            player_ = textOf("player");
            name_ = textOf("name");
            token_ = textOf("token");
            ::chmod(options_.credentialFile.c_str(), 0600);   // owner only, whatever made it
        } else if (kept.is_object() && kept.contains("declined") && kept["declined"] == true) {
            declined_ = true;
        } else if (in.is_open() && !text.str().empty()) {
            engine::Log::Warning("Games service: the kept sign-in cannot be read; sign in again");
        }
    }
    http_ = std::make_unique<Http>(baseUrl, options_);
}

// Joins the threads while the other members still exist. No shared owner is left by now, so
// answers still to come find their weak pointer empty and their callbacks are not called.
HttpGamesClient::~HttpGamesClient() { http_.reset(); }

// The one way out to the service. The worker's answer is moved to the main thread, and `reply`
// runs there only if the client still exists. It is held by a shared_ptr for the length of the
// call, which is why replies may capture a plain `this`.
void HttpGamesClient::Send(std::string method, std::string target, std::string body, bool authorised, Reply reply) {
    auto call = std::make_unique<Http::Call>();
    call->method = std::move(method);
    call->target = std::move(target);
    call->body = std::move(body);
    // The token this request leaves with, kept for comparison when the answer comes. If the player
    // signs out and in again meanwhile, a late 401 for the old token does not end the new session.
    // It is empty for a sign-in, so a wrong password ends no session either.
    std::string sentToken = authorised ? token_ : std::string();
    if (authorised) call->authorization = "Bearer " + token_;
    std::weak_ptr<HttpGamesClient> self = weak_from_this();
    // Mutable because it moves its captures on to the main thread's task; it can therefore be
    // called only once.
    call->then = [self, reply = std::move(reply), sentToken = std::move(sentToken)](int status, std::string text) mutable {
        engine::MainThread::Post([self = std::move(self), reply = std::move(reply), sentToken = std::move(sentToken),
                                  status, text = std::move(text)] {
            if (auto client = self.lock()) {
                const nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
                const SavedGameStatus named = StatusOf(status, body);
                // The session this request went out with was refused: it is over.
                if (status == 401 && !sentToken.empty() && client->token_ == sentToken)
                    client->Forget("the server no longer knows this sign-in");
                reply(status, text, named);
            }
        });
    };
    http_->Enqueue(std::move(call));
}

// --- the account ---------------------------------------------------------------------------------

void HttpGamesClient::Activate() {
    // A SignIn right after this, in the same frame, is the start-up's; later ones are the player's.
    startUp_ = true;
    // The posted task ends the start-up window. If it cannot be posted, the window closes at once,
    // so that a later SignIn by the player is not mistaken for the start-up's.
    std::weak_ptr<HttpGamesClient> self = weak_from_this();
    if (!engine::MainThread::Post([self] {
            if (auto client = self.lock()) client->startUp_ = false;
        }))
        startUp_ = false;
    if (isSignedIn()) engine::Log::Info("Games service: signed in as {} (kept sign-in)", name_);
    else engine::Log::Info("Games service: no account signed in on this device");
}

bool HttpGamesClient::isSignedIn() const { return !token_.empty(); }

std::string HttpGamesClient::playerName() const { return isSignedIn() ? name_ : std::string(); }

// Answers at once when no question is needed or possible; otherwise `done` waits in `waiting_`.
// Calls made while the prompt is up share its single answer. An earlier refusal blocks only the
// start-up's call, so the player can still sign in by choice.
void HttpGamesClient::SignIn(std::function<void(bool)> done) {
    // Read and cleared in one step: only the first SignIn after Activate can count as the
    // start-up's.
    const bool startUp = std::exchange(startUp_, false);
    if (isSignedIn()) {
        if (done) done(true);
        return;
    }
    if (startUp && declined_) {
        engine::Log::Info("Games service: the sign-in was declined before; the options panel signs in");
        if (done) done(false);
        return;
    }
    if (!prompt_) {
        engine::Log::Warning("Games service: no sign-in prompt in this scene; nobody signs in");
        if (done) done(false);
        return;
    }
    if (done) waiting_.push_back(std::move(done));
    if (asking_) return;   // the prompt is up already: this call waits for its answer too
    asking_ = true;
    std::weak_ptr<HttpGamesClient> self = weak_from_this();
    // The empty text means there is no problem to show yet; later rounds pass the reason the last
    // answer failed.
    prompt_->AskAccount({}, [self](std::optional<engine::SignInPrompt::Answer> answer) {
        if (auto client = self.lock()) client->Answered(std::move(answer));
    });
}

// Returns the text to show, or "" when the answer may be sent. Checks run in order and the first
// failure wins. The name is judged after trimming, as Answered sends it; the password is taken
// exactly as typed.
std::string HttpGamesClient::AnswerProblem(const engine::SignInPrompt::Answer& answer) {
    const std::string name = protocol::TrimName(answer.name);
    if (name.empty()) return "이름을 입력해 주세요.";
    if (!protocol::NameProblem(name).empty() || name.find_first_of(".$#[]/") != std::string::npos)
        return "이름에 쓸 수 없는 글자가 있습니다.";
    if (answer.password.empty()) return "비밀번호를 입력해 주세요.";
    // The minimum applies only to a new account: seven bytes are refused when creating one but
    // still sent when signing in, where the server decides. The upper limit below holds for both.
    if (answer.createAccount && answer.password.size() < 8) return "비밀번호는 8자 이상이어야 합니다.";
    if (answer.password.size() > 1024) return "비밀번호가 너무 깁니다.";
    return {};
}

std::string HttpGamesClient::ProblemText(int httpStatus, bool createAccount) {
    if (httpStatus == 0) return "서버에 연결할 수 없습니다.";
    if (httpStatus == 401) return "이름 또는 비밀번호가 틀렸습니다.";
    if (httpStatus == 409) return "이미 사용 중인 이름입니다.";
    // For a sign-in, 400 reads the same as 401; only a new account gets a text about a name and
    // password that cannot be used.
    if (httpStatus == 400) return createAccount ? "이 이름과 비밀번호로는 계정을 만들 수 없습니다." : "이름 또는 비밀번호가 틀렸습니다.";
    return "서버에 문제가 있습니다. 잠시 후 다시 시도해 주세요.";
}

// One round of the sign-in. A closed prompt ends it, a bad answer or a failed request asks again
// with the reason, and a success ends it. Through the rounds `asking_` stays true and the waiting
// callers stay in `waiting_`.
void HttpGamesClient::Answered(std::optional<engine::SignInPrompt::Answer> answer) {
    if (!answer) {
        engine::Log::Info("Games service: the sign-in was closed");
        // Cleared before FinishSignIn, so a callback that calls SignIn again can open a new prompt
        // instead of joining one that has ended.
        asking_ = false;
        if (!isSignedIn()) KeepDeclined();
        FinishSignIn(false);
        return;
    }
    auto askAgain = [this](std::string problem) {
        // The prompt may have been taken away while the request was under way; then nobody can be
        // asked and the sign-in ends as failed.
        if (!prompt_) {
            asking_ = false;
            FinishSignIn(false);
            return;
        }
        std::weak_ptr<HttpGamesClient> self = weak_from_this();
        prompt_->AskAccount(std::move(problem), [self](std::optional<engine::SignInPrompt::Answer> next) {
            if (auto client = self.lock()) client->Answered(std::move(next));
        });
    };
    if (std::string problem = AnswerProblem(*answer); !problem.empty()) {
        askAgain(std::move(problem));
        return;
    }
    const bool create = answer->createAccount;
    const std::string name = protocol::TrimName(answer->name);
    std::string body = nlohmann::json{{"name", name}, {"password", answer->password}}.dump();
    // The password is overwritten once it has been copied into the body; Http does the same to the
    // body after sending.
    std::fill(answer->password.begin(), answer->password.end(), '\0');
    answer->password.clear();
    engine::Log::Info("Games service: {} \"{}\"", create ? "creating the account" : "signing in to", name);
    Send("POST", std::string(create ? protocol::kGamesRegisterRoute : protocol::kGamesSignInRoute), std::move(body),
         false, [this, create, name, askAgain](int status, const std::string& text, SavedGameStatus named) {
             const nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
             // Success also needs a player and a token as strings, since both are kept; without
             // them the round counts as failed.
             if (named == SavedGameStatus::Success && reply.is_object() && reply.contains("player") &&
                 reply["player"].is_string() && reply.contains("token") && reply["token"].is_string()) {
                 // Kept before the waiting callbacks run, so they already find isSignedIn() true.
                 // The name is the trimmed one the player typed, not one from the reply.
                 Keep(reply["player"].get<std::string>(), name, reply["token"].get<std::string>());
                 engine::Log::Info("Games service: signed in as {}", name);
                 asking_ = false;
                 if (prompt_) prompt_->CloseAccountPrompt();
                 FinishSignIn(true);
                 return;
             }
             engine::Log::Warning("Games service: {} \"{}\" failed: {} (HTTP {})",
                                  create ? "creating the account" : "signing in to", name, engine::ToString(named),
                                  status);
             // An answer named Success gets here only when its player or token is missing. It is
             // shown as a server problem (500), because its own status of 200 would say nothing
             // useful.
             askAgain(ProblemText(named == SavedGameStatus::Success ? 500 : status, create));
         });
}

// The list is swapped out first: a callback may call SignIn and add to `waiting_`, which would
// break a loop running over it.
void HttpGamesClient::FinishSignIn(bool ok) {
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(waiting_);
    for (auto& done : waiting) done(ok);
}

// Setting the same prompt again changes nothing and leaves a running question alone. Losing the
// prompt fails the waiting callers but is not kept as a refusal, so the next start may ask again.
void HttpGamesClient::SetSignInPrompt(engine::SignInPrompt* prompt) {
    if (prompt_ == prompt) return;
    prompt_ = prompt;
    if (asking_) {
        // The prompt that was asking is gone (its scene closed): nobody answers it any more.
        asking_ = false;
        FinishSignIn(false);
    }
}

void HttpGamesClient::SignOut() {
    if (!isSignedIn()) return;
    engine::Log::Info("Games service: signed out of {}", name_);
    // Forget must come first: it deletes the credential file, and KeepDeclined then writes the
    // refusal to the same path. The other way round, the refusal would be lost.
    Forget(nullptr);
    KeepDeclined();   // signed out on purpose: not asked at the next start
}

namespace {

// Written beside, then moved over the old one, for its owner only: a crash leaves the old file or
// the new one.
bool WriteOwnerOnly(const std::string& file, const std::string& text) {
    const std::string temp = file + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    // A full disk can show as a short write or a failed fsync; either one stops the rename, and
    // the partial ".new" file is removed.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

// The session holds for this run even if the file cannot be written. Writing the file replaces
// whatever was there, a kept refusal included.
void HttpGamesClient::Keep(const std::string& player, const std::string& name, const std::string& token) {
    player_ = player;
    name_ = name;
    token_ = token;
    declined_ = false;
    if (options_.credentialFile.empty()) return;
    if (!WriteOwnerOnly(options_.credentialFile,
                        nlohmann::json{{"name", name}, {"player", player}, {"token", token}}.dump()))
        engine::Log::Warning("Games service: the sign-in cannot be kept in {}; the next run asks again",
                             options_.credentialFile);
}

// Uses the same file as the credential, so a kept token is overwritten. If the write fails, the
// refusal holds for this run only.
void HttpGamesClient::KeepDeclined() {
    declined_ = true;
    if (!options_.credentialFile.empty()) WriteOwnerOnly(options_.credentialFile, R"({"declined":true})");
}

// Ends the session in memory and on disk. `why` is null when the player signed out, and then no
// warning is logged. `declined_` is left alone: a session the server ended is no refusal, so the
// next start may ask.
void HttpGamesClient::Forget(const char* why) {
    if (why) engine::Log::Warning("Games service: signed out ({})", why);
    player_.clear();
    name_.clear();
    token_.clear();
    if (!options_.credentialFile.empty()) std::remove(options_.credentialFile.c_str());
}

// --- saved games -----------------------------------------------------------------------------------

namespace {

// Reports `status` on the main thread, in the frame's main-thread phase.
template <class Done, class... Args>
void Report(Done done, Args... args) {
    engine::MainThread::Post([done = std::move(done), args...] {
        if (done) done(args...);
    });
}

}  // namespace

// Failures on this side come back through `done` as well. The sign-in is checked before the name,
// so a bad name without a session gives AuthenticationError.
void HttpGamesClient::Open(std::string_view name, std::function<void(SavedGameStatus, engine::SavedGame)> done) {
    engine::SavedGame game{.name = std::string(name)};
    if (!isSignedIn()) return Report(std::move(done), SavedGameStatus::AuthenticationError, game);
    if (!ValidSaveName(name)) return Report(std::move(done), SavedGameStatus::BadInputError, game);
    const std::string body = nlohmann::json{{"conflict", protocol::kConflictLongestPlaytime}}.dump();
    Send("POST", std::string(protocol::kGamesSavesRoute) + game.name + "/open", body, true,
         [done = std::move(done), game](int, const std::string& text, SavedGameStatus status) mutable {
             if (status == SavedGameStatus::Success) {
                 // The game counts as open only once its revision is known, because Commit sends
                 // that revision; a success without one is turned into InternalError.
                 if (ReadMetadata(nlohmann::json::parse(text, nullptr, false), game)) game.isOpen = true;
                 else status = SavedGameStatus::InternalError;
             }
             if (done) done(status, game);
         });
}

// Needs a game that Open has returned. On success `done` gets a copy with the new revision, still
// open, and the next Commit must use that copy; on failure it gets the game with the revision it
// came with.
void HttpGamesClient::Commit(const engine::SavedGame& game, std::string bytes, long long playedTimeMs,
                             std::function<void(SavedGameStatus, engine::SavedGame)> done) {
    if (!isSignedIn()) return Report(std::move(done), SavedGameStatus::AuthenticationError, game);
    if (!game.isOpen || !ValidSaveName(game.name)) return Report(std::move(done), SavedGameStatus::BadInputError, game);
    nlohmann::json body{{"revision", game.revision},
                        {"data", Base64(bytes)},
                        {"playedTimeMs", static_cast<unsigned long long>(std::max(0LL, playedTimeMs))},
                        {"conflict", protocol::kConflictLongestPlaytime}};
    Send("PUT", std::string(protocol::kGamesSavesRoute) + game.name, body.dump(), true,
         [done = std::move(done), game = engine::SavedGame(game)](int, const std::string& text,
                                                                   SavedGameStatus status) mutable {
             if (status == SavedGameStatus::Success &&
                 !ReadMetadata(nlohmann::json::parse(text, nullptr, false), game))
                 status = SavedGameStatus::InternalError;
             if (done) done(status, game);
         });
}

// Gives the decoded bytes, or an empty string with a status other than Success. A save with no
// content is also empty, so the caller has to look at the status.
void HttpGamesClient::Read(const engine::SavedGame& game, std::function<void(SavedGameStatus, std::string)> done) {
    if (!isSignedIn()) return Report(std::move(done), SavedGameStatus::AuthenticationError, std::string());
    if (!game.isOpen || !ValidSaveName(game.name))
        return Report(std::move(done), SavedGameStatus::BadInputError, std::string());
    Send("GET", std::string(protocol::kGamesSavesRoute) + game.name, {}, true,
         [done = std::move(done)](int, const std::string& text, SavedGameStatus status) {
             std::string bytes;
             if (status == SavedGameStatus::Success) {
                 const nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
                 if (!body.is_object() || !body.contains("data") || !body["data"].is_string() ||
                     !FromBase64(body["data"].get<std::string>(), bytes)) {
                     // FromBase64 may have decoded some groups before it failed; half a save must
                     // not reach the caller.
                     bytes.clear();
                     status = SavedGameStatus::InternalError;
                 }
             }
             if (done) done(status, std::move(bytes));
         });
}
