/*
 * Serves one JSON tree out of flat storage leaves: a value is split into one leaf per scalar on
 * the way in and put together again on the way out. Reads pass the rules first; ordered ones then
 * come from a kept result, a kept ranking or a walk along an index. Writes all funnel into Write,
 * which checks each place, reserves the claimed unique values, and changes leaves and index
 * entries inside one storage write. After that write has ended, and before the reply is returned,
 * the generation counters are raised and the kept rankings are told what changed. The read caches
 * depend on that order.
 */
#include "server/db/Database.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace server::db {

// The root path gives just "d", and no path ends in a slash. Build counts on this when it cuts the
// base and one slash off a leaf's path.
std::string StoragePath(const DbPath& path) {
    std::string s = "d";
    for (const std::string& key : path.keys) {
        s += '/';
        s += key;
    }
    return s;
}

// The indexed child comes last, so each child of a list gets an index of its own; for the root
// list and "score" the name is "d/|score".
std::string IndexName(const DbPath& list, std::string_view child) {
    std::string name = StoragePath(list);
    name += "/|";
    name += child;
    return name;
}

// Fields that a kind does not use stay 0 or empty, so two keys can be compared field by field.
// Numbers are compared as doubles, so integers beyond 2^53 can share a key. Objects and arrays
// share one kind without their content, so they all tie.
storage::SortKey SortKeyOf(const nlohmann::json& value) {
    using storage::SortKey;
    if (value.is_null()) return {SortKey::Missing, 0, {}};
    if (value.is_boolean()) return {value.get<bool>() ? SortKey::True : SortKey::False, 0, {}};
    if (value.is_number()) return {SortKey::Number, value.get<double>(), {}};
    if (value.is_string()) return {SortKey::Text, 0, value.get<std::string>()};
    return {SortKey::Object, 0, {}};
}

namespace {

// Thrown inside a storage write's callback to leave it with an error. Write catches it outside the
// storage call and turns it into a failed Result.
struct Refused {
    Error error;
};

// 401 tells a caller without a user that signing in may help; 403 tells a known user that the
// rules refuse.
Error Denied(const Database::Uid& uid) {
    if (!uid) return {401, "Permission denied: this needs the token of a signed-in user (auth=TOKEN)"};
    return {403, "Permission denied"};
}

// Every key of the value is one a path can hold.
bool KeysValid(const nlohmann::json& value, std::string& bad) {
    // Stops at the first bad key at any depth and leaves at most its first 64 bytes in `bad`.
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            if (!IsValidKey(key)) {
                bad = key.substr(0, 64);
                return false;
            }
            if (!KeysValid(child, bad)) return false;
        }
    } else if (value.is_array()) {
        // Elements are stored under their index, so only the keys inside them need the check.
        for (const auto& child : value)
            if (!KeysValid(child, bad)) return false;
    }
    return true;
}

// True when storing the value would leave at least one leaf. Null, {}, [] and {"a":null} hold
// nothing, while 0, false and "" are data. This matches what Flatten writes.
bool HasData(const nlohmann::json& value) {
    if (value.is_null()) return false;
    if (value.is_object()) {
        for (const auto& [key, child] : value.items())
            if (HasData(child)) return true;
        return false;
    }
    if (value.is_array()) {
        for (const auto& child : value)
            if (HasData(child)) return true;
        return false;
    }
    return true;
}

// `path` is one buffer shared by the whole recursion: each child appends its key and the resize
// takes it off again, so the caller gets it back unchanged. At "d/x", {"a":1,"b":[5,null]} becomes
// "d/x/a" = 1 and "d/x/b/0" = 5. Nulls write nothing, so old leaves must be deleted beforehand.
void Flatten(storage::Writer& w, std::string& path, const nlohmann::json& value) {
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            const std::size_t n = path.size();
            path += '/';
            path += key;
            Flatten(w, path, child);
            path.resize(n);
        }
    } else if (value.is_array()) {
        // Build makes only objects, so an array is read back as an object: [5,null,7] returns as
        // {"0":5,"2":7}.
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::size_t n = path.size();
            path += '/';
            path += std::to_string(i);
            Flatten(w, path, value[i]);
            path.resize(n);
        }
    } else if (!value.is_null()) {
        // The leaf holds JSON text, so a string keeps its quotes and "5" stays distinct from 5
        // when Build parses it.
        w.SetLeaf(path, value.dump());
    }
}

// The value of the leaves at and below `base` (null when there are none).
nlohmann::json Build(const std::vector<storage::Leaf>& leaves, std::string_view base) {
    nlohmann::json root;
    for (const storage::Leaf& leaf : leaves) {
        // With exceptions off, text that does not parse gives a discarded value, and that leaf is
        // left out instead of failing the whole read.
        nlohmann::json value = nlohmann::json::parse(leaf.value, nullptr, false);
        if (value.is_discarded()) continue;
        // The leaves must all lie at or below `base`, so equal length means the leaf is the base
        // itself and the result is a plain value.
        if (leaf.path.size() == base.size()) {
            root = std::move(value);
            continue;
        }
        nlohmann::json* node = &root;
        // For base "d/rank" and leaf "d/rank/U1/score" the rest is "U1/score"; the loop steps into
        // "U1", then "score", creating objects as it goes.
        std::string_view rest = std::string_view(leaf.path).substr(base.size() + 1);
        while (true) {
            const std::size_t slash = rest.find('/');
            std::string key(rest.substr(0, slash));
            // A scalar or null met on the way down gives place to an object, so a deeper leaf wins
            // over one placed earlier above it.
            if (!node->is_object()) *node = nlohmann::json::object();
            node = &(*node)[key];
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        *node = std::move(value);
    }
    return root;
}

// Needs a path with at least one key; both callers treat the root separately. Two top-level keys
// may share a bucket, which costs an extra computation but cannot hide a write.
std::size_t Bucket(const DbPath& path) { return std::hash<std::string>{}(path.keys.front()) % 64; }

}  // namespace

// The storage is held by reference and must outlive the database.
Database::Database(storage::Storage& storage, rules::Rules rules) : storage_(storage), rules_(std::move(rules)) {}

// A read of the root depends on every write, so it watches the counter that each Bump raises.
// Other paths watch the one counter of their top-level key.
std::atomic<std::uint64_t>& Database::Generation(const DbPath& path) {
    return path.keys.empty() ? anyGeneration_ : generations_[Bucket(path)];
}

// Must run after the storage write has ended. Raised earlier, a reader could pick up the new
// number, still read the old data, and keep it as current. A write at the root changes what lies
// below every key, so it raises all buckets.
void Database::Bump(const std::vector<Location>& locations) {
    for (const Location& l : locations) {
        if (l.path.keys.empty()) {
            for (auto& g : generations_) g.fetch_add(1);
        } else {
            generations_[Bucket(l.path)].fetch_add(1);
        }
    }
    anyGeneration_.fetch_add(1);
}

Result<std::string> Database::Get(const DbPath& path, const Query& query, const Uid& uid) {
    if (!rules_.CanRead(path, uid)) {
        Error e = Denied(uid);
        return Result<std::string>::Fail(e.status, e.message);
    }
    if (query.ordered()) return Ordered(path, query);
    nlohmann::json value;
    const std::string base = StoragePath(path);
    storage_.Read([&](storage::Reader& r) { value = Build(r.Subtree(base), base); });
    // A path that holds nothing is a success with the text "null".
    return {value.dump(), std::nullopt};
}

Result<std::string> Database::Ordered(const DbPath& path, const Query& query) {
    // Index entries are kept just for the children the rules declare, so an order by any other
    // child is refused instead of answered from an index nobody fills. The caller must have
    // checked that `orderBy` is set.
    const auto& indexes = rules_.IndexesAt(path);
    bool declared = false;
    for (const std::string& c : indexes) declared = declared || c == *query.orderBy;
    if (!declared)
        return Result<std::string>::Fail(400, "Index not defined, add \".indexOn\": \"" + *query.orderBy +
                                                  "\", for path \"/" + path.Text() + "\", to the rules");
    const std::string cacheKey = path.Text() + "?" + query.Canonical();
    const std::string index = IndexName(path, *query.orderBy);
    std::atomic<std::uint64_t>& generation = Generation(path);
    // A result computed after this read arrived holds every write finished before it: readers
    // waiting together share one computation, however often the writes replace it. On a shared
    // store the writes of other servers count too: the result is kept while the stamp stays.
    const std::uint64_t arrived = generation.load();
    // Read before the data: should another server write in between, the result is kept under the
    // older stamp, and the next reader sees a different one and computes again.
    const std::optional<std::string> stamp = storage_.Stamp(index);
    // A ranking on a store only this server writes is kept entry by entry (see RankWindow.h).
    if (!stamp && (query.limitToLast || query.limitToFirst) && !query.equalTo && !query.startAt && !query.endAt)
        return Ranking(path, query);
    // An entry serves when it was computed at or after this reader's arrival. A reader that
    // arrived at 7 takes one marked 7 or 8, but not 6. The shared pointer keeps the text alive
    // after the lock is gone, even if the cache is cleared meanwhile.
    auto lookup = [&]() -> std::shared_ptr<const std::string> {
        std::lock_guard lock(cacheMutex_);
        auto it = cache_.find(cacheKey);
        if (it != cache_.end() && it->second.generation >= arrived && it->second.stamp == stamp) return it->second.text;
        return nullptr;
    };
    if (auto hit = lookup()) return {*hit, std::nullopt};
    // One reader fills the entry while the others wait for it.
    std::lock_guard compute(computeMutex_);
    // Looks again because the reader that held the lock before may have filled this entry. The
    // lock covers all queries, so computations of different queries take turns too.
    if (auto hit = lookup()) return {*hit, std::nullopt};
    // Loaded before the storage is read. A write landing during the computation then leaves the
    // entry marked with an older number, and readers arriving later do not take it.
    const std::uint64_t seen = generation.load();

    storage::IndexRange range;
    // One value is a range with equal ends. A startAt or endAt given as well replaces its own end,
    // and limitToLast wins over limitToFirst, as it does in Ranking.
    if (query.equalTo) range.from = range.to = SortKeyOf(*query.equalTo);
    if (query.startAt) range.from = SortKeyOf(*query.startAt);
    if (query.endAt) range.to = SortKeyOf(*query.endAt);
    if (query.limitToFirst) range.limit = *query.limitToFirst;
    if (query.limitToLast) {
        range.limit = *query.limitToLast;
        range.fromEnd = true;
    }
    // The members in the order of the read, written out one by one.
    std::string out = "{";
    storage_.Read([&](storage::Reader& r) {
        // Cuts back to the opening brace, so running the callback again does not repeat members.
        out.resize(1);
        // The index gives the keys in sort order. Collecting the members in a JSON object would
        // sort them by name and lose that order, hence the text built by hand.
        const std::vector<std::string> keys = r.Range(index, range);
        std::vector<std::string> bases;
        bases.reserve(keys.size());
        for (const std::string& key : keys) bases.push_back(StoragePath(path.Child(key)));
        // One call fetches all entries; entries[i] belongs to keys[i] and bases[i].
        const std::vector<std::vector<storage::Leaf>> entries = r.Subtrees(bases);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string& key = keys[i];
            const nlohmann::json entry = Build(entries[i], bases[i]);
            if (entry.is_null()) continue;
            // Anything past the opening brace means a member is already there. A test on `i` would
            // misplace the comma when the first entry was skipped as null.
            if (out.size() > 1) out += ',';
            out += nlohmann::json(key).dump();
            out += ':';
            out += entry.dump();
        }
    });
    out += '}';
    auto text = std::make_shared<const std::string>(std::move(out));
    {
        std::lock_guard lock(cacheMutex_);
        // Bounds the memory by dropping everything; the dropped queries are computed again at
        // their next read.
        if (cache_.size() > 256) cache_.clear();
        auto& slot = cache_[cacheKey];
        // A result with a newer generation and the same stamp stays in place.
        if (!slot.text || slot.generation <= seen || slot.stamp != stamp) slot = Cached{seen, text, stamp};
    }
    return {*text, std::nullopt};
}

namespace {

// The members of an ordered read of `list` by `child` as the reply writes them.
RankWindow::Member MemberOf(const std::string& key, const nlohmann::json& entry, const std::string& child) {
    // As the index keeps it: a child that holds nothing sorts as missing.
    const bool has = entry.is_object() && entry.contains(child) && HasData(entry[child]);
    // Gives one finished member such as "U1":{"score":5}, in the same form that Ordered writes, so
    // the window can keep text instead of JSON.
    std::string text = nlohmann::json(key).dump();
    text += ':';
    text += entry.dump();
    return {SortKeyOf(has ? entry[child] : nlohmann::json()), key, std::move(text)};
}

}  // namespace

// Reached from Ordered only with a limit and without bounds, so one of the two limits is set. A
// valid window takes in the pending entries one by one; a new window, or one that could not take a
// change, is filled from the index.
Result<std::string> Database::Ranking(const DbPath& path, const Query& query) {
    const std::string cacheKey = path.Text() + "?" + query.Canonical();
    const std::size_t limit = query.limitToLast ? *query.limitToLast : *query.limitToFirst;
    const bool fromEnd = query.limitToLast.has_value();
    // Readers take turns: each finds the window up to date with every write that returned before
    // it arrived (a write notes its entries before it returns).
    std::lock_guard lock(rankingsMutex_);
    // A seventeenth query drops all kept rankings, and each is filled afresh when it is next read.
    if (rankings_.size() >= 16 && !rankings_.count(cacheKey)) rankings_.clear();
    // An existing ranking is left as it is. A new one starts with `valid` false and so goes
    // straight to the full read below.
    auto [it, added] = rankings_.try_emplace(cacheKey, KeptRanking{path, *query.orderBy, RankWindow(limit, fromEnd)});
    KeptRanking& kept = it->second;
    const std::string index = IndexName(path, kept.child);
    auto entryOf = [&](storage::Reader& r, const std::string& key) {
        const std::string base = StoragePath(path.Child(key));
        return Build(r.Subtree(base), base);
    };
    // Entries are read as they stand now, not as they stood at the write, so several writes to one
    // entry cost one Apply. An entry without data is passed as nullopt, which takes it out. When
    // Apply returns false, the window is given up and filled again below.
    if (kept.valid && !kept.pending.empty()) {
        storage_.Read([&](storage::Reader& r) {
            bool ok = true;
            for (const std::string& key : kept.pending) {
                const nlohmann::json entry = entryOf(r, key);
                if (!HasData(entry)) {
                    ok = kept.window.Apply(key, std::nullopt, {});
                } else {
                    RankWindow::Member m = MemberOf(key, entry, kept.child);
                    ok = kept.window.Apply(key, m.sort, std::move(m.text));
                }
                if (!ok) break;
            }
            kept.valid = ok;
        });
        // Loses no change: writes add keys under the mutex held here, so a write that ends during
        // the read waits and notes its keys afterwards.
        kept.pending.clear();
    }
    if (!kept.valid) {
        storage::IndexRange range;
        range.limit = limit;
        range.fromEnd = fromEnd;
        std::vector<RankWindow::Member> members;
        storage_.Read([&](storage::Reader& r) {
            members.clear();
            for (const std::string& key : r.Range(index, range)) {
                const nlohmann::json entry = entryOf(r, key);
                if (entry.is_null()) continue;
                members.push_back(MemberOf(key, entry, kept.child));
            }
        });
        kept.window.Fill(std::move(members));
        kept.pending.clear();
        kept.valid = true;
    }
    return {kept.window.Text(), std::nullopt};
}

// An invalid ranking is passed over because its next read takes everything from the store anyway.
void Database::TouchRankings(const std::vector<Location>& locations) {
    std::lock_guard lock(rankingsMutex_);
    for (auto& [query, kept] : rankings_) {
        if (!kept.valid) continue;
        const auto& list = kept.list.keys;
        for (const Location& l : locations) {
            const auto& at = l.path.keys;
            // Compares as many keys as both paths have. For the list "rank", a write at
            // "rank/U1/score" matches and is longer, so "U1" becomes pending; "rank" or the root
            // matches without being longer, so the whole window goes; "users/x" differs and
            // changes nothing.
            const std::size_t common = std::min(list.size(), at.size());
            if (!std::equal(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(common), at.begin())) continue;
            if (at.size() > list.size()) {
                kept.pending.insert(at[list.size()]);   // inside one entry of the list
            } else {
                kept.valid = false;   // the list itself, or a place above it
            }
        }
        // Past a few thousand changed entries, one fresh read is cheaper than taking each one.
        if (kept.pending.size() > 4096) kept.valid = false;
        if (!kept.valid) kept.pending.clear();
    }
}

// The reply is the value as it was sent, nulls included, not a reading of what was stored.
Result<std::string> Database::Put(const DbPath& path, const nlohmann::json& value, const Uid& uid) {
    return Write(path, {Location{path, &value}}, uid, true, value.dump());
}

// A delete is a write of null. Location holds a pointer, so the null must outlast the call to
// Write.
Result<std::string> Database::Delete(const DbPath& path, const Uid& uid) {
    static const nlohmann::json kNull;
    return Write(path, {Location{path, &kNull}}, uid, true, "null");
}

// Children that are not named stay as they are. All keys are checked before Write is called, so
// one bad key refuses the whole update.
Result<std::string> Database::Patch(const DbPath& path, const nlohmann::json& children, const Uid& uid) {
    if (!children.is_object()) return Result<std::string>::Fail(400, "an update is a JSON object of the children to set");
    std::vector<Location> locations;
    for (const auto& [key, child] : children.items()) {
        // A key may name a deeper child ("a/b"), as one update of several places.
        DbPath at = path;
        std::string_view rest = key;
        while (true) {
            const std::size_t slash = rest.find('/');
            std::string k(rest.substr(0, slash));
            if (!IsValidKey(k)) return Result<std::string>::Fail(400, "the update names a key a path cannot hold");
            at.keys.push_back(std::move(k));
            if (slash == std::string_view::npos) break;
            rest.remove_prefix(slash + 1);
        }
        // Points into `children`, which the caller keeps alive until the write is done.
        locations.push_back({std::move(at), &child});
    }
    // No location may lie inside another one of the same update.
    for (std::size_t i = 0; i < locations.size(); ++i)
        for (std::size_t j = 0; j < locations.size(); ++j) {
            // With both "a" and "a/b" the order of writing would decide the result, since writing
            // "a" clears what lies below it. Equal paths need no test: object keys are unique, and
            // different keys split into different paths.
            const auto& a = locations[i].path.keys;
            const auto& b = locations[j].path.keys;
            if (i != j && a.size() < b.size() && std::equal(a.begin(), a.end(), b.begin()))
                return Result<std::string>::Fail(400, "the update names a place and a place inside it");
        }
    return Write(path, std::move(locations), uid, true, children.dump());
}

nlohmann::json Database::AdminRead(const DbPath& path) {
    nlohmann::json value;
    const std::string base = StoragePath(path);
    storage_.Read([&](storage::Reader& r) { value = Build(r.Subtree(base), base); });
    return value;
}

// Without the rules, Validate does not run and no unique values are claimed. Key syntax and index
// upkeep are the same as for a user's write.
Result<std::string> Database::AdminPut(const DbPath& path, const nlohmann::json& value) {
    return Write(path, {Location{path, &value}}, std::nullopt, false, value.dump());
}

// Runs inside the storage write, together with the change it guards. Two keys are enough: one may
// be the claiming entry itself, so a second one must belong to another entry.
void Database::CheckClaims(storage::Writer& w, const std::vector<rules::UniqueClaim>& claims) {
    for (const rules::UniqueClaim& claim : claims) {
        storage::IndexRange same;
        same.from = same.to = SortKeyOf(claim.value);
        same.limit = 2;
        for (const std::string& key : w.Range(IndexName(claim.list, claim.child), same))
            if (key != claim.entry) throw Refused{{409, "\"" + claim.child + "\" is already taken by another entry"}};
    }
}

// Picks the short way for writes such as a score. With "rank" indexed, "rank/U1/score" finds the
// list at depth 1 and gives the entry "rank/U1". A write of "rank/U1" itself is too short, and an
// update of both U1 and U2 names two entries; both go the general way, as does an empty update.
std::optional<DbPath> Database::SingleEntry(const std::vector<Location>& locations) const {
    std::optional<DbPath> entry;
    for (const Location& l : locations) {
        std::optional<std::size_t> listDepth;
        DbPath prefix;
        for (std::size_t i = 0; i < l.path.keys.size(); ++i) {
            if (!rules_.IndexesAt(prefix).empty()) {
                if (listDepth) return std::nullopt;   // lists inside lists: the general way
                listDepth = i;
            }
            prefix.keys.push_back(l.path.keys[i]);
        }
        // The place lies strictly inside the entry, and holds no indexed list itself.
        if (!listDepth || l.path.keys.size() < *listDepth + 2 || rules_.MayIndexBelow(l.path)) return std::nullopt;
        DbPath mine;
        mine.keys.assign(l.path.keys.begin(), l.path.keys.begin() + static_cast<std::ptrdiff_t>(*listDepth + 1));
        if (entry && entry->keys != mine.keys) return std::nullopt;
        entry = std::move(mine);
    }
    return entry;
}

namespace {

// The value of child `c` of an entry, null when it holds nothing.
nlohmann::json ChildOf(const nlohmann::json& entry, const std::string& c) {
    // An absent child and an empty one both come back as null, so a change from one to the other
    // leaves the sort key alone.
    if (!entry.is_object() || !entry.contains(c) || !HasData(entry[c])) return nullptr;
    return entry[c];
}

// Relies on SortKeyOf leaving unused fields at 0 or empty. Two different objects count as the
// same, since the index does not tell them apart.
bool SameKey(const storage::SortKey& a, const storage::SortKey& b) {
    return a.kind == b.kind && a.number == b.number && a.text == b.text;
}

}  // namespace

// Works from one read of the entry: `before` is built from its old leaves and `after` is worked
// out in memory, so the indexes can be compared without reading the entry again.
void Database::WriteInEntry(storage::Writer& w, const DbPath& entry, const std::vector<Location>& locations) {
    const std::string entryBase = StoragePath(entry);
    const std::vector<storage::Leaf> old = w.Subtree(entryBase);
    // The pointer leads into `old`, which stays unchanged for the whole call.
    auto leafAt = [&](const std::string& path) -> const std::string* {
        for (const storage::Leaf& leaf : old)
            if (leaf.path == path) return &leaf.value;
        return nullptr;
    };
    auto anyBelow = [&](const std::string& path) {
        // The slash keeps "score" from matching its neighbour "scoreboard".
        const std::string prefix = path + "/";
        for (const storage::Leaf& leaf : old)
            if (leaf.path.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    };
    const nlohmann::json before = Build(old, entryBase);
    // An entry that was a plain value starts again from null, because a place written inside it
    // turns it into an object.
    nlohmann::json after = before.is_object() ? before : nlohmann::json();

    // Leaves that stop being leaves: the list's ancestors, the entry and any place between the
    // entry and a written place (each becomes an object); and the places written null.
    std::vector<std::string> drop{"d"};
    // For "rank/U1" this lists "d" and "d/rank". They lie outside the leaves read, so they are
    // named without knowing whether a leaf is there; the places from the entry down are looked up
    // first.
    for (std::size_t i = 0; i + 1 < entry.keys.size(); ++i) drop.push_back(drop.back() + "/" + entry.keys[i]);
    if (leafAt(entryBase)) drop.push_back(entryBase);
    std::vector<const Location*> trees, sets;
    for (const Location& l : locations) {
        const std::string base = StoragePath(l.path);
        std::string mid = entryBase;
        for (std::size_t i = entry.keys.size(); i + 1 < l.path.keys.size(); ++i) {
            mid += "/" + l.path.keys[i];
            if (leafAt(mid)) drop.push_back(mid);
        }
        const nlohmann::json& value = *l.value;
        const bool scalar = !value.is_object() && !value.is_array();
        // An object or array needs its whole subtree replaced, and so does a scalar or null put
        // over something that has children. Otherwise a single leaf is dropped or set, and a
        // scalar whose text is already stored costs no leaf write.
        if (!scalar || anyBelow(base)) {
            trees.push_back(&l);
        } else if (value.is_null()) {
            if (leafAt(base)) drop.push_back(base);
        } else if (const std::string* was = leafAt(base); !was || *was != value.dump()) {
            sets.push_back(&l);
        }
        // The entry as it will be.
        nlohmann::json* node = &after;
        for (std::size_t i = entry.keys.size(); i < l.path.keys.size(); ++i) {
            // Builds missing steps on the way, as the stored leaves would imply. A null written
            // into a missing branch leaves empty objects behind, which HasData counts as nothing.
            if (!node->is_object()) *node = nlohmann::json::object();
            if (i + 1 == l.path.keys.size()) {
                if (value.is_null()) node->erase(l.path.keys[i]);
                else (*node)[l.path.keys[i]] = value;
            } else {
                node = &(*node)[l.path.keys[i]];
            }
        }
    }
    w.DeleteLeaves(drop);
    for (const Location* l : trees) {
        std::string base = StoragePath(l->path);
        w.DeleteSubtree(base);
        Flatten(w, base, *l->value);
    }
    for (const Location* l : sets) w.SetLeaf(StoragePath(l->path), l->value->dump());

    DbPath list = entry;
    const std::string key = list.keys.back();
    list.keys.pop_back();
    const bool had = HasData(before), has = HasData(after);
    // Only indexes whose key changes are written: a score going from 50 to 60 moves the entry in
    // the "score" index and leaves one on "name" alone.
    for (const std::string& c : rules_.IndexesAt(list)) {
        const std::string name = IndexName(list, c);
        if (!has) {
            if (had) w.IndexDelete(name, key);
            continue;
        }
        const storage::SortKey now = SortKeyOf(ChildOf(after, c));
        // `had` matters for a new entry without this child: both keys are then Missing, yet the
        // index has no line for the entry, and one must be put so that ordered reads list it.
        if (had && SameKey(now, SortKeyOf(ChildOf(before, c)))) continue;
        w.IndexPut(name, key, now);
    }
}

// All places are checked before anything is stored, so a refusal for one of them leaves the tree
// as it was. `at` is the path of the request and `locations` are the places below or at it that
// change.
Result<std::string> Database::Write(const DbPath& at, std::vector<Location> locations, const Uid& uid, bool checkRules,
                                    std::string reply) {
    using R = Result<std::string>;
    std::vector<rules::UniqueClaim> claims;
    for (const Location& l : locations) {
        if (checkRules && !rules_.CanWrite(l.path, uid)) {
            Error e = Denied(uid);
            return R::Fail(e.status, e.message);
        }
        std::string bad;
        // Checked for the operator too, since a key that a path cannot hold could not be addressed
        // afterwards.
        if (!KeysValid(*l.value, bad)) return R::Fail(400, "the value holds a key a path cannot hold");
        if (checkRules) {
            if (auto why = rules_.Validate(l.path, *l.value, claims)) return R::Fail(400, *why);
        }
    }
    // The unique values claimed are held for the write while it runs (on a store that needs it).
    struct Reservations {
        storage::Storage& store;
        std::vector<std::pair<std::string, storage::SortKey>> held;
        std::vector<std::string> entries;
        // Runs on every way out, a refusal or a storage exception included, and after the storage
        // write has ended. Each release has its own try: one failure must not keep the others
        // held, and an exception leaving a destructor would end the program. held[i] goes with
        // entries[i].
        ~Reservations() {
            for (std::size_t i = 0; i < held.size(); ++i) {
                try {
                    store.Release(held[i].first, held[i].second, entries[i]);
                } catch (...) {
                    // a reservation that cannot be let go of runs out by itself
                }
            }
        }
    } reservations{storage_, {}, {}};
    for (const rules::UniqueClaim& claim : claims) {
        const std::string index = IndexName(claim.list, claim.child);
        const storage::SortKey value = SortKeyOf(claim.value);
        // On a refusal the values reserved so far are let go by the destructor; this one was not
        // added to the list, so it is not released.
        if (!storage_.Reserve(index, value, claim.entry))
            return R::Fail(409, "\"" + claim.child + "\" is already taken by another entry");
        reservations.held.emplace_back(index, value);
        reservations.entries.push_back(claim.entry);
    }
    // Every place lies inside one entry of one indexed list (a score write): the entry is read once,
    // and only the leaves and index entries that change are written.
    if (std::optional<DbPath> entry = SingleEntry(locations)) {
        try {
            storage_.Write([&](storage::Writer& w) {
                // The claims are tested before the first change, so a refusal leaves the callback
                // with nothing written.
                CheckClaims(w, claims);
                WriteInEntry(w, *entry, locations);
            });
        } catch (const Refused& refused) {
            return R::Fail(refused.error.status, refused.error.message);
        }
        // A refused write does not get here, so kept results survive it. Both calls come before
        // the reply, so a reader arriving after the reply cannot be given the older value.
        Bump(locations);
        TouchRankings(locations);
        return {std::move(reply), std::nullopt};
    }
    try {
        storage_.Write([&](storage::Writer& w) {
            for (const rules::UniqueClaim& claim : claims) {
                storage::IndexRange same;
                same.from = same.to = SortKeyOf(claim.value);
                same.limit = 2;
                for (const std::string& key : w.Range(IndexName(claim.list, claim.child), same))
                    if (key != claim.entry)
                        throw Refused{{409, "\"" + claim.child + "\" is already taken by another entry"}};
            }
            // A leaf above a written place stops being a leaf (the place becomes its child).
            std::vector<std::string> above{"d"};
            // For an update at "rank" that names "U1/score" the list becomes "d", "d/rank" and
            // "d/rank/U1". A leaf at `at` itself may be listed because a single write replaces it
            // anyway.
            for (const std::string& key : at.keys) above.push_back(above.back() + "/" + key);
            for (const Location& l : locations) {
                std::string mid = above.back();
                for (std::size_t i = at.keys.size(); i + 1 < l.path.keys.size(); ++i) {
                    mid += '/';
                    mid += l.path.keys[i];
                    above.push_back(mid);
                }
            }
            w.DeleteLeaves(above);
            // Several places inside one entry give one index update: the set remembers what was
            // seen, while `entries` holds the list and key to work with.
            std::set<std::pair<std::size_t, std::string>> touched;   // entries of indexed lists: (depth, key)
            std::vector<std::pair<DbPath, std::string>> entries;
            for (const Location& l : locations) {
                std::string base = StoragePath(l.path);
                // The old subtree goes first, because Flatten writes nothing for children that are
                // null or absent and their old leaves would stay.
                w.DeleteSubtree(base);
                Flatten(w, base, *l.value);
                // Lists above the place: the entry the place lies in changes.
                DbPath list;
                // `list` grows by one key per round, so each indexed list above the place is
                // found, nested ones included, which is the case SingleEntry turns away.
                for (std::size_t i = 0; i < l.path.keys.size(); ++i) {
                    if (!rules_.IndexesAt(list).empty()) {
                        if (touched.insert({i, StoragePath(list) + "/" + l.path.keys[i]}).second)
                            entries.emplace_back(list, l.path.keys[i]);
                    }
                    list.keys.push_back(l.path.keys[i]);
                }
                // Lists at and below the place: built again from the new value.
                if (!rules_.MayIndexBelow(l.path)) continue;
                // Cleared before the rebuild, so entries that the new value no longer has leave
                // their indexes. Flatten has given `base` back unchanged.
                w.IndexClearBelow(base);
                rules_.ForEachIndexedList(l.path, *l.value,
                                          [&](const DbPath& indexed, const nlohmann::json& value,
                                              const std::vector<std::string>& children) {
                                              for (const auto& [key, entry] : value.items()) {
                                                  if (!HasData(entry)) continue;
                                                  for (const std::string& c : children) {
                                                      const bool has = entry.is_object() && entry.contains(c);
                                                      w.IndexPut(IndexName(indexed, c), key,
                                                                 SortKeyOf(has ? entry[c] : nlohmann::json()));
                                                  }
                                              }
                                          });
            }
            // Waits until the leaves of all places are written and reads the entry through the
            // same writer, so its index keys reflect the whole update and not just one place of
            // it.
            for (const auto& [list, key] : entries) {
                const std::string base = StoragePath(list.Child(key));
                const nlohmann::json entry = Build(w.Subtree(base), base);
                for (const std::string& c : rules_.IndexesAt(list)) {
                    // An entry whose last data was deleted leaves each index of the list, so
                    // ordered reads stop finding its key.
                    if (!HasData(entry)) {
                        w.IndexDelete(IndexName(list, c), key);
                    } else {
                        const bool has = entry.is_object() && entry.contains(c);
                        w.IndexPut(IndexName(list, c), key, SortKeyOf(has ? entry[c] : nlohmann::json()));
                    }
                }
            }
        });
    } catch (const Refused& refused) {
        return R::Fail(refused.error.status, refused.error.message);
    }
    Bump(locations);
    TouchRankings(locations);
    return {std::move(reply), std::nullopt};
}

}  // namespace server::db
