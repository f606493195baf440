/*
 * Talks to a single Redis or a Redis Cluster through hiredis, finding the node that serves a key
 * and trying again when the cluster changes or a connection fails. Client::Run gives each attempt
 * a fresh Session, which looks up the key's slot in the current Map, borrows a connection from
 * that Node's idle list and returns it when it ends. Failures travel as Retry exceptions up to
 * Client::Run, which starts over until the deadline. Sessions on different threads share the map
 * and the nodes under mutexes; a published map is replaced, never changed.
 */
#include "server/storage/redis/RedisClient.h"

#include <hiredis/hiredis.h>

#include <array>
#include <charconv>
#include <random>
#include <thread>
#include <utility>

namespace server::storage::redis {

void ReplyFree::operator()(redisReply* r) const { freeReplyObject(r); }

bool ParseUrl(std::string_view url, std::vector<Endpoint>& out, std::string& error) {
    constexpr std::string_view scheme = "redis://";
    out.clear();
    if (url.substr(0, scheme.size()) != scheme) {
        error = "a store is redis://HOST:PORT[,HOST:PORT...]";
        return false;
    }
    url.remove_prefix(scheme.size());
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    while (true) {
        const std::size_t comma = url.find(',');
        const std::string_view one = url.substr(0, comma);
        // The last colon splits host from port, so a host may contain colons itself: "::1:6379"
        // gives "::1" and 6379.
        const std::size_t colon = one.rfind(':');
        int port = 0;
        // from_chars stops at the first character that is no digit, so "80x" would pass as 80;
        // comparing the number's own text with the input refuses that, and "080" too.
        if (colon == std::string_view::npos || colon == 0 ||
            std::from_chars(one.data() + colon + 1, one.data() + one.size(), port).ec != std::errc() ||
            port <= 0 || port > 65535 || std::to_string(port) != one.substr(colon + 1)) {
            error = "\"" + std::string(one) + "\" is not HOST:PORT (in a store redis://HOST:PORT[,HOST:PORT...])";
            return false;
        }
        out.push_back({std::string(one.substr(0, colon)), port});
        if (comma == std::string_view::npos) break;
        // After a trailing comma the rest is empty, and the next round refuses it as not
        // HOST:PORT.
        url.remove_prefix(comma + 1);
    }
    return true;
}

namespace {

// CRC16-CCITT (XMODEM), the cluster's key hash.
std::uint16_t Crc16(std::string_view s) {
    std::uint16_t crc = 0;
    for (unsigned char c : s) {
        // Each byte enters at the top of the register; the casts back to 16 bits drop what the
        // shifts push out above it.
        crc = static_cast<std::uint16_t>(crc ^ (c << 8));
        for (int i = 0; i < 8; ++i)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

bool StartsWith(const char* text, std::size_t len, std::string_view prefix) {
    return len >= prefix.size() && std::string_view(text, prefix.size()) == prefix;
}

// "MOVED 3999 127.0.0.1:6381" -> slot and endpoint.
bool ParseRedirect(std::string_view text, int& slot, Endpoint& to) {
    // Without any space, a + 1 wraps round to 0 and the second search fails too, so the check
    // below covers both cases.
    const std::size_t a = text.find(' ');
    const std::size_t b = text.find(' ', a + 1);
    if (a == std::string_view::npos || b == std::string_view::npos) return false;
    const std::string_view slotText = text.substr(a + 1, b - a - 1);
    if (std::from_chars(slotText.data(), slotText.data() + slotText.size(), slot).ec != std::errc()) return false;
    std::vector<Endpoint> one;
    std::string ignored;
    // Borrows ParseUrl for its host and port checks; the size test refuses a list, since a
    // redirect names one node.
    if (!ParseUrl("redis://" + std::string(text.substr(b + 1)), one, ignored) || one.size() != 1) return false;
    to = one[0];
    return true;
}

}  // namespace

// Only the text between the first '{' and the next '}' is hashed when it is not empty, so "{u1}.a"
// and "{u1}.b" share a slot, while "{}a" is hashed whole. The mask keeps the result in 0..16383.
int SlotOf(std::string_view key) {
    const std::size_t open = key.find('{');
    if (open != std::string_view::npos) {
        const std::size_t close = key.find('}', open + 1);
        if (close != std::string_view::npos && close > open + 1) key = key.substr(open + 1, close - open - 1);
    }
    return Crc16(key) & 16383;
}

// One Redis server and its unused connections. `mutex` guards `idle`; a connection taken from the
// list belongs to one session until that session puts it back or frees it.
struct Client::Node {
    Endpoint at;
    std::mutex mutex;
    std::vector<redisContext*> idle;
    ~Node() {
        for (redisContext* c : idle) redisFree(c);
    }
};

// A snapshot of who serves what. `masters` and `replicas` run in parallel, and `slot` holds
// indexes into both, so entries may be appended but not reordered without rewriting `slot`.
struct Client::Map {
    bool known = false;
    bool cluster = false;
    std::vector<Endpoint> masters;
    std::vector<int> replicas;           // per master
    std::array<std::int16_t, 16384> slot{};   // index into masters, -1: no master serves it
};

// A connection lent to one session. `watched` asks for an UNWATCH before it is pooled again;
// `broken` means it must be freed instead.
struct Session::Held {
    Client::Node* node = nullptr;
    redisContext* c = nullptr;
    bool watched = false;
    bool broken = false;
};

Client::Client(ClientOptions options) : options_(std::move(options)) {
    auto empty = std::make_shared<Map>();
    // A zeroed array would point every slot at master 0, which does not exist yet. No connection
    // is made here; the first use refreshes the map.
    empty->slot.fill(-1);
    map_ = std::move(empty);
}

// Defined here because destroying the owned nodes needs the complete Node type.
Client::~Client() = default;

// The lock covers only the copy of the pointer; the caller's snapshot stays alive and unchanged
// even when another thread publishes a new map.
std::shared_ptr<const Client::Map> Client::CurrentMap() {
    std::lock_guard lock(mapMutex_);
    return map_;
}

// Throws Retry while no node has answered, so it belongs inside an attempt of Client::Run, which
// catches it.
bool Client::cluster() {
    if (!CurrentMap()->known) Refresh("first use");
    auto map = CurrentMap();
    if (!map->known) throw Retry{Unreachable(), 200};
    return map->cluster;
}

// Unlike cluster(), this does not throw when no node answers: the list is then empty.
std::vector<Endpoint> Client::Masters() {
    auto map = CurrentMap();
    if (!map->known) Refresh("first use");
    return CurrentMap()->masters;
}

// Returns a connection the caller owns, or null with `error` set. Timeouts are split into seconds
// and microseconds: 1500 ms becomes 1 s and 500000 us.
redisContext* Client::Connect(const Endpoint& at, std::string& error) const {
    timeval connect{static_cast<time_t>(options_.connectTimeout.count() / 1000),
                    static_cast<suseconds_t>((options_.connectTimeout.count() % 1000) * 1000)};
    redisContext* c = redisConnectWithTimeout(at.host.c_str(), at.port, connect);
    // hiredis can return a context that carries an error; its text must be copied before the
    // context is freed.
    if (!c || c->err) {
        error = "cannot reach redis at " + at.Text() + ": " + (c ? c->errstr : "out of memory");
        if (c) redisFree(c);
        return nullptr;
    }
    timeval command{static_cast<time_t>(options_.commandTimeout.count() / 1000),
                    static_cast<suseconds_t>((options_.commandTimeout.count() % 1000) * 1000)};
    redisSetTimeout(c, command);
    redisEnableKeepAlive(c);
    return c;
}

// The reference outlives the lock because each node has its own allocation, which stays put when
// `nodes_` grows.
Client::Node& Client::NodeAt(const Endpoint& at) {
    std::lock_guard lock(nodesMutex_);
    for (auto& n : nodes_)
        if (n->at.host == at.host && n->at.port == at.port) return *n;
    nodes_.push_back(std::make_unique<Node>());
    nodes_.back()->at = at;
    return *nodes_.back();
}

void Client::Moved(int slot, const Endpoint& to) {
    std::lock_guard lock(mapMutex_);
    // Works on a copy, since other threads may be reading the current map without a lock. Only the
    // one slot is changed; its neighbours are corrected by their own redirects or by a Refresh.
    auto next = std::make_shared<Map>(*map_);
    int index = -1;
    for (std::size_t i = 0; i < next->masters.size(); ++i)
        if (next->masters[i].host == to.host && next->masters[i].port == to.port) index = static_cast<int>(i);
    if (index < 0) {
        next->masters.push_back(to);
        // A redirect says nothing about replicas, so ReplicasFor counts none for this master until
        // a Refresh fills in the number.
        next->replicas.push_back(0);
        index = static_cast<int>(next->masters.size()) - 1;
    }
    next->slot[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(index);
    map_ = std::move(next);
}

void Client::Refresh(const std::string& why) {
    std::lock_guard refreshing(refreshMutex_);
    const auto now = std::chrono::steady_clock::now();
    // Threads that queued for the mutex together need not all ask: a known map whose refresh began
    // less than 50 ms ago is good enough. An unknown map is asked for every time.
    if (CurrentMap()->known && now - lastRefresh_ < std::chrono::milliseconds(50)) return;
    lastRefresh_ = now;
    // Ask the masters we know, then the seeds, then any node met before.
    std::vector<Endpoint> ask = CurrentMap()->masters;
    for (const Endpoint& e : options_.seeds) ask.push_back(e);
    {
        std::lock_guard lock(nodesMutex_);
        for (auto& n : nodes_) ask.push_back(n->at);
    }
    std::string error = why;
    for (const Endpoint& at : ask) {
        std::string connectError;
        redisContext* c = Connect(at, connectError);
        if (!c) {
            error = connectError;
            continue;
        }
        Reply r(static_cast<redisReply*>(redisCommand(c, "CLUSTER SLOTS")));
        redisFree(c);
        if (!r) {
            error = "redis at " + at.Text() + " did not answer";
            continue;
        }
        auto next = std::make_shared<Map>();
        next->slot.fill(-1);
        next->known = true;
        if (r->type == REDIS_REPLY_ERROR) {
            // A single Redis: it holds every slot.
            next->cluster = false;
            next->masters.push_back(at);
            next->replicas.push_back(0);
            next->slot.fill(0);
        } else if (r->type == REDIS_REPLY_ARRAY) {
            next->cluster = true;
            for (std::size_t i = 0; i < r->elements; ++i) {
                const redisReply* range = r->element[i];
                // An entry is first slot, last slot, master, then the replicas, so five elements
                // mean two replicas.
                if (range->type != REDIS_REPLY_ARRAY || range->elements < 3) continue;
                const redisReply* master = range->element[2];
                if (master->type != REDIS_REPLY_ARRAY || master->elements < 2) continue;
                Endpoint m{std::string(master->element[0]->str, master->element[0]->len),
                           static_cast<int>(master->element[1]->integer)};
                // A node that does not know its own address sends an empty host; the address it
                // was just reached at stands in.
                if (m.host.empty()) m.host = at.host;
                // A master serving several ranges comes up once for each, and must keep a single
                // index.
                int index = -1;
                for (std::size_t k = 0; k < next->masters.size(); ++k)
                    if (next->masters[k].host == m.host && next->masters[k].port == m.port) index = static_cast<int>(k);
                if (index < 0) {
                    next->masters.push_back(m);
                    next->replicas.push_back(static_cast<int>(range->elements) - 3);
                    index = static_cast<int>(next->masters.size()) - 1;
                }
                // Both ends of the range are inclusive; the 16384 bound keeps the index inside the
                // array.
                for (long long s = range->element[0]->integer; s <= range->element[1]->integer && s < 16384; ++s)
                    next->slot[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(index);
            }
            if (next->masters.empty()) {
                error = "redis at " + at.Text() + " serves no slot yet";
                continue;
            }
        } else {
            continue;
        }
        std::lock_guard lock(mapMutex_);
        map_ = std::move(next);
        return;
    }
    // Nobody gave a usable answer: the old map stays in use and the last error is kept for
    // Unreachable.
    std::lock_guard lock(mapMutex_);
    lastError_ = error;
}

std::string Client::Unreachable() {
    {
        std::lock_guard lock(mapMutex_);
        if (!lastError_.empty()) return lastError_;
    }
    std::string why = "cannot reach redis at";
    for (std::size_t i = 0; i < options_.seeds.size(); ++i) why += (i ? ", " : " ") + options_.seeds[i].Text();
    return why;
}

// Runs `attempt` until it returns without a Retry, so it must bear being run more than once. Any
// other exception passes straight through to the caller.
void Client::Run(const std::function<void(Session&)>& attempt) {
    const auto deadline = std::chrono::steady_clock::now() + options_.requestTimeout;
    thread_local std::minstd_rand jitter{std::random_device{}()};
    std::string last;
    for (int round = 0;; ++round) {
        int pause = 0;
        bool refresh = false;
        try {
            // Lives inside the try block, so its connections are already back in the pool or freed
            // before the handler below pauses.
            Session session(*this);
            attempt(session);
            return;
        } catch (const Retry& retry) {
            last = retry.why;
            pause = retry.pauseMs;
            // Decided before the jitter is added: a Retry without a pause never causes a refresh,
            // even if it waits. In round 3 the jitter gives 1 to 3 ms, from round 20 on 1 to 20
            // ms.
            refresh = pause > 0;
        }
        // Writers that keep meeting each other spread out a little.
        if (pause == 0 && round >= 3) pause = 1 + static_cast<int>(jitter() % static_cast<unsigned>(std::min(round, 20)));
        // Gives up before a sleep that would reach the deadline; a running attempt is not
        // interrupted by it.
        if (std::chrono::steady_clock::now() + std::chrono::milliseconds(pause) >= deadline)
            throw StorageError("the store did not answer in time (" + last + ")");
        if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        if (refresh) Refresh(last);
    }
}

Session::Session(Client& client) : client_(client) {}

Session::~Session() {
    for (auto& h : held_) {
        // A watch left on a pooled connection would carry over into the next session's transaction
        // and could make it fail.
        if (!h->broken && h->watched) {
            Reply r(static_cast<redisReply*>(redisCommand(h->c, "UNWATCH")));
            if (!r || r->type == REDIS_REPLY_ERROR) h->broken = true;
        }
        if (h->broken || h->c->err) {
            redisFree(h->c);
            continue;
        }
        std::lock_guard lock(h->node->mutex);
        if (h->node->idle.size() < 128) h->node->idle.push_back(h->c);
        else redisFree(h->c);
    }
}

// Finds the connection for `key`, reusing the one this session already holds to that master.
// WATCH, MULTI and EXEC depend on this, as Redis keeps their state per connection.
Session::Held& Session::Node(std::string_view key) {
    auto map = client_.CurrentMap();
    if (!map->known) {
        client_.Refresh("first use");
        map = client_.CurrentMap();
        if (!map->known) throw Retry{client_.Unreachable(), 200};
    }
    const int index = map->slot[static_cast<std::size_t>(SlotOf(key))];
    if (index < 0) throw Retry{"no master serves slot " + std::to_string(SlotOf(key)), 100};
    const Endpoint& at = map->masters[static_cast<std::size_t>(index)];
    for (auto& h : held_)
        if (h->node->at.host == at.host && h->node->at.port == at.port) return *h;
    auto h = std::make_unique<Held>();
    h->node = &client_.NodeAt(at);
    {
        std::lock_guard lock(h->node->mutex);
        if (!h->node->idle.empty()) {
            h->c = h->node->idle.back();
            h->node->idle.pop_back();
        }
    }
    if (!h->c) {
        std::string error;
        h->c = client_.Connect(at, error);
        if (!h->c) throw Retry{error, 100};
    }
    // Only an entry with a live connection joins `held_`, so the destructor needs no null check.
    held_.push_back(std::move(h));
    return *held_.back();
}

// A setting of zero or more is taken as it is; a negative one means one replica if the master has
// any, otherwise none.
int Session::ReplicasFor(std::string_view key) {
    if (client_.options_.waitReplicas >= 0) return client_.options_.waitReplicas;
    auto map = client_.CurrentMap();
    const int index = map->slot[static_cast<std::size_t>(SlotOf(key))];
    if (index < 0) return 0;
    return std::min(1, map->replicas[static_cast<std::size_t>(index)]);
}

// Answers from the current map without asking the network; empty when the map is unknown or no
// master serves the slot.
std::string Session::NodeOf(std::string_view key) {
    auto map = client_.CurrentMap();
    const int index = map->known ? map->slot[static_cast<std::size_t>(SlotOf(key))] : -1;
    return index < 0 ? std::string() : map->masters[static_cast<std::size_t>(index)].Text();
}

void Session::MarkWatched(std::string_view key) { Node(key).watched = true; }

namespace {

// Only queues the command in the connection's output buffer; it goes out when a reply is awaited.
// Explicit lengths let arguments hold spaces and zero bytes.
void Append(redisContext* c, const std::vector<std::string>& command) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    argv.reserve(command.size());
    lens.reserve(command.size());
    for (const std::string& a : command) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data());
}

}  // namespace

// Sends all commands in one go to the node of `key` and returns one reply per command, in order.
// No command may be empty, as c[0] is read below. Error replies that are not about the cluster's
// state are returned for the caller to check.
std::vector<Reply> Session::Run(std::string_view key, const std::vector<std::vector<std::string>>& commands) {
    Held* h = &Node(key);
    bool asking = false;
    for (int hop = 0;; ++hop) {
        for (const auto& command : commands) {
            // ASKING holds for the next command only, so it goes before each: three commands then
            // bring six replies, of which every second is kept.
            if (asking) Append(h->c, {"ASKING"});
            Append(h->c, command);
        }
        std::vector<Reply> replies;
        replies.reserve(commands.size());
        for (std::size_t i = 0; i < commands.size() * (asking ? 2 : 1); ++i) {
            void* raw = nullptr;
            if (redisGetReply(h->c, &raw) != REDIS_OK) {
                // Replies may still be outstanding, so the connection cannot be reused, and
                // whether the commands ran is unknown.
                h->broken = true;
                throw Retry{"redis at " + h->node->at.Text() + ": " + (h->c->errstr[0] ? h->c->errstr : "connection lost"), 100,
                            true};
            }
            Reply r(static_cast<redisReply*>(raw));
            if (asking && i % 2 == 0) continue;   // the ASKING's own OK
            replies.push_back(std::move(r));
        }
        // The cluster's own refusals end the attempt; the ASK of a slot being moved is followed once.
        for (const Reply& r : replies) {
            if (r->type != REDIS_REPLY_ERROR) continue;
            const char* s = r->str;
            const std::size_t n = r->len;
            int slot = 0;
            Endpoint to;
            if (StartsWith(s, n, "MOVED ") && ParseRedirect(std::string_view(s, n), slot, to)) {
                // The map is corrected at once, so the retry needs neither a pause nor a refresh.
                client_.Moved(slot, to);
                throw Retry{"slot " + std::to_string(slot) + " moved to " + to.Text(), 0};
            }
            if (StartsWith(s, n, "ASK ") && ParseRedirect(std::string_view(s, n), slot, to)) {
                bool transaction = false;
                // A transaction cannot hop to another node halfway, since its state lies on the
                // first connection; it waits 20 ms and starts over.
                for (const auto& c : commands) transaction = transaction || c[0] == "MULTI" || c[0] == "WATCH";
                if (transaction || hop > 0) throw Retry{"slot " + std::to_string(slot) + " is moving to " + to.Text(), 20};
                Held* target = nullptr;
                for (auto& other : held_)
                    if (other->node->at.host == to.host && other->node->at.port == to.port) target = other.get();
                if (!target) {
                    auto t = std::make_unique<Held>();
                    t->node = &client_.NodeAt(to);
                    std::string error;
                    t->c = client_.Connect(to, error);
                    if (!t->c) throw Retry{error, 100};
                    held_.push_back(std::move(t));
                    target = held_.back().get();
                }
                // Sends the whole batch again to the target and drops the replies so far. The map
                // is left alone, because the slot still belongs to the old node until its move
                // ends.
                h = target;
                asking = true;
                goto again;
            }
            if (StartsWith(s, n, "TRYAGAIN")) throw Retry{"the cluster asks to try again", 20};
            if (StartsWith(s, n, "CLUSTERDOWN")) throw Retry{"the cluster is down", 100};
            if (StartsWith(s, n, "LOADING")) throw Retry{"redis at " + h->node->at.Text() + " is loading", 100};
            if (StartsWith(s, n, "READONLY") || StartsWith(s, n, "MASTERDOWN"))
                throw Retry{"redis at " + h->node->at.Text() + " is no master now", 100};
        }
        return replies;
    again:;
    }
}

Reply Session::RunOne(std::string_view key, const std::vector<std::string>& command) {
    std::vector<Reply> r = Run(key, {command});
    return std::move(r[0]);
}

}  // namespace server::storage::redis
