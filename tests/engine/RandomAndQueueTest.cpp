/*
 * Checks the engine's random numbers and the queue that hands work from other threads to the main
 * thread. The random tests first drive a generator of their own for known outputs and range
 * limits, then the static Random functions, whose sequence is seeded by creating an Engine. The
 * queue test posts from several threads, joins them, and lets RunFrames carry out what was posted.
 */
#include "engine/core/Random.h"
#include "engine/runtime/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <thread>

namespace {

TEST(Random, TheGeneratorIsMarsagliasXorshift128) {
    // The first output of the paper's reference state.
    engine::RandomGenerator g;
    // The four words fill the state in the order x, y, z, w; in another order the first output
    // would differ.
    g.SetState({123456789u, 362436069u, 521288629u, 88675123u});
    EXPECT_EQ(g.NextUInt(), 3701687786u);
}

TEST(Random, FloatRangesReachBothEndsExactly) {
    using G = engine::RandomGenerator;
    EXPECT_EQ(G::UnitFromRaw(0u), 0.0f);
    EXPECT_EQ(G::UnitFromRaw(0xFFFFFFFFu), 1.0f);
    EXPECT_LT(G::UnitFromRaw(0xFFFFFEFFu), 1.0f);
    // The last pair runs downwards, so the bounds below are taken with min and max.
    const std::pair<float, float> ranges[] = {{0.0f, 100.0f}, {-50.0f, 50.0f}, {0.1f, 0.3f}, {90.0f, 109.0f}, {5.0f, -5.0f}};
    for (const auto& [a, b] : ranges) {
        EXPECT_EQ(G::RangeFromUnit(a, b, 0.0f), a);
        EXPECT_EQ(G::RangeFromUnit(a, b, 1.0f), b);
        for (float u : {1e-7f, 0.3f, 0.5f, 0.9999999f}) {
            const float v = G::RangeFromUnit(a, b, u);
            EXPECT_GE(v, std::min(a, b));
            EXPECT_LE(v, std::max(a, b));
        }
    }
}

TEST(Random, IntRangesExcludeTheUpperEnd) {
    engine::RandomGenerator g(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(g.Range(0, 3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    std::set<int> spread;
    for (int i = 0; i < 5000; ++i) spread.insert(g.Range(90, 110));
    EXPECT_EQ(*spread.begin(), 90);
    EXPECT_EQ(*spread.rbegin(), 109);
    // An empty range (5, 5) and a reversed one (5, 2) both give back the first argument.
    EXPECT_EQ(g.Range(5, 5), 5);
    EXPECT_EQ(g.Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        const int v = g.Range(INT_MIN, INT_MAX);  // a span wider than int
        EXPECT_LT(v, INT_MAX);
        const int n = g.Range(-3, -1);
        EXPECT_TRUE(n == -3 || n == -2);
    }
}

TEST(Random, ASeedGivesTheSameRunAndTheEngineOwnsTheGenerator) {
    const auto run = [](std::uint32_t seed) {
        engine::Engine e(engine::EngineOptions::Headless(1.0 / 60.0, seed));
        std::vector<float> values;
        for (int i = 0; i < 5; ++i) values.push_back(engine::Random::Range(0.0f, 100.0f));
        values.push_back(static_cast<float>(engine::Random::Range(0, 1000)));
        return values;
    };
    // Each run destroys its engine on return, so equal values come from the seed and not from
    // state left over.
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));

    engine::Engine e(engine::EngineOptions::Headless(1.0 / 60.0, 9));
    const float first = engine::Random::value();
    // Seeding again with the engine's own seed rewinds to the first value, so starting the engine
    // must not use up a draw.
    engine::Random::InitState(9);
    EXPECT_EQ(engine::Random::value(), first);
    const auto saved = engine::Random::state();
    const float next = engine::Random::value();
    engine::Random::SetState(saved);
    EXPECT_EQ(engine::Random::value(), next);
}

TEST(MainThreadQueue, WorkPostedFromOtherThreadsRunsOnTheMainThreadInOrder) {
    engine::Engine e(engine::EngineOptions::Headless());
    constexpr int kThreads = 4, kPosts = 200;
    std::vector<std::vector<int>> seen(kThreads);
    int offMainThread = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                // t and i are copied because the work runs after the posting loop has ended.
                engine::MainThread::Post([&, t, i] {
                    if (!engine::MainThread::IsMainThread()) ++offMainThread;
                    seen[t].push_back(i);
                });
            }
        });
    }
    // With all threads joined, the 800 posts are queued before the frame, and that one frame must
    // run them all.
    for (auto& w : workers) w.join();
    EXPECT_TRUE(seen[0].empty());  // nothing runs before the loop's queue phase
    e.RunFrames(1);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts));
        // Order is promised within one posting thread; how the threads interleave is left open.
        for (int i = 0; i < kPosts; ++i) EXPECT_EQ(seen[t][i], i);
    }
    EXPECT_EQ(offMainThread, 0);

    // Work posted by queued work waits for the next frame.
    int later = 0;
    engine::MainThread::Post([&] { engine::MainThread::Post([&] { ++later; }); });
    e.RunFrames(1);
    EXPECT_EQ(later, 0);
    e.RunFrames(1);
    EXPECT_EQ(later, 1);
}

}  // namespace
