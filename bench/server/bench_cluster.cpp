// myriad-server past one machine, side by side in one run on loopback: a Redis Cluster of 3 masters
// with 3 replicas (append-only, fsync on every write, started and stopped here), the same 100,000
// players, 50 clients; score writes (PATCH rank/UID) and top-1000 reads (orderBy="score"&
// limitToLast=1000) through 1, 2 and 4 myriad-server processes on the cluster, against raw ZADD and
// ZREVRANGE 0 999 on one sorted set of the same cluster done by this program (with and without
// WAIT for a replica, which every acknowledged write of the server does).
//
//   bench_cluster [--players N] [--clients C] [--writes-per-client W] [--reads-per-client R]
#include "../../tests/storage/RedisServers.h"
#include "server/Backend.h"
#include "server/storage/redis/RedisClient.h"

#include <hiredis/hiredis.h>
#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace redis = server::storage::redis;

// With the defaults, one write run is 50 * 400 = 20000 operations and one read run is 50 * 20 =
// 1000.
struct Options {
    int players = 100000;
    int clients = 50;
    int writesPerClient = 400;
    int readsPerClient = 20;
};

struct Stats {
    double opsPerSecond = 0;
    double p50 = 0, p99 = 0;   // milliseconds
    long long failures = 0;
};

// Runs op(client, i) on one thread per client, each starting its next operation only when the last
// has returned. Calls for different clients overlap, so op may use per-client state freely, but
// anything shared between clients must stand concurrent use.
Stats Run(int clients, int perClient, const std::function<bool(int, int)>& op) {
    std::vector<std::vector<float>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long long> failures{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            // The outer vector is sized before the threads start and never resized, so this
            // reference stays valid, and each thread appends only to its own list without a lock.
            auto& mine = latencies[static_cast<std::size_t>(c)];
            // Threads report in and then spin until go is set, so the cost of starting them stays
            // out of the measured time.
            ++ready;
            while (!go) std::this_thread::yield();
            for (int i = 0; i < perClient; ++i) {
                const auto t0 = Clock::now();
                // A failed operation still has its latency recorded and still counts in
                // opsPerSecond, so read the rates together with the failure count.
                if (!op(c, i)) ++failures;
                mine.push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
            }
        });
    while (ready < clients) std::this_thread::yield();
    // Read before go is set, so no operation can begin ahead of the clock.
    const auto start = Clock::now();
    go = true;
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<float> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Stats s;
    if (all.empty()) return s;
    s.opsPerSecond = static_cast<double>(all.size()) / seconds;
    s.p50 = all[all.size() / 2];
    // For 20000 samples this is index 19800 of the sorted list, while p50 is index 10000.
    s.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    s.failures = failures;
    return s;
}

// A base of 0 leaves out the ratio; the raw runs are printed that way.
void Print(const std::string& what, const Stats& s, double base = 0) {
    std::printf("%-44s %9.0f/s  p50 %7.2f ms  p99 %7.2f ms", what.c_str(), s.opsPerSecond, s.p50, s.p99);
    if (base > 0) std::printf("  x%.2f", s.opsPerSecond / base);
    if (s.failures) std::printf("  (%lld failed)", s.failures);
    std::printf("\n");
}

// Owns one child process. The destructor asks it to stop and then blocks until it has exited. The
// pid check matters because kill with -1, the value before or after a failed fork, would signal
// every process this user may signal.
struct ServerProcess {
    int pid = -1;
    int port = 0;
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Starts a server on a port the system picks (port 0) and learns the number from the first line of
// its standard output. Returns null if that line does not come; a child already started is then
// stopped and reaped by the ServerProcess destructor.
std::unique_ptr<ServerProcess> StartServer(const std::string& binary, const std::string& data, const std::string& url,
                                           const std::string& ns) {
    int out[2];
    if (::pipe(out) != 0) return nullptr;
    auto p = std::make_unique<ServerProcess>();
    p->pid = ::fork();
    // Only the child enters here. If exec fails it leaves through _exit, which neither flushes the
    // stdio buffers copied from the parent nor runs destructors.
    if (p->pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1:0", "--data", data.c_str(), "--store", url.c_str(),
                "--store-namespace", ns.c_str(), "--quiet", "--max-connections", "1024", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    // The line may arrive in pieces, so reading goes on until a newline. The parent has closed its
    // own write end, so a child that dies early shows up as end of file instead of a hang.
    while (text.find('\n') == std::string::npos) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    const std::size_t colon = text.rfind(':');
    if (text.rfind("listening: ", 0) != 0 || colon == std::string::npos) return nullptr;
    p->port = std::atoi(text.c_str() + colon + 1);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Arguments are taken in pairs; an unknown flag is skipped with its value, and a last flag
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (flag == "--players") o.players = value;
        else if (flag == "--clients") o.clients = value;
        else if (flag == "--writes-per-client") o.writesPerClient = value;
        else if (flag == "--reads-per-client") o.readsPerClient = value;
    }
    if (!storagetest::RedisToolsPresent()) {
        std::fprintf(stderr, "bench_cluster: redis-server or redis-cli is missing (scripts/deps installs them)\n");
        return 1;
    }
    const std::string binary = std::string(MYRIAD_BINARY_DIR) + "/app/myriad-server";
    const auto dir = std::filesystem::temp_directory_path() / ("myriad-bench-cluster-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::printf("bench_cluster: %d players, %d clients, %d writes and %d reads per client (in %s)\n", o.players, o.clients,
                o.writesPerClient, o.readsPerClient, dir.c_str());
    std::fflush(stdout);   // the children started below would print it again
    storagetest::RedisCluster cluster(dir / "cluster");
    if (!cluster.ok()) {
        std::fprintf(stderr, "bench_cluster: %s\n", cluster.error().c_str());
        return 1;
    }
    const std::string ns = "bench";

    // The players, through the server library on the cluster: a sign-in each and a ranked entry.
    server::Settings settings;
    settings.dataDir = (dir / "loader").string();
    settings.store = cluster.url();
    // The same namespace goes to each server below, which must look in the same place as this
    // loader to find the players.
    settings.redisNamespace = ns;
    settings.redisTimeoutMs = 30000;
    std::string error;
    auto loader = server::Backend::Open(settings, error);
    if (!loader) {
        std::fprintf(stderr, "bench_cluster: %s\n", error.c_str());
        return 1;
    }
    const auto loadStart = Clock::now();
    // Sized up front so the loader threads can each fill their own elements without a lock.
    std::vector<server::auth::Credential> players(static_cast<std::size_t>(o.players));
    std::vector<int> firstScore(static_cast<std::size_t>(o.players));
    {
        std::atomic<int> next{0};
        std::vector<std::thread> loaders;
        for (int t = 0; t < 32; ++t)
            loaders.emplace_back([&, t] {
                // The seeds are fixed, but which thread takes which player depends on scheduling,
                // so scores vary between runs. firstScore keeps them for the raw set.
                std::mt19937 rng(static_cast<unsigned>(t + 7));
                // The atomic counter hands out each index once; a thread ends when it draws a
                // number past the last player.
                for (int i; (i = next++) < o.players;) {
                    auto& p = players[static_cast<std::size_t>(i)];
                    p = loader->auth().SignInAnonymously();
                    const int score = static_cast<int>(rng() % 1000000000);
                    firstScore[static_cast<std::size_t>(i)] = score;
                    nlohmann::json entry = {{"username", "player" + std::to_string(i)}, {"score", score}, {"rebirth", 0}};
                    loader->database().Put({{"rank", p.uid}}, entry, p.uid);
                }
            });
        for (auto& t : loaders) t.join();
    }
    // The raw side: the same scores in one sorted set.
    redis::ClientOptions co;
    redis::ParseUrl(cluster.url(), co.seeds, error);
    // The client adds no replica wait of its own, so the plain ZADD run goes without one and the
    // other run sends its WAIT explicitly.
    co.waitReplicas = 0;
    redis::Client raw(co);
    // Batches of 1000 with a shorter last one: 2500 players go as 1000, 1000 and 500.
    for (int at = 0; at < o.players; at += 1000) {
        std::vector<std::vector<std::string>> batch;
        for (int i = at; i < std::min(o.players, at + 1000); ++i)
            batch.push_back({"ZADD", "{bench-raw}lb", std::to_string(firstScore[static_cast<std::size_t>(i)]),
                             players[static_cast<std::size_t>(i)].uid});
        // All commands of a batch touch one key, hence one hash slot and one master, however many
        // masters the cluster has. This is why the raw set cannot spread its load.
        raw.Run([&](redis::Session& s) { s.Run("{bench-raw}lb", batch); });
    }
    std::printf("loaded %d players in %.1f s\n\n", o.players, std::chrono::duration<double>(Clock::now() - loadStart).count());
    // Closed before measuring so that only the server processes work on the stored players. The
    // credentials in players are this program's own and stay usable.
    loader.reset();

    // Spreads requests over the players in a repeatable way. Client 2, operation 3 with 100000
    // players gives 15838 + 314187 = 330025, so player 30025. The returned reference holds because
    // players is not resized any more.
    auto pick = [&](int client, int i) -> const server::auth::Credential& {
        const auto k = (static_cast<unsigned long long>(client) * 7919ull + static_cast<unsigned long long>(i) * 104729ull) %
                       static_cast<unsigned long long>(o.players);
        return players[k];
    };
    // Also repeatable: client 2, operation 3 gives 2000006 + 23721 = 2023727.
    auto scoreOf = [](int client, int i) { return (client * 1000003 + i * 7907) % 1000000000; };
    const std::string top = "/rank.json?orderBy=%22score%22&limitToLast=1000";

    double writeBase = 0, readBase = 0;
    // One server has to come first, since that round sets the bases the later ratios divide by.
    for (int servers : {1, 2, 4}) {
        std::fflush(stdout);
        // Lives for one round, so these servers are stopped and reaped before the next round
        // starts. The HTTP clients are declared later and so are destroyed first, while the
        // servers still run.
        std::vector<std::unique_ptr<ServerProcess>> procs;
        for (int s = 0; s < servers; ++s) {
            procs.push_back(StartServer(binary, (dir / ("server" + std::to_string(s))).string(), cluster.url(), ns));
            if (!procs.back()) {
                std::fprintf(stderr, "bench_cluster: %s did not start\n", binary.c_str());
                return 1;
            }
        }
        std::vector<std::unique_ptr<httplib::Client>> http;
        for (int c = 0; c < o.clients; ++c) {
            // Clients are dealt out in turn: 50 clients on 4 servers make 13, 13, 12 and 12.
            http.push_back(std::make_unique<httplib::Client>("127.0.0.1", procs[static_cast<std::size_t>(c % servers)]->port));
            // Keeps one connection per client open, so later requests do not pay for a new
            // connect.
            http.back()->set_keep_alive(true);
            http.back()->set_tcp_nodelay(true);
            http.back()->set_read_timeout(30, 0);
        }
        const Stats writes = Run(o.clients, o.writesPerClient, [&](int c, int i) {
            // The shift by the server count makes each round start elsewhere: with 100000 players,
            // client 0 first writes player 4729, 9458 or 18916 for 1, 2 or 4 servers. The score
            // below uses the same shift.
            const auto& p = pick(c, i + servers);
            const std::string body = "{\"score\":" + std::to_string(scoreOf(c, i + servers)) + ",\"rebirth\":1}";
            auto res = http[static_cast<std::size_t>(c)]->Patch(("/rank/" + p.uid + ".json?auth=" + p.token).c_str(), body,
                                                              "application/json");
            // An empty result means no reply came at all, so it is tested before the status is
            // read.
            return res && res->status == 200;
        });
        std::atomic<long long> shortReplies{0};
        const Stats reads = Run(o.clients, o.readsPerClient, [&](int c, int) {
            auto res = http[static_cast<std::size_t>(c)]->Get(top.c_str());
            if (!res || res->status != 200) return false;
            // Under 40000 bytes, or 40 per entry, a reply is counted as short, but the read still
            // passes and only a warning is printed. A --players value below 1000 can trigger it.
            if (res->body.size() < 1000 * 40) ++shortReplies;
            return true;
        });
        if (servers == 1) {
            writeBase = writes.opsPerSecond;
            readBase = reads.opsPerSecond;
        }
        Print("score write, " + std::to_string(servers) + " server(s)", writes, writeBase);
        Print("top-1000 read, " + std::to_string(servers) + " server(s)", reads, readBase);
        if (shortReplies) std::printf("warning: %lld top-1000 replies were short\n", shortReplies.load());
        std::fflush(stdout);
    }

    const Stats rawWrites = Run(o.clients, o.writesPerClient, [&](int c, int i) {
        bool ok = false;
        raw.Run([&](redis::Session& s) {
            redis::Reply r = s.RunOne("{bench-raw}lb", {"ZADD", "{bench-raw}lb", std::to_string(scoreOf(c, i)), pick(c, i).uid});
            // ZADD answers with the number of members added, which is 0 when only a score changes,
            // so the reply's type is tested and not its value.
            ok = r->type == REDIS_REPLY_INTEGER;
        });
        return ok;
    });
    const Stats rawWaited = Run(o.clients, o.writesPerClient, [&](int c, int i) {
        bool ok = false;
        raw.Run([&](redis::Session& s) {
            // WAIT covers writes made earlier on the same connection, so both commands go in one
            // call. It gives up after 1000 ms and reports how many replicas confirmed, hence the
            // test for at least 1.
            std::vector<redis::Reply> r = s.Run("{bench-raw}lb", {{"ZADD", "{bench-raw}lb", std::to_string(scoreOf(c, i + 1)),
                                                                    pick(c, i + 1).uid},
                                                                   {"WAIT", "1", "1000"}});
            ok = r[0]->type == REDIS_REPLY_INTEGER && r[1]->integer >= 1;
        });
        return ok;
    });
    const Stats rawReads = Run(o.clients, o.readsPerClient, [&](int, int) {
        bool ok = false;
        raw.Run([&](redis::Session& s) {
            redis::Reply r = s.RunOne("{bench-raw}lb", {"ZREVRANGE", "{bench-raw}lb", "0", "999", "WITHSCORES"});
            // WITHSCORES returns member and score as separate elements, so 1000 members make 2000.
            // With fewer than 1000 players each of these reads counts as failed.
            ok = r->type == REDIS_REPLY_ARRAY && r->elements == 2000;
        });
        return ok;
    });
    Print("raw ZADD on one sorted set", rawWrites);
    Print("raw ZADD + WAIT 1 on one sorted set", rawWaited);
    Print("raw ZREVRANGE 0 999 WITHSCORES", rawReads);

    // What the cluster holds per player (the masters' used memory over the players).
    long long used = 0;
    for (storagetest::RedisNode* m : cluster.Masters()) {
        const std::string info = m->Command({"INFO", "memory"});
        const std::size_t at = info.find("used_memory:");
        // The search text is 12 characters long, so the number starts right behind it; its colon
        // keeps longer names such as used_memory_human from matching.
        if (at != std::string::npos) used += std::atoll(info.c_str() + at + 12);
    }
    // The total is all memory the masters use, including the raw set and Redis's own overhead, so
    // the figure per player shrinks somewhat as --players grows.
    std::printf("\nmasters' memory: %.1f MiB in all, %.0f bytes per player (with the raw set's %d members)\n",
                static_cast<double>(used) / (1024.0 * 1024.0), static_cast<double>(used) / o.players, o.players);
    std::error_code ec;
    // Setting BENCH_KEEP to any value, even an empty one, keeps the directory. The error_code form
    // means a failed removal does not throw.
    if (!std::getenv("BENCH_KEEP")) std::filesystem::remove_all(dir, ec);
    return 0;
}
