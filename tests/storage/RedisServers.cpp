/*
 * Runs real redis-server processes for the storage tests and talks to them through hiredis. A node
 * forks and execs its server, waits until PING is answered and keeps the pid that Kill later
 * signals and reaps. A cluster starts six such nodes, lets redis-cli join them and polls them
 * until three masters each have an online replica; roles and state are asked anew on each call.
 * The shared node and cluster sit in one static object, are started on first request under its
 * mutex, and are stopped before their temporary folder is removed.
 */
#include "RedisServers.h"

#include <hiredis/hiredis.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace storagetest {
namespace fs = std::filesystem;

// Binds to port 0 on loopback and reads back the number the system chose. The socket is closed on
// return, so nothing reserves the port until the caller uses it. Returns 0 when the bind fails.
int FreePort() {
    // The OS hands out a free port; keeping it out of the next few answers is its business, and a
    // port is tried once more below when redis-server cannot bind it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool RedisToolsPresent() {
    return std::system("command -v redis-server >/dev/null 2>&1 && command -v redis-cli >/dev/null 2>&1") == 0;
}

namespace {

// Puts a newline after each array element, nested arrays included: a ROLE reply of "master", 0 and
// an empty list becomes "master\n0\n\n". Masters relies on that first line. No reply, nil and
// other types give an empty string.
std::string ReplyText(const redisReply* r) {
    if (!r) return {};
    switch (r->type) {
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
        case REDIS_REPLY_ERROR: return std::string(r->str, r->len);
        case REDIS_REPLY_INTEGER: return std::to_string(r->integer);
        case REDIS_REPLY_ARRAY: {
            std::string out;
            for (std::size_t i = 0; i < r->elements; ++i) out += ReplyText(r->element[i]) + "\n";
            return out;
        }
        default: return {};
    }
}

// Returns the child's pid, which the caller has to reap. With an empty out the child keeps the
// test's own output; otherwise both its streams are appended to that file.
int Spawn(const std::vector<std::string>& args, const fs::path& out) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died between fork and prctl, and then the death signal would never
        // come; a child already handed to process 1 leaves by itself.
        if (::getppid() == 1) ::_exit(127);
        std::vector<char*> argv;
        // execvp takes non-const pointers but does not change the strings, and args outlives the
        // call.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!out.empty()) {
            FILE* f = std::freopen(out.c_str(), "a", stdout);
            (void)f;
            ::dup2(STDOUT_FILENO, STDERR_FILENO);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace

RedisNode::RedisNode(fs::path dir, bool cluster) : dir_(std::move(dir)), cluster_(cluster) {
    // redis-server changes into its --dir at start and does not create it.
    fs::create_directories(dir_);
}

RedisNode::~RedisNode() { Kill(SIGKILL); }

// Makes up to three attempts. The first keeps the port of an earlier start, so that addresses
// already given out stay valid; the later ones take new ports.
bool RedisNode::Start() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (port_ == 0 || attempt > 0) {
            port_ = FreePort();
            busPort_ = FreePort();
            // nodes.conf records node ids and addresses, so a node with new ports starts without
            // the old one.
            if (cluster_) fs::remove(dir_ / "nodes.conf");
        }
        // Snapshots are off and the append-only file is synced before a write is answered, so an
        // acknowledged write survives SIGKILL. "--daemonize no" keeps the server a direct child,
        // without which pid_ would name a process that has already gone.
        std::vector<std::string> args = {"redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                         "--dir", dir_.string(), "--logfile", (dir_ / "redis.log").string(),
                                         "--save", "", "--appendonly", "yes", "--appendfsync", "always",
                                         "--daemonize", "no"};
        if (cluster_) {
            // A silent node counts as failing after 1000 ms, which keeps failovers short. The
            // validity factor of 0 lets a replica stand for election however long it has been cut
            // off from its master.
            for (const char* a : {"--cluster-enabled", "yes", "--cluster-config-file", "nodes.conf",
                                  "--cluster-node-timeout", "1000", "--cluster-replica-validity-factor", "0"})
                args.push_back(a);
            // By default the bus port is the port plus 10000, which can pass 65535 for a port the
            // system hands out: 60000 would give 70000.
            args.push_back("--cluster-port");
            args.push_back(std::to_string(busPort_));
        }
        pid_ = Spawn(args, {});
        // 500 rounds with a 10 ms pause, so about 5 s when the connection is refused at once.
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            // The server ended by itself, for instance because its port was taken. It is reaped
            // here, and pid_ is cleared so that the Kill below does nothing.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            if (Command({"PING"}) == "PONG") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Kill(SIGKILL);
        if (port_ != 0 && attempt == 0 && fs::exists(dir_ / "nodes.conf")) {
            // a restart on the old port failed: keep the port and folder only once
        }
    }
    return false;
}

// Blocks until the process has ended, so the signal must be one that ends it. The port and folder
// are kept for the next Start.
void RedisNode::Kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// Files are joined in no particular order and without separators, which suits a search for some
// bytes but not a comparison. An unreadable folder gives an empty string.
std::string RedisNode::FolderBytes() const {
    std::string bytes;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.append((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return bytes;
}

// Opens a new connection for each command, so no state lingers across a kill or restart.
// Connecting is limited to 1 s and waiting for the reply to 5 s, so a hanging node cannot block a
// test for ever.
std::string RedisNode::Command(const std::vector<std::string>& args) const {
    timeval t{1, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port_, t);
    if (!c || c->err) {
        if (c) redisFree(c);
        return {};
    }
    redisSetTimeout(c, timeval{5, 0});
    std::vector<const char*> argv;
    std::vector<std::size_t> lens;
    // Arguments go out by pointer and length, so spaces and zero bytes inside them reach Redis
    // unchanged.
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lens.data()));
    std::string out = ReplyText(r);
    if (r) freeReplyObject(r);
    redisFree(c);
    return out;
}

// Does not throw for a failed step but returns with ok_ false and the reason in error_. Nodes
// started by then are killed when the object is destroyed.
RedisCluster::RedisCluster(fs::path dir) {
    for (int i = 0; i < 6; ++i) {
        nodes_.push_back(std::make_unique<RedisNode>(dir / ("node" + std::to_string(i)), true));
        if (!nodes_.back()->Start()) {
            error_ = "redis-server did not start in cluster mode (see " + (dir / ("node" + std::to_string(i)) / "redis.log").string() + ")";
            return;
        }
    }
    std::vector<std::string> args = {"redis-cli", "--cluster", "create"};
    for (auto& n : nodes_) args.push_back(n->address());
    // One replica for each master makes three pairs of the six nodes. --cluster-yes accepts the
    // proposed layout, as nobody is there to answer the prompt.
    for (const char* a : {"--cluster-replicas", "1", "--cluster-yes"}) args.push_back(a);
    const int pid = Spawn(args, dir / "create.log");
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error_ = "redis-cli --cluster create failed (see " + (dir / "create.log").string() + ")";
        return;
    }
    // redis-cli may finish before the replicas have synced with their masters, so its success
    // alone is not enough.
    if (!WaitHealthy(std::chrono::seconds(20))) {
        error_ = "the cluster did not become healthy in 20 s";
        return;
    }
    ok_ = true;
}

std::string RedisCluster::url() const {
    std::string url = "redis://";
    for (std::size_t i = 0; i < nodes_.size(); ++i) url += (i ? "," : "") + nodes_[i]->address();
    return url;
}

std::string RedisCluster::NodeId(const RedisNode& n) const { return n.Command({"CLUSTER", "MYID"}); }

// The pointers belong to the cluster. A node that is stopped or does not answer is left out, so
// the count falls when a master dies and rises again with the promotion.
std::vector<RedisNode*> RedisCluster::Masters() {
    std::vector<RedisNode*> out;
    for (auto& n : nodes_) {
        if (!n->running()) continue;
        const std::string role = n->Command({"ROLE"});
        if (role.rfind("master\n", 0) == 0) out.push_back(n.get());
    }
    return out;
}

// The master has to be running, as its id is asked of the node itself.
RedisNode* RedisCluster::ReplicaOf(const RedisNode& master) {
    const std::string id = NodeId(master);
    for (auto& n : nodes_) {
        if (!n->running() || n.get() == &master) continue;
        const std::string info = n->Command({"CLUSTER", "NODES"});
        std::istringstream lines(info);
        std::string line;
        // In CLUSTER NODES the master's id follows the flags, as in "myself,slave <id>". Looking
        // only at the node's own line makes each node speak for itself.
        while (std::getline(lines, line))
            if (line.find("myself") != std::string::npos && line.find("slave " + id) != std::string::npos) return n.get();
    }
    return nullptr;
}

// A node that runs but does not answer yields an empty text and counts as not ok; stopped nodes
// are passed over.
bool RedisCluster::StateOk() {
    for (auto& n : nodes_)
        if (n->running() && n->Command({"CLUSTER", "INFO"}).find("cluster_state:ok") == std::string::npos) return false;
    return true;
}

bool RedisCluster::WaitHealthy(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
        bool healthy = true;
        int masters = 0;
        for (auto& n : nodes_) {
            if (!n->running()) continue;
            const std::string info = n->Command({"CLUSTER", "INFO"});
            if (info.find("cluster_state:ok") == std::string::npos) healthy = false;
            const std::string replication = n->Command({"INFO", "replication"});
            if (replication.find("role:master") != std::string::npos) {
                ++masters;
                // Being connected is not enough: a replica still loading its first copy is not yet
                // online.
                if (replication.find("connected_slaves:1") == std::string::npos ||
                    replication.find("state=online") == std::string::npos)
                    healthy = false;
            } else if (replication.find("master_link_status:up") == std::string::npos) {
                healthy = false;
            }
        }
        // Stopped nodes are skipped above, yet their absence shows: after a failover there are
        // three masters again, but the promoted one has no replica until the old master is back. A
        // returning node that still believes itself master makes four, which does not pass either.
        if (healthy && masters == 3) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

namespace {

// The tried flags are separate from the pointers, so a failed start can be told from one not yet
// attempted.
struct Shared {
    std::mutex mutex;
    std::unique_ptr<fs::path> dir;
    std::unique_ptr<RedisNode> single;
    bool singleTried = false;
    std::string singleWhy;
    std::unique_ptr<RedisCluster> cluster;
    bool clusterTried = false;
    std::string clusterWhy;

    // Called with the mutex held. The pid and a random number keep test programs running at the
    // same time out of each other's folders.
    fs::path Dir() {
        if (!dir) {
            std::random_device rd;
            dir = std::make_unique<fs::path>(fs::temp_directory_path() /
                                             ("myriad-redis-tests-" + std::to_string(::getpid()) + "-" + std::to_string(rd())));
            fs::create_directories(*dir);
        }
        return *dir;
    }
    // The servers must be gone before their files are removed. The error_code form keeps
    // remove_all from throwing out of a destructor.
    ~Shared() {
        cluster.reset();
        single.reset();
        if (dir) {
            std::error_code ec;
            fs::remove_all(*dir, ec);
        }
    }
};

Shared& TheShared() {
    // Built on the first call and destroyed at normal program exit, which is what stops the
    // servers.
    static Shared shared;
    return shared;
}

}  // namespace

// The caller gets a pointer it must not delete. Tests share the server's data, so each should take
// its keys from FreshNamespace.
RedisNode* SharedSingle(std::string* why) {
    Shared& s = TheShared();
    std::lock_guard lock(s.mutex);
    if (!s.singleTried) {
        // Set before the attempt, so a failed start is reported to later tests at once instead of
        // being tried again for each.
        s.singleTried = true;
        if (!RedisToolsPresent()) {
            s.singleWhy = "redis-server or redis-cli is not installed (scripts/deps installs redis-server and redis-tools)";
        } else {
            s.single = std::make_unique<RedisNode>(s.Dir() / "single", false);
            if (!s.single->Start()) {
                s.singleWhy = "redis-server did not start";
                s.single.reset();
            }
        }
    }
    if (why) *why = s.singleWhy;
    return s.single.get();
}

RedisCluster* SharedCluster(std::string* why) {
    Shared& s = TheShared();
    // Held during the whole start, so a second caller waits for the finished cluster or for the
    // reason it failed.
    std::lock_guard lock(s.mutex);
    if (!s.clusterTried) {
        s.clusterTried = true;
        if (!RedisToolsPresent()) {
            s.clusterWhy = "redis-server or redis-cli is not installed (scripts/deps installs redis-server and redis-tools)";
        } else {
            s.cluster = std::make_unique<RedisCluster>(s.Dir() / "cluster");
            if (!s.cluster->ok()) {
                // Copied before the reset below, which destroys the cluster together with its
                // error text.
                s.clusterWhy = s.cluster->error();
                s.cluster.reset();
            }
        }
    }
    if (why) *why = s.clusterWhy;
    return s.cluster.get();
}

// The random part is fixed for the program and the counter rises with each call, as in "t48213-0"
// and then "t48213-1". The counter is atomic, so threads get different names.
std::string FreshNamespace() {
    static std::atomic<int> next{0};
    static const std::string run = std::to_string(std::random_device{}() % 1000000);
    return "t" + run + "-" + std::to_string(next++);
}

}  // namespace storagetest
