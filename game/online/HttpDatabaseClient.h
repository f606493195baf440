// The hosted database over HTTP (myriad-server, or the same server started inside the game): every
// request runs on a worker thread of the client and reports once, from that thread. Each request
// has a time limit: a dead or silent server reports failure within `requestSeconds` (the game plays
// on). The anonymous sign-in's credential (user id and token) is kept between runs in a file of the
// data folder readable by its owner only (mode 0600), as a platform sign-in library keeps its own;
// the token rides only in the request's query, and no reply or error text holds it.
#pragma once

#include "online/DatabaseClient.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpClientOptions {
    double connectSeconds = 3;
    double requestSeconds = 8;     // from the start of a request to its answer; then it fails
    std::string credentialFile;    // where the sign-in is kept ("": not kept)
    int workers = 2;
};

class HttpDatabaseClient final : public DatabaseClient {
public:
    // `baseUrl`: "http://127.0.0.1:8080" (or https://...).
    HttpDatabaseClient(std::string baseUrl, HttpClientOptions options);
    ~HttpDatabaseClient() override;
    HttpDatabaseClient(const HttpDatabaseClient&) = delete;
    HttpDatabaseClient& operator=(const HttpDatabaseClient&) = delete;

    void SignInAnonymously(std::function<void(SignInReply)> done) override;
    void Get(const std::string& path, std::function<void(DatabaseReply)> done) override;
    void Patch(const std::string& path, const nlohmann::json& children, std::function<void(DatabaseReply)> done) override;
    void Put(const std::string& path, const std::string& rawJson, std::function<void(DatabaseReply)> done) override;
    void Query(const std::string& path, const DatabaseQuery& query, std::function<void(DatabaseReply)> done) override;

    // The user id of the credential kept ("" before a sign-in).
    std::string uid() const;
    std::string keptUserId() const override { return uid(); }

private:
    struct Call;
    struct Worker;
    void Enqueue(std::unique_ptr<Call> call);
    void Work(Worker& worker);
    void Watch();
    std::string Target(const std::string& path, std::string query) const;
    void Keep(const std::string& uid, const std::string& token);

    std::string baseUrl_;
    HttpClientOptions options_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::unique_ptr<Call>> queue_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::thread watchdog_;
    std::condition_variable watchWake_;
    bool stopping_ = false;
    std::string uid_, token_;
};
