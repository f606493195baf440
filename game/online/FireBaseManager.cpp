/*
 * Runs each request to the hosted database in two halves. Issue counts the request and notes its
 * frame; the client's completion, perhaps on a worker thread, reads the reply and hands a closure
 * to OnMainThread, which queues it for the main thread. Completions touch the manager's members
 * only inside that closure, so the members need no lock. Writes share SendWrite, which answers a
 * refused credential with SignInAnew and one repeat. FireBaseInit has to run first because it
 * makes the client; without a client, requests fail along the same route.
 */
#include "online/FireBaseManager.h"

#include "protocol/Protocol.h"

#include "records/RankRecord.h"
#include "records/TableJson.h"

#include "engine/log/Log.h"
#include "engine/time/MainThread.h"
#include "engine/time/Time.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <thread>
#include <utility>

OnlineConfig& OnlineConfig::current() {
    static OnlineConfig config;
    return config;
}

namespace {

// Shared by all managers. Issue raises it and OnMainThread lowers it, so every Issue needs exactly
// one OnMainThread; a missing one would make WaitForAnswers run to its time limit.
std::atomic<int> inFlight{0};

// A request goes out: its answer is owed to the main thread (OnMainThread pays it), in the frame
// after this one at the soonest, however fast it comes: a request made in a frame's update and
// answered before that frame's main-thread phase would otherwise arrive a frame earlier than a
// slower answer, and a run at fixed frames would play differently with the machine's load.
struct Pending {
    engine::Ref<FireBaseManager> self;
    std::int64_t frame = 0;   // the frame the request went out in
};
Pending Issue(FireBaseManager* manager) {
    inFlight.fetch_add(1, std::memory_order_relaxed);
    return {engine::Ref<FireBaseManager>(manager), engine::Time::frameCount()};
}

// Runs `finish` on the main thread, only while the manager lives (in the frame after the request's
// when the answer came from a worker thread).
struct Delivery {
    Pending pending;
    std::function<void(FireBaseManager&)> finish;
    void operator()() {
        // A request from frame 10 whose answer is taken up in frame 10 is queued again, and runs
        // in frame 11. The frame -1 that OnMainThread sets lies below every frame count, so such
        // an answer runs the first time.
        if (engine::Time::frameCount() <= pending.frame) {
            engine::MainThread::Post(std::move(*this));   // the next frame
            return;
        }
        // When the manager is gone the answer is dropped, and the caller's callback is not called
        // at all.
        if (FireBaseManager* manager = pending.self.get()) finish(*manager);
    }
};

// The second half of a request. Called on a worker thread: the handle is moved along, never
// copied there.
void OnMainThread(Pending pending, std::function<void(FireBaseManager&)> finish) {
    // Answered at once on the main thread (offline, a name refused before sending): the same frame
    // every time, so nothing to hold back.
    if (engine::MainThread::IsMainThread()) pending.frame = -1;
    // The answer is queued before the count goes down, so a count of 0 means that every answer is
    // already in the queue. In the other order WaitForAnswers could return just before the last
    // one got there.
    engine::MainThread::Post(Delivery{std::move(pending), std::move(finish)});
    inFlight.fetch_sub(1, std::memory_order_release);
}

// The server refused the credential the write went with (none, unknown, revoked, or another
// player's): a sign-in anew mends it.
bool CredentialRefused(const DatabaseReply& reply) { return reply.status == 401 || reply.status == 403; }

// Accepts a number or a text holding one: 12 and "12" both give 12. For 12.5 it returns false
// although `out` already holds 12, so `out` counts only when the result is true.
bool ParseInt32(const nlohmann::json& value, int& out) {
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Pairs with the release in OnMainThread: a thread that reads the lowered count also sees what was
// done before it was lowered.
int FireBaseManager::RequestsInFlight() { return inFlight.load(std::memory_order_acquire); }

bool FireBaseManager::WaitForAnswers(double maxSeconds) {
    if (RequestsInFlight() <= 0) return true;
    // The steady clock keeps the limit right even when the system time is changed during the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (RequestsInFlight() > 0) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::string FireBaseManager::RegisteredName(const std::string& name) { return protocol::TrimName(name); }

NameIssue FireBaseManager::CheckName(const std::string& name) {
    const std::string trimmed = protocol::TrimName(name);
    if (trimmed.empty()) return NameIssue::Empty;
    const std::string why = protocol::NameProblem(trimmed);
    if (why.empty()) return NameIssue::None;
    // The kind of issue is told by the word "longer" in the protocol's message. If that wording
    // changes, a name that is too long is reported as BadCharacter.
    if (why.find("longer") != std::string::npos) return NameIssue::TooLong;
    return NameIssue::BadCharacter;
}

void FireBaseManager::Awake() {
    // A projectID that is already set takes precedence over the deployment settings.
    if (projectID.empty()) projectID = OnlineConfig::current().projectID;
}

std::string FireBaseManager::DatabaseLocation() const {
    const std::string& format = OnlineConfig::current().databaseURLFormat;
    if (projectID.empty() || format.empty()) return {};
    std::string location = format;
    // Only the first "{0}" is replaced, and a format without one is used as it stands.
    if (auto at = location.find("{0}"); at != std::string::npos) location.replace(at, 3, projectID);
    return location;
}

void FireBaseManager::FireBaseInit(const std::string& customAuthID) {
    if (isInit) {
        // A later call (the stage flow starts again after every scene reload) reports this run's
        // sign-in as it stands: after a failed sign-in the run stays offline, and a sign-in still
        // under way reports to the completion in place when it ends.
        if (signIn_ == SignIn::Pending) return;
        if (onCompleteInit) onCompleteInit(signIn_ == SignIn::Done);
        return;
    }
    isInit = true;
    const std::string location = DatabaseLocation();
    if (!location.empty() && clientFactory) client_ = clientFactory(location);
    if (!client_) engine::Log::Info("Hosted database: no database location is configured; playing offline");

    if (!customAuthID.empty()) {
        // The stored id is taken without asking the server. If it is not accepted there, this
        // shows at the first refused write, which then leads to SignInAnew.
        userID_ = customAuthID;
        signIn_ = SignIn::Done;
        if (onCompleteInit) onCompleteInit(true);
        return;
    }

    signIn_ = SignIn::Pending;
    Pending self = Issue(this);
    // The completion moves its handle out and lowers the count of requests, so it may run only
    // once. The other requests build theirs in the same way.
    auto finish = [self = std::move(self)](SignInReply reply) mutable {
        if (reply.cancelled) {
            engine::Log::Error("SignInAnonymouslyAsync was canceled.");
        } else if (!reply.ok && !reply.error.empty()) {
            engine::Log::Error("SignInAnonymouslyAsync encountered an error: {}", reply.error);
        }
        OnMainThread(std::move(self), [reply = std::move(reply)](FireBaseManager& manager) {
            const bool flag = reply.ok && !reply.cancelled;
            // The state and the id are set before onCompleteInit runs, so the handler can already
            // send writes under the new id.
            manager.signIn_ = flag ? SignIn::Done : SignIn::Failed;
            if (flag) {
                manager.authUserInfo = reply;
                engine::Log::Info("User signed in successfully: {0} ({1})", reply.displayName, reply.userId);
                manager.userID_ = reply.userId;
            }
            if (manager.onCompleteInit) manager.onCompleteInit(flag);
        });
    };
    if (client_) {
        client_->SignInAnonymously(std::move(finish));
    } else {
        finish(SignInReply{});   // offline by configuration (said above): a failed sign-in, no error
    }
}

void FireBaseManager::GetVersion(std::function<void(int)> callBack) {
    Pending self = Issue(this);
    auto finish = [self = std::move(self), callBack = std::move(callBack)](DatabaseReply reply) mutable {
        int version = 0;
        // A reply that is not a whole number counts as a failed read, and serverVersion_ keeps its
        // value.
        const bool read = reply.ok && !reply.cancelled && ParseInt32(reply.value, version);
        OnMainThread(std::move(self), [read, version, callBack](FireBaseManager& manager) {
            if (read) {
                manager.serverVersion_ = version;
                engine::Log::Info("Server Version : {0}", version);
            }
            if (callBack) callBack(manager.serverVersion_);
        });
    };
    if (client_) {
        client_->Get("version", std::move(finish));
    } else {
        finish(DatabaseReply{.error = "offline"});
    }
}

void FireBaseManager::SetScore(int score, int rebirth, std::function<void(bool)> callBack) {
    UpdateScore(score, rebirth, std::move(callBack));
}

void FireBaseManager::UpdateScore(int score, int rebirth, std::function<void(bool)> callBack) {
    nlohmann::json children = nlohmann::json::parse(WriteRow(RankRecord{.score = score, .rebirth = rebirth}));
    SendWrite(
        [children = std::move(children)](DatabaseClient& client, const std::string& id, std::function<void(DatabaseReply)> done) {
            // Patch changes only the named children, whereas the Put in RegistNewUser replaces the
            // whole entry.
            client.Patch(std::string(protocol::kRankPath) + "/" + id, children, std::move(done));
        },
        std::move(callBack), true);
}

void FireBaseManager::SendWrite(Send send, std::function<void(bool)> callBack, bool mayRetry) {
    Pending self = Issue(this);
    // The id is kept with the request because userID_ may have changed by the time the answer
    // comes. SignInAnew compares the two to see whether a new id is already there.
    const std::string sentAs = userID_;
    // `send` is copied into the completion so that the same write can go out a second time.
    auto finish = [self = std::move(self), send, callBack = std::move(callBack), mayRetry, sentAs](DatabaseReply reply) mutable {
        const bool flag = reply.ok && !reply.cancelled;
        const bool refused = !flag && mayRetry && CredentialRefused(reply);
        if (refused) engine::Log::Warning("Hosted database: the sign-in was refused ({}); signing in anew", reply.error);
        OnMainThread(std::move(self), [flag, refused, send = std::move(send), callBack = std::move(callBack),
                                       sentAs](FireBaseManager& manager) mutable {
            if (!refused) {
                if (callBack) callBack(flag);
                return;
            }
            // The plain reference to the manager holds because this closure is either run at once
            // or kept in the manager's own waiting list.
            manager.SignInAnew(sentAs, [&manager, send = std::move(send), callBack = std::move(callBack)](bool ok) mutable {
                // The repeat reads userID_ afresh and so goes out under the new id. It may not
                // retry, so a second refusal is reported as false instead of starting another
                // round.
                if (ok) manager.SendWrite(std::move(send), std::move(callBack), false);
                else if (callBack) callBack(false);
            });
        });
    };
    if (!client_ || userID_.empty()) {
        finish(DatabaseReply{.error = "offline"});
        return;
    }
    send(*client_, userID_, std::move(finish));
}

// Suppose two writes sent under "a" are both refused. The first starts a sign-in; the second joins
// the waiting list if that is still under way, or goes again at once if userID_ is already "b".
void FireBaseManager::SignInAnew(std::string refusedID, std::function<void(bool)> then) {
    // Another write already brought a new id: this one goes again under it.
    if (!refusedID.empty() && userID_ != refusedID && !userID_.empty()) {
        then(true);
        return;
    }
    // Queued before the check below, so the write that starts the sign-in and those that come
    // during it are released together.
    waitingForSignIn_.push_back(std::move(then));
    if (signingInAnew_) return;
    std::function<void(FireBaseManager&, bool)> release = [](FireBaseManager& manager, bool ok) {
        // The list is taken out before anything runs, because a released write may fail and add a
        // new entry while the loop is still going.
        auto waiting = std::move(manager.waitingForSignIn_);
        manager.waitingForSignIn_.clear();
        for (auto& w : waiting) w(ok);
    };
    // The stored id is not the sign-in the client keeps (a record from elsewhere): the kept one is
    // this player's own, with their entry and name, so it is taken before anything new is made.
    if (client_ && !adoptedKept_) {
        const std::string kept = client_->keptUserId();
        // A kept id equal to the refused one would only be refused again, so that case goes on to
        // a new sign-in.
        if (!kept.empty() && kept != refusedID) {
            // Limits this step to once per manager. If the kept id is refused as well, the next
            // call passes on to a new sign-in instead of coming back here.
            adoptedKept_ = true;
            engine::Log::Warning("Hosted database: the stored id is not the kept sign-in's; taking the kept one");
            userID_ = kept;
            AfterSignIn(release);
            return;
        }
    }
    if (!client_ || signInsAnew_ >= MAX_SIGN_INS_ANEW) {
        if (client_) engine::Log::Error("Hosted database: refused after {} sign-ins anew; this run goes on offline", signInsAnew_);
        release(*this, false);
        return;
    }
    signingInAnew_ = true;
    // Counts attempts, so failed sign-ins use up the limit too.
    ++signInsAnew_;
    Pending self = Issue(this);
    client_->SignInAnonymously([self = std::move(self), release](SignInReply reply) mutable {
        if (!reply.ok && !reply.error.empty()) engine::Log::Error("SignInAnonymouslyAsync encountered an error: {}", reply.error);
        OnMainThread(std::move(self), [reply = std::move(reply), release](FireBaseManager& manager) {
            const bool ok = reply.ok && !reply.cancelled;
            if (!ok) {
                // Cleared before the release, so a callback that writes again and is refused can
                // start the next attempt.
                manager.signingInAnew_ = false;
                release(manager, false);
                return;
            }
            manager.authUserInfo = reply;
            // The new id has to be in place before AfterSignIn, since both the game's hook and the
            // waiting writes read it.
            manager.userID_ = reply.userId;
            manager.signIn_ = SignIn::Done;
            engine::Log::Info("User signed in successfully: {0} ({1})", reply.displayName, reply.userId);
            manager.AfterSignIn(release);
        });
    });
}

void FireBaseManager::AfterSignIn(std::function<void(FireBaseManager&, bool)> release) {
    // Cleared before the hook runs. A write made by the hook may be refused in turn and must be
    // able to start a sign-in; otherwise it would only join the waiting list, which is not
    // released until the hook resumes.
    signingInAnew_ = false;
    if (!onSignedInAnew) {
        release(*this, true);
        return;
    }
    // The hook may call resume much later, so it gets a handle and not a bare pointer. If the
    // manager is gone by then, nothing is released.
    engine::Ref<FireBaseManager> self = this;
    onSignedInAnew([self, release] {
        if (FireBaseManager* m = self.get()) release(*m, true);
    });
}

void FireBaseManager::GetOwnEntry(std::function<void(std::optional<Rank>)> callBack) {
    Pending self = Issue(this);
    auto finish = [self = std::move(self), callBack = std::move(callBack)](DatabaseReply reply) mutable {
        // Stays empty unless the reply is an object, so a missing entry and a failed read look the
        // same to the caller.
        std::optional<Rank> entry;
        if (reply.ok && !reply.cancelled && reply.value.is_object()) {
            Rank rank;
            // value() returns a copy, which the const reference keeps alive to the end of the
            // block.
            const auto& name = reply.value.value(std::string(protocol::kUsername), nlohmann::json());
            if (name.is_string()) rank.username = name.get<std::string>();
            int value = 0;
            if (reply.value.contains(protocol::kScore) && ParseInt32(reply.value[std::string(protocol::kScore)], value)) rank.score = value;
            if (reply.value.contains(protocol::kRebirth) && ParseInt32(reply.value[std::string(protocol::kRebirth)], value))
                rank.rebirth = value;
            entry = std::move(rank);
        }
        OnMainThread(std::move(self), [entry = std::move(entry), callBack](FireBaseManager&) {
            if (callBack) callBack(entry);
        });
    };
    if (!client_ || userID_.empty()) {
        finish(DatabaseReply{.error = "offline"});
        return;
    }
    client_->Get(std::string(protocol::kRankPath) + "/" + userID_, std::move(finish));
}

void FireBaseManager::CheckRegistedName(const std::string& name, std::function<void(int)> callBack) {
    Pending self = Issue(this);
    auto finish = [self = std::move(self), callBack = std::move(callBack)](DatabaseReply reply) mutable {
        // A failed query has to stay apart from 0, which says that no entry has the name.
        const int count = reply.ok && !reply.cancelled ? static_cast<int>(reply.children.size()) : -1;
        OnMainThread(std::move(self), [count, callBack](FireBaseManager&) {
            if (callBack) callBack(count);
        });
    };
    if (!client_) {
        finish(DatabaseReply{.error = "offline"});
        return;
    }
    DatabaseQuery query;
    query.orderBy = std::string(protocol::kUsername);
    // Trimmed just as RegistNewUser does it, so " Bob " is looked up as "Bob", the form that would
    // be stored.
    query.equalTo = protocol::TrimName(name);
    client_->Query(std::string(protocol::kRankPath), query, std::move(finish));
}

void FireBaseManager::RegistName(const std::string& name, std::function<void(bool)> callBack) {
    RegistNewUser(name, std::move(callBack));
}

void FireBaseManager::RegistNewUser(const std::string& name, std::function<void(bool)> callBack) {
    const std::string trimmed = protocol::TrimName(name);
    // The ordered type keeps the members as they are added here; the plain one would sort them by
    // key.
    nlohmann::ordered_json entry;
    entry[std::string(protocol::kUsername)] = trimmed;
    entry[std::string(protocol::kScore)] = 0;
    entry[std::string(protocol::kRebirth)] = 0;
    engine::Log::Info("RegistNewUser  userID {}", userID_);
    if (std::string why = protocol::NameProblem(trimmed); !why.empty()) {
        engine::Log::Warning("RegistNewUser: {}", why);
        // A name refused here still goes through Issue and OnMainThread. This keeps the count
        // balanced, and the callback runs later from the queue, as it does for a real answer.
        OnMainThread(Issue(this), [callBack = std::move(callBack)](FireBaseManager&) {
            if (callBack) callBack(false);
        });
        return;
    }
    SendWrite(
        [text = entry.dump()](DatabaseClient& client, const std::string& id, std::function<void(DatabaseReply)> done) {
            // Put replaces everything under the id, so registering again sets the score and
            // rebirth of an existing entry back to 0.
            client.Put(std::string(protocol::kRankPath) + "/" + id, text, std::move(done));
        },
        std::move(callBack), true);
}

void FireBaseManager::GetRank(std::function<void(const RankDictionary&)> callback, int limit) {
    Pending self = Issue(this);
    auto finish = [self = std::move(self), callback = std::move(callback)](DatabaseReply reply) mutable {
        RankDictionary dictionary;
        if (reply.ok && !reply.cancelled) {
            for (const auto& [key, child] : reply.children) {
                if (!child.is_object()) continue;
                Rank rank;
                int value = 0;
                // The check for the member has to come first, because operator[] on a const object
                // must not be given a missing key. A field that is missing or unreadable keeps its
                // default.
                if (child.contains(protocol::kRebirth) && ParseInt32(child[std::string(protocol::kRebirth)], value))
                    rank.rebirth = value;
                if (child.contains(protocol::kUsername)) {
                    const auto& n = child[std::string(protocol::kUsername)];
                    // A name that is not a text is shown as its JSON, so 42 becomes "42";
                    // GetOwnEntry leaves such a name unset.
                    rank.username = n.is_string() ? n.get<std::string>() : n.dump();
                }
                if (child.contains(protocol::kScore) && ParseInt32(child[std::string(protocol::kScore)], value))
                    rank.score = value;
                // Entries keep the order of the reply, so the highest score comes last.
                dictionary.emplace_back(key, std::move(rank));
            }
        }
        OnMainThread(std::move(self), [dictionary = std::move(dictionary), callback](FireBaseManager&) {
            if (callback) callback(dictionary);
        });
    };
    if (!client_ || limit <= 0) {
        finish(DatabaseReply{.error = "offline"});
        return;
    }
    DatabaseQuery query;
    query.orderBy = std::string(protocol::kScore);
    // The order is ascending, so the last entries are the best ones: of the scores 10, 20 and 30,
    // a limit of 2 gives 20 and 30.
    query.limitToLast = limit;
    client_->Query(std::string(protocol::kRankPath), query, std::move(finish));
}
