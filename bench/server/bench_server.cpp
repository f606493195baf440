// The ranking's two hot requests on the same 100,000 players, side by side in one run on loopback:
// myriad-server's score write (PATCH of rank/UID) and top-1000 read (orderBy="score"&
// limitToLast=1000) against Redis ZADD and ZREVRANGE 0 999 WITHSCORES, 50 clients each, every client
// on a connection of its own waiting for each answer. redis-server (Debian) is started and stopped
// here. Prints throughput, p50 and p99 of each, and the ratios to Redis.
//
//   bench_server [--players N] [--clients C] [--writes-per-client W] [--reads-per-client R]
#include "server/Backend.h"

#include <hiredis/hiredis.h>
#include <httplib.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// With these defaults each side gets 50 * 2000 = 100,000 writes and 50 * 100 = 5,000 reads.
struct Options {
    int players = 100000;
    int clients = 50;
    int writesPerClient = 2000;
    int readsPerClient = 100;
};

// Failed calls are counted in failures and also stay in the throughput and the percentiles, so a
// run with failures has to be read with that in mind.
struct Stats {
    double opsPerSecond = 0;
    double p50 = 0, p99 = 0;   // milliseconds
    long long failures = 0;
};

// Runs `op(client, i)` `perClient` times on each of `clients` threads; op returns false on failure.
Stats Run(int clients, int perClient, const std::function<bool(int, int)>& op) {
    // Each thread appends to a vector of its own, so recording a latency needs no lock. The
    // vectors are merged after the join.
    std::vector<std::vector<float>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long long> failures{0};
    // Threads report in through ready and then spin on go, so the time spent creating them stays
    // out of the measurement.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            auto& mine = latencies[static_cast<std::size_t>(c)];
            // Reserving up front keeps reallocations of this vector out of the timed loop.
            mine.reserve(static_cast<std::size_t>(perClient));
            ++ready;
            while (!go) std::this_thread::yield();
            for (int i = 0; i < perClient; ++i) {
                const auto t0 = Clock::now();
                if (!op(c, i)) ++failures;
                mine.push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
            }
        });
    while (ready < clients) std::this_thread::yield();
    // The clock is read before go is set, so no operation can begin ahead of the measured
    // interval.
    const auto start = Clock::now();
    go = true;
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<float> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    // Percentiles are read by position from the sorted latencies. With 100,000 samples p50 is
    // element 50,000 and p99 is element 99,000.
    std::sort(all.begin(), all.end());
    Stats s;
    // With no clients or no calls there are no samples, and the zeroed Stats is returned before an
    // element is indexed.
    if (all.empty()) return s;
    s.opsPerSecond = static_cast<double>(all.size()) / seconds;
    s.p50 = all[all.size() / 2];
    s.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    s.failures = failures;
    return s;
}

// Runs `op` on `clients` threads until `keepGoing` turns false (at least once each).
Stats RunWhile(int clients, const std::atomic<bool>& keepGoing, const std::function<bool(int, int)>& op) {
    // Works as in Run, but the number of calls is open, so nothing is reserved and the vectors
    // grow as they go.
    std::vector<std::vector<float>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long long> failures{0};
    std::vector<std::thread> threads;
    // There is no starting gate here: the clock starts before the threads exist, so their creation
    // is part of the measured time.
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            auto& mine = latencies[static_cast<std::size_t>(c)];
            // Testing i == 0 first guarantees one sample per thread even if keepGoing is already
            // false when the thread gets to run.
            for (int i = 0; i == 0 || keepGoing; ++i) {
                const auto t0 = Clock::now();
                if (!op(c, i)) ++failures;
                mine.push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
            }
        });
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<float> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Stats s;
    if (all.empty()) return s;
    s.opsPerSecond = static_cast<double>(all.size()) / seconds;
    s.p50 = all[all.size() / 2];
    s.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    s.failures = failures;
    return s;
}

// Binds a loopback socket with the port left at 0, so the kernel picks a free one, and reads the
// choice back with getsockname. The socket is closed before returning so that redis-server can
// bind the number itself.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is held in network byte order and is turned into the host's order for use as a
    // plain number.
    return ntohs(addr.sin_port);
}

// Owns the redis-server child process: the constructor forks it and waits until it accepts
// connections, the destructor stops it and reaps it. A pid_ above zero marks a child that has to
// be stopped.
class RedisServer {
public:
    RedisServer(const std::string& dir, int port) : port_(port) {
        const std::string portText = std::to_string(port);
        std::vector<std::string> args = {"redis-server", "--port", portText, "--bind", "127.0.0.1", "--save", "",
                                         "--appendonly", "no", "--dir", dir, "--logfile", dir + "/redis.log",
                                         "--protected-mode", "yes"};
        // argv points into the strings of args, so args must not change or go away before the
        // exec. Both are built before the fork, which leaves the child little to do but exec.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // A child of its own that ends with the benchmark, however the benchmark ends.
        pid_ = ::fork();
        // In the child, execvp returns only on failure. _exit then ends the process without
        // running the parent's destructors or flushing its copied stdio buffers.
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execvp("redis-server", argv.data());
            ::_exit(127);
        }
        // Polls until a connection succeeds, for at most 200 * 25 ms = 5 s plus the time of the
        // attempts. When fork failed, pid_ is -1 and the loop is skipped.
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            if (redisContext* c = redisConnect("127.0.0.1", port_); c && !c->err) {
                redisFree(c);
                return;
            } else if (c) {
                // hiredis hands back a context even when connecting failed, with err set, and that
                // one has to be freed as well.
                redisFree(c);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~RedisServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            // Waiting after the signal reaps the child, so no zombie is left and Redis has ended
            // once the destructor returns.
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_;
};

// The ratio is our throughput over Redis's, so above 1 means the server is faster: 60,000/s
// against 100,000/s gives 0.60, which meets a goal of 0.5. A goal of 0 prints no verdict.
void Print(const char* what, const Stats& ours, const Stats& redis, double goal) {
    const double ratio = ours.opsPerSecond / redis.opsPerSecond;
    char verdict[32] = "";
    if (goal > 0) std::snprintf(verdict, sizeof verdict, " (goal %.1f) %s", goal, ratio >= goal ? "met" : "NOT met");
    std::printf("%-26s %10.0f/s  p50 %7.3f ms  p99 %7.3f ms | redis %10.0f/s  p50 %7.3f ms  p99 %7.3f ms | ratio %.2f%s\n",
                what, ours.opsPerSecond, ours.p50, ours.p99, redis.opsPerSecond, redis.p50, redis.p99, ratio, verdict);
    if (ours.failures || redis.failures)
        std::printf("%-26s failures: server %lld, redis %lld\n", "", ours.failures, redis.failures);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Arguments are taken in pairs. A last flag without a value is ignored, an unknown flag is
    // skipped together with its value, and atoi turns text that is not a number into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (flag == "--players") o.players = value;
        else if (flag == "--clients") o.clients = value;
        else if (flag == "--writes-per-client") o.writesPerClient = value;
        else if (flag == "--reads-per-client") o.readsPerClient = value;
    }
    // The process id in the name keeps benchmarks that run at the same time out of each other's
    // folders.
    const auto dir = std::filesystem::temp_directory_path() / ("myriad-bench-server-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::printf("bench_server: %d players, %d clients, %d writes and %d reads per client (in %s)\n", o.players,
                o.clients, o.writesPerClient, o.readsPerClient, dir.c_str());

    RedisServer redis(dir.string(), FreePort());
    if (!redis.running()) {
        std::fprintf(stderr, "bench_server: cannot start redis-server (scripts/deps installs it)\n");
        return 1;
    }

    // The server as myriad-server runs it, request log included.
    auto logger = std::make_shared<spdlog::logger>(
        "requests", std::make_shared<spdlog::sinks::basic_file_sink_mt>((dir / "requests.log").string()));
    server::Settings settings;
    settings.dataDir = (dir / "data").string();
    // The lambda captures the shared_ptr by value, so the logger lives as long as the settings'
    // callback does.
    settings.log = [logger](std::string_view line) { logger->info("{}", line); };
    std::string error;
    auto backend = server::Backend::Open(settings, error);
    if (!backend) {
        std::fprintf(stderr, "bench_server: %s\n", error.c_str());
        return 1;
    }
    // Port 0 asks for a free port; the one returned is what the HTTP clients below connect to.
    const int port = backend->Start("127.0.0.1", 0);

    // The same players on both sides: a user id and a token each, a name and a score.
    const auto loadStart = Clock::now();
    // Sized in full beforehand, so the loader threads can each fill different elements without a
    // lock and without the vector moving.
    std::vector<server::auth::Credential> players(static_cast<std::size_t>(o.players));
    {
        std::atomic<int> next{0};
        std::vector<std::thread> loaders;
        for (int t = 0; t < 8; ++t)
            loaders.emplace_back([&] {
                std::mt19937 rng(static_cast<unsigned>(next.load() + 7));
                // Each thread claims the next index and then tests it, so an index is loaded once.
                // Each of the 8 threads overshoots by one claim, which leaves next at players + 8.
                for (int i; (i = next++) < o.players;) {
                    auto& p = players[static_cast<std::size_t>(i)];
                    p = backend->auth().SignInAnonymously();
                    nlohmann::json entry = {{"username", "player" + std::to_string(i)},
                                            {"score", static_cast<int>(rng() % 1000000000)}, {"rebirth", 0}};
                    // The entry goes under rank/UID, the same place the score writes patch later,
                    // so those writes update existing players.
                    backend->database().Put({{"rank", p.uid}}, entry, p.uid);
                }
            });
        for (auto& t : loaders) t.join();
        redisContext* c = redisConnect("127.0.0.1", redis.port());
        // These scores are drawn separately from the server's, so the two sides share the members
        // and the score range but not the individual scores.
        std::mt19937 rng(11);
        for (int i = 0; i < o.players; ++i)
            redisAppendCommand(c, "ZADD lb %d %s", static_cast<int>(rng() % 1000000000), players[static_cast<std::size_t>(i)].uid.c_str());
        // The ZADDs above were only queued. The first redisGetReply sends them, and one reply must
        // be read per command, or later replies on this connection would be matched to the wrong
        // command.
        for (int i = 0; i < o.players; ++i) {
            void* reply = nullptr;
            redisGetReply(c, &reply);
            freeReplyObject(reply);
        }
        redisFree(c);
    }
    std::printf("loaded %d players on both sides in %.1f s\n", o.players,
                std::chrono::duration<double>(Clock::now() - loadStart).count());

    // One connection per client on each side.
    std::vector<std::unique_ptr<httplib::Client>> http;
    // A hiredis context must not be used by two threads at once, so client c uses entry c of this
    // vector, and likewise of http.
    std::vector<redisContext*> rc;
    for (int c = 0; c < o.clients; ++c) {
        http.push_back(std::make_unique<httplib::Client>("127.0.0.1", port));
        // Keep-alive reuses the connection between requests, so the runs measure requests and not
        // connection setup.
        http.back()->set_keep_alive(true);
        http.back()->set_tcp_nodelay(true);
        http.back()->set_read_timeout(30, 0);
        rc.push_back(redisConnect("127.0.0.1", redis.port()));
    }
    // Chooses a player from client and step alone, so both sides touch the same players in the
    // same order per client. With 100,000 players, client 3 at step 2 gives 23,757 + 209,458 =
    // 233,215, which is player 33,215. At least one player is needed for the modulo.
    auto pick = [&](int client, int i) -> const server::auth::Credential& {
        const auto k = (static_cast<unsigned long long>(client) * 7919ull + static_cast<unsigned long long>(i) * 104729ull) %
                       static_cast<unsigned long long>(o.players);
        return players[k];
    };
    // Also repeatable, so both sides write equal scores: client 3 at step 2 gives 3,000,009 +
    // 15,814 = 3,015,823. At the default sizes the sum stays far inside int, at most 64,806,240 in
    // the first two write runs.
    auto scoreOf = [](int client, int i) { return (client * 1000003 + i * 7907) % 1000000000; };

    const Stats ourWrites = Run(o.clients, o.writesPerClient, [&](int c, int i) {
        const auto& p = pick(c, i);
        const std::string body = "{\"score\":" + std::to_string(scoreOf(c, i)) + ",\"rebirth\":1}";
        auto res = http[static_cast<std::size_t>(c)]->Patch(("/rank/" + p.uid + ".json?auth=" + p.token).c_str(), body, "application/json");
        // res is false when no response arrived at all, so it is tested before the status is read.
        if (!res || res->status != 200) {
            // One counter shared by all client threads, which limits the error output to five
            // lines however many writes fail.
            static std::atomic<int> shown{0};
            if (shown++ < 5)
                std::fprintf(stderr, "score write failed: %s\n",
                             res ? (std::to_string(res->status) + " " + res->body).c_str() : httplib::to_string(res.error()).c_str());
        }
        return res && res->status == 200;
    });
    const Stats redisWrites = Run(o.clients, o.writesPerClient, [&](int c, int i) {
        auto* reply = static_cast<redisReply*>(redisCommand(rc[static_cast<std::size_t>(c)], "ZADD lb %d %s", scoreOf(c, i), pick(c, i).uid.c_str()));
        // ZADD answers 0 when the member already exists, as it does here, so the reply's type is
        // checked and not its value.
        const bool ok = reply && reply->type == REDIS_REPLY_INTEGER;
        freeReplyObject(reply);
        return ok;
    });

    // The same writes through the library alone (token check, rules, storage; no HTTP).
    const Stats libraryWrites = Run(o.clients, o.writesPerClient, [&](int c, int i) {
        // The shift by one step makes a client start on a different player than in the two runs
        // before: client 0 begins at player 4,729 instead of player 0 when there are 100,000.
        const auto& p = pick(c, i + 1);
        auto uid = backend->auth().UserOf(p.token);
        nlohmann::json body = {{"score", scoreOf(c, i + 1)}, {"rebirth", 1}};
        // A token that yields no user counts as a failure and the patch is not attempted.
        return uid && backend->database().Patch({{"rank", p.uid}}, body, uid).ok();
    });

    // The %22 are the URL-encoded double quotes around score.
    const std::string top = "/rank.json?orderBy=%22score%22&limitToLast=1000";
    std::atomic<long long> wrongSize{0};
    const Stats ourReads = Run(o.clients, o.readsPerClient, [&](int c, int) {
        auto res = http[static_cast<std::size_t>(c)]->Get(top.c_str());
        if (!res || res->status != 200) return false;
        // A rough size test, 40 bytes for each of 1000 entries. A body under 40,000 bytes is
        // tallied for the closing warning but still counts as a successful read.
        if (res->body.size() < 1000 * 40) ++wrongSize;
        return true;
    });
    const Stats redisReads = Run(o.clients, o.readsPerClient, [&](int c, int) {
        auto* reply = static_cast<redisReply*>(redisCommand(rc[static_cast<std::size_t>(c)], "ZREVRANGE lb 0 999 WITHSCORES"));
        // WITHSCORES returns member and score as separate elements, hence 2000 for 1000 players.
        // With fewer than 1000 players loaded, each of these reads is counted as a failure.
        const bool ok = reply && reply->type == REDIS_REPLY_ARRAY && reply->elements == 2000;
        freeReplyObject(reply);
        return ok;
    });

    // The top-1000 read while the scores keep changing (a tenth of the clients read, the others
    // write): every write replaces the ordered result kept ready.
    if (o.clients < 2) {
        std::printf("\n");
        Print("score write (PATCH/ZADD)", ourWrites, redisWrites, 0.5);
        Print("top-1000 read", ourReads, redisReads, 1.0);
        return 0;
    }
    // 50 clients split into 5 readers and 45 writers; two clients give one of each, the smallest
    // mix possible.
    const int mixedReaders = std::max(1, o.clients / 10);
    std::atomic<bool> writing{true};
    // Run blocks until its threads are done, so it gets a thread of its own while the main thread
    // measures the reads. Its Stats are dropped, as the writes are only load here.
    std::thread writers([&] {
        Run(o.clients - mixedReaders, o.writesPerClient / 4, [&](int c, int i) {
            // Writers use connections from mixedReaders upward and readers those below, so no
            // connection is shared between threads.
            const auto& p = pick(c + mixedReaders, i + 7);
            const std::string body = "{\"score\":" + std::to_string(scoreOf(c, i + 3)) + ",\"rebirth\":1}";
            auto res = http[static_cast<std::size_t>(c + mixedReaders)]->Patch(("/rank/" + p.uid + ".json?auth=" + p.token).c_str(), body, "application/json");
            return res && res->status == 200;
        });
        // Set once the last writer has finished, which is what ends RunWhile below.
        writing = false;
    });
    const Stats ourMixedReads = RunWhile(mixedReaders, writing, [&](int c, int) {
        auto res = http[static_cast<std::size_t>(c)]->Get(top.c_str());
        return res && res->status == 200;
    });
    // The server's writers have to be finished before the Redis half starts, or the two loads
    // would overlap.
    writers.join();
    std::atomic<bool> redisWriting{true};
    std::thread redisWriters([&] {
        Run(o.clients - mixedReaders, o.writesPerClient / 4, [&](int c, int i) {
            auto* reply = static_cast<redisReply*>(redisCommand(rc[static_cast<std::size_t>(c + mixedReaders)], "ZADD lb %d %s", scoreOf(c, i + 3), pick(c + mixedReaders, i + 7).uid.c_str()));
            freeReplyObject(reply);
            return true;
        });
        // Ends the Redis readers in the same way, after the last ZADD has been answered.
        redisWriting = false;
    });
    const Stats redisMixedReads = RunWhile(mixedReaders, redisWriting, [&](int c, int) {
        auto* reply = static_cast<redisReply*>(redisCommand(rc[static_cast<std::size_t>(c)], "ZREVRANGE lb 0 999 WITHSCORES"));
        const bool ok = reply && reply->type == REDIS_REPLY_ARRAY;
        freeReplyObject(reply);
        return ok;
    });
    redisWriters.join();

    std::printf("\n");
    Print("score write (PATCH/ZADD)", ourWrites, redisWrites, 0.5);
    Print("top-1000 read", ourReads, redisReads, 1.0);
    Print("top-1000 read under writes", ourMixedReads, redisMixedReads, 0.0);   // no goal: for the record
    std::printf("%-26s %10.0f/s  p50 %7.3f ms  p99 %7.3f ms (the library alone, no HTTP)\n", "score write, in-process",
                libraryWrites.opsPerSecond, libraryWrites.p50, libraryWrites.p99);
    if (wrongSize) std::printf("warning: %lld top-1000 replies were short\n", wrongSize.load());

    for (auto* c : rc) redisFree(c);
    // The client connections close first, then the backend is destroyed, and only then is the
    // folder with its data and log removed.
    http.clear();
    backend.reset();
    // With an error_code, remove_all reports a failure there instead of throwing, so a leftover
    // folder does not change the exit code. Setting BENCH_KEEP to any value keeps the folder.
    std::error_code ec;
    if (!std::getenv("BENCH_KEEP")) std::filesystem::remove_all(dir, ec);
    return 0;
}
