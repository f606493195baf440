// The parts of a database request as text arrives from outside, each parsed by a plain function
// (text in, result out): the path of the target, its query, and a JSON body. The HTTP layer calls
// them; so do the fuzz targets.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::db {

// Why a request is refused: the HTTP status and the message of its JSON error.
struct Error {
    int status = 400;
    std::string message;
};

template <class T>
struct Result {
    T value{};
    std::optional<Error> error;
    bool ok() const { return !error.has_value(); }
    static Result Fail(int status, std::string message) { return Result{T{}, Error{status, std::move(message)}}; }
};

// A location in the tree: its keys from the root ("rank", "UID"); the root has none.
struct DbPath {
    std::vector<std::string> keys;
    std::string Text() const;   // "rank/UID"; "" for the root
    DbPath Child(std::string key) const;
};

// The restrictions of a read. An ordered read names the child it orders by; the bounds are JSON
// values compared in the order of that child's values.
struct Query {
    std::optional<std::string> auth;
    std::optional<std::string> orderBy;
    std::optional<nlohmann::json> equalTo, startAt, endAt;
    std::optional<std::size_t> limitToFirst, limitToLast;
    bool ordered() const { return orderBy.has_value(); }
    // The query without its token, as one text (the key of the ordered-result cache).
    std::string Canonical() const;
};

struct BodyLimits {
    std::size_t maxBytes = 1 << 20;
    int maxDepth = 32;
};

// One key of the tree: 1 to 768 bytes of UTF-8, none of . $ # [ ] / and no control character.
bool IsValidKey(std::string_view key);

// Percent-decoding; `plusIsSpace` for query text. Fails on a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// The raw (still percent-encoded) path of a target, "/rank/UID.json". Refuses a path without the
// ".json" ending (404), longer than `maxPathBytes` (414), or with an empty, "." or ".." key, a NUL,
// a control character or any other character a key cannot hold (400).
Result<DbPath> ParseRequestPath(std::string_view rawPath, std::size_t maxPathBytes);

// The raw query of a target ("orderBy=%22score%22&limitToLast=1000&auth=T"). Refuses unknown or
// repeated parameters, bounds that are not JSON values, limits that are not positive whole
// numbers, both limits at once, and filters without orderBy.
Result<Query> ParseQuery(std::string_view rawQuery);

// A request body: JSON within the size and nesting limits (413 when too large, 400 otherwise).
Result<nlohmann::json> ParseJsonBody(std::string_view text, const BodyLimits& limits);

}  // namespace server::db
