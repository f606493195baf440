// A real myriad-server backend on 127.0.0.1 with an ephemeral port, in a temporary data folder,
// spoken to over loopback with raw HTTP (so a test sends exactly the bytes it means).
#pragma once

#include "server/Backend.h"
#include "server/storage/sqlite/SqliteStorage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace servertest {

// Owns one folder for its own lifetime: the constructor makes it and the destructor deletes it
// with everything in it. Copying is off, since two owners would delete the same folder.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "myriad-server-";
        name += info ? info->name() : "test";
        name += "-" + std::to_string(rd());
        // Names of parameterized tests contain a slash, as in Name/sqlite, which would otherwise
        // make a folder inside a folder.
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The overload taking an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string str() const { return path_.string(); }
    std::filesystem::path path() const { return path_; }

private:
    std::filesystem::path path_;
};

// One connected socket to the server.
class Socket {
public:
    explicit Socket(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    bool connected() const { return connected_; }

    void Send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // send may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL
            // turns a write to a closed connection into an error return, where SIGPIPE would by
            // default end the whole test program.
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    // Reads until the server closes, or `seconds` pass; `closed` tells which.
    std::string ReadAll(double seconds, bool* closed = nullptr) {
        std::string out;
        // One deadline covers the whole read, so a server that trickles bytes cannot extend it;
        // each poll waits only for what is left.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buf[8192];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Zero is an orderly close and a negative value an error such as a reset; both count
            // as closed, and what came before is returned.
            if (n <= 0) {
                if (closed) *closed = true;
                return out;
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
        if (closed) *closed = false;
        return out;
    }
    // Reads one response with a Content-Length body.
    std::string ReadResponse(double seconds) {
        std::string out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char buf[8192];
        for (;;) {
            const std::size_t head = out.find("\r\n\r\n");
            if (head != std::string::npos) {
                // The length counts only if found in the head, because a match past the blank line
                // belongs to the body. The header name with its colon and space takes 16
                // characters, and stoul stops at the carriage return. With head at 80 and a length
                // of 20, the response is complete at 104 bytes.
                const std::size_t cl = out.find("Content-Length: ");
                if (cl != std::string::npos && cl < head) {
                    const std::size_t len = std::stoul(out.substr(cl + 16));
                    if (out.size() >= head + 4 + len) return out;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) return out;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) return out;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return out;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

struct Response {
    int status = 0;
    std::string body;
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of
    // throwing.
    nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

inline Response ParseResponse(const std::string& raw) {
    Response r;
    if (raw.rfind("HTTP/1.1 ", 0) == 0) r.status = std::atoi(raw.c_str() + 9);
    const std::size_t head = raw.find("\r\n\r\n");
    if (head != std::string::npos) r.body = raw.substr(head + 4);
    return r;
}

// The store these tests run on. A test program may run them on another one (test_storage runs them
// on a single Redis and on a Redis Cluster): it sets `testStore`, asked once per test.
struct StoreChoice {
    std::string url;          // Settings::store ("" : SQLite in the data folder)
    std::string ns;           // Settings::redisNamespace, fresh for each test
    std::string unavailable;  // why the store cannot run here (the test skips)
    std::function<std::string()> storedBytes;   // every byte the store keeps on disk
};
inline std::function<StoreChoice()> testStore;
// The same for tests on a bare storage: a storage for the rules in a folder.
inline std::function<std::unique_ptr<server::storage::Storage>(const std::string& dir, const server::rules::Rules&,
                                                               std::string& unavailable)>
    testStorage = [](const std::string& dir, const server::rules::Rules&, std::string&) {
        return server::storage::OpenSqlite(dir + "/store.db");
    };

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty testStore leaves the default StoreChoice, which means SQLite in the temporary
        // folder. GTEST_SKIP returns from SetUp, so Start does not run for an unavailable store.
        if (testStore) {
            store = testStore();
            if (!store.unavailable.empty()) GTEST_SKIP() << store.unavailable;
        }
        Start();
    }
    // The backend has to go here, before the members are destroyed: its log callback uses logMutex
    // and log, which are declared after it and would otherwise be gone first.
    void TearDown() override { backend.reset(); }

    virtual server::http::Limits TestLimits() {
        server::http::Limits limits;
        limits.maxBodyBytes = 64 * 1024;
        limits.maxJsonDepth = 16;
        limits.maxPathBytes = 512;
        limits.maxConnections = 16;
        limits.requestSeconds = 1.0;
        limits.keepAliveSeconds = 2.0;
        return limits;
    }

    void Start() {
        server::Settings settings;
        settings.dataDir = dir.str();
        settings.limits = TestLimits();
        settings.passwordCost = server::games::PasswordCost::Minimum();
        settings.store = store.url;
        if (!store.ns.empty()) settings.redisNamespace = store.ns;
        // The lock pairs with the one in LogLines, and emplace_back copies the text, since a
        // string_view does not own it.
        settings.log = [this](std::string_view line) {
            std::lock_guard lock(logMutex);
            log.emplace_back(line);
        };
        std::string error;
        backend = server::Backend::Open(settings, error);
        ASSERT_TRUE(backend) << error;
        // Port 0 lets the system pick a free port; the one returned is what Request connects to.
        port = backend->Start("127.0.0.1", 0);
        ASSERT_GT(port, 0);
    }
    // The reset comes before Start so that the old backend is gone before a new one opens the same
    // data. The folder, the store choice and the collected log stay; the port may differ.
    void Restart() {
        backend.reset();
        Start();
    }

    Response Request(const std::string& method, const std::string& target, const std::string& body = {},
                     const std::string& headers = {}) {
        Socket s(port);
        // Connection: close lets ReadAll finish when the server closes, not after its 10 seconds.
        // Extra headers go in as they are, so each must end in its own CRLF.
        std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers;
        // PUT, PATCH and POST send a Content-Length of 0 when the body is empty; other methods
        // then send none.
        if (!body.empty() || method == "PUT" || method == "PATCH" || method == "POST")
            text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        text += "\r\n" + body;
        s.Send(text);
        return ParseResponse(s.ReadAll(10));
    }
    Response Get(const std::string& target) { return Request("GET", target); }

    struct User {
        std::string uid, token;
    };
    User SignIn() {
        Response r = Request("POST", "/auth/anonymous");
        EXPECT_EQ(r.status, 200) << r.body;
        auto j = r.json();
        return {j.value("uid", ""), j.value("token", "")};
    }
    // score becomes %22score%22, the form a JSON text takes in a query; s itself is not encoded.
    static std::string Quoted(const std::string& s) { return "%22" + s + "%22"; }

    // Every byte the store keeps on disk (after backend.reset(), for SQLite).
    std::string StoredBytes() {
        if (store.storedBytes) return store.storedBytes();
        std::string bytes;
        // In write-ahead mode SQLite can hold recent commits in the -wal file, so both are read; a
        // file that does not exist adds nothing.
        for (const char* name : {"myriad.db", "myriad.db-wal"}) {
            std::ifstream in(dir.path() / name, std::ios::binary);
            bytes.append((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        return bytes;
    }

    std::vector<std::string> LogLines() {
        std::lock_guard lock(logMutex);
        return log;
    }

    // Declared first and so destroyed last, after the backend that keeps its data in it.
    TempDir dir;
    StoreChoice store;
    std::unique_ptr<server::Backend> backend;
    int port = 0;
    std::mutex logMutex;
    std::vector<std::string> log;
};

}  // namespace servertest
