/*
 * Parses a JSON rules text into a tree of nodes and answers from it who may read or write a
 * database path, whether a value fits, and which lists are indexed. Parse builds the tree with
 * Parser, which stops at the first mistake. The queries then walk it from the root with Step, one
 * key of the path at a time, until a null node marks the end of the rules. Access and shape are
 * separate questions: CanRead and CanWrite look at the rules from the root down to the path, while
 * Validate looks at the checks from the path downwards. Uniqueness is not decided here: Validate
 * only hands back claims for the caller to test.
 */
#include "server/rules/Rules.h"

#include "protocol/Protocol.h"

#include <cmath>
#include <utility>

namespace server::rules {
namespace {

using Bindings = std::vector<std::pair<std::string, std::string>>;

// IndexesAt returns a reference, so the "no indexes" answer needs an object that outlives the
// call.
const std::vector<std::string> kNoIndexes;

// Decides one rule for one caller; an empty `uid` means not signed in. A UidIs rule compares the
// uid with the key that its '$' name matched on the way down: for /rank/u1 under "$uid" the
// binding is uid=u1, so only the caller u1 passes. A name without a binding denies.
bool Evaluate(const Expr& e, const Bindings& bindings, const std::optional<std::string>& uid) {
    switch (e.kind) {
        case Expr::Allow: return true;
        case Expr::Deny: return false;
        case Expr::SignedIn: return uid.has_value();
        case Expr::UidIs:
            if (!uid) return false;
            for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
                if (it->first == e.variable) return it->second == *uid;
            return false;
    }
    return false;
}

// The rule node for one key below `node`, binding a '$' name; null where the rules end.
const Node* Step(const Node* node, const std::string& key, Bindings& bindings) {
    if (!node) return nullptr;
    // A fixed key wins over the '$' key, so under "$uid" in the default rules "score" gets its own
    // node and only other names fall to "$other".
    if (auto it = node->children.find(key); it != node->children.end()) return &it->second;
    if (node->wildcardNode) {
        bindings.emplace_back(node->wildcard, key);
        return node->wildcardNode.get();
    }
    return nullptr;
}

// True when some rule on the way from the root to `path` grants `which`.
bool Granted(const Node* root, const db::DbPath& path, const std::optional<std::string>& uid,
             std::optional<Expr> Node::*which) {
    // Bindings grow as the walk goes down, so a rule sees the '$' names at or above its own node
    // and none from below.
    Bindings bindings;
    const Node* node = root;
    for (std::size_t i = 0;; ++i) {
        if (!node) return false;
        // The first grant ends the walk, so a deeper ".write": false cannot take back what a node
        // above allowed. With the default rules, u1 writing /rank/u1/score is granted at "$uid",
        // before "score" is reached.
        if (const auto& e = node->*which; e && Evaluate(*e, bindings, uid)) return true;
        // Tested after the rule, so the node of the path itself still counts: a path of two keys
        // examines up to three nodes, the root included.
        if (i == path.keys.size()) return false;
        node = Step(node, path.keys[i], bindings);
    }
}

// Counts code points rather than bytes, so "é" in UTF-8 is one character although it takes two
// bytes.
std::size_t CountCharacters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        // Text that cannot be decoded gets the largest size_t as its length, which lies above any
        // smaller maxLength.
        if (!protocol::NextCodePoint(text, i, cp)) return static_cast<std::size_t>(-1);
        ++count;
    }
    return count;
}

// Applies one node's checks to the value at `at` and returns the reason for a refusal, or nullopt
// when it passes. The order matters: type, range and length are settled before a unique claim is
// added, so a value refused here leaves no claim of its own.
std::optional<std::string> ApplyCheck(const Check& check, const db::DbPath& at, const nlohmann::json& value,
                                      std::vector<UniqueClaim>& claims) {
    const std::string where = "/" + at.Text();
    if (check.refuse) return where + " cannot be written";
    if (check.type) {
        const std::string& t = *check.type;
        // "integer" goes by how the JSON number is stored: 5 passes as both "integer" and
        // "number", 5.0 only as "number".
        const bool ok = (t == "string" && value.is_string()) || (t == "integer" && value.is_number_integer()) ||
                        (t == "number" && value.is_number()) || (t == "boolean" && value.is_boolean()) ||
                        (t == "object" && value.is_object());
        if (!ok) return where + " must be of type " + t;
    }
    // Bounds are inclusive and concern numbers only; "min" or "max" without a "type" does not
    // force the value to be a number.
    if (value.is_number() && (check.min || check.max)) {
        const double v = value.get<double>();
        // NaN compares false with both bounds, so it has to be refused by name.
        if ((check.min && v < *check.min) || (check.max && v > *check.max) || std::isnan(v))
            return where + " is out of range";
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        const std::size_t n = CountCharacters(text);
        if ((check.minLength && n < *check.minLength) || (check.maxLength && n > *check.maxLength))
            return where + " has a length out of range";
        if (check.name) {
            if (std::string why = protocol::NameProblem(text); !why.empty()) return where + ": " + why;
        }
    }
    // A claim says that `child` of `entry` holds `value` within `list`. For /rank/u1/username =
    // "Ann" the list is /rank, the entry u1 and the child username. Two keys are needed to form
    // it, hence the size test before end() - 2.
    if (check.unique && at.keys.size() >= 2 && !value.is_null()) {
        UniqueClaim claim;
        claim.list.keys.assign(at.keys.begin(), at.keys.end() - 2);
        claim.entry = at.keys[at.keys.size() - 2];
        claim.child = at.keys.back();
        claim.value = value;
        claims.push_back(std::move(claim));
    }
    return std::nullopt;
}

// Checks a value and everything inside it, parents before children, and stops at the first
// refusal. Null passes unchecked, as does data below the point where the rules end. Claims
// gathered before a refusal stay in `claims`, so they mean something only when the result is
// nullopt.
std::optional<std::string> ValidateTree(const Node* node, db::DbPath& at, const nlohmann::json& value,
                                        std::vector<UniqueClaim>& claims) {
    if (!node || value.is_null()) return std::nullopt;
    if (node->validate) {
        if (auto why = ApplyCheck(*node->validate, at, value, claims)) return why;
    }
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            Bindings ignored;
            // `at` is one working path shared by the whole recursion; the pop must come before the
            // return on failure so that the caller gets it back unchanged.
            at.keys.push_back(key);
            auto why = ValidateTree(Step(node, key, ignored), at, child, claims);
            at.keys.pop_back();
            if (why) return why;
        }
    }
    return std::nullopt;
}

// Reading the file.

struct Parser {
    // Holds the first failure only.
    std::string error;

    // Always returns false, so a parse method can report and leave in one statement. `where` is
    // the path inside the rules, giving messages such as "rules/rank/$uid/.write: ...".
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = "rules" + where + ": " + what;
        return false;
    }

    // `vars` holds the '$' names in force at this node, without the '$'. `out` is set only on
    // success.
    bool ParseExpr(const nlohmann::json& v, const std::string& where, const std::vector<std::string>& vars,
                   std::optional<Expr>& out) {
        Expr e;
        if (v.is_boolean()) {
            e.kind = v.get<bool>() ? Expr::Allow : Expr::Deny;
        } else if (v.is_string()) {
            std::string s = v.get<std::string>();
            if (s == "true") e.kind = Expr::Allow;
            else if (s == "false") e.kind = Expr::Deny;
            else if (s == "auth != null") e.kind = Expr::SignedIn;
            else if (s.rfind("auth.uid == $", 0) == 0) {
                e.kind = Expr::UidIs;
                // The prefix "auth.uid == $" is 13 characters long, so "auth.uid == $uid" leaves
                // "uid", the form in which Step binds names.
                e.variable = s.substr(13);
                // Refusing unknown names at load time means a misspelt one is reported as an error
                // instead of silently denying everyone later.
                bool known = false;
                for (const std::string& var : vars) known = known || var == e.variable;
                if (!known) return Fail(where, "\"" + s + "\" names no '$' key above it");
            } else {
                return Fail(where, "unknown rule \"" + s + "\" (use true, false, \"auth != null\" or \"auth.uid == $name\")");
            }
        } else {
            return Fail(where, "a rule is true, false or a text");
        }
        out = e;
        return true;
    }

    // A plain true accepts any value and a plain false refuses every non-null one; an object lists
    // the separate checks. Unknown check names are errors, so a typo cannot quietly drop a check.
    bool ParseCheck(const nlohmann::json& v, const std::string& where, Check& check) {
        if (v.is_boolean()) {
            check.refuse = !v.get<bool>();
            return true;
        }
        if (!v.is_object()) return Fail(where, ".validate is false, true or an object of checks");
        for (const auto& [name, value] : v.items()) {
            if (name == "type") {
                if (!value.is_string()) return Fail(where, "\"type\" is a text");
                const std::string t = value.get<std::string>();
                if (t != "string" && t != "integer" && t != "number" && t != "boolean" && t != "object")
                    return Fail(where, "unknown type \"" + t + "\"");
                check.type = t;
            } else if (name == "min" || name == "max") {
                if (!value.is_number()) return Fail(where, "\"" + name + "\" is a number");
                (name == "min" ? check.min : check.max) = value.get<double>();
            } else if (name == "minLength" || name == "maxLength") {
                if (!value.is_number_unsigned()) return Fail(where, "\"" + name + "\" is a whole number");
                (name == "minLength" ? check.minLength : check.maxLength) = value.get<std::size_t>();
            } else if (name == "name" || name == "unique") {
                if (!value.is_boolean()) return Fail(where, "\"" + name + "\" is true or false");
                (name == "name" ? check.name : check.unique) = value.get<bool>();
            } else {
                return Fail(where, "unknown check \"" + name + "\"");
            }
        }
        return true;
    }

    // Fills `node` from its JSON and recurses into its children. `parent` and `grandparent` are
    // null near the root and serve only the "unique" test at the end; `key` is the name of this
    // node as written, with its '$' if it has one. On failure the tree is left half built, and
    // Parse throws it away.
    bool ParseNode(const nlohmann::json& v, const std::string& where, std::vector<std::string>& vars, Node& node,
                   const Node* parent, const Node* grandparent, const std::string& key) {
        if (!v.is_object()) return Fail(where, "a rule node is an object");
        // The node's own settings first (its ".indexOn" is what a unique child below checks).
        std::vector<std::pair<std::string, const nlohmann::json*>> items;
        // JSON object keys come out sorted and '$' sorts before '.', so a single pass would parse
        // "$uid" before the ".indexOn" beside it. The items are pointers into `v`, which outlives
        // them.
        for (const auto& [name, value] : v.items())
            if (!name.empty() && name[0] == '.') items.emplace_back(name, &value);
        for (const auto& [name, value] : v.items())
            if (name.empty() || name[0] != '.') items.emplace_back(name, &value);
        for (const auto& [name, valuePtr] : items) {
            const nlohmann::json& value = *valuePtr;
            const std::string at = where + "/" + name;
            if (name == ".read") {
                if (!ParseExpr(value, at, vars, node.read)) return false;
            } else if (name == ".write") {
                if (!ParseExpr(value, at, vars, node.write)) return false;
            } else if (name == ".validate") {
                Check check;
                if (!ParseCheck(value, at, check)) return false;
                node.validate = check;
            } else if (name == ".indexOn") {
                std::vector<std::string> list;
                if (value.is_string()) list.push_back(value.get<std::string>());
                else if (value.is_array()) {
                    for (const auto& item : value) {
                        if (!item.is_string()) return Fail(at, "names children as texts");
                        list.push_back(item.get<std::string>());
                    }
                } else {
                    return Fail(at, "is a child name or a list of them");
                }
                for (const std::string& child : list)
                    if (!db::IsValidKey(child)) return Fail(at, "\"" + child + "\" is not a child key");
                node.indexOn = std::move(list);
            } else if (!name.empty() && name[0] == '$') {
                const std::string var = name.substr(1);
                if (!db::IsValidKey(var)) return Fail(at, "a '$' name needs letters after the '$'");
                if (node.wildcardNode) return Fail(at, "a node has at most one '$' key");
                // A name repeated further down would hide the outer one in rules below it, so it
                // is refused. Siblings in separate branches may share a name, since it is popped
                // after its subtree.
                for (const std::string& other : vars)
                    if (other == var) return Fail(at, "the name $" + var + " is already taken above");
                node.wildcard = var;
                // The node is attached before its subtree is parsed because the "unique" test
                // below recognises an entry by comparing this pointer with `parent`.
                node.wildcardNode = std::make_shared<Node>();
                // Pushed before the recursion so that the '$' node's own rules can use its name,
                // as "$uid" does in "auth.uid == $uid".
                vars.push_back(var);
                const bool ok = ParseNode(value, at, vars, *node.wildcardNode, &node, parent, name);
                vars.pop_back();
                if (!ok) return false;
            } else {
                if (!db::IsValidKey(name)) return Fail(at, "is not a key (keys hold none of . $ # [ ] / or control characters)");
                Node& child = node.children[name];
                if (!ParseNode(value, at, vars, child, &node, parent, name)) return false;
            }
        }
        if (node.validate && node.validate->unique) {
            // A unique child sits under an entry ('$' key) of a list that indexes it.
            bool indexed = false;
            // For /rank/$uid/username the grandparent is rank, the parent its '$' node and the key
            // "username", which must be in rank's ".indexOn".
            if (grandparent && parent && key.size() > 0 && key[0] != '$' && grandparent->wildcardNode.get() == parent)
                for (const std::string& i : grandparent->indexOn) indexed = indexed || i == key;
            if (!indexed) return Fail(where, "\"unique\" needs the list above its '$' entry to declare \".indexOn\": [\"" + key + "\"]");
        }
        return true;
    }
};

}  // namespace

// Starts with an empty root: it grants no read or write, and Validate has no check to apply.
Rules::Rules() : root_(std::make_shared<Node>()) {}

// Turns a rules text into Rules, or fails with 400 and a message saying where the mistake is. The
// new tree is put in place only after the whole text has parsed, so a partly read one never gets
// out.
db::Result<Rules> Rules::Parse(std::string_view text) {
    using R = db::Result<Rules>;
    // The limits are 4 MiB (4 << 20 = 4194304 bytes) and 64 levels; the depth also bounds the
    // recursion in ParseNode.
    db::Result<nlohmann::json> json = db::ParseJsonBody(text, {.maxBytes = 4 << 20, .maxDepth = 64});
    if (!json.ok()) return R::Fail(400, "rules: " + json.error->message);
    if (!json.value.is_object() || !json.value.contains("rules") || json.value.size() != 1)
        return R::Fail(400, "rules: the file is one object {\"rules\": {...}}");
    auto root = std::make_shared<Node>();
    Parser parser;
    std::vector<std::string> vars;
    if (!parser.ParseNode(json.value["rules"], "", vars, *root, nullptr, nullptr, "")) return R::Fail(400, parser.error);
    Rules rules;
    rules.root_ = std::move(root);
    return R{std::move(rules), std::nullopt};
}

bool Rules::CanRead(const db::DbPath& path, const std::optional<std::string>& uid) const {
    return Granted(root_.get(), path, uid, &Node::read);
}

bool Rules::CanWrite(const db::DbPath& path, const std::optional<std::string>& uid) const {
    return Granted(root_.get(), path, uid, &Node::write);
}

// Applies the checks at `at` and below it; checks on nodes above the written path are not run.
// `claims` is appended to, not cleared.
std::optional<std::string> Rules::Validate(const db::DbPath& at, const nlohmann::json& value,
                                           std::vector<UniqueClaim>& claims) const {
    Bindings bindings;
    const Node* node = root_.get();
    // Step passes null through, so a path that runs past the rules ends with a null node, and
    // ValidateTree accepts that.
    for (const std::string& key : at.keys) node = Step(node, key, bindings);
    db::DbPath where = at;
    return ValidateTree(node, where, value, claims);
}

// The list's own index names, or an empty vector where it has none. The reference usually points
// into the rule tree, so it must not be kept longer than the tree.
const std::vector<std::string>& Rules::IndexesAt(const db::DbPath& list) const {
    Bindings bindings;
    const Node* node = root_.get();
    for (const std::string& key : list.keys) node = Step(node, key, bindings);
    return node ? node->indexOn : kNoIndexes;
}

namespace {

// Follows data and rules together and calls `visit` for each indexed object, outer lists before
// inner ones. `at` is reused as the walk goes on, so a visitor that wants to keep the path must
// copy it.
void WalkIndexed(const Node* node, db::DbPath& at, const nlohmann::json& value,
                 const std::function<void(const db::DbPath&, const nlohmann::json&, const std::vector<std::string>&)>& visit) {
    if (!node || !value.is_object()) return;
    if (!node->indexOn.empty()) visit(at, value, node->indexOn);
    for (const auto& [key, child] : value.items()) {
        Bindings ignored;
        const Node* next = Step(node, key, ignored);
        // A list has to be an object, so plain values and keys without rules end the walk here.
        if (!next || !child.is_object()) continue;
        at.keys.push_back(key);
        WalkIndexed(next, at, child, visit);
        at.keys.pop_back();
    }
}

}  // namespace

namespace {

// Looks at the rules alone, '$' branches included, and stops at the first index found.
bool AnyIndex(const Node* node) {
    if (!node) return false;
    if (!node->indexOn.empty()) return true;
    for (const auto& [key, child] : node->children)
        if (AnyIndex(&child)) return true;
    return AnyIndex(node->wildcardNode.get());
}

}  // namespace

// Tells from the rules, without any data, whether ForEachIndexedList could find something at or
// below `at`. With the default rules it is true for the root and /rank, but false for /rank/u1.
bool Rules::MayIndexBelow(const db::DbPath& at) const {
    Bindings bindings;
    const Node* node = root_.get();
    for (const std::string& key : at.keys) node = Step(node, key, bindings);
    return AnyIndex(node);
}

// Visits the indexed lists inside `value`, taken as the data at `at`. A list above `at` is not
// reported: given /rank/u1, the index declared on /rank is not visited.
void Rules::ForEachIndexedList(
    const db::DbPath& at, const nlohmann::json& value,
    const std::function<void(const db::DbPath&, const nlohmann::json&, const std::vector<std::string>&)>& visit) const {
    Bindings bindings;
    const Node* node = root_.get();
    for (const std::string& key : at.keys) node = Step(node, key, bindings);
    db::DbPath where = at;
    WalkIndexed(node, where, value, visit);
}

namespace {

// Goes through fixed keys only, since a list below a '$' key has no single path that the rules
// alone could name.
void CollectFixedLists(const Node* node, db::DbPath& at, std::vector<db::DbPath>& out) {
    if (!node) return;
    if (!node->indexOn.empty()) out.push_back(at);
    for (const auto& [key, child] : node->children) {
        at.keys.push_back(key);
        CollectFixedLists(&child, at, out);
        at.keys.pop_back();
    }
}

}  // namespace

// For the default rules the result is the one path /rank.
std::vector<db::DbPath> Rules::FixedIndexedLists() const {
    std::vector<db::DbPath> out;
    db::DbPath at;
    CollectFixedLists(root_.get(), at, out);
    return out;
}

// The rules in Parse's own format. Anyone may read version and rank, signed in or not; no rule
// lets a client write version, and a signed-in user may write only the entry under their own uid.
// "$other" refuses children of an entry that are not listed, so a new field needs its own node
// here. "username" must stay in ".indexOn" as long as it is "unique", or Parse rejects the text.
std::string_view DefaultRulesText() {
    return R"json({
  "rules": {
    "version": {
      ".read": true,
      ".write": false,
      ".validate": {"type": "integer", "min": 0, "max": 2147483647}
    },
    "rank": {
      ".read": true,
      ".indexOn": ["score", "username"],
      "$uid": {
        ".write": "auth.uid == $uid",
        ".validate": {"type": "object"},
        "username": {".validate": {"type": "string", "name": true, "unique": true}},
        "score": {".validate": {"type": "integer", "min": 0, "max": 2147483647}},
        "rebirth": {".validate": {"type": "integer", "min": 0, "max": 2147483647}},
        "$other": {".validate": false}
      }
    }
  }
}
)json";
}

}  // namespace server::rules
