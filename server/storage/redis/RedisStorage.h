// The storage for operators past one machine: a single Redis or a Redis Cluster, shared by any
// number of stateless myriad-server processes.
//
// Layout. Every key carries a hash tag, and everything under one tag lives in one slot:
//   {NS:m}...          the main part: every leaf and index outside the sharded lists;
//   {NS:sL:B}...       bucket B of sharded list L: the entries whose key hashes to B (FNV-1a), all
//                      their leaves, and their members in each index of that list.
// Under a tag T: {T}p the leaf paths (a sorted set read by lex range), {T}v the values (a hash),
// {T}g a counter every write to T increments, {T}I the names of the indexes held under T, and per
// index {T}i:NAME (members "sort key, NUL, entry key", ordered by lex) with {T}k:NAME (entry key ->
// member). So a score write of one player touches one slot, the writes of many players spread
// over the buckets (and the cluster's nodes), and an ordered read asks every bucket and merges.
//
// Transactions are optimistic: a write WATCHes the counter of every entry (or tag) it reads first,
// keeps its changes to itself (its own reads see them), and commits them in one MULTI/EXEC, which
// fails when another write changed what it read in between; the body then runs again. (An index
// range read inside a write is not watched: a write reads one only to check a unique value, which
// Reserve holds for it in a key of its own.) On a cluster one
// write may change one slot only: a write across buckets (a whole sharded list replaced at once) is
// refused with a StorageError and changes nothing. A read sees whole writes across everything it
// reads under one tag (the counters it read there are read again with each later read, and the
// read starts again when one moved); a read across tags (a ranking merged from buckets) sees each
// tag at a moment of its own and every entry whole.
//
// Durability is the Redis servers' (appendonly yes, appendfsync always; see docs/deploy.md); an
// acknowledged write also waits (WAIT) until a replica of its master has it, when the master has one.
#pragma once

#include "server/storage/Storage.h"
#include "server/storage/redis/RedisClient.h"

#include <memory>
#include <string>
#include <vector>

namespace server::storage {

struct RedisOptions {
    redis::ClientOptions client;
    std::string ns = "myriad";              // the start of every key's tag
    // Storage paths of the lists whose entries spread over buckets ("d/rank", "g/saves"). Every
    // server of one store must be given the same lists and bucket count.
    std::vector<std::string> shardedLists;
    int buckets = 16;
};

std::unique_ptr<Storage> OpenRedis(RedisOptions options);

}  // namespace server::storage
