// The database, sign-in and games-service tests of tests/server run here once more on a single
// Redis or a Redis Cluster: MYRIAD_TEST_BACKEND=redis or cluster picks the store (unset: SQLite).
#include "RedisServers.h"
#include "server/ServerFixture.h"

#include <cstdlib>

namespace {

// getenv gives null for a variable that is not set, and a std::string must not be built from null,
// so that case becomes an empty name, which `chosen` turns down.
std::string BackendName() {
    const char* name = std::getenv("MYRIAD_TEST_BACKEND");
    return name ? name : "";
}

// Any name but "redis" is taken for the cluster, so callers check the name first, as `chosen`
// does. An empty result means that no server could be had.
std::string UrlOf(const std::string& backend, std::string& why) {
    if (backend == "redis") {
        storagetest::RedisNode* node = storagetest::SharedSingle(&why);
        return node ? "redis://" + node->address() : "";
    }
    storagetest::RedisCluster* cluster = storagetest::SharedCluster(&why);
    return cluster ? cluster->url() : "";
}

// The initialiser runs for its side effect: it installs the two hooks of the server fixture. With
// any other backend name both stay as they were.
const bool chosen = [] {
    const std::string backend = BackendName();
    if (backend != "redis" && backend != "cluster") return false;
    servertest::testStore = [backend] {
        servertest::StoreChoice c;
        c.url = UrlOf(backend, c.unavailable);
        // Asked for anew at each call, because the server behind the URL is shared.
        c.ns = storagetest::FreshNamespace();
        c.storedBytes = [backend] {
            std::string bytes;
            if (backend == "redis") {
                if (auto* node = storagetest::SharedSingle()) bytes = node->FolderBytes();
            } else if (auto* cluster = storagetest::SharedCluster()) {
                // A cluster splits its keys over its nodes, so one folder would show just a part
                // of what is stored.
                for (auto& node : cluster->nodes()) bytes += node->FolderBytes();
            }
            return bytes;
        };
        return c;
    };
    servertest::testStorage = [backend](const std::string&, const server::rules::Rules& rules,
                                        std::string& unavailable) -> std::unique_ptr<server::storage::Storage> {
        server::Settings settings;
        settings.store = UrlOf(backend, unavailable);
        if (settings.store.empty()) return nullptr;
        settings.redisNamespace = storagetest::FreshNamespace();
        server::storage::RedisOptions options;
        std::string error;
        if (!server::RedisOptionsFor(settings, rules, options, error)) {
            unavailable = error;
            return nullptr;
        }
        return server::storage::OpenRedis(std::move(options));
    };
    return true;
}();

}  // namespace
