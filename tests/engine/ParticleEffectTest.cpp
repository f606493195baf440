// Particle effects: bursts, rates, lifetimes, stopping, activation, motion over life, shapes, and
// that a steady frame allocates nothing.
#include "AllocationCounter.h"
#include "EngineFixture.h"

#include "engine/scene3d/ParticleEffect.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using engine::ParticleEffect;
using engine::ParticleEmitter;

// The frame counts below are read at 60 frames a second, and a particle born in the first frame
// has age 0 at its end. So 1 + 54 frames make a particle 0.9 s old.
class ParticleTest : public enginetest::EngineTest {
protected:
    // An effect set up inside a scene build, so it plays on awake with its settings in place.
    ParticleEffect& MakeEffect(const std::function<void(ParticleEmitter&)>& setup, const char* name = "HitEffect") {
        // Filled in by the build callback, which has to have run by the time LoadScene returns,
        // since the pointer is dereferenced right after.
        ParticleEffect* effect = nullptr;
        engine.LoadScene([&](engine::Scene& s) {
            effect = &s.CreateGameObject(name).AddComponent<ParticleEffect>();
            setup(effect->emitter);
        });
        return *effect;
    }
    // Sets up a one-shot effect: no looping, no steady rate and a single burst at time 0, so the
    // count depends only on the burst, the lifetime and the cap. Settings a test changes itself
    // come after this call.
    static void Burst(ParticleEmitter& e, int count, float lifetime) {
        e.looping = false;
        e.duration = 0.5f;
        e.rateOverTime = 0.0f;
        e.bursts = {{0.0f, count}};
        e.startLifetime = lifetime;
    }
};

TEST_F(ParticleTest, ABurstLivesItsLifetimeAndThenTheEffectIsOver) {
    ParticleEffect& effect = MakeEffect([](ParticleEmitter& e) { Burst(e, 20, 1.0f); });
    // The effect counts as playing from awake, before any frame has run; the particles appear with
    // the first frame.
    EXPECT_TRUE(effect.isPlaying());
    Frames(1);
    EXPECT_EQ(effect.particleCount(), 20);
    Frames(54);  // 0.9 s old
    EXPECT_EQ(effect.particleCount(), 20);
    // Playing outlasts emitting: it stays true while particles are alive and turns false when the
    // last one is gone.
    EXPECT_TRUE(effect.isPlaying());
    EXPECT_FALSE(effect.isEmitting());  // the half-second cycle is over
    // Now 64 frames after birth, about 1.07 s, which is past the 1 s lifetime.
    Frames(10);
    EXPECT_EQ(effect.particleCount(), 0);
    EXPECT_FALSE(effect.isPlaying());

    effect.Play();  // a used effect plays again
    Frames(1);
    EXPECT_EQ(effect.particleCount(), 20);
}

TEST_F(ParticleTest, TheFixedArrayCapsTheCount) {
    ParticleEffect& effect = MakeEffect([](ParticleEmitter& e) {
        Burst(e, 50, 1.0f);
        e.maxParticles = 8;
    });
    Frames(1);
    EXPECT_EQ(effect.particleCount(), 8);
    // Emitting by hand obeys the same cap as a burst: with all 8 slots taken, the 3 extra
    // particles are dropped.
    effect.Emit(3);
    EXPECT_EQ(effect.particleCount(), 8);
}

TEST_F(ParticleTest, ARateEmitsSteadilyAndStopEndsTheEmission) {
    ParticleEffect& effect = MakeEffect([](ParticleEmitter& e) {
        e.rateOverTime = 30.0f;
        // Ten seconds is longer than the whole test, so no particle dies of age and the count
        // shows emission alone.
        e.startLifetime = 10.0f;
    });
    Frames(60);
    // 30 a second for one second; the tolerance of 1 allows for where the fractions of a particle
    // fall at the ends.
    EXPECT_NEAR(effect.particleCount(), 30, 1);
    // An explicit stop ends playing at once, even with particles alive, unlike a burst that runs
    // out. Passing true also removes the living ones.
    effect.Stop();
    const int left = effect.particleCount();
    EXPECT_FALSE(effect.isPlaying());
    EXPECT_FALSE(effect.isEmitting());
    Frames(60);
    EXPECT_EQ(effect.particleCount(), left);  // no new ones; the old ones fly on
    effect.Stop(true);
    EXPECT_EQ(effect.particleCount(), 0);
}

TEST_F(ParticleTest, ALoopingEffectFiresItsBurstsEveryCycleAndPlayRestartsTheCycle) {
    ParticleEffect& effect = MakeEffect([](ParticleEmitter& e) {
        e.duration = 0.5f;
        e.rateOverTime = 0.0f;
        e.bursts = {{0.0f, 5}, {0.2f, 1, 2, 0.1f}};  // 5 at the start, then 1 at 0.2 s and 1 at 0.3 s
        e.startLifetime = 10.0f;
    });
    // Still short of the second burst at 0.2 s, so only the first five exist.
    Frames(9);  // 0.15 s
    EXPECT_EQ(effect.particleCount(), 5);
    Frames(36);  // 0.75 s: 5 + 1 + 1 of the first cycle, 5 + 1 of the second
    EXPECT_EQ(effect.particleCount(), 13);
    // Restarting at 0.75 s sets the cycle back to 0 and fires the opening five again, while the 13
    // already flying stay: 13 + 5 = 18. Had the old cycle gone on, the next burst would be the
    // single one at 0.8 s.
    effect.Play();
    Frames(1);
    EXPECT_EQ(effect.particleCount(), 18);
}

TEST_F(ParticleTest, DeactivatingStopsAndClearsAndActivatingPlaysAgain) {
    ParticleEffect& effect = MakeEffect([](ParticleEmitter& e) {
        e.rateOverTime = 60.0f;
        e.startLifetime = 5.0f;
    }, "FeverEffect");
    Frames(30);
    EXPECT_GT(effect.particleCount(), 20);
    // Deactivating differs from a plain Stop: the living particles go as well.
    effect.gameObject().SetActive(false);
    EXPECT_FALSE(effect.isPlaying());
    EXPECT_EQ(effect.particleCount(), 0);
    // These frames pass while the object is inactive and must leave no trace: the time checked at
    // the end covers only the ten frames after reactivation.
    Frames(10);
    effect.gameObject().SetActive(true);
    EXPECT_TRUE(effect.isPlaying());
    Frames(10);
    EXPECT_NEAR(effect.particleCount(), 10, 1);
    EXPECT_NEAR(effect.time(), 10.0f / 60.0f, 1e-5f);
}

TEST_F(ParticleTest, GravityColourAndSizeChangeOverALife) {
    ParticleEffect& effect = MakeEffect([](ParticleEmitter& e) {
        Burst(e, 1, 2.0f);
        // No speed and no radius, so the particle starts at rest on the object's origin and
        // gravity alone moves it.
        e.startSpeed = 0.0f;
        e.radius = 0.0f;
        e.startSize = 0.4f;
        e.gravityModifier = 1.0f;
        e.colorOverLifetime = {{0.0f, glm::vec4(1.0f)}, {1.0f, glm::vec4(1, 0, 0, 0)}};
        e.sizeOverLifetimeEnd = 0.0f;
        e.simulationSpace = engine::SimulationSpace::World;
    });
    Frames(61);  // one second old
    ASSERT_EQ(effect.particleCount(), 1);
    const engine::Particle& p = effect.particles()[0];
    EXPECT_NEAR(p.age, 1.0f, 1e-4f);
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
    // Velocity is updated before position, so the fall is the sum of 1 to 60 steps, 1830, times g
    // / 3600: about 4.99 rather than the 4.905 of the exact formula.
    EXPECT_NEAR(p.position.y, -9.81f / 3600.0f * (60 * 61 / 2), 1e-3f);  // g t^2 / 2, stepped once a frame
    // At half of its 2 s life the particle is midway between the two colour keys, and its size
    // midway between 0.4 and 0.
    EXPECT_NEAR(p.color.g, 0.5f, 1e-3f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(p.color.r, 1.0f, 1e-6f);
    EXPECT_NEAR(p.size, 0.2f, 1e-3f);
}

TEST_F(ParticleTest, LocalParticlesMoveWithTheirObjectAndWorldOnesStayBehind) {
    auto still = [](ParticleEmitter& e) {
        Burst(e, 1, 10.0f);
        e.startSpeed = 0.0f;
        e.radius = 0.0f;
    };
    ParticleEffect* local = nullptr;
    ParticleEffect* world = nullptr;
    engine.LoadScene([&](engine::Scene& s) {
        local = &s.CreateGameObject("Local").AddComponent<ParticleEffect>();
        world = &s.CreateGameObject("World").AddComponent<ParticleEffect>();
        still(local->emitter);
        still(world->emitter);
        world->emitter.simulationSpace = engine::SimulationSpace::World;
    });
    // Both particles must be born at the origin before the objects move, or the two spaces would
    // give the same answer.
    Frames(1);
    local->transform().SetPosition({5, 0, 0});
    world->transform().SetPosition({5, 0, 0});
    Frames(1);
    // Positions are stored in the effect's simulation space, so both are brought to world space
    // before they are compared.
    auto worldPosition = [](const ParticleEffect& e) {
        return glm::vec3(e.particleToWorld() * glm::vec4(e.particles()[0].position, 1.0f));
    };
    EXPECT_NEAR(worldPosition(*local).x, 5.0f, 1e-5f);
    EXPECT_NEAR(worldPosition(*world).x, 0.0f, 1e-5f);
}

TEST_F(ParticleTest, ShapesAimTheParticles) {
    ParticleEffect& cone = MakeEffect([](ParticleEmitter& e) {
        Burst(e, 100, 5.0f);
        e.angle = 10.0f;
        e.startSpeed = {1.0f, 3.0f};
    });
    cone.transform().SetEulerAngles({0, 90, 0});  // opens along +x now
    Frames(1);
    ASSERT_EQ(cone.particleCount(), 100);
    const glm::mat4 toWorld = cone.particleToWorld();
    for (const engine::Particle& p : cone.particles()) {
        // The w of 0 makes the matrix turn the velocity without adding the object's position.
        const glm::vec3 dir = glm::normalize(glm::vec3(toWorld * glm::vec4(p.velocity, 0.0f)));
        // For a unit vector, x is the cosine of its angle to +x, so staying within 10 degrees
        // means at least about 0.985.
        EXPECT_GE(dir.x, std::cos(glm::radians(10.0f)) - 1e-4f);
        EXPECT_GE(glm::length(p.velocity), 1.0f - 1e-4f);
        EXPECT_LE(glm::length(p.velocity), 3.0f + 1e-4f);
    }

    ParticleEffect& sphere = MakeEffect([](ParticleEmitter& e) {
        Burst(e, 100, 5.0f);
        e.shape = engine::EmitterShape::Sphere;
        e.radius = 2.0f;
        e.startSpeed = 1.0f;
    });
    Frames(1);
    ASSERT_EQ(sphere.particleCount(), 100);
    for (const engine::Particle& p : sphere.particles()) {
        const glm::vec3 start = p.position - p.velocity / 60.0f;  // where it was born
        EXPECT_LE(glm::length(start), 2.0f + 1e-4f);
        EXPECT_NEAR(glm::dot(glm::normalize(p.velocity), glm::normalize(start)), 1.0f, 1e-3f);  // outwards
    }
}

TEST_F(ParticleTest, SteadyFramesAllocateNothing) {
    ParticleEffect& effect = MakeEffect([](ParticleEmitter& e) {
        e.maxParticles = 300;
        // At an average life of 0.6 s this rate would keep about 600 alive, twice what the array
        // holds, so it stays close to full.
        e.rateOverTime = 1000.0f;  // more than the array holds: the overflow is dropped, not grown
        e.bursts = {{0.1f, 30, 3, 0.2f}};
        e.startLifetime = {0.3f, 0.9f};
        e.gravityModifier = 0.5f;
        e.drag = 0.2f;
        e.colorOverLifetime = {{0.0f, glm::vec4(1.0f)}, {0.5f, glm::vec4(1, 1, 0, 1)}, {1.0f, glm::vec4(1, 0, 0, 0)}};
    });
    // Two seconds of warm-up, so that whatever is allocated on first use happens before the
    // counter exists.
    Frames(120);
    EXPECT_GT(effect.particleCount(), 250);
    EXPECT_LE(effect.particleCount(), 300);
    enginetest::AllocationCounter allocations;
    Frames(120);
    EXPECT_EQ(allocations.count(), 0u);
    // Shows the counted frames did real work: an effect that had died out would allocate nothing
    // either.
    EXPECT_GT(effect.particleCount(), 0);
}

}  // namespace

// A run that draws nothing can leave the particles still; the effect plays, nothing moves.
TEST(ParticleStill, AnEngineThatSimulatesNoParticlesLeavesEffectsStill) {
    engine::EngineOptions options = engine::EngineOptions::Headless();
    options.simulateParticles = false;
    // The option is handed over when the engine is constructed, so this test builds its own engine
    // instead of using the fixture's.
    engine::Engine engine(std::move(options));
    ParticleEffect* effect = nullptr;
    engine.LoadScene([&](engine::Scene& s) {
        effect = &s.CreateGameObject("Pollen").AddComponent<ParticleEffect>();
        effect->emitter.rateOverTime = 50.0f;
    });
    engine.RunFrames(60);
    // The playing state does not depend on the simulation: 60 frames at 50 a second would
    // otherwise have left particles, yet the effect still reports that it plays.
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_EQ(effect->particleCount(), 0);
}
