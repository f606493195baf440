// Sign-in: anonymous users get a random user id and a random token; the store keeps only a hash of
// the token ("a/tokens/HASH" -> the user), so a copy of the store signs nobody in. The operator
// revokes every token of a user.
#pragma once

#include "server/storage/Storage.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server::auth {

struct Credential {
    std::string uid;
    std::string token;
};

// `bytes` random bytes as URL-safe base64 without padding (safe in a path key and a query).
std::string RandomId(std::size_t bytes);
// The hash under which a token is stored (hex of a keyed-free BLAKE2b digest).
std::string TokenHash(std::string_view token);

class TokenStore {
public:
    // `space` keeps the tokens of different services apart ("a" for the database, "g" for games).
    TokenStore(storage::Storage& storage, std::string space);

    // A new token for `uid`.
    std::string Issue(const std::string& uid);
    // The user a token belongs to; none for an unknown or revoked token. A token found is kept in
    // memory for `kRemembered` (every request of a player carries it): a revocation through this
    // store forgets it at once, one by another process on the same store (`admin revoke`) takes
    // effect within that time.
    std::optional<std::string> UserOf(std::string_view token);
    static constexpr std::chrono::seconds kRemembered{2};
    // Revokes every token of `uid`; returns how many there were.
    std::size_t Revoke(const std::string& uid);

private:
    struct Remembered {
        std::string uid;
        std::chrono::steady_clock::time_point until;
    };
    storage::Storage& storage_;
    std::string space_;
    std::mutex rememberedMutex_;
    std::unordered_map<std::string, Remembered> remembered_;   // by token hash
};

class AuthService {
public:
    explicit AuthService(storage::Storage& storage);
    Credential SignInAnonymously();
    std::optional<std::string> UserOf(std::string_view token) { return tokens_.UserOf(token); }
    std::size_t Revoke(const std::string& uid) { return tokens_.Revoke(uid); }

private:
    TokenStore tokens_;
};

}  // namespace server::auth
