// myriad-server: the backend of the ranking and the cloud save.
//   myriad-server --listen 127.0.0.1:8080 --data DIR [limits...]
//   myriad-server admin set-version N --data DIR
//   myriad-server admin revoke USER --data DIR
#include "server/Backend.h"
#include "server/db/Request.h"

#include <CLI/CLI.hpp>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <pthread.h>

namespace {

// Splits HOST:PORT at the last colon, so a bracketed IPv6 host keeps its own colons: "[::1]:8080"
// gives host "::1" and port 8080. Returns false for a missing colon, an empty host or a bad port.
// By then host may already be overwritten, so use the results only when it returns true.
bool SplitListen(const std::string& listen, std::string& host, int& port) {
    const std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = listen.substr(0, colon);
    // The size test leaves a bare "[]" as it is instead of turning it into an empty host.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    try {
        // stoi throws on an empty or non-numeric port and on one too large for an int, and the
        // catch turns that into false. It stops quietly at trailing text, so used is compared with
        // the full length after the colon: "80x" gives 2 against 3 and is refused.
        std::size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        return used == listen.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (...) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"myriad-server: the hosted database, sign-in and saved games of Myriad"};
    // Running without a subcommand means serving.
    app.require_subcommand(0, 1);
    // Options below write straight into these fields, so the values Settings is built with are the
    // defaults, and capture_default_str shows them in the help.
    server::Settings settings;
    std::string listen = "127.0.0.1:8080";
    std::string sync = "normal";
    bool quiet = false;
    app.add_option("--data", settings.dataDir, "the data folder (the store, rules.json, requests.log)")->required();
    app.add_option("--listen", listen, "the address to serve on, HOST:PORT (port 0: any free port)")->capture_default_str();
    app.add_option("--store", settings.store,
                   "where the data lives: the SQLite file in the data folder (default), or a Redis or Redis Cluster "
                   "shared by several servers, redis://HOST:PORT[,HOST:PORT...]");
    app.add_option("--store-buckets", settings.redisBuckets,
                   "buckets each ranked list is split into on Redis (the same on every server of one store)")
        ->capture_default_str()->check(CLI::Range(1, 4096));
    app.add_option("--store-namespace", settings.redisNamespace,
                   "the start of every key on Redis (games sharing one Redis each take their own)")
        ->capture_default_str();
    app.add_option("--store-timeout", settings.redisTimeoutMs, "milliseconds a request may wait for Redis")
        ->capture_default_str()->check(CLI::Range(10, 600000));
    app.add_option("--rules", settings.rulesFile, "the rules file (default DATA/rules.json, written from the shipped rules when missing)");
    app.add_option("--max-body", settings.limits.maxBodyBytes, "the largest request body in bytes")->capture_default_str();
    app.add_option("--max-depth", settings.limits.maxJsonDepth, "the deepest nesting of a JSON body")->capture_default_str()->check(CLI::Range(1, 512));
    app.add_option("--max-path", settings.limits.maxPathBytes, "the longest request path in bytes")->capture_default_str();
    app.add_option("--max-connections", settings.limits.maxConnections, "connections served at once; more are answered 503")->capture_default_str()->check(CLI::Range(1, 100000));
    // The lower bound of 0.1 keeps a zero or negative timeout from getting past the parser; the
    // idle time below has the same bound.
    app.add_option("--request-timeout", settings.limits.requestSeconds, "seconds one request may take to arrive")->capture_default_str()->check(CLI::Range(0.1, 3600.0));
    app.add_option("--keep-alive", settings.limits.keepAliveSeconds, "seconds an idle connection stays open")->capture_default_str()->check(CLI::Range(0.1, 3600.0));
    app.add_option("--sync", sync, "normal: commits survive a crash of the server; full: also a power cut (slower)")->capture_default_str()
        ->check(CLI::IsMember({"normal", "full"}));
    app.add_flag("--quiet", quiet, "no request lines on the standard error (requests.log keeps them)");

    CLI::App* admin = app.add_subcommand("admin", "the operator's commands on the data folder");
    // admin alone is a parse error, so once admin->parsed() is true one of its two commands was
    // given. Both return before the serving code further down.
    admin->require_subcommand(1);
    // Fallthrough here and on both commands hands an option they do not know up to app, so --data
    // may come last, as in "admin set-version 5 --data DIR". Both levels need it for the option to
    // climb all the way.
    admin->fallthrough();
    long long version = 0;
    CLI::App* setVersion = admin->add_subcommand("set-version", "sets \"version\", the newest client version");
    setVersion->add_option("N", version, "the version")->required()->check(CLI::Range(0LL, 2147483647LL));
    std::string user;
    CLI::App* revoke = admin->add_subcommand("revoke", "revokes every sign-in token of a user");
    revoke->add_option("USER", user, "the user id")->required();
    setVersion->fallthrough();
    revoke->fallthrough();
    // Returns from main on a parse error and also after --help, so nothing in the data folder is
    // touched until the arguments are valid.
    CLI11_PARSE(app, argc, argv);
    settings.syncEveryCommit = sync == "full";

    std::error_code ec;
    // The error_code overload does not throw. When serving, a folder that could not be made shows
    // up as the request log failing to open just below.
    std::filesystem::create_directories(settings.dataDir, ec);
    std::shared_ptr<spdlog::logger> requests;
    if (!admin->parsed()) {
        try {
            std::vector<spdlog::sink_ptr> sinks;
            // The sink appends, so a restart keeps the earlier lines. It throws when the file
            // cannot be opened, which ends the start with status 1.
            sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(
                (std::filesystem::path(settings.dataDir) / "requests.log").string()));
            if (!quiet) sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
            requests = std::make_shared<spdlog::logger>("requests", sinks.begin(), sinks.end());
            requests->set_pattern("%Y-%m-%dT%H:%M:%S.%e %v");
            requests->flush_on(spdlog::level::warn);
            spdlog::flush_every(std::chrono::seconds(1));
            // The lambda holds its own reference to the logger, which therefore lives as long as
            // any copy of the callback. The line is passed as an argument and not as the format,
            // so braces in it are printed unchanged.
            settings.log = [requests](std::string_view line) { requests->info("{}", line); };
        } catch (const std::exception& e) {
            std::cerr << "myriad-server: cannot open the request log: " << e.what() << "\n";
            return 1;
        }
    }

    std::string error;
    // The operator's commands and the server both work through this one object; null means
    // failure, with the reason in error.
    std::unique_ptr<server::Backend> backend = server::Backend::Open(settings, error);
    if (!backend) {
        std::cerr << "myriad-server: " << error << "\n";
        return 1;
    }

    // The operator's commands; a store that does not answer is said, not thrown.
    try {
        if (setVersion->parsed()) {
            if (!backend->SetVersion(version, error)) {
                std::cerr << "myriad-server: " << error << "\n";
                return 1;
            }
            std::cout << "version: " << version << "\n";
            return 0;
        }
        if (revoke->parsed()) {
            // Checked before the store is asked, so a malformed id ends with status 1 instead of a
            // count of revoked tokens.
            if (!server::db::IsValidKey(user)) {
                std::cerr << "myriad-server: \"" << user << "\" is not a user id\n";
                return 1;
            }
            std::cout << "revoked: " << backend->Revoke(user) << " token(s) of " << user << "\n";
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "myriad-server: " << e.what() << "\n";
        return 1;
    }

    std::string host;
    int port = 0;
    // The address is parsed only now, so the admin commands ignore whatever --listen holds.
    if (!SplitListen(listen, host, port)) {
        std::cerr << "myriad-server: --listen takes HOST:PORT, such as 127.0.0.1:8080\n";
        return 1;
    }
    // SIGINT and SIGTERM stop the server; every thread started below inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const int bound = backend->Start(host, port);
    if (bound < 0) {
        std::cerr << "myriad-server: cannot listen on " << listen << "\n";
        return 1;
    }
    std::cerr << "myriad-server: serving http://" << host << ":" << bound << " from " << settings.dataDir << "\n";
    // The other notices go to standard error. This line goes to standard output and endl flushes
    // it, so a program that started the server through a pipe can read the port at once.
    std::cout << "listening: " << host << ":" << bound << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::cerr << "myriad-server: stopping\n";
    backend->Stop();
    // Request lines are logged at info, below the level given to flush_on, so the last ones may
    // still be buffered; this comes after Stop to include lines logged while stopping.
    if (requests) requests->flush();
    return 0;
}
