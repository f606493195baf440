// Redis servers the tests start themselves: one single redis-server, and a cluster of 3 masters
// with 3 replicas, on free loopback ports in a temporary folder. Every process started here is
// killed when the test program ends: by the destructors, and (should the program die first) by
// the kernel, as each child asks for SIGKILL when its parent goes (PR_SET_PDEATHSIG).
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace storagetest {

// A port nothing listens on now, and (asked of the OS) nobody else is handed at the same time.
int FreePort();

class RedisNode {
public:
    RedisNode(std::filesystem::path dir, bool cluster);
    ~RedisNode();
    RedisNode(const RedisNode&) = delete;
    RedisNode& operator=(const RedisNode&) = delete;

    bool Start();                 // (again) on the same port and folder; true once it answers PING
    void Kill(int signal);        // and waits for it
    bool running() const { return pid_ > 0; }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // One command, its reply as text (an array as lines); "" when the node does not answer.
    std::string Command(const std::vector<std::string>& args) const;
    // Every file in its folder (the append-only files among them), read whole.
    std::string FolderBytes() const;

private:
    std::filesystem::path dir_;
    bool cluster_;
    int port_ = 0;
    int busPort_ = 0;
    int pid_ = -1;
};

class RedisCluster {
public:
    explicit RedisCluster(std::filesystem::path dir);
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    std::string url() const;                 // redis://every node
    std::vector<RedisNode*> Masters();       // as the cluster sees them now
    RedisNode* ReplicaOf(const RedisNode& master);
    // Every running node says the cluster is ok.
    bool StateOk();
    // Every slot served, every master with a connected replica.
    bool WaitHealthy(std::chrono::milliseconds within);
    std::vector<std::unique_ptr<RedisNode>>& nodes() { return nodes_; }

private:
    std::string NodeId(const RedisNode& n) const;
    std::vector<std::unique_ptr<RedisNode>> nodes_;
    bool ok_ = false;
    std::string error_;
};

// Whether redis-server and redis-cli are here (a test without them skips, saying so).
bool RedisToolsPresent();

// Started on first use, stopped when the program ends; null (with the reason) when it cannot start.
RedisNode* SharedSingle(std::string* why = nullptr);
RedisCluster* SharedCluster(std::string* why = nullptr);

// A key prefix no other test uses.
std::string FreshNamespace();

}  // namespace storagetest
