#include "online/FireBaseManager.h"

#include "protocol/Protocol.h"

#include "records/RankRecord.h"
#include "records/TableJson.h"

#include "engine/log/Log.h"
#include "engine/time/MainThread.h"

#include <charconv>
#include <utility>

OnlineConfig& OnlineConfig::current() {
    static OnlineConfig config;
    return config;
}

namespace {

// The second half of a request: `finish` runs on the main thread, only while the manager lives.
// Called on a worker thread: the handle is moved along, never copied there.
void OnMainThread(engine::Ref<FireBaseManager> self, std::function<void(FireBaseManager&)> finish) {
    engine::MainThread::Post([self = std::move(self), finish = std::move(finish)] {
        if (FireBaseManager* manager = self.get()) finish(*manager);
    });
}

bool ParseInt32(const nlohmann::json& value, int& out) {
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

void FireBaseManager::Awake() {
    if (projectID.empty()) projectID = OnlineConfig::current().projectID;
}

std::string FireBaseManager::DatabaseLocation() const {
    const std::string& format = OnlineConfig::current().databaseURLFormat;
    if (projectID.empty() || format.empty()) return {};
    std::string location = format;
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
        userID_ = customAuthID;
        signIn_ = SignIn::Done;
        if (onCompleteInit) onCompleteInit(true);
        return;
    }

    signIn_ = SignIn::Pending;
    engine::Ref<FireBaseManager> self = this;
    auto finish = [self = std::move(self)](SignInReply reply) mutable {
        if (reply.cancelled) {
            engine::Log::Error("SignInAnonymouslyAsync was canceled.");
        } else if (!reply.ok && !reply.error.empty()) {
            engine::Log::Error("SignInAnonymouslyAsync encountered an error: {}", reply.error);
        }
        OnMainThread(std::move(self), [reply = std::move(reply)](FireBaseManager& manager) {
            const bool flag = reply.ok && !reply.cancelled;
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
    engine::Ref<FireBaseManager> self = this;
    auto finish = [self = std::move(self), callBack = std::move(callBack)](DatabaseReply reply) mutable {
        int version = 0;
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
    engine::Ref<FireBaseManager> self = this;
    auto finish = [self = std::move(self), callBack = std::move(callBack)](DatabaseReply reply) mutable {
        const bool flag = reply.ok && !reply.cancelled;
        OnMainThread(std::move(self), [flag, callBack](FireBaseManager&) {
            if (callBack) callBack(flag);
        });
    };
    if (!client_ || userID_.empty()) {
        finish(DatabaseReply{.error = "offline"});
        return;
    }
    client_->Patch("rank/" + userID_, nlohmann::json::parse(WriteRow(RankRecord{.score = score, .rebirth = rebirth})),
                   std::move(finish));
}

void FireBaseManager::CheckRegistedName(const std::string& name, std::function<void(int)> callBack) {
    engine::Ref<FireBaseManager> self = this;
    auto finish = [self = std::move(self), callBack = std::move(callBack)](DatabaseReply reply) mutable {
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
    query.equalTo = protocol::TrimName(name);
    client_->Query(std::string(protocol::kRankPath), query, std::move(finish));
}

void FireBaseManager::RegistName(const std::string& name, std::function<void(bool)> callBack) {
    RegistNewUser(name, std::move(callBack));
}

void FireBaseManager::RegistNewUser(const std::string& name, std::function<void(bool)> callBack) {
    engine::Ref<FireBaseManager> self = this;
    auto finish = [self = std::move(self), callBack = std::move(callBack)](DatabaseReply reply) mutable {
        const bool flag = reply.ok && !reply.cancelled;
        OnMainThread(std::move(self), [flag, callBack](FireBaseManager&) {
            if (callBack) callBack(flag);
        });
    };
    const std::string trimmed = protocol::TrimName(name);
    nlohmann::ordered_json entry;
    entry[std::string(protocol::kUsername)] = trimmed;
    entry[std::string(protocol::kScore)] = 0;
    entry[std::string(protocol::kRebirth)] = 0;
    engine::Log::Info("RegistNewUser  userID {}", userID_);
    if (std::string why = protocol::NameProblem(trimmed); !why.empty()) {
        engine::Log::Warning("RegistNewUser: {}", why);
        finish(DatabaseReply{.error = why});
        return;
    }
    if (!client_ || userID_.empty()) {
        finish(DatabaseReply{.error = "offline"});
        return;
    }
    client_->Put(std::string(protocol::kRankPath) + "/" + userID_, entry.dump(), std::move(finish));
}

void FireBaseManager::GetRank(std::function<void(const RankDictionary&)> callback, int limit) {
    engine::Ref<FireBaseManager> self = this;
    auto finish = [self = std::move(self), callback = std::move(callback)](DatabaseReply reply) mutable {
        RankDictionary dictionary;
        if (reply.ok && !reply.cancelled) {
            for (const auto& [key, child] : reply.children) {
                if (!child.is_object()) continue;
                Rank rank;
                int value = 0;
                if (child.contains(protocol::kRebirth) && ParseInt32(child[std::string(protocol::kRebirth)], value))
                    rank.rebirth = value;
                if (child.contains(protocol::kUsername)) {
                    const auto& n = child[std::string(protocol::kUsername)];
                    rank.username = n.is_string() ? n.get<std::string>() : n.dump();
                }
                if (child.contains(protocol::kScore) && ParseInt32(child[std::string(protocol::kScore)], value))
                    rank.score = value;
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
    query.limitToLast = limit;
    client_->Query(std::string(protocol::kRankPath), query, std::move(finish));
}
