// What every storage backend must do, run on each of them: SQLite, a single Redis and a Redis
// Cluster of 3 masters with 3 replicas (both started here; without redis-server they skip).
#include "RedisServers.h"
#include "server/ServerFixture.h"

#include "server/storage/redis/RedisStorage.h"
#include "server/storage/sqlite/SqliteStorage.h"

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

namespace {

using server::storage::IndexRange;
using server::storage::Leaf;
using server::storage::SortKey;
using server::storage::Storage;

// The list the tests spread over buckets on Redis ("d/rank", as the game's ranking).
constexpr const char* kSharded = "d/rank";

// One row of the parameter table. The name also ends up in the test names and skip messages, and
// AWriteAcrossEntriesIsWholeOrRefused compares it with "cluster" to know which outcome to expect,
// so a renamed row needs that test changed too.
struct Backend {
    const char* name;
    // Null, with the reason, when the backend cannot run here.
    std::function<std::unique_ptr<Storage>(const servertest::TempDir&, std::string& why)> open;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Backend& backend, std::ostream* os) { *os << backend.name; }

// The server is shared by the tests, so each store opened here gets its own namespace. With 4
// buckets, the 60 entries of the ranking test put 15 or more into at least one of them, which
// gives a merging read runs of some length to join.
std::unique_ptr<Storage> OpenRedisAt(const std::string& url) {
    server::storage::RedisOptions o;
    std::string error;
    server::storage::redis::ParseUrl(url, o.client.seeds, error);
    o.ns = storagetest::FreshNamespace();
    o.shardedLists = {kSharded};
    o.buckets = 4;
    return server::storage::OpenRedis(std::move(o));
}

// SQLite gets a new file in the test's own folder, while the two Redis rows ignore the folder and
// rely on the namespace that OpenRedisAt takes. A row whose server cannot be had returns null and
// leaves its reason in `why`.
const Backend kBackends[] = {
    {"sqlite", [](const servertest::TempDir& d, std::string&) { return server::storage::OpenSqlite(d.str() + "/store.db"); }},
    {"redis",
     [](const servertest::TempDir&, std::string& why) -> std::unique_ptr<Storage> {
         storagetest::RedisNode* node = storagetest::SharedSingle(&why);
         return node ? OpenRedisAt("redis://" + node->address()) : nullptr;
     }},
    {"cluster",
     [](const servertest::TempDir&, std::string& why) -> std::unique_ptr<Storage> {
         storagetest::RedisCluster* cluster = storagetest::SharedCluster(&why);
         return cluster ? OpenRedisAt(cluster->url()) : nullptr;
     }},
};

// GoogleTest builds a new fixture object for each test, so every test opens its own store and
// finds it without leaves or index members.
class StorageConformance : public ::testing::TestWithParam<Backend> {
protected:
    servertest::TempDir dir;
    std::string why;
    // The initialiser uses `dir` and `why`, so both must be declared above it: members are
    // initialised in the order of declaration. Destruction runs the other way round, which closes
    // the store before its folder object goes.
    std::unique_ptr<Storage> store = GetParam().open(dir, why);

    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so the bodies may use `store`
        // without a null check.
        if (!store) GTEST_SKIP() << GetParam().name << ": " << why;
    }

    // The paths are kept in the order in which Subtree hands them over. Nothing is sorted here, so
    // a comparison with a list also checks the order of the backend.
    std::vector<std::string> Paths(const std::string& under) {
        std::vector<std::string> out;
        store->Read([&](server::storage::Reader& r) {
            for (const Leaf& l : r.Subtree(under)) out.push_back(l.path);
        });
        return out;
    }
    std::vector<std::string> Keys(const std::string& index, IndexRange range) {
        std::vector<std::string> out;
        store->Read([&](server::storage::Reader& r) { out = r.Range(index, range); });
        return out;
    }
};

TEST_P(StorageConformance, ASubtreeIsThePathAndWhatLiesBelowItNotItsNamesakes) {
    store->Write([](server::storage::Writer& w) {
        // In byte order '-' (0x2D) and '.' (0x2E) come before '/' (0x2F), so "d/a-b" and "d/a.b"
        // lie between "d/a" and "d/a/b". A backend that took one unbroken range, or compared the
        // bare prefix "d/a", would return them as well.
        for (const char* p : {"d/a", "d/a/b", "d/a/b/c", "d/ab", "d/a.b", "d/a-b", "d/b"}) w.SetLeaf(p, "1");
    });
    EXPECT_EQ(Paths("d/a"), (std::vector<std::string>{"d/a", "d/a/b", "d/a/b/c"}));
    EXPECT_EQ(Paths("d/a/b"), (std::vector<std::string>{"d/a/b", "d/a/b/c"}));
    EXPECT_EQ(Paths("d").size(), 7u);

    store->Write([](server::storage::Writer& w) { w.DeleteSubtree("d/a/b"); });
    EXPECT_EQ(Paths("d/a"), (std::vector<std::string>{"d/a"}));
    // A path that does not exist is ignored and does not fail the write. DeleteLeaves removes just
    // the paths named, which here leaves nothing at or below "d/a".
    store->Write([](server::storage::Writer& w) { w.DeleteLeaves({"d/a", "d/nothing-here"}); });
    EXPECT_TRUE(Paths("d/a").empty());
    EXPECT_EQ(Paths("d"), (std::vector<std::string>{"d/a-b", "d/a.b", "d/ab", "d/b"}));
}

TEST_P(StorageConformance, AFailedWriteLeavesNothingBehind) {
    store->Write([](server::storage::Writer& w) { w.SetLeaf("d/x", "1"); });
    // The throw comes after an overwrite, a new leaf and a new index member, so each of the three
    // kinds of change has to be undone. The exception itself must come out of Write unchanged in
    // type.
    EXPECT_THROW(store->Write([](server::storage::Writer& w) {
        w.SetLeaf("d/x", "2");
        w.SetLeaf("d/y", "3");
        w.IndexPut("d/|s", "k", {SortKey::Number, 1, {}});
        throw std::runtime_error("refused halfway");
    }),
                 std::runtime_error);
    std::string x;
    store->Read([&](server::storage::Reader& r) {
        for (const Leaf& l : r.Subtree("d/x")) x = l.value;
    });
    EXPECT_EQ(x, "1");
    EXPECT_TRUE(Paths("d/y").empty());
    EXPECT_TRUE(Keys("d/|s", {}).empty());
}

TEST_P(StorageConformance, AnIndexOrdersByKindThenValueThenKey) {
    store->Write([](server::storage::Writer& w) {
        // The members go in out of order on purpose. The kinds sort as Missing, True, Number,
        // Text, Object; numbers sort by value, so -5 comes before 10; and the two members with 10
        // are settled by their keys, "n10" before "n10-again".
        w.IndexPut("d/r/|s", "text-b", {SortKey::Text, 0, "b"});
        w.IndexPut("d/r/|s", "text-a", {SortKey::Text, 0, "a"});
        w.IndexPut("d/r/|s", "n10", {SortKey::Number, 10, {}});
        w.IndexPut("d/r/|s", "n-5", {SortKey::Number, -5, {}});
        w.IndexPut("d/r/|s", "n10-again", {SortKey::Number, 10, {}});
        w.IndexPut("d/r/|s", "missing", {SortKey::Missing, 0, {}});
        w.IndexPut("d/r/|s", "true", {SortKey::True, 0, {}});
        w.IndexPut("d/r/|s", "object", {SortKey::Object, 0, {}});
        w.IndexPut("d/other/|s", "elsewhere", {SortKey::Number, 1, {}});
    });
    EXPECT_EQ(Keys("d/r/|s", {}), (std::vector<std::string>{"missing", "true", "n-5", "n10", "n10-again", "text-a",
                                                            "text-b", "object"}));
    // `fromEnd` decides which members the limit keeps, not the direction of the answer: the last
    // two still come back in ascending order, "text-b" before "object".
    IndexRange last2;
    last2.limit = 2;
    last2.fromEnd = true;
    EXPECT_EQ(Keys("d/r/|s", last2), (std::vector<std::string>{"text-b", "object"}));
    // Both bounds are inclusive: 10 as the upper bound keeps both members with 10, while -5 falls
    // below the lower bound of 0.
    IndexRange numbers;
    numbers.from = SortKey{SortKey::Number, 0, {}};
    numbers.to = SortKey{SortKey::Number, 10, {}};
    EXPECT_EQ(Keys("d/r/|s", numbers), (std::vector<std::string>{"n10", "n10-again"}));
    IndexRange first1 = numbers;
    first1.limit = 1;
    EXPECT_EQ(Keys("d/r/|s", first1), (std::vector<std::string>{"n10"}));

    // Putting a key again moves it; deleting removes it; clearing below a path drops the indexes
    // of the lists at and below it only.
    store->Write([](server::storage::Writer& w) {
        w.IndexPut("d/r/|s", "n-5", {SortKey::Number, 99, {}});
        w.IndexDelete("d/r/|s", "object");
    });
    // `numbers.to` is set, so the first branch is taken: from the number 0 upwards with no upper
    // bound and no limit. The texts belong to the range because their kind sorts after the
    // numbers, and "n-5" now stands behind both tens with its new value 99.
    EXPECT_EQ(Keys("d/r/|s", numbers.to ? IndexRange{numbers.from, std::nullopt, 0, false} : IndexRange{}),
              (std::vector<std::string>{"n10", "n10-again", "n-5", "text-a", "text-b"}));
    store->Write([](server::storage::Writer& w) { w.IndexClearBelow("d/r"); });
    EXPECT_TRUE(Keys("d/r/|s", {}).empty());
    EXPECT_EQ(Keys("d/other/|s", {}), (std::vector<std::string>{"elsewhere"}));
}

TEST_P(StorageConformance, ReadersRunBesideAWriterAndSeeWholeWrites) {
    std::atomic<bool> stop{false};
    // Atomic because the reader thread counts while the main thread owns the variable too; a
    // failed expectation is left to the main thread, after the join.
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            store->Read([&](server::storage::Reader& r) {
                const auto a = r.Subtree("d/pair/a");
                const auto b = r.Subtree("d/pair/b");
                // Before the first write both subtrees are empty, which counts as whole. Later
                // each write gives both leaves the same number, so a differing size or value means
                // that the reader saw half of a write.
                if (a.size() != b.size() || (!a.empty() && a[0].value != b[0].value)) ++torn;
            });
        }
    });
    for (int i = 0; i < 300; ++i)
        store->Write([&](server::storage::Writer& w) {
            w.SetLeaf("d/pair/a", std::to_string(i));
            w.SetLeaf("d/pair/b", std::to_string(i));
        });
    stop = true;
    // The join must come before the count is read, and after `stop` is set, since the reader loops
    // until then.
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// A ranked list as the game writes it: one entry per write, its leaves and its index member
// together. On Redis the entries spread over buckets and a read merges them; every backend answers
// the same.
TEST_P(StorageConformance, ARankedListReadsInOneOrderHoweverItIsSpread) {
    const std::string index = std::string(kSharded) + "/|score";
    std::vector<std::pair<double, std::string>> expected;
    for (int i = 0; i < 60; ++i) {
        const std::string key = "p" + std::to_string(i);
        // 7 and 23 share no factor, so a score comes back after 23 entries: p9, p32 and p55 all
        // get 17. Keys compare as text, so they rank p32, p55, p9.
        const double score = (i * 7) % 23;   // many equal scores: the keys settle them
        expected.emplace_back(score, key);
        store->Write([&](server::storage::Writer& w) {
            w.SetLeaf(std::string(kSharded) + "/" + key + "/score", std::to_string(static_cast<int>(score)));
            w.SetLeaf(std::string(kSharded) + "/" + key + "/username", "\"" + key + "\"");
            w.IndexPut(index, key, {SortKey::Number, score, {}});
        });
    }
    // One leaf outside the list but under the same root: a read of "d" must combine both and find
    // 121 leaves.
    store->Write([](server::storage::Writer& w) { w.SetLeaf("d/version", "3"); });
    // Pairs compare by score first and by key second, which is the order the index promises.
    std::sort(expected.begin(), expected.end());
    auto keysOf = [&](std::size_t from, std::size_t to) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < to; ++i) out.push_back(expected[i].second);
        return out;
    };
    IndexRange top10;
    top10.limit = 10;
    top10.fromEnd = true;
    EXPECT_EQ(Keys(index, top10), keysOf(50, 60));
    EXPECT_EQ(Keys(index, {}), keysOf(0, 60));
    IndexRange first3;
    first3.limit = 3;
    EXPECT_EQ(Keys(index, first3), keysOf(0, 3));
    IndexRange middle;
    middle.from = SortKey{SortKey::Number, 10, {}};
    middle.to = SortKey{SortKey::Number, 12, {}};
    // 60 entries are two full rounds of 23 scores and 14 more, so each score occurs at least
    // twice. The range 10 to 12 therefore holds six keys or more, and stepping back two from its
    // end further down is valid.
    std::vector<std::string> inMiddle;
    for (const auto& [score, key] : expected)
        if (score >= 10 && score <= 12) inMiddle.push_back(key);
    EXPECT_EQ(Keys(index, middle), inMiddle);
    middle.limit = 2;
    middle.fromEnd = true;
    EXPECT_EQ(Keys(index, middle), std::vector<std::string>(inMiddle.end() - 2, inMiddle.end()));

    std::vector<std::string> paths = Paths(kSharded);
    // Two leaves for each of the 60 entries. The merged answer of all buckets must come out sorted
    // by path, not bucket by bucket.
    ASSERT_EQ(paths.size(), 120u);
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    EXPECT_EQ(Paths("d").size(), 121u);
    EXPECT_EQ(Paths(std::string(kSharded) + "/p7"),
              (std::vector<std::string>{"d/rank/p7/score", "d/rank/p7/username"}));

    // An entry moved to the top, another one gone with its members.
    store->Write([&](server::storage::Writer& w) {
        // The leaf and the index member are separate records, so moving an entry takes both calls.
        // p3 and p8 are changed in two writes because a cluster may refuse one write that spans
        // entries of this list.
        w.SetLeaf("d/rank/p3/score", "99");
        w.IndexPut(index, "p3", {SortKey::Number, 99, {}});
    });
    store->Write([&](server::storage::Writer& w) {
        w.DeleteSubtree("d/rank/p8");
        w.IndexDelete(index, "p8");
    });
    IndexRange top1;
    top1.limit = 1;
    top1.fromEnd = true;
    EXPECT_EQ(Keys(index, top1), (std::vector<std::string>{"p3"}));
    const auto all = Keys(index, {});
    EXPECT_EQ(all.size(), 59u);
    EXPECT_EQ(std::count(all.begin(), all.end(), "p8"), 0);
    EXPECT_TRUE(Paths("d/rank/p8").empty());
}

// Inside a write, its reads see what it has changed so far: leaves, deletions and index members
// (on a list the cluster keeps in one slot, so that one write may change several entries).
TEST_P(StorageConformance, AWriteReadsItsOwnChanges) {
    const std::string index = "d/list/|score";
    store->Write([&](server::storage::Writer& w) {
        w.SetLeaf("d/list/a/score", "5");
        w.IndexPut(index, "a", {SortKey::Number, 5, {}});
        w.SetLeaf("d/list/b/score", "7");
        w.IndexPut(index, "b", {SortKey::Number, 7, {}});
    });
    std::vector<std::string> seenKeys, seenPaths;
    store->Write([&](server::storage::Writer& w) {
        // "a" moves from 5 to 9, "c" comes in with 1 and "b" goes, so the order must be c, a:
        // first for the reads inside this write, then again for readers after the commit.
        w.IndexPut(index, "a", {SortKey::Number, 9, {}});
        w.IndexPut(index, "c", {SortKey::Number, 1, {}});
        w.IndexDelete(index, "b");
        w.SetLeaf("d/list/a/name", "\"x\"");
        w.DeleteLeaves({"d/list/a/score"});
        IndexRange all;
        seenKeys = w.Range(index, all);
        // Emptied first because the loop below appends: a callback that ran more than once would
        // otherwise list its paths twice.
        seenPaths.clear();
        for (const Leaf& l : w.Subtree("d/list/a")) seenPaths.push_back(l.path);
    });
    EXPECT_EQ(seenKeys, (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(seenPaths, (std::vector<std::string>{"d/list/a/name"}));
    EXPECT_EQ(Keys(index, {}), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(Paths("d/list/a"), (std::vector<std::string>{"d/list/a/name"}));
}

// Writes that read a value and write it back, from several threads at once: none is lost.
TEST_P(StorageConformance, ConcurrentReadModifyWritesLoseNothing) {
    constexpr int kThreads = 4, kEach = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
                store->Write([](server::storage::Writer& w) {
                    // A missing leaf counts as 0, so the first write stores 1. If two writers
                    // could read the same number, both would store the same successor and the
                    // total would end below 4 x 40 = 160.
                    int n = 0;
                    for (const Leaf& l : w.Subtree("d/rank/shared/count")) n = std::stoi(l.value);
                    w.SetLeaf("d/rank/shared/count", std::to_string(n + 1));
                });
        });
    for (auto& t : threads) t.join();
    std::string count;
    store->Read([&](server::storage::Reader& r) {
        for (const Leaf& l : r.Subtree("d/rank/shared/count")) count = l.value;
    });
    EXPECT_EQ(count, std::to_string(kThreads * kEach));
}

// A write across several entries of a ranked list is stored whole; where the backend cannot do
// that atomically (a cluster: the entries lie in different slots) it is refused and stores nothing.
TEST_P(StorageConformance, AWriteAcrossEntriesIsWholeOrRefused) {
    const std::string index = std::string(kSharded) + "/|score";
    bool refused = false;
    try {
        store->Write([&](server::storage::Writer& w) {
            // All eight entries go into one write, where the ranking test uses a write for each
            // entry.
            for (int i = 0; i < 8; ++i) {
                const std::string key = "q" + std::to_string(i);
                w.SetLeaf("d/rank/" + key + "/score", "1");
                w.IndexPut(index, key, {SortKey::Number, 1, {}});
            }
        });
    } catch (const server::storage::StorageRefusal&) {
        // Only a StorageRefusal counts as a refusal; any other exception leaves the test body and
        // fails the test.
        refused = true;
    }
    if (refused) {
        EXPECT_TRUE(Paths(kSharded).empty());
        EXPECT_TRUE(Keys(index, {}).empty());
    } else {
        EXPECT_EQ(Paths(kSharded).size(), 8u);
        EXPECT_EQ(Keys(index, {}).size(), 8u);
    }
    // The outcome is fixed for each backend: without this line a backend that refused every such
    // write would pass, and so would a cluster that accepted one.
    EXPECT_EQ(refused, std::string(GetParam().name) == "cluster");
}

TEST_P(StorageConformance, ManyWritersAtOnceEachGetTheirOwnOutcome) {
    // Writers that meet share commits; one that throws fails alone and leaves nothing, the others
    // are all stored, and every writer returns (none waits forever for a commit).
    constexpr int kThreads = 24, kEach = 60;
    std::atomic<int> refusedSeen{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string key = std::to_string(t) + "-" + std::to_string(i);
                // t * kEach + i numbers the writes from 0 to 1439 without a repeat. Every seventh
                // is refused, 206 in all, and 1234 are stored.
                const bool refuse = (t * kEach + i) % 7 == 0;
                try {
                    store->Write([&](server::storage::Writer& w) {
                        w.SetLeaf("d/many/" + key, std::to_string(i));
                        w.IndexPut("d/many/|v", key, {SortKey::Number, double(i), {}});
                        if (refuse) throw std::runtime_error("refused");
                    });
                } catch (const std::runtime_error&) {
                    ++refusedSeen;
                }
            }
        });
    for (std::thread& t : threads) t.join();
    int refused = 0;
    for (int n = 0; n < kThreads * kEach; ++n) refused += n % 7 == 0;
    EXPECT_EQ(refusedSeen.load(), refused);
    EXPECT_EQ(Paths("d/many").size(), std::size_t(kThreads * kEach - refused));
    EXPECT_EQ(Keys("d/many/|v", {}).size(), std::size_t(kThreads * kEach - refused));
}

// The generator turns the backend's name into the last part of the test name. GoogleTest accepts
// letters, digits and underscores there and wants each name once, so new rows in kBackends must
// keep to that.
INSTANTIATE_TEST_SUITE_P(Backends, StorageConformance, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
