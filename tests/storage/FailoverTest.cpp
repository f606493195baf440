// The Redis store under faults, with bounded loopback loads that stop by themselves: a cluster
// master killed during score writes, a server process killed during load, and Redis gone at start
// and in the middle of the requests.
#include "RedisServers.h"
#include "server/ServerFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

namespace {

using servertest::Response;
using Clock = std::chrono::steady_clock;

// One request on a connection of its own. "Connection: close" makes the server end the stream, so
// ReadAll can take everything up to the end. When nothing accepts the connection the result is a
// default Response, which its callers see as a failed request, not as an exception.
Response Http(int port, const std::string& method, const std::string& target, const std::string& body = {}) {
    servertest::Socket s(port);
    if (!s.connected()) return {};
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    // A POST without a body still sends "Content-Length: 0"; only a GET without a body leaves the
    // header out.
    if (!body.empty() || method != "GET") text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n" + body;
    s.Send(text);
    return servertest::ParseResponse(s.ReadAll(20));
}

// The atomics make a Player neither copyable nor movable, so the tests hold players by unique_ptr.
// During a load one client thread writes both numbers of a player.
struct Player {
    std::string uid, token;
    std::atomic<long long> acknowledged{-1};   // the last score a server said it stored
    // The last score sent, set before the request goes out. A write whose answer was lost may or
    // may not be stored, so the final score may lie anywhere from acknowledged to attempted.
    std::atomic<long long> attempted{-1};
};

// Signs in and puts a fresh entry for each player.
bool MakePlayers(int port, std::vector<std::unique_ptr<Player>>& players, int count, const std::string& prefix) {
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<Player>();
        Response r = Http(port, "POST", "/auth/anonymous");
        if (r.status != 200) return false;
        // A missing member becomes an empty string here, and the PUT below then has to fail for
        // the caller to notice.
        p->uid = r.json().value("uid", "");
        p->token = r.json().value("token", "");
        Response put = Http(port, "PUT", "/rank/" + p->uid + ".json?auth=" + p->token,
                            R"({"username":")" + prefix + std::to_string(i) + R"(","score":0,"rebirth":0})");
        if (put.status != 200) return false;
        // Added only once its entry is stored; on a false return the vector holds the players
        // completed so far.
        players.push_back(std::move(p));
    }
    return true;
}

// Clients that write each player's score (and the same number as its rebirths) one after another,
// on the servers in turn, until told to stop; they count what was acknowledged and what failed.
class Load {
public:
    // The threads keep a reference to players, so the vector must outlive the Load and must not
    // grow or shrink while it runs. They start in the constructor's body, when the flag and the
    // counters are already initialised.
    Load(std::vector<std::unique_ptr<Player>>& players, std::vector<int> ports, int clients) : ports_(std::move(ports)) {
        for (int c = 0; c < clients; ++c)
            threads_.emplace_back([this, &players, c, clients] {
                for (long long n = 1; !stop_; ++n) {
                    // Each client takes every clients-th player: with 24 players and 8 clients,
                    // client 3 writes players 3, 11 and 19. A player thus has a single writer, its
                    // scores are sent in rising order, and a later score never races an earlier
                    // one from another client.
                    for (std::size_t i = static_cast<std::size_t>(c); i < players.size() && !stop_; i += static_cast<std::size_t>(clients)) {
                        Player& p = *players[i];
                        // Moves a player to the next server each round. With two ports, player 3
                        // goes to ports_[0] in round 1 (4 % 2) and to ports_[1] in round 2 (5 %
                        // 2), so both servers write the same entries.
                        const int port = ports_[static_cast<std::size_t>(n + static_cast<long long>(i)) % ports_.size()];
                        // Must come before the request: set afterwards, a score that was stored
                        // without its answer arriving would exceed attempted and fail the final
                        // check.
                        p.attempted = n;
                        const Response r = Http(port, "PATCH", "/rank/" + p.uid + ".json?auth=" + p.token,
                                                "{\"score\":" + std::to_string(n) + ",\"rebirth\":" + std::to_string(n) + "}");
                        if (r.status == 200) {
                            p.acknowledged = n;
                            ++ok_;
                        } else {
                            ++failed_;
                            // 503 and 0 are the failures a fault may cause. Any other status
                            // counts both as failed and as odd.
                            if (r.status != 503 && r.status != 0) ++odd_;
                        }
                    }
                }
            });
    }
    // Joins the threads also when an ASSERT leaves the test early; destroying a std::thread that
    // is still joinable would end the program.
    ~Load() { Stop(); }
    // Can be called more than once, as the tests call it and the destructor does so again. A
    // client finishes the request it is in, so this can take as long as one request; after it
    // returns the counters and the players' numbers no longer change.
    void Stop() {
        stop_ = true;
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    long long ok() const { return ok_; }
    long long failed() const { return failed_; }
    long long odd() const { return odd_; }

private:
    // Read by all client threads without a lock, which works because it does not change after
    // construction.
    std::vector<int> ports_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> ok_{0}, failed_{0}, odd_{0};
    std::vector<std::thread> threads_;
};

// Every player's entry holds its last acknowledged score or a later one it was sent, with the same
// rebirths (a PATCH is whole or not at all), and the ranking lists every player in score order.
void ExpectEveryAcknowledgedWrite(int port, const std::vector<std::unique_ptr<Player>>& players) {
    // Call this after Load::Stop, as a running client would move the scores between the read and
    // the comparison. A failed ASSERT leaves only this function, not the test that called it.
    for (const auto& p : players) {
        const Response r = Http(port, "GET", "/rank/" + p->uid + ".json");
        ASSERT_EQ(r.status, 200) << r.body;
        const nlohmann::json entry = r.json();
        const long long score = entry.value("score", -1LL);
        // If 41 was acknowledged and 42 was sent without an answer, both 41 and 42 pass here; 40
        // would be a lost write and 43 a score nobody sent.
        EXPECT_GE(score, p->acknowledged.load()) << p->uid;
        EXPECT_LE(score, p->attempted.load()) << p->uid;
        // The defaults differ (-1 and -2), so an entry with neither field does not pass as equal.
        EXPECT_EQ(entry.value("rebirth", -2LL), score) << p->uid << ": a half-written entry";
    }
    // The limit of 1000 is far above the 24 players of these tests, so the answer can hold the
    // whole ranking and its size can be compared.
    const Response top = Http(port, "GET", "/rank.json?orderBy=%22score%22&limitToLast=1000");
    ASSERT_EQ(top.status, 200) << top.body;
    // Parsed as ordered_json to keep the order in which the server sent the entries; plain json
    // sorts by key and would hide a wrong ranking.
    const nlohmann::ordered_json list = nlohmann::ordered_json::parse(top.body);
    EXPECT_EQ(list.size(), players.size());
    long long last = -1;
    for (const auto& [key, value] : list.items()) {
        // Equal scores may follow each other; only a drop is an error.
        EXPECT_GE(value.value("score", -1LL), last) << key;
        last = value.value("score", -1LL);
    }
}

// Two servers given the same url and namespace but different data folders work on the same
// entries, which is what the failover tests need.
server::Settings ClusterSettings(const servertest::TempDir& dir, const std::string& url, const std::string& ns) {
    server::Settings s;
    s.dataDir = dir.str();
    s.store = url;
    s.redisNamespace = ns;
    s.redisTimeoutMs = 3000;
    s.passwordCost = server::games::PasswordCost::Minimum();
    return s;
}

// The cluster is started once for all tests of this fixture, so a test that kills a node has to
// bring it back before it ends.
class Failover : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves cluster_ null, which SetUp turns into a skip of each test.
        if (!storagetest::RedisToolsPresent()) return;
        dir_ = new servertest::TempDir();
        cluster_ = new storagetest::RedisCluster(dir_->path() / "cluster");
    }
    static void TearDownTestSuite() {
        // The cluster goes first: its servers are still writing in the folder that dir_ owns.
        delete cluster_;
        delete dir_;
        cluster_ = nullptr;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!cluster_) GTEST_SKIP() << "redis-server or redis-cli is not installed (scripts/deps installs redis-server and redis-tools)";
        if (!cluster_->ok()) GTEST_SKIP() << cluster_->error();
        // An unhealthy cluster at this point is a failure, not a skip. The wait gives a node
        // restarted by the test before time to catch up.
        ASSERT_TRUE(cluster_->WaitHealthy(std::chrono::seconds(30))) << "the cluster is not healthy before the test";
    }
    static servertest::TempDir* dir_;
    static storagetest::RedisCluster* cluster_;
    // Unlike the cluster, this is new for each test, since a fixture object is made for each one.
    servertest::TempDir data;
};
servertest::TempDir* Failover::dir_ = nullptr;
storagetest::RedisCluster* Failover::cluster_ = nullptr;

TEST_F(Failover, AMasterKilledDuringScoreWritesLosesNoAcknowledgedWrite) {
    const std::string ns = storagetest::FreshNamespace();
    std::string error;
    auto a = server::Backend::Open(ClusterSettings(data, cluster_->url(), ns), error);
    ASSERT_TRUE(a) << error;
    servertest::TempDir otherData;
    auto b = server::Backend::Open(ClusterSettings(otherData, cluster_->url(), ns), error);
    ASSERT_TRUE(b) << error;
    // Port 0 lets the system choose; Start returns the port to use.
    const int portA = a->Start("127.0.0.1", 0), portB = b->Start("127.0.0.1", 0);
    ASSERT_GT(portA, 0);
    ASSERT_GT(portB, 0);
    std::vector<std::unique_ptr<Player>> players;
    ASSERT_TRUE(MakePlayers(portA, players, 24, "m"));

    Load load(players, {portA, portB}, 8);
    // The load is running (a second of it, and until the first writes are acknowledged on a slow machine).
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // At most 600 waits of 50 ms, that is 30 s; the EXPECT_GT on okBefore below reports a load
    // that never got going.
    for (int i = 0; i < 600 && load.ok() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long long okBefore = load.ok();
    storagetest::RedisNode* victim = cluster_->Masters().at(0);
    // SIGKILL gives the master no chance to hand over or flush. Kill also reaps it, so Masters and
    // StateOk leave it out from here on.
    victim->Kill(SIGKILL);
    const auto killed = Clock::now();
    // The cluster fails over by itself (node timeout 1 s); the load runs through it.
    bool failedOver = false;
    while (Clock::now() - killed < std::chrono::seconds(20) && !failedOver) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // With one master dead, two running masters remain until a replica is promoted. A count of
        // three, with each running node reporting an ok state, means the failover is complete.
        failedOver = cluster_->Masters().size() == 3 && cluster_->StateOk();
    }
    const double window = std::chrono::duration<double>(Clock::now() - killed).count();
    // Splits the count, so that the writes acknowledged after the failover can be told from those
    // that got through during it.
    const long long okAtFailover = load.ok();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (int i = 0; i < 600 && load.ok() == okAtFailover; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Stopped before the checks, so that they compare final numbers.
    load.Stop();
    ASSERT_TRUE(failedOver) << "no replica took over in 20 s";
    std::printf("master killed: %lld writes acknowledged before, %lld in the %.1f s to the failover, %lld after; %lld failed\n",
                okBefore, okAtFailover - okBefore, window, load.ok() - okAtFailover, load.failed());
    EXPECT_GT(okBefore, 0);
    EXPECT_GT(load.ok() - okAtFailover, 0) << "the servers serve on after the failover";
    EXPECT_EQ(load.odd(), 0) << "a failure is answered 503";
    // Read through the second server, although the first one made the players.
    ExpectEveryAcknowledgedWrite(portB, players);

    // The old master comes back as a replica, for the next test.
    ASSERT_TRUE(victim->Start());
    EXPECT_TRUE(cluster_->WaitHealthy(std::chrono::seconds(30)));
}

// Starts myriad-server on the cluster and returns its process id and port (0 when it did not start).
std::pair<int, int> StartServer(const std::string& data, const std::string& url, const std::string& ns) {
    int out[2];
    // Carries the child's standard output to the parent, which learns the chosen port from it.
    if (::pipe(out) != 0) return {0, 0};
    const pid_t pid = ::fork();
    // The child leaves this block only by exec or _exit, so it never runs the test's own code or
    // destructors.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        const std::string binary = std::string(MYRIAD_BINARY_DIR) + "/app/myriad-server";
        ::execl(binary.c_str(), binary.c_str(), "--listen", "127.0.0.1:0", "--data", data.c_str(), "--store", url.c_str(),
                "--store-namespace", ns.c_str(), "--quiet", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has closed its write end, so read returns 0 when the server exits without a line;
    // with that end open the loop would wait for ever.
    std::string text;
    char buf[256];
    // One read may bring only part of the line, so the pieces are joined until the newline is
    // there.
    while (text.find('\n') == std::string::npos) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    const std::size_t colon = text.rfind(':');
    // The pid is returned even without a port, so that the caller can still kill and reap the
    // process.
    if (text.rfind("listening: ", 0) != 0 || colon == std::string::npos) return {pid, 0};
    return {pid, std::atoi(text.c_str() + colon + 1)};
}

TEST_F(Failover, AServerKilledDuringLoadLeavesNoHalfWrittenEntry) {
    const std::string ns = storagetest::FreshNamespace();
    servertest::TempDir otherData;
    auto [pidA, portA] = StartServer(data.str(), cluster_->url(), ns);
    auto [pidB, portB] = StartServer(otherData.str(), cluster_->url(), ns);
    // Kills and reaps a server on every way out of the test, the ASSERT returns included. It
    // stands before the first ASSERT for that reason, and a pid of 0 or -1 is left alone.
    struct Reap {
        int pid;
        ~Reap() {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reapA{pidA}, reapB{pidB};
    ASSERT_GT(portA, 0) << "myriad-server did not start";
    ASSERT_GT(portB, 0) << "myriad-server did not start";
    std::vector<std::unique_ptr<Player>> players;
    ASSERT_TRUE(MakePlayers(portB, players, 24, "s"));

    // Declared after the reapers and so destroyed before them: the clients stop first, then the
    // servers.
    Load load(players, {portA, portB}, 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    for (int i = 0; i < 600 && load.ok() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pidA, SIGKILL);
    ::waitpid(pidA, nullptr, 0);
    // Already reaped above; the system may give the number to another process, which the
    // destructor must not kill.
    reapA.pid = -1;
    const long long okAtKill = load.ok();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    for (int i = 0; i < 600 && load.ok() == okAtKill; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    load.Stop();
    std::printf("server killed: %lld writes acknowledged before, %lld after; %lld failed (those sent to the dead one)\n",
                okAtKill, load.ok() - okAtKill, load.failed());
    EXPECT_GT(load.ok() - okAtKill, 0) << "the other server serves on";
    // Only the second server is left to ask. Writes the killed one had under way must show up
    // whole or not at all.
    ExpectEveryAcknowledgedWrite(portB, players);
}

// On a cluster a write across several entries of the ranking cannot be made whole: the server
// answers 400, says why, and stores none of it; the same entries written one by one are stored.
TEST(ClusterHttp, AWriteAcrossRankedEntriesIsRefusedWholeAndOneByOneWorks) {
    // Other tests may use this cluster too, so the test keeps to a namespace of its own and kills
    // no node.
    std::string why;
    storagetest::RedisCluster* cluster = storagetest::SharedCluster(&why);
    if (!cluster) GTEST_SKIP() << why;
    servertest::TempDir dir;
    server::Settings settings = ClusterSettings(dir, cluster->url(), storagetest::FreshNamespace());
    settings.rulesFile = (dir.path() / "open-rules.json").string();
    {
        std::ofstream rules(settings.rulesFile);
        // Open to everyone, as the requests below carry no token; the index is on the field the
        // ranking queries order by. The inner scope closes the file before the server opens it.
        rules << R"({"rules": {".read": true, ".write": true, "rank": {".indexOn": ["score"]}}})";
    }
    std::string error;
    auto backend = server::Backend::Open(settings, error);
    ASSERT_TRUE(backend) << error;
    const int port = backend->Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    nlohmann::json list;
    // Builds u0 to u5 with scores 0 to 5, sent first as one write and then entry by entry.
    for (int i = 0; i < 6; ++i) list["u" + std::to_string(i)] = {{"score", i}};
    const Response whole = Http(port, "PUT", "/rank.json", list.dump());
    EXPECT_EQ(whole.status, 400) << whole.body;
    EXPECT_NE(whole.body.find("one entry of a ranked list at a time"), std::string::npos) << whole.body;
    // An empty object shows that the refused write left not even its first entry behind.
    EXPECT_EQ(Http(port, "GET", "/rank.json?orderBy=%22score%22&limitToLast=10").body, "{}");
    for (const auto& [key, entry] : list.items())
        EXPECT_EQ(Http(port, "PUT", "/rank/" + key + ".json", entry.dump()).status, 200);
    const nlohmann::json top = nlohmann::json::parse(Http(port, "GET", "/rank.json?orderBy=%22score%22&limitToLast=10").body);
    EXPECT_EQ(top.size(), 6u);
}

// Redis down when the server starts, and again in the middle: each request fails within the
// store's time limit with 503, the server stays up, and it serves again once Redis is back.
TEST(RedisAway, RequestsFailInTimeAndTheServerRecoversWhenRedisIsBack) {
    if (!storagetest::RedisToolsPresent())
        GTEST_SKIP() << "redis-server or redis-cli is not installed (scripts/deps installs redis-server and redis-tools)";
    servertest::TempDir dir;
    storagetest::RedisNode redis(dir.path() / "redis", false);
    // Started once only so that it picks a port; the later starts try that same port first, which
    // is the one the server is told to use.
    ASSERT_TRUE(redis.Start());
    redis.Kill(SIGKILL);   // its port is known and nothing listens there now

    server::Settings settings;
    settings.dataDir = (dir.path() / "data").string();
    settings.store = "redis://" + redis.address();
    settings.redisTimeoutMs = 600;
    std::vector<std::string> log;
    std::mutex logMutex;
    // Called from the server's threads, hence the mutex. It refers to log and logMutex, which are
    // declared before backend and therefore outlive it.
    settings.log = [&](std::string_view line) {
        std::lock_guard lock(logMutex);
        log.emplace_back(line);
    };
    std::string error;
    auto backend = server::Backend::Open(settings, error);
    ASSERT_TRUE(backend) << "a server starts without its store: " << error;
    const int port = backend->Start("127.0.0.1", 0);
    ASSERT_GT(port, 0);

    // Measures the whole exchange, from connecting to the last byte of the answer.
    auto timed = [&](const std::string& method, const std::string& target, const std::string& body = {}) {
        const auto start = Clock::now();
        Response r = Http(port, method, target, body);
        return std::make_pair(r, std::chrono::duration<double>(Clock::now() - start).count());
    };
    auto [down, seconds] = timed("POST", "/auth/anonymous");
    EXPECT_EQ(down.status, 503) << down.body;
    EXPECT_NE(down.body.find("the store is unavailable"), std::string::npos) << down.body;
    // Well above the store's limit of 600 ms, so a slow machine passes while a request that hangs
    // does not.
    EXPECT_LT(seconds, 5.0) << "a request waits for the store's time limit, not for ever";
    {
        // The server is still running and may add a line while the log is read.
        std::lock_guard lock(logMutex);
        bool named = false;
        std::string all;
        for (const std::string& line : log) {
            named = named || line.find("cannot reach redis at " + redis.address()) != std::string::npos;
            all += line + "\n";
        }
        EXPECT_TRUE(named) << "the log names the unreachable Redis:\n" << all;
    }

    ASSERT_TRUE(redis.Start());
    // Sent at once, without a retry: the server has to reconnect within this very request.
    Response signin = Http(port, "POST", "/auth/anonymous");
    ASSERT_EQ(signin.status, 200) << signin.body;
    const std::string uid = signin.json().value("uid", ""), token = signin.json().value("token", "");
    ASSERT_EQ(Http(port, "PUT", "/rank/" + uid + ".json?auth=" + token, R"({"score":7,"rebirth":1})").status, 200);

    redis.Kill(SIGKILL);
    auto [midway, midSeconds] = timed("PATCH", "/rank/" + uid + ".json?auth=" + token, R"({"score":8})");
    EXPECT_EQ(midway.status, 503) << midway.body;
    EXPECT_LT(midSeconds, 5.0);
    ASSERT_TRUE(redis.Start());   // the append-only file brings back what was acknowledged
    Response back = Http(port, "GET", "/rank/" + uid + ".json");
    ASSERT_EQ(back.status, 200) << back.body;
    // Still 7: the score 8 was answered with 503 and must not turn up later.
    EXPECT_EQ(back.json().value("score", 0), 7);
    EXPECT_EQ(Http(port, "PATCH", "/rank/" + uid + ".json?auth=" + token, R"({"score":9})").status, 200);
    EXPECT_EQ(Http(port, "GET", "/rank/" + uid + "/score.json").body, "9");
}

// The operator's commands on a Redis that does not answer: a message and status 1, no crash.
TEST(RedisAway, AdminCommandsSayTheStoreIsUnreachable) {
    servertest::TempDir dir;
    const int port = storagetest::FreePort();   // nothing listens there
    // 2>&1 brings the error output into the pipe as well, since popen reads only standard output.
    const std::string command = std::string(MYRIAD_BINARY_DIR) + "/app/myriad-server --data " + dir.str() +
                                " --store redis://127.0.0.1:" + std::to_string(port) +
                                " --store-timeout 300 admin set-version 2 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    const int status = ::pclose(out);
    // A crash shows either as an end by signal or, when the shell reports it, as a status above
    // 128; this check and the next catch both.
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_NE(text.find("cannot reach redis at 127.0.0.1:" + std::to_string(port)), std::string::npos) << text;
}

}  // namespace
