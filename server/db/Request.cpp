/*
 * Turns the path, query and body of a database request from raw text into checked values. Each
 * parser stops at the first problem and returns it as an HTTP status and message inside a Result;
 * on success the Result carries the value and no error. Path and query are cut at their separators
 * first and percent-decoded piece by piece afterwards, so an escaped separator stays part of its
 * piece. Keys from the path and the child named by orderBy pass the same key check.
 */
#include "server/db/Request.h"

#include "protocol/Protocol.h"

#include <charconv>

namespace server::db {

// The separator is written once the text is no longer empty, which relies on the first key not
// being empty; parsed paths hold no empty keys.
std::string DbPath::Text() const {
    std::string text;
    for (const std::string& key : keys) {
        if (!text.empty()) text += '/';
        text += key;
    }
    return text;
}

DbPath DbPath::Child(std::string key) const {
    DbPath child = *this;
    child.keys.push_back(std::move(key));
    return child;
}

// Writes the parameters in one fixed order, whatever order they came in, so equal queries give
// equal text. Values are written as JSON, which keeps the number 5 and the string "5" apart.
std::string Query::Canonical() const {
    std::string text;
    auto add = [&](std::string_view name, const std::string& value) {
        text += name;
        text += '=';
        text += value;
        text += '&';
    };
    if (orderBy) add(protocol::kOrderBy, nlohmann::json(*orderBy).dump());
    if (equalTo) add(protocol::kEqualTo, equalTo->dump());
    if (startAt) add(protocol::kStartAt, startAt->dump());
    if (endAt) add(protocol::kEndAt, endAt->dump());
    if (limitToFirst) add(protocol::kLimitToFirst, std::to_string(*limitToFirst));
    if (limitToLast) add(protocol::kLimitToLast, std::to_string(*limitToLast));
    return text;
}

// The length counts bytes, the other checks look at decoded characters. ParseRequestPath calls
// this after decoding, so a key sent as "a%2Fb" is refused here for its slash.
bool IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > 768) return false;
    // The loop header has no step: NextCodePoint moves i past the character it reads.
    for (std::size_t i = 0; i < key.size();) {
        char32_t cp = 0;
        if (!protocol::NextCodePoint(key, i, cp)) return false;
        if (cp < 0x20 || cp == 0x7F) return false;
        switch (cp) {
            case '.': case '$': case '#': case '[': case ']': case '/': return false;
            default: break;
        }
    }
    return true;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Decodes in one pass, so "%2541" gives "%41" and not "A". The result may hold any byte, NUL
// included; judging it is left to the caller.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Two digits must follow the '%': in "%4" the index 0 + 2 reaches the size 2 and
            // fails, in "%41" it stays below 3.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

Result<DbPath> ParseRequestPath(std::string_view rawPath, std::size_t maxPathBytes) {
    using R = Result<DbPath>;
    if (rawPath.size() > maxPathBytes) return R::Fail(414, "the path is longer than " + std::to_string(maxPathBytes) + " bytes");
    if (rawPath.empty() || rawPath.front() != '/') return R::Fail(400, "the path must start with '/'");
    // The 1 is the leading slash, so the shortest path accepted is "/.json", which leaves no keys
    // and names the root.
    if (rawPath.size() < protocol::kJsonSuffix.size() + 1 ||
        rawPath.substr(rawPath.size() - protocol::kJsonSuffix.size()) != protocol::kJsonSuffix)
        return R::Fail(404, "not found: database paths end in \".json\"");
    std::string_view inner = rawPath.substr(1, rawPath.size() - 1 - protocol::kJsonSuffix.size());
    if (!inner.empty() && inner.back() == '/') inner.remove_suffix(1);   // "/rank/.json" is "rank"
    DbPath path;
    while (!inner.empty()) {
        const std::size_t slash = inner.find('/');
        const std::string_view raw = inner.substr(0, slash);
        std::optional<std::string> key = PercentDecode(raw, false);
        if (!key) return R::Fail(400, "the path holds a broken percent escape");
        if (key->empty()) return R::Fail(400, "the path holds an empty key");
        if (!IsValidKey(*key))
            return R::Fail(400, "the path holds a key with a character keys cannot hold (. $ # [ ] /, NUL or a control character)");
        path.keys.push_back(std::move(*key));
        if (slash == std::string_view::npos) break;
        inner.remove_prefix(slash + 1);
        // Text that still ended in a slash has an empty last key, as "/rank//.json" does: only one
        // slash was taken off above.
        if (inner.empty()) return R::Fail(400, "the path holds an empty key");
    }
    return R{std::move(path), std::nullopt};
}

namespace {

// Nine digits at most, so the value fits even 32 bits. For an unsigned type from_chars takes no
// sign or leading space, and the test of ptr refuses text after the digits, such as "10x".
bool ParseCount(const std::string& text, std::size_t& out) {
    if (text.empty() || text.size() > 9) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out > 0;
}

}  // namespace

// Parameters are read one by one, and forbidden combinations are checked only after the loop, so
// their order in the query makes no difference.
Result<Query> ParseQuery(std::string_view rawQuery) {
    using R = Result<Query>;
    Query query;
    std::vector<std::string> seen;
    while (!rawQuery.empty()) {
        const std::size_t amp = rawQuery.find('&');
        std::string_view pair = rawQuery.substr(0, amp);
        // Moves on before an empty pair is skipped; otherwise "a&&b" would loop on the same place.
        rawQuery = amp == std::string_view::npos ? std::string_view() : rawQuery.substr(amp + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        std::optional<std::string> name = PercentDecode(pair.substr(0, eq), true);
        std::optional<std::string> value =
            PercentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
        if (!name || !value) return R::Fail(400, "the query holds a broken percent escape");
        // Names are compared after decoding, so an escaped spelling of a name counts as the same
        // one.
        for (const std::string& s : seen)
            if (s == *name) return R::Fail(400, "the query names \"" + s + "\" twice");
        // With exceptions off, a failed parse gives a discarded value. JSON null is accepted and
        // fills the optional, so equalTo=null is a bound and not an absent one.
        auto json = [&](std::optional<nlohmann::json>& into) -> bool {
            nlohmann::json v = nlohmann::json::parse(*value, nullptr, false);
            if (v.is_discarded() || v.is_object() || v.is_array()) return false;
            into = std::move(v);
            return true;
        };
        if (*name == protocol::kAuthParam) {
            // Kept even when empty, so "auth=" still counts as a token that was sent.
            query.auth = *value;
        } else if (*name == protocol::kOrderBy) {
            nlohmann::json v = nlohmann::json::parse(*value, nullptr, false);
            if (!v.is_string()) return R::Fail(400, "orderBy must be a JSON string, such as orderBy=\"score\"");
            query.orderBy = v.get<std::string>();
            if (!IsValidKey(*query.orderBy)) return R::Fail(400, "orderBy must name one child key");
        } else if (*name == protocol::kEqualTo) {
            if (!json(query.equalTo)) return R::Fail(400, "equalTo must be a JSON number, string, boolean or null");
        } else if (*name == protocol::kStartAt) {
            if (!json(query.startAt)) return R::Fail(400, "startAt must be a JSON number, string, boolean or null");
        } else if (*name == protocol::kEndAt) {
            if (!json(query.endAt)) return R::Fail(400, "endAt must be a JSON number, string, boolean or null");
        } else if (*name == protocol::kLimitToFirst || *name == protocol::kLimitToLast) {
            std::size_t n = 0;
            if (!ParseCount(*value, n)) return R::Fail(400, *name + " must be a whole number from 1");
            (*name == protocol::kLimitToFirst ? query.limitToFirst : query.limitToLast) = n;
        } else {
            std::string shown = name->substr(0, 64);
            for (char& c : shown)
                if (static_cast<unsigned char>(c) < 0x20 || c == '"') c = '?';
            return R::Fail(400, "unknown query parameter \"" + shown + "\"");
        }
        seen.push_back(*name);
    }
    if (query.limitToFirst && query.limitToLast) return R::Fail(400, "limitToFirst and limitToLast cannot be combined");
    if (query.equalTo && (query.startAt || query.endAt)) return R::Fail(400, "equalTo cannot be combined with startAt or endAt");
    if (!query.orderBy && (query.equalTo || query.startAt || query.endAt || query.limitToFirst || query.limitToLast))
        return R::Fail(400, "orderBy must be defined when other query parameters are defined");
    return R{std::move(query), std::nullopt};
}

Result<nlohmann::json> ParseJsonBody(std::string_view text, const BodyLimits& limits) {
    using R = Result<nlohmann::json>;
    if (text.size() > limits.maxBytes) return R::Fail(413, "the body is larger than " + std::to_string(limits.maxBytes) + " bytes");
    // The nesting depth, counted before the parser recurses into it.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Brackets inside strings do not nest: {"a":"[["} has depth 1.
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limits.maxDepth) return R::Fail(400, "the JSON is nested deeper than " + std::to_string(limits.maxDepth) + " levels");
        } else if (c == '}' || c == ']') {
            // A stray closing bracket can take the depth below zero; the parser refuses such text
            // afterwards.
            --depth;
        }
    }
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return R::Fail(400, "the body is not valid JSON");
    return R{std::move(value), std::nullopt};
}

}  // namespace server::db
