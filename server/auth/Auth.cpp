/*
 * Issues, looks up and revokes sign-in tokens. Issue stores each token's hash twice, once leading
 * to the user and once under the user, so that UserOf can go from token to user and Revoke from
 * user to tokens. A short-lived map guarded by a mutex sits in front of the store for lookups.
 */
#include "server/auth/Auth.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace server::auth {
namespace {

void EnsureSodium() {
    // The static runs sodium_init once, even with several threads; a failure is remembered, so
    // later calls throw too.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium cannot start");
}

// Accepts 1 to 128 characters of the URL-safe base64 alphabet, which turns away malformed input
// before any hashing or store read. Issued tokens have 43 characters.
bool PlausibleToken(std::string_view token) {
    if (token.empty() || token.size() > 128) return false;
    for (char c : token) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string RandomId(std::size_t bytes) {
    EnsureSodium();
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // The length includes the closing NUL, which the resize below cuts off: 32 bytes need 44
    // characters here and give 43.
    std::string out(sodium_base64_encoded_len(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::string TokenHash(std::string_view token) {
    EnsureSodium();
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    // 32 bytes make 64 hex digits, plus the NUL.
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

TokenStore::TokenStore(storage::Storage& storage, std::string space) : storage_(storage), space_(std::move(space)) {}

std::string TokenStore::Issue(const std::string& uid) {
    const std::string token = RandomId(32);
    const std::string hash = TokenHash(token);
    const std::string user = nlohmann::json(uid).dump();
    // Both leaves go into one write: a token missing from the user's list would be out of Revoke's
    // reach. The caller gets the token itself, while the store gets its hash.
    storage_.Write([&](storage::Writer& w) {
        w.SetLeaf(space_ + "/tokens/" + hash, user);
        w.SetLeaf(space_ + "/users/" + uid + "/tokens/" + hash, "true");
    });
    return token;
}

std::optional<std::string> TokenStore::UserOf(std::string_view token) {
    if (!PlausibleToken(token)) return std::nullopt;
    const std::string hash = TokenHash(token);
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(rememberedMutex_);
        auto it = remembered_.find(hash);
        if (it != remembered_.end()) {
            // A hit does not extend the deadline, so a token in constant use is still read from
            // the store again after kRemembered.
            if (it->second.until > now) return it->second.uid;
            remembered_.erase(it);
        }
    }
    const std::string path = space_ + "/tokens/" + hash;
    std::optional<std::string> uid;
    storage_.Read([&](storage::Reader& r) {
        for (const storage::Leaf& leaf : r.Subtree(path)) {
            // Only a leaf exactly at the path counts, not one below it.
            if (leaf.path != path) continue;
            // Parsing without exceptions: a damaged value is not a string and leaves the user
            // unset.
            nlohmann::json v = nlohmann::json::parse(leaf.value, nullptr, false);
            if (v.is_string()) uid = v.get<std::string>();
        }
    });
    if (uid) {
        std::lock_guard lock(rememberedMutex_);
        // Expired entries go only when their own token is asked for again, so this caps the map.
        // Emptying it costs no more than fresh store reads.
        if (remembered_.size() >= 100000) remembered_.clear();
        remembered_[hash] = Remembered{*uid, now + kRemembered};
    }
    return uid;
}

std::size_t TokenStore::Revoke(const std::string& uid) {
    std::size_t count = 0;
    const std::string mine = space_ + "/users/" + uid + "/tokens";
    storage_.Write([&](storage::Writer& w) {
        // Starts from zero inside the body, so the count stays right should the storage run the
        // body again.
        count = 0;
        for (const storage::Leaf& leaf : w.Subtree(mine)) {
            // What follows the list's path and a slash is the hash: "a/users/U/tokens/H" gives
            // "H".
            const std::string hash = leaf.path.substr(mine.size() + 1);
            w.DeleteSubtree(space_ + "/tokens/" + hash);
            ++count;
        }
        w.DeleteSubtree(mine);
    });
    std::lock_guard lock(rememberedMutex_);
    // The map is keyed by token hash, so finding a user's entries takes a full scan.
    for (auto it = remembered_.begin(); it != remembered_.end();) {
        if (it->second.uid == uid) it = remembered_.erase(it);
        else ++it;
    }
    return count;
}

AuthService::AuthService(storage::Storage& storage) : tokens_(storage, "a") {}

Credential AuthService::SignInAnonymously() {
    Credential c;
    // 21 bytes encode to exactly 28 characters.
    c.uid = RandomId(21);
    c.token = tokens_.Issue(c.uid);
    return c;
}

}  // namespace server::auth
