#include "server/storage/redis/RedisStorage.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace server::storage {
namespace {

using redis::Reply;
using redis::Retry;
using redis::Session;

// The leaf at a path and every leaf below it, after the counters KEYS[3..] (a read-only
// transaction passes the counters of the tag it read before, to see at once whether they moved).
constexpr const char* kSubtreeScript = R"lua(
local out = {}
for i = 3, #KEYS do out[#out + 1] = redis.call('GET', KEYS[i]) or '0' end
local own = redis.call('HGET', KEYS[2], ARGV[1])
if own then out[#out + 1] = ARGV[1]; out[#out + 1] = own end
local paths = redis.call('ZRANGEBYLEX', KEYS[1], '[' .. ARGV[1] .. '/', '(' .. ARGV[1] .. '0')
for i = 1, #paths, 500 do
  local chunk = {}
  for j = i, math.min(i + 499, #paths) do chunk[#chunk + 1] = paths[j] end
  local values = redis.call('HMGET', KEYS[2], unpack(chunk))
  for j = 1, #chunk do
    if values[j] then out[#out + 1] = chunk[j]; out[#out + 1] = values[j] end
  end
end
return out
)lua";

// Members of an index between two lex bounds, ascending or (ARGV[3] == '1') descending, at most
// ARGV[4] of them (0: all); the tag's counter first.
constexpr const char* kRangeScript = R"lua(
local out = {redis.call('GET', KEYS[2]) or '0'}
local found
local n = tonumber(ARGV[4])
if ARGV[3] == '1' then
  if n > 0 then found = redis.call('ZREVRANGEBYLEX', KEYS[1], ARGV[2], ARGV[1], 'LIMIT', 0, n)
  else found = redis.call('ZREVRANGEBYLEX', KEYS[1], ARGV[2], ARGV[1]) end
else
  if n > 0 then found = redis.call('ZRANGEBYLEX', KEYS[1], ARGV[1], ARGV[2], 'LIMIT', 0, n)
  else found = redis.call('ZRANGEBYLEX', KEYS[1], ARGV[1], ARGV[2]) end
end
for i = 1, #found do out[#out + 1] = found[i] end
return out
)lua";

// Puts (member) or deletes (empty member) the entry keys of one index under one tag.
constexpr const char* kIndexScript = R"lua(
for n = 2, #ARGV, 2 do
  local old = redis.call('HGET', KEYS[2], ARGV[n])
  if old then redis.call('ZREM', KEYS[1], old) end
  if ARGV[n + 1] == '' then
    redis.call('HDEL', KEYS[2], ARGV[n])
  else
    redis.call('ZADD', KEYS[1], 0, ARGV[n + 1])
    redis.call('HSET', KEYS[2], ARGV[n], ARGV[n + 1])
  end
end
if redis.call('EXISTS', KEYS[2]) == 1 then redis.call('SADD', KEYS[3], ARGV[1]) else redis.call('SREM', KEYS[3], ARGV[1]) end
return 1
)lua";

std::uint64_t Fnv1a(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The sort key as text whose byte order is the index's order: the kind, the number as 16 hex
// digits of its order-preserving bits, the text with NUL and 0x01 escaped, and a NUL.
std::string EncodeSort(const SortKey& key) {
    std::string out;
    out += static_cast<char>('0' + key.kind);
    double number = key.number == 0 ? 0.0 : key.number;   // -0 sorts as 0
    std::uint64_t bits = std::bit_cast<std::uint64_t>(number);
    bits = (bits >> 63) ? ~bits : bits | (1ull << 63);
    static const char* hex = "0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4) out += hex[(bits >> shift) & 15];
    for (char c : key.text) {
        if (c == '\0') out += "\x01\x01";
        else if (c == '\x01') out += "\x01\x02";
        else out += c;
    }
    out += '\0';
    return out;
}

std::string Member(const SortKey& sort, std::string_view key) {
    std::string m = EncodeSort(sort);
    m += key;
    return m;
}

std::string KeyOfMember(std::string_view member) {
    const std::size_t end = member.find('\0', 17);
    return end == std::string_view::npos ? std::string() : std::string(member.substr(end + 1));
}

std::string Text(const redisReply* r) { return r && r->str ? std::string(r->str, r->len) : std::string(); }

// A tag's write counter; a tag never written counts 0.
std::string Counter(const redisReply* r) { return r && r->type == REDIS_REPLY_STRING ? Text(r) : std::string("0"); }

bool Below(std::string_view path, std::string_view base) {
    return path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/';
}
bool AtOrBelow(std::string_view path, std::string_view base) { return path == base || Below(path, base); }

std::vector<std::string> Eval(const char* script, std::vector<std::string> keys, std::vector<std::string> args);

class RedisStorage;

// What one transaction or read does: its session, the tags it read (with their counters) and, for
// a write, its changes.
class Tx final : public Writer {
public:
    Tx(RedisStorage& store, Session& session, bool writing) : store_(store), s_(session), writing_(writing) {}

    std::vector<Leaf> Subtree(std::string_view path) override;
    std::vector<std::string> Range(std::string_view index, const IndexRange& range) override;
    std::vector<std::vector<Leaf>> Subtrees(const std::vector<std::string>& paths) override;
    void DeleteSubtree(std::string_view path) override;
    void DeleteLeaves(const std::vector<std::string>& paths) override;
    void SetLeaf(std::string_view path, std::string_view value) override {
        leaves_[std::string(path)] = std::string(value);
    }
    void IndexPut(std::string_view index, std::string_view key, const SortKey& sort) override {
        indexes_[std::string(index)].puts[std::string(key)] = sort;
    }
    void IndexDelete(std::string_view index, std::string_view key) override {
        indexes_[std::string(index)].puts[std::string(key)] = std::nullopt;
    }
    void IndexClearBelow(std::string_view path) override;

    void Verify();   // a read: the tags it saw have not moved since
    void Commit();   // a write

private:
    struct IndexChange {
        bool cleared = false;
        std::map<std::string, std::optional<SortKey>> puts;
    };
    // The tag's counter, WATCHed (a write) before the tag is first read; the replies follow.
    // The counters are WATCHed (a write) before the tag is first read through them.
    std::vector<Reply> ReadTag(const std::string& tag, const std::vector<std::string>& counters,
                               std::vector<std::vector<std::string>> commands);
    // The counter that tells whether the subtree at `path` under `tag` changed.
    std::string CounterFor(const std::string& tag, const std::string& path, bool alone) const;
    std::vector<Leaf> StoredSubtree(const std::string& path);
    void Saw(const std::string& tag, const redisReply* counter);
    void CheckReplies(const std::vector<Reply>& replies, const std::string& key);

    RedisStorage& store_;
    Session& s_;
    bool writing_;
    int reads_ = 0;
    std::map<std::string, std::string> seen_;   // counter key -> its value when first read
    std::set<std::string> watched_;             // counter keys
    std::map<std::string, std::vector<std::string>> earlier_;   // tag -> the counters of its subtrees read
    std::map<std::string, std::optional<std::string>> leaves_;
    std::map<std::string, IndexChange> indexes_;
};

class RedisStorage final : public Storage {
public:
    explicit RedisStorage(RedisOptions options) : options_(std::move(options)), client_(options_.client) {
        if (options_.buckets < 1) options_.buckets = 1;
        std::sort(options_.shardedLists.begin(), options_.shardedLists.end());
        options_.shardedLists.erase(std::unique(options_.shardedLists.begin(), options_.shardedLists.end()),
                                    options_.shardedLists.end());
    }

    void Read(const std::function<void(Reader&)>& body) override {
        client_.Run([&](Session& s) {
            Tx tx(*this, s, false);
            body(tx);
            tx.Verify();
        });
    }
    void Write(const std::function<void(Writer&)>& body) override {
        client_.Run([&](Session& s) {
            Tx tx(*this, s, true);
            body(tx);
            tx.Commit();
        });
    }

    std::optional<std::string> Stamp(std::string_view index) override {
        const std::vector<std::string> tags = IndexTags(index);
        std::string stamp;
        client_.Run([&](Session& s) {
            std::map<std::string, std::vector<std::string>> byNode;
            for (const std::string& tag : tags) byNode[s.NodeOf(Key(tag, "g"))].push_back(tag);
            std::map<std::string, std::string> counters;
            for (auto& [node, list] : byNode) {
                std::vector<std::vector<std::string>> commands;
                for (const std::string& tag : list) commands.push_back({"GET", Key(tag, "g")});
                std::vector<Reply> r = s.Run(Key(list[0], "g"), commands);
                for (std::size_t i = 0; i < list.size(); ++i) counters[list[i]] = Counter(r[i].get());
            }
            stamp.clear();
            for (const std::string& tag : tags) stamp += counters[tag] + ",";
        });
        return stamp;
    }

    // A unique value is held in a key of its own while the write claiming it runs (for 30 s at
    // most, should the server die meanwhile), so that writes checking the same value on different
    // buckets meet, and no write has to watch every bucket of the list.
    bool Reserve(std::string_view index, const SortKey& value, std::string_view key) override {
        bool mine = true;
        client_.Run([&](Session& s) {
            const std::string k = ClaimKey(index, value);
            Reply r = s.RunOne(k, {"SET", k, std::string(key), "NX", "PX", "30000"});
            if (r->type == REDIS_REPLY_STATUS) {
                mine = true;
                return;
            }
            Reply holder = s.RunOne(k, {"GET", k});
            mine = holder->type == REDIS_REPLY_STRING && Text(holder.get()) == key;
        });
        return mine;
    }
    void Release(std::string_view index, const SortKey& value, std::string_view key) override {
        client_.Run([&](Session& s) {
            const std::string k = ClaimKey(index, value);
            s.RunOne(k, Eval("if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end return 1", {k},
                             {std::string(key)}));
        });
    }
    std::string ClaimKey(std::string_view index, const SortKey& value) const {
        std::string what(index);
        what += '\0';
        what += EncodeSort(value);
        return Key(options_.ns + ":c:" + std::to_string(Fnv1a(what) % 64), "c:" + what);
    }

    bool cluster() { return client_.cluster(); }

    // A read script by its digest once the digest is known (EVAL until then).
    std::vector<std::string> ReadScript(int which, std::vector<std::string> keys, std::vector<std::string> args) {
        std::string sha;
        {
            std::lock_guard lock(shaMutex_);
            sha = sha_[which];
        }
        if (sha.empty()) return Eval(which == 0 ? kSubtreeScript : kRangeScript, std::move(keys), std::move(args));
        std::vector<std::string> c{"EVALSHA", sha, std::to_string(keys.size())};
        for (auto& k : keys) c.push_back(std::move(k));
        for (auto& a : args) c.push_back(std::move(a));
        return c;
    }
    // Loads the read scripts on the node of `key` (a node that had not seen them answered NOSCRIPT).
    void LoadScripts(Session& s, const std::string& key) {
        std::vector<Reply> r = s.Run(key, {{"SCRIPT", "LOAD", kSubtreeScript}, {"SCRIPT", "LOAD", kRangeScript}});
        std::lock_guard lock(shaMutex_);
        for (int i = 0; i < 2; ++i)
            if (r[static_cast<std::size_t>(i)]->type == REDIS_REPLY_STRING) sha_[i] = Text(r[static_cast<std::size_t>(i)].get());
    }
    bool ScriptsKnown() {
        std::lock_guard lock(shaMutex_);
        return !sha_[0].empty() && !sha_[1].empty();
    }
    long long waitMs() const { return static_cast<long long>(options_.client.waitTimeout.count()); }

    // The tag of a leaf path, or of an index entry's entry path.
    std::string TagOf(std::string_view path) const {
        for (std::size_t i = 0; i < options_.shardedLists.size(); ++i) {
            const std::string& list = options_.shardedLists[i];
            if (!Below(path, list)) continue;
            std::string_view rest = path.substr(list.size() + 1);
            rest = rest.substr(0, rest.find('/'));
            return BucketTag(i, static_cast<int>(Fnv1a(rest) % static_cast<std::uint64_t>(options_.buckets)));
        }
        return options_.ns + ":m";
    }
    // A group is what one read of an entry covers: under a sharded list the entry ("d/rank/UID"),
    // elsewhere the path's first three keys ("a/tokens/HASH"); a shorter path is a group of its own.
    // A write moves the counter of every group it changes and the tag's counter; a read of one
    // group watches the group's, a wider read the tag's.
    std::size_t GroupDepth(std::string_view path) const {
        for (const std::string& list : options_.shardedLists)
            if (Below(path, list)) return static_cast<std::size_t>(std::count(list.begin(), list.end(), '/')) + 2;
        return 3;
    }
    bool WithinGroup(std::string_view path) const {
        return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) + 1 >= GroupDepth(path);
    }
    std::string GroupCounter(std::string_view path) const {
        const std::size_t depth = GroupDepth(path);
        std::size_t end = 0, keys = 0;
        while (end < path.size() && keys < depth) {
            const std::size_t slash = path.find('/', end);
            ++keys;
            end = slash == std::string_view::npos ? path.size() : slash + 1;
        }
        std::string_view group = path.substr(0, end);
        if (!group.empty() && group.back() == '/') group.remove_suffix(1);
        return Key(TagOf(path), "G:" + std::string(group));
    }
    std::string BucketTag(std::size_t list, int bucket) const {
        return options_.ns + ":s" + std::to_string(list) + ":" + std::to_string(bucket);
    }
    // Every tag that may hold leaves or indexes at or below `path`.
    std::vector<std::string> TagsUnder(std::string_view path) const {
        for (const std::string& list : options_.shardedLists)
            if (Below(path, list)) return {TagOf(path)};
        std::vector<std::string> tags{options_.ns + ":m"};
        for (std::size_t i = 0; i < options_.shardedLists.size(); ++i)
            if (AtOrBelow(options_.shardedLists[i], path))
                for (int b = 0; b < options_.buckets; ++b) tags.push_back(BucketTag(i, b));
        return tags;
    }
    // The list an index belongs to ("d/rank/|score" -> "d/rank").
    static std::string ListOf(std::string_view index) {
        const std::size_t bar = index.rfind("/|");
        return std::string(bar == std::string_view::npos ? index : index.substr(0, bar));
    }
    std::string IndexTagFor(std::string_view index, std::string_view key) const {
        return TagOf(ListOf(index) + "/" + std::string(key));
    }
    // Every tag holding members of `index`.
    std::vector<std::string> IndexTags(std::string_view index) const {
        const std::string list = ListOf(index);
        for (std::size_t i = 0; i < options_.shardedLists.size(); ++i) {
            if (options_.shardedLists[i] != list) continue;
            std::vector<std::string> tags;
            for (int b = 0; b < options_.buckets; ++b) tags.push_back(BucketTag(i, b));
            return tags;
        }
        return {TagOf(list + "/\x01")};
    }

    static std::string Key(const std::string& tag, std::string_view suffix) {
        std::string k = "{" + tag + "}";
        k += suffix;
        return k;
    }

private:
    RedisOptions options_;
    redis::Client client_;
    std::mutex shaMutex_;
    std::string sha_[2];
};


std::vector<std::string> Eval(const char* script, std::vector<std::string> keys, std::vector<std::string> args) {
    std::vector<std::string> c{"EVAL", script, std::to_string(keys.size())};
    for (auto& k : keys) c.push_back(std::move(k));
    for (auto& a : args) c.push_back(std::move(a));
    return c;
}

void Tx::Saw(const std::string& key, const redisReply* counter) {
    ++reads_;
    const std::string value = Counter(counter);
    if (!seen_.count(key)) seen_[key] = value;
    else if (seen_[key] != value) throw Retry{"the store changed during the read", 0};
}

void Tx::CheckReplies(const std::vector<Reply>& replies, const std::string& key) {
    for (const Reply& r : replies) {
        if (r->type != REDIS_REPLY_ERROR) continue;
        if (Text(r.get()).rfind("NOSCRIPT", 0) == 0) {
            store_.LoadScripts(s_, key);
            throw Retry{"the read scripts were loaded", 0};
        }
        throw StorageError("redis: " + Text(r.get()));
    }
    if (!store_.ScriptsKnown()) store_.LoadScripts(s_, key);
}

std::string Tx::CounterFor(const std::string& tag, const std::string& path, bool alone) const {
    return alone && store_.WithinGroup(path) ? store_.GroupCounter(path) : RedisStorage::Key(tag, "g");
}

std::vector<Reply> Tx::ReadTag(const std::string& tag, const std::vector<std::string>& counters,
                               std::vector<std::vector<std::string>> commands) {
    const std::string anchor = RedisStorage::Key(tag, "g");
    std::vector<std::string> watch{"WATCH"};
    if (writing_)
        for (const std::string& c : counters)
            if (watched_.insert(c).second) watch.push_back(c);
    const bool watching = watch.size() > 1;
    if (watching) {
        commands.insert(commands.begin(), watch);
        s_.MarkWatched(anchor);
    }
    std::vector<Reply> replies = s_.Run(anchor, commands);
    if (watching) replies.erase(replies.begin());
    CheckReplies(replies, anchor);
    return replies;
}

std::vector<Leaf> Tx::StoredSubtree(const std::string& path) {
    std::vector<Leaf> out;
    const std::vector<std::string> tags = store_.TagsUnder(path);
    for (const std::string& tag : tags) {
        const std::string counter = CounterFor(tag, path, tags.size() == 1);
        std::vector<std::string> keys{RedisStorage::Key(tag, "p"), RedisStorage::Key(tag, "v"), counter};
        // A read-only transaction sees whole writes across its reads of one tag: the counters it
        // read there before are read again with this one, in the same script.
        std::vector<std::string>& before = earlier_[tag];
        if (!writing_)
            for (const std::string& c : before)
                if (c != counter) keys.push_back(c);
        const std::size_t counters = keys.size() - 2;
        std::vector<Reply> r = ReadTag(tag, {counter}, {store_.ReadScript(0, keys, {path})});
        const redisReply* a = r[0].get();
        if (a->type != REDIS_REPLY_ARRAY || a->elements < counters) throw StorageError("redis: an unexpected answer to a read");
        for (std::size_t i = 0; i < counters; ++i) Saw(keys[2 + i], a->element[i]);
        if (std::find(before.begin(), before.end(), counter) == before.end()) before.push_back(counter);
        for (std::size_t i = counters; i + 1 < a->elements; i += 2) out.push_back({Text(a->element[i]), Text(a->element[i + 1])});
    }
    std::sort(out.begin(), out.end(), [](const Leaf& x, const Leaf& y) { return x.path < y.path; });
    return out;
}

std::vector<Leaf> Tx::Subtree(std::string_view pathView) {
    const std::string path(pathView);
    std::vector<Leaf> stored = StoredSubtree(path);
    if (leaves_.empty()) return stored;
    std::map<std::string, std::string> merged;
    for (Leaf& l : stored) merged[std::move(l.path)] = std::move(l.value);
    for (auto it = leaves_.lower_bound(path); it != leaves_.end() && AtOrBelow(it->first, path); ++it) {
        if (it->second) merged[it->first] = *it->second;
        else merged.erase(it->first);
    }
    std::vector<Leaf> out;
    out.reserve(merged.size());
    for (auto& [p, v] : merged) out.push_back({p, std::move(v)});
    return out;
}

std::vector<std::vector<Leaf>> Tx::Subtrees(const std::vector<std::string>& paths) {
    std::vector<std::vector<Leaf>> out(paths.size());
    if (writing_) {
        for (std::size_t i = 0; i < paths.size(); ++i) out[i] = Subtree(paths[i]);
        return out;
    }
    // Paths inside one tag each are asked for together, one round trip per node.
    std::map<std::string, std::vector<std::pair<std::size_t, std::string>>> byNode;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::vector<std::string> tags = store_.TagsUnder(paths[i]);
        if (tags.size() != 1) {
            out[i] = Subtree(paths[i]);
            continue;
        }
        byNode[s_.NodeOf(RedisStorage::Key(tags[0], "g"))].emplace_back(i, tags[0]);
    }
    for (auto& [node, list] : byNode) {
        std::vector<std::vector<std::string>> commands;
        std::vector<std::string> counters;
        for (const auto& [i, tag] : list) {
            counters.push_back(CounterFor(tag, paths[i], true));
            commands.push_back(store_.ReadScript(0, {RedisStorage::Key(tag, "p"), RedisStorage::Key(tag, "v"), counters.back()},
                                                 {paths[i]}));
        }
        std::vector<Reply> r = s_.Run(RedisStorage::Key(list[0].second, "g"), commands);
        CheckReplies(r, RedisStorage::Key(list[0].second, "g"));
        for (std::size_t k = 0; k < list.size(); ++k) {
            const redisReply* a = r[k].get();
            if (a->type != REDIS_REPLY_ARRAY || a->elements < 1) throw StorageError("redis: an unexpected answer to a read");
            Saw(counters[k], a->element[0]);
            std::vector<Leaf>& leaves = out[list[k].first];
            for (std::size_t j = 1; j + 1 < a->elements; j += 2)
                leaves.push_back({Text(a->element[j]), Text(a->element[j + 1])});
        }
    }
    return out;
}

void Tx::DeleteSubtree(std::string_view path) {
    for (const Leaf& l : Subtree(path)) leaves_[l.path] = std::nullopt;
}

void Tx::DeleteLeaves(const std::vector<std::string>& paths) {
    // Only leaves that exist become changes, so a write does not touch tags it has nothing in.
    std::map<std::string, std::vector<std::string>> byTag;
    for (const std::string& p : paths) {
        auto it = leaves_.find(p);
        if (it != leaves_.end()) {
            it->second = std::nullopt;
            continue;
        }
        byTag[store_.TagOf(p)].push_back(p);
    }
    // Each leaf is watched through its own group's counter: another write elsewhere in the tag
    // does not disturb this one.
    for (auto& [tag, list] : byTag) {
        std::vector<std::string> counters;
        std::vector<std::vector<std::string>> commands;
        for (const std::string& p : list) {
            counters.push_back(store_.GroupCounter(p));
            commands.push_back({"GET", counters.back()});
        }
        std::vector<std::string> c{"HMGET", RedisStorage::Key(tag, "v")};
        c.insert(c.end(), list.begin(), list.end());
        commands.push_back(std::move(c));
        std::vector<Reply> r = ReadTag(tag, counters, std::move(commands));
        for (std::size_t i = 0; i < list.size(); ++i) Saw(counters[i], r[i].get());
        const redisReply* values = r.back().get();
        for (std::size_t i = 0; i < list.size() && i < values->elements; ++i)
            if (values->element[i]->type == REDIS_REPLY_STRING) leaves_[list[i]] = std::nullopt;
    }
}

void Tx::IndexClearBelow(std::string_view pathView) {
    const std::string path(pathView);
    std::set<std::string> names;
    const std::vector<std::string> tags = store_.TagsUnder(path);
    for (const std::string& tag : tags) {
        // The indexes inside one entry change with its leaves: its group's counter covers them.
        const std::string counter = CounterFor(tag, path, tags.size() == 1);
        std::vector<Reply> r = ReadTag(tag, {counter}, {{"GET", counter}, {"SMEMBERS", RedisStorage::Key(tag, "I")}});
        Saw(counter, r[0].get());
        for (std::size_t i = 0; i < r[1]->elements; ++i) names.insert(Text(r[1]->element[i]));
    }
    for (const auto& [name, change] : indexes_) names.insert(name);
    for (const std::string& name : names) {
        if (!Below(name, path)) continue;
        IndexChange& change = indexes_[name];
        change.cleared = true;
        change.puts.clear();
    }
}

std::vector<std::string> Tx::Range(std::string_view indexView, const IndexRange& range) {
    const std::string index(indexView);
    const auto changed = indexes_.find(index);
    const IndexChange* change = changed == indexes_.end() ? nullptr : &changed->second;
    const std::string low = range.from ? "[" + EncodeSort(*range.from) : std::string("-");
    std::string high = "+";
    if (range.to) {
        high = "(" + EncodeSort(*range.to);
        high.back() = '\x01';
    }
    const bool desc = range.fromEnd;
    // Our own changes hide the stored members of their keys: ask for that many more.
    const std::size_t extra = change ? change->puts.size() : 0;
    const std::size_t want = range.limit == 0 ? 0 : range.limit + extra;

    // Every tag of the index is read a page at a time and merged: a tag whose last member read lies
    // inside the best `want` so far may hold more of them, and is read on.
    struct Part {
        std::string tag;
        std::vector<std::string> members;
        bool done = false;
    };
    std::vector<Part> parts;
    if (!change || !change->cleared)
        for (const std::string& tag : store_.IndexTags(index)) parts.push_back({tag, {}, false});
    const std::size_t page = want == 0 ? 0 : std::max<std::size_t>(16, 2 * want / std::max<std::size_t>(1, parts.size()) + 8);
    auto before = [desc](const std::string& a, const std::string& b) { return desc ? b < a : a < b; };
    std::vector<std::string> merged;
    std::vector<std::size_t> ask;
    for (std::size_t i = 0; i < parts.size(); ++i) ask.push_back(i);
    while (!ask.empty()) {
        // One round trip per node for the parts it holds.
        std::map<std::string, std::vector<std::size_t>> byNode;
        for (std::size_t i : ask) byNode[s_.NodeOf(RedisStorage::Key(parts[i].tag, "g"))].push_back(i);
        for (auto& [node, list] : byNode) {
            std::vector<std::string> counters;
            std::vector<std::vector<std::string>> commands;
            for (std::size_t i : list) {
                const Part& p = parts[i];
                std::string from = low, to = high;
                if (!p.members.empty()) (desc ? to : from) = "(" + p.members.back();
                counters.push_back(RedisStorage::Key(p.tag, "g"));
                commands.push_back(store_.ReadScript(1, {RedisStorage::Key(p.tag, "i:" + index), counters.back()},
                                                     {from, to, desc ? "1" : "0", std::to_string(page)}));
            }
            // Not watched inside a write: a write reads an index only to check a unique value, and
            // the reservation (Reserve) holds that value against the others.
            std::vector<Reply> r = ReadTag(parts[list[0]].tag, writing_ ? std::vector<std::string>{} : counters, std::move(commands));
            for (std::size_t k = 0; k < list.size(); ++k) {
                Part& p = parts[list[k]];
                const redisReply* a = r[k].get();
                if (a->type != REDIS_REPLY_ARRAY || a->elements < 1) throw StorageError("redis: an unexpected answer to a read");
                Saw(counters[k], a->element[0]);
                for (std::size_t m = 1; m < a->elements; ++m) p.members.push_back(Text(a->element[m]));
                p.done = page == 0 || a->elements - 1 < page;
            }
        }
        merged.clear();
        for (const Part& p : parts) merged.insert(merged.end(), p.members.begin(), p.members.end());
        std::sort(merged.begin(), merged.end(), before);
        if (want && merged.size() > want) merged.resize(want);
        ask.clear();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Part& p = parts[i];
            if (p.done) continue;
            if (merged.size() < want || !before(merged.back(), p.members.back())) ask.push_back(i);
        }
    }
    if (change) {
        std::erase_if(merged, [&](const std::string& m) { return change->puts.count(KeyOfMember(m)) > 0; });
        for (const auto& [key, sort] : change->puts) {
            if (!sort) continue;
            const std::string m = Member(*sort, key);
            if ((low == "-" || m >= low.substr(1)) && (high == "+" || m < high.substr(1))) merged.push_back(m);
        }
        std::sort(merged.begin(), merged.end(), before);
    }
    if (range.limit && merged.size() > range.limit) merged.resize(range.limit);
    if (desc) std::reverse(merged.begin(), merged.end());
    std::vector<std::string> keys;
    keys.reserve(merged.size());
    for (const std::string& m : merged) keys.push_back(KeyOfMember(m));
    return keys;
}

void Tx::Verify() {
    // Reads of one tag were checked against each other as they came (above). Reads of several
    // tags (a ranking over buckets, a subtree across them) see each tag at a moment of its own, and
    // each entry whole: checking them against each other would make every ranking read start
    // again under a steady stream of score writes.
}

void Tx::Commit() {
    std::map<std::string, std::vector<std::vector<std::string>>> byTag;
    // Leaves: the deleted ones, then the set ones, per tag.
    std::map<std::string, std::vector<std::string>> gone, setPaths, setPairs;
    std::map<std::string, std::set<std::string>> groups;   // tag -> the group counters its changes move
    for (const auto& [path, value] : leaves_) {
        const std::string tag = store_.TagOf(path);
        groups[tag].insert(store_.GroupCounter(path));
        if (value) {
            setPaths[tag].push_back(path);
            setPairs[tag].push_back(path);
            setPairs[tag].push_back(*value);
        } else {
            gone[tag].push_back(path);
        }
    }
    for (auto& [tag, paths] : gone) {
        std::vector<std::string> zrem{"ZREM", RedisStorage::Key(tag, "p")}, hdel{"HDEL", RedisStorage::Key(tag, "v")};
        zrem.insert(zrem.end(), paths.begin(), paths.end());
        hdel.insert(hdel.end(), paths.begin(), paths.end());
        byTag[tag].push_back(std::move(zrem));
        byTag[tag].push_back(std::move(hdel));
    }
    for (auto& [tag, paths] : setPaths) {
        std::vector<std::string> zadd{"ZADD", RedisStorage::Key(tag, "p")};
        for (const std::string& p : paths) {
            zadd.push_back("0");
            zadd.push_back(p);
        }
        std::vector<std::string> hset{"HSET", RedisStorage::Key(tag, "v")};
        hset.insert(hset.end(), setPairs[tag].begin(), setPairs[tag].end());
        byTag[tag].push_back(std::move(zadd));
        byTag[tag].push_back(std::move(hset));
    }
    // Indexes: cleared ones first, then the members of each tag.
    for (const auto& [index, change] : indexes_) {
        if (change.cleared) {
            for (const std::string& tag : store_.IndexTags(index)) {
                byTag[tag].push_back({"DEL", RedisStorage::Key(tag, "i:" + index), RedisStorage::Key(tag, "k:" + index)});
                byTag[tag].push_back({"SREM", RedisStorage::Key(tag, "I"), index});
            }
        }
        std::map<std::string, std::vector<std::string>> args;
        for (const auto& [key, sort] : change.puts) {
            auto& a = args[store_.IndexTagFor(index, key)];
            if (a.empty()) a.push_back(index);
            a.push_back(key);
            a.push_back(sort ? Member(*sort, key) : std::string());
        }
        for (auto& [tag, a] : args)
            byTag[tag].push_back(Eval(kIndexScript,
                                      {RedisStorage::Key(tag, "i:" + index), RedisStorage::Key(tag, "k:" + index),
                                       RedisStorage::Key(tag, "I")},
                                      std::move(a)));
    }
    if (byTag.empty()) return;

    if (store_.cluster()) {
        std::set<int> slots;
        for (const auto& [tag, commands] : byTag) slots.insert(redis::SlotOf(RedisStorage::Key(tag, "g")));
        if (slots.size() > 1)
            throw StorageRefusal("this write changes entries in " + std::to_string(slots.size()) +
                                 " slots of the cluster; on a cluster a write changes one entry of a ranked list at a time");
    }
    const std::string anchor = RedisStorage::Key(byTag.begin()->first, "g");
    std::vector<std::vector<std::string>> commands;
    commands.push_back({"MULTI"});
    for (auto& [tag, list] : byTag) {
        for (auto& c : list) commands.push_back(std::move(c));
        commands.push_back({"INCR", RedisStorage::Key(tag, "g")});
        for (const std::string& group : groups[tag]) commands.push_back({"INCR", group});
    }
    commands.push_back({"EXEC"});
    const int replicas = s_.ReplicasFor(anchor);
    if (replicas > 0) commands.push_back({"WAIT", std::to_string(replicas), std::to_string(store_.waitMs())});
    std::vector<Reply> r;
    try {
        r = s_.Run(anchor, commands);
    } catch (const Retry& retry) {
        if (retry.connectionLost)
            throw StorageError("the store's answer to a write was lost (" + retry.why + "); it may or may not be stored");
        throw;
    }
    const redisReply* exec = r[r.size() - (replicas > 0 ? 2 : 1)].get();
    if (exec->type == REDIS_REPLY_NIL) throw Retry{"another write changed the same entries", 0};
    if (exec->type != REDIS_REPLY_ARRAY) throw StorageError("redis refused a write: " + Text(exec));
    for (std::size_t i = 0; i < exec->elements; ++i)
        if (exec->element[i]->type == REDIS_REPLY_ERROR)
            throw StorageError("redis refused part of a write: " + Text(exec->element[i]));
    if (replicas > 0 && r.back()->integer < replicas)
        throw StorageError("no replica confirmed the write in time; it is on the master only");
}

}  // namespace

std::unique_ptr<Storage> OpenRedis(RedisOptions options) { return std::make_unique<RedisStorage>(std::move(options)); }

}  // namespace server::storage
