// The access and validation rules of the database, from a JSON file the operator edits:
//
//   {"rules": {
//      "version": {".read": true, ".write": false},
//      "rank": {".read": true, ".indexOn": ["score", "username"],
//               "$uid": {".write": "auth.uid == $uid",
//                        "score": {".validate": {"type": "integer", "min": 0, "max": 2147483647}},
//                        "$other": {".validate": false}}}}}
//
// A key starting with '$' matches any one key and binds it to that name. ".read" and ".write" are
// true, false, "auth != null" (any valid token) or "auth.uid == $name" (the token of the user the
// key names); access granted at a path holds for everything below it. ".validate" checks every
// value written at or below its path: false refuses any value, an object checks "type" ("string",
// "integer", "number", "boolean", "object"), "min"/"max" (numbers), "minLength"/"maxLength"
// (characters of a text), "name": true (a player name: trimmed, at most 16 characters, no '<', '>'
// or control characters) and "unique": true (no other entry of the list holds the same value;
// its list must index the child). ".indexOn" names the children a query may order this node's
// entries by. The operator's own tools go around the rules.
#pragma once

#include "server/db/Request.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::rules {

struct Expr {
    enum Kind { Allow, Deny, SignedIn, UidIs } kind = Deny;
    std::string variable;   // UidIs: the '$' name the user id must equal
};

struct Check {
    bool refuse = false;                 // ".validate": false
    std::optional<std::string> type;
    std::optional<double> min, max;
    std::optional<std::size_t> minLength, maxLength;
    bool name = false;
    bool unique = false;
};

struct Node {
    std::optional<Expr> read, write;
    std::optional<Check> validate;
    std::vector<std::string> indexOn;
    std::map<std::string, Node, std::less<>> children;
    std::string wildcard;                // the '$' name, without the '$'
    std::shared_ptr<Node> wildcardNode;
};

// A value that must be unique among the entries of a list, found while validating a write.
struct UniqueClaim {
    db::DbPath list;          // "rank"
    std::string entry;        // the entry's key ("UID")
    std::string child;        // "username"
    nlohmann::json value;
};

class Rules {
public:
    // Everything refused: what a server without a rules file serves.
    Rules();

    // Reads a rules file; an error names what is wrong and where.
    static db::Result<Rules> Parse(std::string_view text);

    // `uid`: the user of a valid token, none without one.
    bool CanRead(const db::DbPath& path, const std::optional<std::string>& uid) const;
    bool CanWrite(const db::DbPath& path, const std::optional<std::string>& uid) const;

    // Checks a value written at `at` (null deletes and is not checked); the unique values it
    // holds are added to `claims` for the write to check against the stored entries.
    std::optional<std::string> Validate(const db::DbPath& at, const nlohmann::json& value,
                                        std::vector<UniqueClaim>& claims) const;

    // The children a query may order the entries of `list` by.
    const std::vector<std::string>& IndexesAt(const db::DbPath& list) const;

    // False when no list at or below `at` can declare indexes (a write there keeps every index).
    bool MayIndexBelow(const db::DbPath& at) const;

    // The lists that declare indexes at paths without a '$' variable on the way ("rank").
    std::vector<db::DbPath> FixedIndexedLists() const;

    // Calls `visit` for `at` and every object below it in `value` whose node declares indexes.
    void ForEachIndexedList(const db::DbPath& at, const nlohmann::json& value,
                            const std::function<void(const db::DbPath& list, const nlohmann::json& entries,
                                                     const std::vector<std::string>& children)>& visit) const;

private:
    std::shared_ptr<const Node> root_;
};

// The shipped rules: exactly what the game reads and writes. myriad-server writes them to
// DATA/rules.json on its first start, for the operator to edit.
std::string_view DefaultRulesText();

}  // namespace server::rules
