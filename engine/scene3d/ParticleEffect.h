// ParticleEffect: a particle emitter simulated on the CPU every frame; the renderer draws the live
// particles as camera-facing quads (billboards).
//
//   emitter            the description (ParticleEmitter below), set before Play
//   Play()             starts emitting from the start of a cycle; on a playing effect it restarts the
//                      cycle (its bursts fire again) and keeps the live particles
//   Stop(clear=false)  stops emitting; the live particles fly on to the end of their lives, or go at
//                      once with clear
//   Clear()            removes the live particles
//   Emit(n)            n particles now (whether playing or not)
//   isPlaying()        from Play until Stop; a non-looping effect also stops playing once its cycle
//                      is over and its last particle died
//   isEmitting()       playing and still inside its cycle (always, when looping)
//   particleCount(), particles()   the live particles (positions in the simulation space)
//   particleToWorld()  matrix from the simulation space to the world: the object's transform for a
//                      Local effect (particles move with the object), identity for World
//   time()             seconds since Play (emission clock, including the start delay)
//
// The simulation runs in LateUpdate with the frame's scaled time (not at all in an engine made with
// EngineOptions::simulateParticles or EngineOptions::present false: a run that draws nothing; the
// effect serves presentation only), so an effect moved and played in
// Update emits at its new place the same frame. Each step ages and moves the particles (gravity,
// drag), recolours and resizes them over their life, then emits. Particles live in a fixed array of
// emitter.maxParticles, sized when the effect first plays or emits (and again if maxParticles
// changed): a steady frame allocates nothing, and emission beyond the capacity is dropped.
// Deactivating the object (or disabling the effect) stops it and clears it; with playOnAwake it
// plays again whenever it becomes enabled and active. Random draws come from the effect's own
// generator, so effects never change the game's random sequence.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Random.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// A value drawn uniformly between min and max (equal for a constant).
struct MinMax {
    float min = 0.0f;
    float max = 0.0f;
    MinMax() = default;
    MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant reads naturally as a number
    MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    float time = 0.0f;      // seconds into the cycle
    int count = 10;
    int cycles = 1;         // how many times it fires
    float interval = 0.1f;  // seconds between its firings
};

struct ColorKey {
    float time = 0.0f;      // 0 (birth) .. 1 (death)
    glm::vec4 color{1.0f};  // multiplies the start colour
};

enum class EmitterShape : std::uint8_t { Sphere, Cone };
enum class SimulationSpace : std::uint8_t { Local, World };

struct ParticleEmitter {
    int maxParticles = 100;
    float duration = 1.0f;          // one cycle, seconds
    bool looping = true;
    float startDelay = 0.0f;
    MinMax startLifetime{1.0f};
    MinMax startSpeed{5.0f};
    MinMax startSize{1.0f};
    glm::vec4 startColor{1.0f};
    glm::vec4 startColorMax{-1.0f}; // when set (x >= 0), the start colour is drawn between the two
    float gravityModifier = 0.0f;   // times 9.81 units/s^2 down the world's y
    float drag = 0.0f;              // velocity loses this fraction per second
    float rateOverTime = 10.0f;     // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    EmitterShape shape = EmitterShape::Cone;
    float radius = 1.0f;            // sphere radius, or the cone's base radius
    float angle = 25.0f;            // cone half-angle, degrees; the cone opens along local +z
    std::vector<ColorKey> colorOverLifetime;  // empty: the start colour throughout
    float sizeOverLifetimeEnd = 1.0f;         // size multiplier at death, from 1 at birth
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool playOnAwake = true;
    std::uint32_t randomSeed = 0;   // 0: a seed of the effect's own
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec4 startColor{1.0f};
    glm::vec4 color{1.0f};
    float startSize = 1.0f;
    float size = 1.0f;
    float age = 0.0f;
    float lifetime = 1.0f;
};

class ParticleEffect : public Behaviour {
public:
    ParticleEffect() { ServesPresentationOnly(); }

    ParticleEmitter emitter;

    void Play();
    void Stop(bool clear = false);
    void Clear() { count_ = 0; }
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return count_; }
    std::span<const Particle> particles() const { return {pool_.data(), static_cast<std::size_t>(count_)}; }
    glm::mat4 particleToWorld() const;
    float time() const { return time_; }

    // One simulation step of `dt` seconds (the engine calls it every frame).
    void Simulate(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void EnsureCapacity();
    void EmitOne();
    void FireBursts(float from, float to);
    float Draw(const MinMax& range);
    glm::vec4 ColorAt(float t) const;

    std::vector<Particle> pool_;
    int count_ = 0;
    RandomGenerator random_;
    bool seeded_ = false;
    bool playing_ = false;
    bool emitting_ = false;
    float time_ = 0.0f;        // since Play
    float cycleTime_ = 0.0f;   // within the current cycle
    float rateCarry_ = 0.0f;   // fraction of a particle owed to the rate
};

}  // namespace engine
