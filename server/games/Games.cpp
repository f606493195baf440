/*
 * Keeps player accounts and saved games in the shared storage and answers each call with an HTTP
 * status, a saved-game status and a JSON body. Accounts lie under "g/accounts/NAME" and saves
 * under "g/saves/PLAYER/SAVE", one JSON text per leaf. Register and SignIn issue a token that
 * PlayerOf turns back into a player id; Open, Read and Commit take that id as given, so the caller
 * must have checked the token. Decisions that depend on a stored save are made inside the storage
 * write that acts on them. Password hashing runs outside storage calls, a limited number at once.
 */
#include "server/games/Games.h"

#include "server/db/Request.h"

#include <sodium.h>

#include <chrono>
#include <vector>

namespace server::games {
namespace {

using protocol::SavedGameStatus;

constexpr std::size_t kMinPassword = 8;
constexpr std::size_t kMaxPassword = 1024;

// A missing leaf gives an empty string, which is not JSON: the callers' parse then yields a
// discarded value and they take their fallback.
std::string Leaf(const std::vector<storage::Leaf>& leaves, const std::string& path) {
    for (const auto& l : leaves)
        if (l.path == path) return l.value;
    return {};
}

// The buffer is a little larger than needed: 8 characters get 9 bytes for at most 6. With no
// characters to ignore and no end pointer, libsodium fails on line breaks, missing padding and
// trailing text. Commit uses only whether this succeeds.
std::optional<std::string> FromBase64(const std::string& text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

// Wall-clock time, which can be set back; the revision, not this value, tells Commit whether a
// save has changed.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Save {
    bool exists = false;
    std::int64_t revision = 0;
    std::int64_t playedTimeMs = 0;
    std::int64_t modifiedMs = 0;
    std::string description;
    std::string data;   // base64
};

std::string SavePath(const std::string& player, const std::string& save) { return "g/saves/" + player + "/" + save; }

// Reads every field with a fallback: a leaf that is absent or of another type gives 0 or empty
// text. Open and Commit pass their Writer here, so they look at the save within the write that may
// change it.
Save Load(storage::Reader& r, const std::string& base) {
    Save s;
    const auto leaves = r.Subtree(base);
    if (leaves.empty()) return s;
    s.exists = true;
    auto num = [&](const char* name) -> std::int64_t {
        auto v = nlohmann::json::parse(Leaf(leaves, base + "/" + name), nullptr, false);
        return v.is_number_integer() ? v.get<std::int64_t>() : 0;
    };
    auto text = [&](const char* name) -> std::string {
        auto v = nlohmann::json::parse(Leaf(leaves, base + "/" + name), nullptr, false);
        return v.is_string() ? v.get<std::string>() : std::string();
    };
    s.revision = num("revision");
    s.playedTimeMs = num("playedTimeMs");
    s.modifiedMs = num("modifiedMs");
    s.description = text("description");
    s.data = text("data");
    return s;
}

// The old leaves go first, so the save holds exactly these five afterwards. Text is written as
// quoted JSON because Load parses every leaf.
void Store(storage::Writer& w, const std::string& base, const Save& s) {
    w.DeleteSubtree(base);
    w.SetLeaf(base + "/revision", std::to_string(s.revision));
    w.SetLeaf(base + "/playedTimeMs", std::to_string(s.playedTimeMs));
    w.SetLeaf(base + "/modifiedMs", std::to_string(s.modifiedMs));
    w.SetLeaf(base + "/description", nlohmann::json(s.description).dump());
    w.SetLeaf(base + "/data", nlohmann::json(s.data).dump());
}

nlohmann::json Metadata(const std::string& name, const Save& s) {
    // The decoded size follows from the base64 length: 4 characters give 3 bytes, less one for
    // each '=' at the end. "TWE=" gives 3 - 1 = 2 and "TQ==" gives 3 - 2 = 1.
    std::size_t size = s.data.size() / 4 * 3;
    if (!s.data.empty() && s.data.back() == '=') --size;
    if (s.data.size() > 1 && s.data[s.data.size() - 2] == '=') --size;
    return {{"name", name}, {"revision", s.revision}, {"playedTimeMs", s.playedTimeMs},
            {"description", s.description}, {"modifiedMs", s.modifiedMs}, {"size", size}};
}

Reply Ok(nlohmann::json body) {
    body["status"] = protocol::StatusName(SavedGameStatus::Success);
    return Reply{200, SavedGameStatus::Success, std::move(body)};
}

// On failure only `failure` is set. The contains tests must come before the lookups, as [] on a
// const object needs the key to exist.
bool ReadCredentials(const nlohmann::json& request, std::string& name, std::string& password, Reply& failure) {
    if (!request.is_object() || !request.contains("name") || !request.contains("password") ||
        !request["name"].is_string() || !request["password"].is_string()) {
        failure = Failure(400, SavedGameStatus::BadInputError, "the request is {\"name\": TEXT, \"password\": TEXT}");
        return false;
    }
    name = request["name"].get<std::string>();
    password = request["password"].get<std::string>();
    return true;
}

}  // namespace

PasswordCost PasswordCost::Minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN, 4};
}

Reply Failure(int httpStatus, protocol::SavedGameStatus status, std::string message) {
    return Reply{httpStatus, status,
                 {{"status", protocol::StatusName(status)}, {"error", std::move(message)}}};
}

GamesService::GamesService(storage::Storage& storage, PasswordCost cost)
    : storage_(storage), cost_(cost), tokens_(storage, "g") {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

// No slash can pass, so a name is one key in the storage path, and none of the accepted characters
// needs escaping in a URL.
bool GamesService::IsValidSaveName(std::string_view name) {
    if (name.empty() || name.size() > 100) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

// hashing_ counts the hashes in progress and works as a semaphore shared with Verify: with the
// default cost, at most 4 hashes of 64 MiB run at once, 256 MiB in all.
std::string GamesService::Hash(const std::string& password) {
    std::unique_lock lock(hashMutex_);
    hashFree_.wait(lock, [&] { return hashing_ < cost_.parallelHashes; });
    ++hashing_;
    // The mutex guards only the counter; held through the hash, it would let just one run at a
    // time.
    lock.unlock();
    char out[crypto_pwhash_STRBYTES];
    const int rc = crypto_pwhash_str_alg(out, password.data(), password.size(), cost_.opsLimit, cost_.memLimit,
                                         crypto_pwhash_ALG_ARGON2ID13);
    lock.lock();
    --hashing_;
    hashFree_.notify_one();
    // Thrown only after the slot was given back; a slot lost on each failure would in the end
    // leave every caller waiting.
    if (rc != 0) throw std::runtime_error("out of memory for a password hash");
    return out;
}

// Takes a slot as Hash does. Salt and cost are read from the hash text, so hashes made at another
// cost still verify; a malformed hash gives false.
bool GamesService::Verify(const std::string& hash, const std::string& password) {
    std::unique_lock lock(hashMutex_);
    hashFree_.wait(lock, [&] { return hashing_ < cost_.parallelHashes; });
    ++hashing_;
    lock.unlock();
    const bool ok = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    lock.lock();
    --hashing_;
    hashFree_.notify_one();
    return ok;
}

// Cheap checks come first, then the hash, then the write. Hashing before the write keeps the slow
// step out of it, at the price of wasted work when the name turns out to be taken.
Reply GamesService::Register(const nlohmann::json& request) {
    std::string name, password;
    Reply failure;
    if (!ReadCredentials(request, name, password, failure)) return failure;
    if (std::string why = protocol::NameProblem(name); !why.empty() || !db::IsValidKey(name))
        return Failure(400, SavedGameStatus::BadInputError,
                       why.empty() ? "the name holds a character names cannot hold (. $ # [ ] /)" : why);
    if (password.size() < kMinPassword || password.size() > kMaxPassword)
        return Failure(400, SavedGameStatus::BadInputError, "the password has 8 to 1024 bytes");
    const std::string hash = Hash(password);
    const std::string player = auth::RandomId(21);
    const std::string base = "g/accounts/" + name;
    bool taken = false;
    storage_.Write([&](storage::Writer& w) {
        // Set again at the start so the outcome stays right should the callback run more than
        // once.
        taken = false;
        // The test and the two leaves must stay in one storage write: split in two, another
        // registration could take the name in between.
        if (!w.Subtree(base).empty()) {
            taken = true;
            return;
        }
        w.SetLeaf(base + "/hash", nlohmann::json(hash).dump());
        w.SetLeaf(base + "/player", nlohmann::json(player).dump());
    });
    if (taken) return Failure(409, SavedGameStatus::BadInputError, "the name is already taken");
    Reply r = Ok({{"player", player}, {"token", tokens_.Issue(player)}});
    r.httpStatus = 201;
    return r;
}

Reply GamesService::SignIn(const nlohmann::json& request) {
    std::string name, password;
    Reply failure;
    if (!ReadCredentials(request, name, password, failure)) return failure;
    // One reply for a bad name, an unknown name and a wrong password, so its text does not tell
    // them apart.
    const auto refused = [] {
        return Failure(401, SavedGameStatus::AuthenticationError, "the name or the password is wrong");
    };
    if (!db::IsValidKey(name) || password.size() > kMaxPassword) return refused();
    const std::string base = "g/accounts/" + name;
    std::vector<storage::Leaf> leaves;
    // The leaves are copied out so that the slow Verify runs after the read has ended.
    storage_.Read([&](storage::Reader& r) { leaves = r.Subtree(base); });
    auto hash = nlohmann::json::parse(Leaf(leaves, base + "/hash"), nullptr, false);
    auto player = nlohmann::json::parse(Leaf(leaves, base + "/player"), nullptr, false);
    if (!hash.is_string() || !player.is_string()) return refused();
    if (!Verify(hash.get<std::string>(), password)) return refused();
    return Ok({{"player", player.get<std::string>()}, {"token", tokens_.Issue(player.get<std::string>())}});
}

Reply GamesService::Open(const std::string& player, const std::string& save, const nlohmann::json& request) {
    if (!IsValidSaveName(save)) return Failure(400, SavedGameStatus::BadInputError, "a saved game's name is 1 to 100 letters, digits, '-' or '_'");
    if (!request.is_object() || (request.contains("conflict") && !request["conflict"].is_string()))
        return Failure(400, SavedGameStatus::BadInputError, "the request is {\"conflict\": POLICY}");
    const std::string policy = request.value("conflict", std::string(protocol::kConflictLongestPlaytime));
    if (policy != protocol::kConflictLongestPlaytime && policy != protocol::kConflictMostRecent)
        return Failure(400, SavedGameStatus::BadInputError, "unknown conflict policy");
    const std::string base = SavePath(player, save);
    Save s;
    // A write even when the save exists, since looking it up and creating it must be one step.
    storage_.Write([&](storage::Writer& w) {
        s = Load(w, base);
        if (!s.exists) {
            // The new save has revision 0, so the first commit names 0 and leaves 1.
            s.exists = true;
            s.modifiedMs = NowMs();
            Store(w, base, s);   // opening a saved game that does not exist makes an empty one
        }
    });
    return Ok({{"metadata", Metadata(save, s)}});
}

Reply GamesService::Read(const std::string& player, const std::string& save) {
    if (!IsValidSaveName(save)) return Failure(400, SavedGameStatus::BadInputError, "a saved game's name is 1 to 100 letters, digits, '-' or '_'");
    Save s;
    storage_.Read([&](storage::Reader& r) { s = Load(r, SavePath(player, save)); });
    if (!s.exists) return Failure(404, SavedGameStatus::BadInputError, "no saved game of that name; open it first");
    return Ok({{"metadata", Metadata(save, s)}, {"data", s.data}});
}

// Take a stored revision 3 with 600 ms played. A commit naming 3 is stored as revision 4. One
// naming 2 is a conflict: under the longest-playtime policy it is stored as 4 if it has 600 ms or
// more, and dropped with 500 ms, leaving revision 3.
Reply GamesService::Commit(const std::string& player, const std::string& save, const nlohmann::json& request) {
    if (!IsValidSaveName(save)) return Failure(400, SavedGameStatus::BadInputError, "a saved game's name is 1 to 100 letters, digits, '-' or '_'");
    if (!request.is_object() || !request.contains("revision") || !request["revision"].is_number_integer() ||
        !request.contains("data") || !request["data"].is_string() ||
        (request.contains("description") && !request["description"].is_string()) ||
        (request.contains("playedTimeMs") && !request["playedTimeMs"].is_number_unsigned()) ||
        (request.contains("conflict") && !request["conflict"].is_string()))
        return Failure(400, SavedGameStatus::BadInputError,
                       "the request is {\"revision\": N, \"data\": BASE64, \"description\"?, \"playedTimeMs\"?, \"conflict\"?}");
    const std::string data = request["data"].get<std::string>();
    if (!FromBase64(data)) return Failure(400, SavedGameStatus::BadInputError, "\"data\" is not base64");
    const std::string policy = request.value("conflict", std::string(protocol::kConflictLongestPlaytime));
    if (policy != protocol::kConflictLongestPlaytime && policy != protocol::kConflictMostRecent)
        return Failure(400, SavedGameStatus::BadInputError, "unknown conflict policy");
    const std::int64_t base = request["revision"].get<std::int64_t>();
    const std::string path = SavePath(player, save);
    Save kept;
    bool conflict = false;
    bool missing = false;
    storage_.Write([&](storage::Writer& w) {
        missing = false;
        Save stored = Load(w, path);
        if (!stored.exists) {
            missing = true;
            return;
        }
        // Starts as a copy, so a description or played time that the request leaves out keeps its
        // stored value. Equal play time favours the commit, so one without playedTimeMs is kept
        // under either policy.
        Save next = stored;
        next.data = data;
        if (request.contains("description")) next.description = request["description"].get<std::string>();
        if (request.contains("playedTimeMs")) next.playedTimeMs = request["playedTimeMs"].get<std::int64_t>();
        // Counted from the stored revision, not from the one the request names, so a number is not
        // used again after a conflict.
        next.revision = stored.revision + 1;
        next.modifiedMs = NowMs();
        conflict = base != stored.revision;
        // A commit opened at an older revision: the policy keeps one of the two versions.
        const bool keepNew = !conflict || policy == protocol::kConflictMostRecent || next.playedTimeMs >= stored.playedTimeMs;
        if (keepNew) {
            Store(w, path, next);
            kept = next;
        } else {
            kept = stored;
        }
    });
    if (missing) return Failure(404, SavedGameStatus::BadInputError, "no saved game of that name; open it first");
    // conflict is true even when the new version won; the metadata describes the version that
    // stayed.
    return Ok({{"metadata", Metadata(save, kept)}, {"conflict", conflict}});
}

}  // namespace server::games
