/*
 * Steps the engine frame by frame and checks which values tweens hand to their setters, when they
 * finish and what ends them early. A typical test starts a tween, advances time with Frames and
 * then reads locals that the setter and completion lambdas captured by reference, so those locals
 * must outlive the last frame that can call them. Frame counts follow from 60 frames a second:
 * half a second is 30 frames. The shake test builds its own engines instead of using the fixture,
 * because its result depends on the random seed.
 */
#include "EngineFixture.h"

#include <gmock/gmock.h>

#include <cmath>

using enginetest::EngineTest;
using enginetest::Probe;
using engine::Tween;

namespace {

// One setter call: the frame it came in and the value it was given.
struct Sample {
    std::int64_t frame;
    float value;
};

TEST_F(EngineTest, FloatTweenWaitsItsDelayThenMovesAndCompletesOnTime) {
    // Moves the start off frame 0, so the frame numbers expected below are counted from frame 1.
    Frames(1);
    std::vector<Sample> samples;
    std::int64_t completedAt = -1;
    int completions = 0;
    engine::TweenHandle h = Tween::Float(0.0f, 10.0f, 0.5f, [&](float v) {
                                samples.push_back({engine::Time::frameCount(), v});
                            })
                                .SetDelay(0.25f)
                                .SetEase(engine::Ease::Linear)
                                .OnComplete([&] {
                                    ++completions;
                                    completedAt = engine::Time::frameCount();
                                });
    Frames(60);
    // Made after frame 1: 15 frames of delay (frames 2..16), then 30 frames of movement.
    ASSERT_FALSE(samples.empty());
    // The setter is first called with the start value on the frame where the delay runs out, 1 +
    // 15 = 16. The end follows 30 frames later, at 46, so both ends are included and there are 31
    // samples.
    EXPECT_EQ(samples.front().frame, 16);
    EXPECT_NEAR(samples.front().value, 0.0f, 1e-5f);
    EXPECT_EQ(samples.back().frame, 46);
    // Compared exactly: the last call must give the end value itself, not a sum of steps that
    // comes close.
    EXPECT_EQ(samples.back().value, 10.0f);
    EXPECT_EQ(samples.size(), 31u);
    // Sample 15 belongs to frame 31, which is 15 of 30 frames into the movement, so the linear
    // ease stands at half of 10.
    EXPECT_NEAR(samples[15].value, 5.0f, 1e-3f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedAt, 46);
    EXPECT_FALSE(h.IsActive());
    h.SetDelay(1.0f).Kill(true);  // a spent handle does nothing
    EXPECT_EQ(completions, 1);
}

TEST_F(EngineTest, KillStopsWhereItIsOrJumpsToTheEnd) {
    // A kill either leaves the value alone and stays silent, or jumps to the end value and reports
    // completion. The marker -1 cannot be mistaken for a result, since this tween runs from 0 to
    // 1.
    struct Case {
        bool complete;
        float expectedValue;  // -1: wherever it was
        int expectedCompletions;
    };
    for (const Case c : {Case{false, -1.0f, 0}, Case{true, 1.0f, 1}}) {
        float value = -5.0f;
        int completions = 0;
        engine::TweenHandle h = Tween::Float(0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
                                    .SetEase(engine::Ease::Linear)
                                    .OnComplete([&] { ++completions; });
        Frames(30);
        const float midway = value;
        EXPECT_GT(midway, 0.3f);
        EXPECT_LT(midway, 0.7f);
        h.Kill(c.complete);
        // The second kill must change nothing; in the completing case it would otherwise count a
        // second completion.
        h.Kill(c.complete);
        // Runs well past the tween's natural end, so a tween that was still alive would move the
        // value or call back.
        Frames(60);
        EXPECT_FLOAT_EQ(value, c.expectedValue < 0 ? midway : c.expectedValue);
        EXPECT_EQ(completions, c.expectedCompletions);
        EXPECT_FALSE(h.IsActive());
    }
    engine::TweenHandle().Kill(true);  // an empty handle is harmless
}

TEST_F(EngineTest, ATweenDiesSilentlyWithItsTarget) {
    Probe& monster = MakeProbe("Monster");
    int calls = 0, completions = 0;
    Tween::Float(0, 1, 1, [&](float) { ++calls; }).SetTarget(monster).OnComplete([&] { ++completions; });
    Frames(5);
    const int callsBefore = calls;
    // Destruction takes effect at the end of a frame, so the target still exists when the next
    // frame updates its tweens. That is where the one extra call comes from.
    engine::Object::Destroy(monster.gameObject());
    Frames(60);
    EXPECT_EQ(calls, callsBefore + 1);  // its last frame, before the end-of-frame destruction
    EXPECT_EQ(completions, 0);
    // The tween is removed from the engine's list, not merely silenced.
    EXPECT_EQ(engine.tweens().count(), 0u);
}

TEST_F(EngineTest, TweensOfATargetCanBeKilledOrCompletedTogether) {
    engine::Transform& model = scene().CreateGameObject("Model").transform();
    int completions = 0;
    Tween::PunchScale(model, {0, 0, -1}, 2.0f).OnComplete([&] { ++completions; });
    Tween::ShakePosition(model, 1.0f, 3.0f).OnComplete([&] { ++completions; });
    Frames(7);
    EXPECT_NE(model.localScale(), glm::vec3(1.0f));
    // Complete at once, without callbacks, before a new punch (the monster's hit).
    EXPECT_EQ(Tween::CompleteAll(model), 2);
    EXPECT_EQ(model.localScale(), glm::vec3(1.0f));
    EXPECT_EQ(model.localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(completions, 0);

    Tween::PunchScale(model, {0, 0, -1}, 1.0f).OnComplete([&] { ++completions; });
    Frames(3);
    // With true, the kill also runs the completion callback, unlike CompleteAll above. The counter
    // was still 0, so it now reads 1.
    EXPECT_EQ(Tween::KillAll(model, true), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tween::KillAll(model), 0);
}

TEST_F(EngineTest, PunchSwingsPastTheStartByItsElasticityAndEndsWhereItBegan) {
    // Elasticity decides how far the swing goes past the start on the opposite side: 1 must carry
    // z clearly above 2, and 0 must not carry it above 2 at all.
    for (float elasticity : {1.0f, 0.0f}) {
        engine::Transform& t = scene().CreateGameObject("Model").transform();
        t.SetLocalScale({2, 2, 2});
        float lowest = 2, highest = 2;
        bool othersMoved = false;
        Tween::PunchScale(t, {0, 0, -1}, 1.0f, 10, elasticity);
        // The punch lasts 60 frames; the extra ten let the final check see the scale at rest.
        for (int i = 0; i < 70; ++i) {
            Frames(1);
            lowest = std::min(lowest, t.localScale().z);
            highest = std::max(highest, t.localScale().z);
            // Exact comparison works because the punch has no x or y part, so these must not be
            // touched even by rounding.
            othersMoved |= t.localScale().x != 2.0f || t.localScale().y != 2.0f;
        }
        EXPECT_LT(lowest, 1.5f) << elasticity;
        if (elasticity > 0) {
            EXPECT_GT(highest, 2.3f);
        } else {
            EXPECT_EQ(highest, 2.0f);
        }
        EXPECT_FALSE(othersMoved);
        EXPECT_EQ(t.localScale(), glm::vec3(2.0f));
    }
}

// The notice popup's shake: strength 10 in the screen plane, 20 jolts a second, snapped, not fading.
std::vector<glm::vec3> ShakeTrace(std::uint32_t seed) {
    // A new engine for each call makes the trace depend on the seed alone, not on random numbers
    // drawn earlier.
    engine::Engine e(engine::EngineOptions::Headless(1.0 / 60.0, seed));
    engine::Transform& t = e.scenes().activeScene().CreateGameObject("NotiPopup").transform();
    t.SetLocalPosition({100, 200, 0});
    Tween::ShakePosition(t, 0.5f, glm::vec3(10, 10, 0), {.vibrato = 20, .randomness = 90, .snapping = true, .fadeOut = false});
    std::vector<glm::vec3> trace;
    // Half a second is 30 frames, so the last entries are taken after the shake has ended and show
    // where it came to rest.
    for (int i = 0; i < 40; ++i) {
        e.RunFrames(1);
        trace.push_back(t.localPosition());
    }
    return trace;
}

TEST(TweenShake, StaysWithinItsStrengthSnapsAndEndsWhereItBegan) {
    const std::vector<glm::vec3> trace = ShakeTrace(7);
    bool moved = false;
    for (const glm::vec3& p : trace) {
        EXPECT_LE(std::abs(p.x - 100), 10.0f);
        EXPECT_LE(std::abs(p.y - 200), 10.0f);
        EXPECT_EQ(p.z, 0.0f);
        // The start position and the snapped offsets are whole numbers, so the sums must be whole
        // as well.
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        moved |= p != glm::vec3(100, 200, 0);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(trace.back(), glm::vec3(100, 200, 0));
    EXPECT_EQ(ShakeTrace(7), trace);  // the engine's seeded random drives it
    EXPECT_NE(ShakeTrace(8), trace);
}

TEST_F(EngineTest, CallbacksMayKillChainOrFinishTheirOwnTween) {
    // A setter that kills its own tween: no further calls.
    int calls = 0;
    // Declared before the tween because the setter captures it by reference; it receives the real
    // handle once Float has returned, before the first frame runs.
    engine::TweenHandle self;
    self = Tween::Float(0, 1, 1, [&](float) {
        ++calls;
        if (calls == 3) self.Kill();
    });
    // A setter that completes its own tween: end value and callback, once.
    float finished = 0;
    int finishedCallbacks = 0;
    engine::TweenHandle jumper;
    jumper = Tween::Float(0, 1, 1, [&](float v) {
                 finished = v;
                 // Completing from inside the setter calls the setter again with the end value 1.
                 // The test for v < 1 keeps that nested call from asking for completion once more.
                 if (v > 0 && v < 1) jumper.Kill(true);
             }).OnComplete([&] { ++finishedCallbacks; });
    // A setter that starts many tweens while it runs (the storage grows under it). Its lambda is small
    // enough to live inside the std::function, so it would move if the storage moved.
    int spawned = 0;
    bool spawnedOnce = false;
    Tween::Float(0, 1, 0.5f, [&spawned, &spawnedOnce](float) {
        // The setter runs on many frames; without this flag each call would start another hundred
        // tweens and the final count would not be 100.
        if (spawnedOnce) return;
        spawnedOnce = true;
        for (int i = 0; i < 100; ++i) Tween::Float(0, 1, 0.1f, [](float) {}).OnComplete([&spawned] { ++spawned; });
        EXPECT_EQ(spawned, 0);  // reads its own captures after the growth
    });
    // A completion that starts the next step, reusing storage.
    std::vector<int> steps;
    // Each completion starts the next tween by calling this function again. It is captured by
    // reference, so it must live until the chain ends, while n is copied because the call that
    // owned it has returned by then. Starting at 0, three tweens run and the steps are 0, 1, 2, 3.
    std::function<void(int)> next = [&](int n) {
        steps.push_back(n);
        if (n < 3) Tween::Float(0, 1, 0.1f, [](float) {}).OnComplete([&, n] { next(n + 1); });
    };
    next(0);
    Frames(60);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(finished, 1.0f);
    EXPECT_EQ(finishedCallbacks, 1);
    EXPECT_THAT(steps, ::testing::ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(spawned, 100);
    // Finished, killed and self-completed tweens must all have left the list.
    EXPECT_EQ(engine.tweens().count(), 0u);
}

TEST_F(EngineTest, TimeScaleZeroFreezesScaledTweensOnly) {
    float scaled = 0, unscaled = 0;
    Tween::Float(0, 1, 0.5f, [&](float v) { scaled = v; });
    Tween::Float(0, 1, 0.5f, [&](float v) { unscaled = v; }).SetUnscaled(true);
    engine::Time::SetTimeScale(0);
    // Forty frames exceed the 30 that the tweens need, so the unscaled one finishes while the
    // scaled one has not advanced.
    Frames(40);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(unscaled, 1.0f);
}

TEST_F(EngineTest, ASceneLoadEndsTweensWithoutATarget) {
    engine.LoadScene([](engine::Scene& s) { s.CreateGameObject("Curtain"); });
    engine::GameObject& keeper = scene().CreateGameObject("SoundManager");
    // Keeps the object through the reload below. Its tween has it as target, so the tween lives on
    // as well.
    engine::Object::DontDestroyOnLoad(keeper);
    int loose = 0, kept = 0;
    Tween::Float(0, 1, 10, [&](float) { ++loose; });
    Tween::Float(0, 1, 10, [&](float) { ++kept; }).SetTarget(keeper);
    Frames(2);
    engine::SceneManager::ReloadScene();  // outside a frame: at once
    // Read after the reload, so the check covers just the frames that follow it.
    const int looseBefore = loose;
    Frames(3);
    EXPECT_EQ(loose, looseBefore);
    // Two frames before the reload and three after it, with one setter call in each: the surviving
    // tween neither restarts nor skips a frame.
    EXPECT_EQ(kept, 5);
}

}  // namespace
