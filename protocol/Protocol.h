// What the game and myriad-server both speak: the database paths the game uses, the JSON shapes of
// a ranking entry, the sign-in and games-service routes, and the status names of saved games.
// Header-only and free of both sides' code, so the game's client and the server include the same
// names.
#pragma once

#include <string>
#include <string_view>

namespace protocol {

// The hosted JSON database: a tree addressed by paths ending in ".json" ("/rank/UID.json").
inline constexpr std::string_view kJsonSuffix = ".json";
inline constexpr std::string_view kVersionPath = "version";   // the newest client version (operator)
inline constexpr std::string_view kRankPath = "rank";         // one entry per player, keyed by user id

// The members of one ranking entry ("rank/UID"), in the order the game writes them.
inline constexpr std::string_view kUsername = "username";
inline constexpr std::string_view kScore = "score";
inline constexpr std::string_view kRebirth = "rebirth";

// The query parameters of a read ("orderBy" takes a JSON-quoted child name, the bounds JSON values).
inline constexpr std::string_view kAuthParam = "auth";
inline constexpr std::string_view kOrderBy = "orderBy";
inline constexpr std::string_view kEqualTo = "equalTo";
inline constexpr std::string_view kStartAt = "startAt";
inline constexpr std::string_view kEndAt = "endAt";
inline constexpr std::string_view kLimitToFirst = "limitToFirst";
inline constexpr std::string_view kLimitToLast = "limitToLast";

// Anonymous sign-in: POST with an empty body; the reply is {"uid": "...", "token": "..."}.
inline constexpr std::string_view kAnonymousSignInRoute = "/auth/anonymous";
inline constexpr std::string_view kUid = "uid";
inline constexpr std::string_view kToken = "token";

// Every refusal carries a JSON body {"error": "what was wrong"}.
inline constexpr std::string_view kError = "error";

// The games service: accounts (name and password) and saved games by name.
//   POST /games/register   {"name", "password"}            -> {"player", "token"}
//   POST /games/signin     {"name", "password"}            -> {"player", "token"}
//   POST /games/saves/NAME/open  {"conflict": POLICY}      -> {"status", "metadata"}
//   GET  /games/saves/NAME                                 -> {"status", "metadata", "data"}
//   PUT  /games/saves/NAME {"revision", "data", "description"?, "playedTimeMs"?, "conflict"?}
//                                                          -> {"status", "metadata"}
// The games-service token goes in the header "Authorization: Bearer TOKEN". "data" is base64.
inline constexpr std::string_view kGamesRegisterRoute = "/games/register";
inline constexpr std::string_view kGamesSignInRoute = "/games/signin";
inline constexpr std::string_view kGamesSavesRoute = "/games/saves/";
inline constexpr std::string_view kConflictLongestPlaytime = "longestPlaytime";
inline constexpr std::string_view kConflictMostRecent = "mostRecent";

// The status of a saved-game request, by the names the game shows after "Error Saving  ".
enum class SavedGameStatus { Success, TimeoutError, InternalError, AuthenticationError, BadInputError };

inline constexpr std::string_view StatusName(SavedGameStatus status) {
    switch (status) {
        case SavedGameStatus::Success: return "Success";
        case SavedGameStatus::TimeoutError: return "TimeoutError";
        case SavedGameStatus::InternalError: return "InternalError";
        case SavedGameStatus::AuthenticationError: return "AuthenticationError";
        case SavedGameStatus::BadInputError: return "BadInputError";
    }
    return "InternalError";
}

inline bool StatusFromName(std::string_view name, SavedGameStatus& out) {
    for (auto s : {SavedGameStatus::Success, SavedGameStatus::TimeoutError, SavedGameStatus::InternalError,
                   SavedGameStatus::AuthenticationError, SavedGameStatus::BadInputError}) {
        if (StatusName(s) == name) { out = s; return true; }
    }
    return false;
}

// Player names are drawn by a rich-text label: trimmed, at most this many characters, no '<', '>'
// or control characters. The client checks before sending and the server checks again.
inline constexpr std::size_t kMaxNameCharacters = 16;

// Decodes one UTF-8 sequence at `i`; false on a malformed one.
inline bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    if (b < 0x80) { cp = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
    else return false;
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= text.size()) return false;
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
    return true;
}

// Why a name cannot be registered, or "" when it can. `name` is the text as it will be stored.
inline std::string NameProblem(std::string_view name) {
    if (name.empty()) return "the name is empty";
    std::size_t count = 0;
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        if (!NextCodePoint(name, i, cp)) return "the name is not valid UTF-8";
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029)
            return "the name holds a control character";
        if (cp == '<' || cp == '>') return "the name holds '<' or '>'";
        if (++count > kMaxNameCharacters) return "the name is longer than 16 characters";
    }
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    if (first == ' ' || last == ' ' || first == '\t' || last == '\t') return "the name has spaces at its ends";
    return {};
}

// The name as the client sends it: spaces trimmed from both ends.
inline std::string TrimName(std::string_view name) {
    std::size_t b = 0, e = name.size();
    while (b < e && (name[b] == ' ' || name[b] == '\t')) ++b;
    while (e > b && (name[e - 1] == ' ' || name[e - 1] == '\t')) --e;
    return std::string(name.substr(b, e - b));
}

}  // namespace protocol
