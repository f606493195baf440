// The games service: accounts with a name and a password (stored as an Argon2id hash through
// libsodium, never in the clear), a token per sign-in, and saved games by name. A saved game keeps
// its bytes, a revision, the played time and a description. A commit names the revision it was
// opened at; when another device committed in between, the conflict policy decides which version
// stays: the longest played time, or the most recent commit.
#pragma once

#include "protocol/Protocol.h"
#include "server/auth/Auth.h"
#include "server/storage/Storage.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace server::games {

// The cost of a password hash. Interactive by default; tests use the minimum.
struct PasswordCost {
    unsigned long long opsLimit = 2;                  // crypto_pwhash_OPSLIMIT_INTERACTIVE
    std::size_t memLimit = 64u * 1024u * 1024u;       // crypto_pwhash_MEMLIMIT_INTERACTIVE
    int parallelHashes = 4;                           // hashes computed at once; others wait
    static PasswordCost Minimum();
};

struct Reply {
    int httpStatus = 200;
    protocol::SavedGameStatus status = protocol::SavedGameStatus::Success;
    nlohmann::json body;   // the JSON reply, with "status" (and "error" on a failure)
};

class GamesService {
public:
    GamesService(storage::Storage& storage, PasswordCost cost);

    Reply Register(const nlohmann::json& request);
    Reply SignIn(const nlohmann::json& request);
    std::optional<std::string> PlayerOf(std::string_view token) { return tokens_.UserOf(token); }

    Reply Open(const std::string& player, const std::string& save, const nlohmann::json& request);
    Reply Read(const std::string& player, const std::string& save);
    Reply Commit(const std::string& player, const std::string& save, const nlohmann::json& request);

    static bool IsValidSaveName(std::string_view name);

private:
    std::string Hash(const std::string& password);
    bool Verify(const std::string& hash, const std::string& password);

    storage::Storage& storage_;
    PasswordCost cost_;
    auth::TokenStore tokens_;
    std::mutex hashMutex_;
    std::condition_variable hashFree_;
    int hashing_ = 0;
};

Reply Failure(int httpStatus, protocol::SavedGameStatus status, std::string message);

}  // namespace server::games
