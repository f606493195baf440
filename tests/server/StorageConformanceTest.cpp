// What every storage backend must do, run on each of them (SQLite for now).
#include "ServerFixture.h"

#include "server/storage/sqlite/SqliteStorage.h"

#include <functional>
#include <thread>

namespace {

using server::storage::IndexRange;
using server::storage::Leaf;
using server::storage::SortKey;
using server::storage::Storage;

struct Backend {
    const char* name;
    std::function<std::unique_ptr<Storage>(const servertest::TempDir&)> open;
};

// GoogleTest finds this by argument lookup; without it a failing parameter would print as raw
// bytes.
void PrintTo(const Backend& backend, std::ostream* os) { *os << backend.name; }

const Backend kBackends[] = {
    {"sqlite", [](const servertest::TempDir& d) { return server::storage::OpenSqlite(d.str() + "/store.db"); }},
};

// Runs each test once per row of kBackends, on a fresh folder. dir is declared before store, so it
// exists when the store opens and is removed only after the store is destroyed.
class StorageConformance : public ::testing::TestWithParam<Backend> {
protected:
    servertest::TempDir dir;
    std::unique_ptr<Storage> store = GetParam().open(dir);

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

// In byte order '-' and '.' come before '/', so d/a-b and d/a.b fall between d/a and d/a/b. A
// backend that scans onward from d/a has to step over them, and stop before d/ab, to return the
// subtree alone.
TEST_P(StorageConformance, ASubtreeIsThePathAndWhatLiesBelowItNotItsNamesakes) {
    store->Write([](server::storage::Writer& w) {
        for (const char* p : {"d/a", "d/a/b", "d/a/b/c", "d/ab", "d/a.b", "d/a-b", "d/b"}) w.SetLeaf(p, "1");
    });
    EXPECT_EQ(Paths("d/a"), (std::vector<std::string>{"d/a", "d/a/b", "d/a/b/c"}));
    EXPECT_EQ(Paths("d/a/b"), (std::vector<std::string>{"d/a/b", "d/a/b/c"}));
    EXPECT_EQ(Paths("d").size(), 7u);

    store->Write([](server::storage::Writer& w) { w.DeleteSubtree("d/a/b"); });
    EXPECT_EQ(Paths("d/a"), (std::vector<std::string>{"d/a"}));
    store->Write([](server::storage::Writer& w) { w.DeleteLeaves({"d/a", "d/nothing-here"}); });
    EXPECT_TRUE(Paths("d/a").empty());
    EXPECT_EQ(Paths("d"), (std::vector<std::string>{"d/a-b", "d/a.b", "d/ab", "d/b"}));
}

TEST_P(StorageConformance, AFailedWriteLeavesNothingBehind) {
    store->Write([](server::storage::Writer& w) { w.SetLeaf("d/x", "1"); });
    // An exception from the callback must undo the whole write and still reach the caller. The
    // three calls before the throw cover an overwritten leaf, a new leaf and a new index entry,
    // each checked below.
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
    // Kinds rank as missing, true, number, text, object. The two entries at 10 tie and fall back
    // to the key, where n10 comes before n10-again as its prefix.
    EXPECT_EQ(Keys("d/r/|s", {}), (std::vector<std::string>{"missing", "true", "n-5", "n10", "n10-again", "text-a",
                                                            "text-b", "object"}));
    // fromEnd picks the last two entries, yet they still come back in ascending order.
    IndexRange last2;
    last2.limit = 2;
    last2.fromEnd = true;
    EXPECT_EQ(Keys("d/r/|s", last2), (std::vector<std::string>{"text-b", "object"}));
    // The upper bound is inclusive: both entries at 10 are returned, -5 lies below 0, and entries
    // of other kinds fall outside.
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
    // numbers.to is set, so the first branch applies: from 0 up with no upper bound, and a limit
    // of 0 means no limit. n-5 now sits at 99, behind both tens and before the texts.
    EXPECT_EQ(Keys("d/r/|s", numbers.to ? IndexRange{numbers.from, std::nullopt, 0, false} : IndexRange{}),
              (std::vector<std::string>{"n10", "n10-again", "n-5", "text-a", "text-b"}));
    store->Write([](server::storage::Writer& w) { w.IndexClearBelow("d/r"); });
    EXPECT_TRUE(Keys("d/r/|s", {}).empty());
    EXPECT_EQ(Keys("d/other/|s", {}), (std::vector<std::string>{"elsewhere"}));
}

TEST_P(StorageConformance, ReadersRunBesideAWriterAndSeeWholeWrites) {
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            store->Read([&](server::storage::Reader& r) {
                // Two reads in one transaction must see the same commit. The writer gives both
                // leaves the same value, so a difference in count or value means half a write was
                // visible; before the first write both are empty.
                const auto a = r.Subtree("d/pair/a");
                const auto b = r.Subtree("d/pair/b");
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
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_P(StorageConformance, ManyWritersAtOnceEachGetTheirOwnOutcome) {
    // Writers that meet share commits; one that throws fails alone and leaves nothing, the others
    // are all stored, and every writer returns (none waits forever for a commit).
    constexpr int kThreads = 24, kEach = 60;
    std::atomic<int> refusedSeen{0};
    std::vector<std::thread> threads;
    // t is copied because the loop changes it; the rest is captured by reference and outlives the
    // threads, which are joined below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string key = std::to_string(t) + "-" + std::to_string(i);
                // t * kEach + i numbers the writes from 0 to 1439, and each multiple of 7 is
                // refused: 206 in all, leaving 1234 leaves and as many index entries.
                const bool refuse = (t * kEach + i) % 7 == 0;
                try {
                    store->Write([&](server::storage::Writer& w) {
                        w.SetLeaf("d/many/" + key, std::to_string(i));
                        w.IndexPut("d/many/|v", key, {SortKey::Number, double(i), {}});
                        // Thrown after both calls, so a refused write has a leaf and an index
                        // entry to take back.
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

// The backend's name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, StorageConformance, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
