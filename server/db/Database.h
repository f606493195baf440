// The hosted JSON database: one JSON tree, read and written by path under the rules. The tree is
// kept as leaves in the storage (below the prefix "d"); the lists the rules index keep one index
// entry per child, so an ordered read walks an index instead of the list. The result of an ordered
// read is kept ready until the next write below the same top-level key (the rank list is read far
// more often than it changes); on a store other servers write too, until the store's stamp of the
// list's index changes).
#pragma once

#include "server/db/RankWindow.h"
#include "server/db/Request.h"
#include "server/rules/Rules.h"
#include "server/storage/Storage.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace server::db {

class Database {
public:
    using Uid = std::optional<std::string>;   // the user of the request's token, none without one

    Database(storage::Storage& storage, rules::Rules rules);

    // Each returns the JSON text of the reply: the value read, the value written, null after a
    // delete; or the refusal (401 without a token where one is needed, 403 when the rules refuse,
    // 400 for a value the rules or the key syntax refuse, 409 for a unique value already taken).
    Result<std::string> Get(const DbPath& path, const Query& query, const Uid& uid);
    Result<std::string> Put(const DbPath& path, const nlohmann::json& value, const Uid& uid);
    Result<std::string> Patch(const DbPath& path, const nlohmann::json& children, const Uid& uid);
    Result<std::string> Delete(const DbPath& path, const Uid& uid);

    // The operator's own access, around the rules (keys are still checked).
    nlohmann::json AdminRead(const DbPath& path);
    Result<std::string> AdminPut(const DbPath& path, const nlohmann::json& value);

private:
    struct Location {
        DbPath path;
        const nlohmann::json* value;
    };
    Result<std::string> Write(const DbPath& at, std::vector<Location> locations, const Uid& uid, bool checkRules,
                              std::string reply);
    Result<std::string> Ordered(const DbPath& path, const Query& query);
    void CheckClaims(storage::Writer& w, const std::vector<rules::UniqueClaim>& claims);
    // The one entry of an indexed list that every place lies strictly inside, if there is one.
    std::optional<DbPath> SingleEntry(const std::vector<Location>& locations) const;
    void WriteInEntry(storage::Writer& w, const DbPath& entry, const std::vector<Location>& locations);
    Result<std::string> Ranking(const DbPath& path, const Query& query);
    // After a write: the kept rankings take note of the entries it changed.
    void TouchRankings(const std::vector<Location>& locations);
    std::atomic<std::uint64_t>& Generation(const DbPath& path);
    void Bump(const std::vector<Location>& locations);

    storage::Storage& storage_;
    rules::Rules rules_;

    std::array<std::atomic<std::uint64_t>, 64> generations_{};
    std::atomic<std::uint64_t> anyGeneration_{0};
    struct Cached {
        std::uint64_t generation;
        std::shared_ptr<const std::string> text;
        std::optional<std::string> stamp;   // a store shared with other servers: its stamp then
    };
    std::mutex cacheMutex_;
    std::mutex computeMutex_;
    std::map<std::string, Cached> cache_;
    // The kept results of ranking reads, by query. A write notes the entries it changed in each
    // one (`pending`); the next read brings those entries in from the store as they stand then.
    struct KeptRanking {
        DbPath list;
        std::string child;
        RankWindow window;
        bool valid = false;
        std::set<std::string> pending;
    };
    std::mutex rankingsMutex_;
    std::map<std::string, KeptRanking> rankings_;
};

// The storage path of a location ("d/rank/UID") and the name of a list's index ("d/rank/|score").
std::string StoragePath(const DbPath& path);
std::string IndexName(const DbPath& list, std::string_view child);

// The sort key of a value in an ordered read.
storage::SortKey SortKeyOf(const nlohmann::json& value);

}  // namespace server::db
