/*
 * Simulates particles on the CPU in a fixed pool whose first count_ entries are the live ones.
 * Play, or OnEnable through playOnAwake, starts the emission clock; LateUpdate then calls
 * Simulate, which first advances the live particles and afterwards emits what bursts and rate call
 * for. Every birth goes through EmitOne, which fills the next free slot. Stop ends emission but
 * not simulation, so particles already in flight keep moving unless they are cleared.
 */
#include "engine/scene3d/ParticleEffect.h"

#include "engine/core/EngineContext.h"
#include "engine/time/Time.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr int kMaxCapacity = 100000;
constexpr float kMinDuration = 0.001f;
constexpr float kGravity = 9.81f;

}  // namespace

void ParticleEffect::EnsureCapacity() {
    const int capacity = std::clamp(emitter.maxParticles, 0, kMaxCapacity);
    // A changed maxParticles refills the whole pool, so the particles alive at that moment are
    // lost.
    if (static_cast<int>(pool_.size()) != capacity) {
        pool_.assign(static_cast<std::size_t>(capacity), Particle{});
        count_ = 0;
    }
    // Seeding happens once per effect: playing again continues the random sequence instead of
    // repeating it, and a randomSeed changed after this point has no effect.
    if (!seeded_) {
        const auto own = static_cast<std::uint32_t>(instanceId() * 2654435761ull);
        random_.InitState(emitter.randomSeed != 0 ? emitter.randomSeed : own);
        seeded_ = true;
    }
}

void ParticleEffect::Play() {
    EnsureCapacity();
    playing_ = true;
    emitting_ = true;
    time_ = 0.0f;
    cycleTime_ = 0.0f;
    rateCarry_ = 0.0f;
}

void ParticleEffect::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) count_ = 0;
}

void ParticleEffect::Emit(int count) {
    EnsureCapacity();
    for (int i = 0; i < count; ++i) EmitOne();
}

// A constant range takes no draw, so making a value constant shifts the random numbers that later
// draws receive.
float ParticleEffect::Draw(const MinMax& range) { return range.min == range.max ? range.min : random_.Range(range.min, range.max); }

namespace {
// The colour multiplier at life fraction t. Inlined into the per-particle loop: a call that returns
// the four floats through memory stalls every particle on reading them back.
[[gnu::always_inline]] inline glm::vec4 ColorOverLifetime(const std::vector<ColorKey>& keys, float t) {
    // Keys must be in ascending time order, because the first key at or after t ends the segment.
    // With keys at 0 and 0.5, t = 0.25 gives x = 0.5, halfway between the two colours. Outside the
    // keys the nearest end colour holds.
    if (keys.empty()) return glm::vec4(1.0f);
    if (t <= keys.front().time) return keys.front().color;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const float span = keys[i].time - keys[i - 1].time;
        const float x = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
        return keys[i - 1].color + (keys[i].color - keys[i - 1].color) * x;
    }
    return keys.back().color;
}
}  // namespace

glm::vec4 ParticleEffect::ColorAt(float t) const { return ColorOverLifetime(emitter.colorOverLifetime, t); }

void ParticleEffect::EmitOne() {
    if (count_ >= static_cast<int>(pool_.size())) return;  // full: the rest is dropped
    glm::vec3 position, direction;
    if (emitter.shape == EmitterShape::Sphere) {
        direction = random_.onUnitSphere();
        // The cube root spreads births evenly through the volume: a draw of 0.125 lands at half
        // the radius, which encloses an eighth of the sphere.
        position = direction * (emitter.radius * std::cbrt(random_.value()));
    } else {
        // The square root does the same for the disc's area: a draw of 0.25 lands at half the
        // radius.
        const float r = emitter.radius * std::sqrt(random_.value());
        const float around = 2.0f * std::numbers::pi_v<float> * random_.value();
        position = {r * std::cos(around), r * std::sin(around), 0.0f};
        const float halfAngle = glm::radians(std::clamp(emitter.angle, 0.0f, 90.0f));
        // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's
        // solid angle instead of crowding them around its axis.
        const float cosTheta = 1.0f - random_.value() * (1.0f - std::cos(halfAngle));
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = 2.0f * std::numbers::pi_v<float> * random_.value();
        direction = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
    }
    glm::vec3 velocity = direction * Draw(emitter.startSpeed);
    // World particles are placed once, at birth, so later movement of the object leaves them
    // alone. Local ones stay in object space and get their placement from particleToWorld.
    if (emitter.simulationSpace == SimulationSpace::World) {
        position = transform().TransformPoint(position);
        velocity = transform().rotation() * velocity;
    }
    Particle& p = pool_[static_cast<std::size_t>(count_++)];
    p.position = position;
    p.velocity = velocity;
    // A single draw blends all four channels, so the result lies on the line between the two
    // colours.
    p.startColor = emitter.startColorMax.x >= 0.0f ? glm::mix(emitter.startColor, emitter.startColorMax, random_.value())
                                                   : emitter.startColor;
    p.color = p.startColor * ColorAt(0.0f);
    p.startSize = std::max(0.0f, Draw(emitter.startSize));
    p.size = p.startSize;
    p.age = 0.0f;
    // The floor keeps age / lifetime in Simulate defined.
    p.lifetime = std::max(1e-4f, Draw(emitter.startLifetime));
}

void ParticleEffect::FireBursts(float from, float to) {
    for (const ParticleBurst& burst : emitter.bursts) {
        for (int k = 0; k < std::max(1, burst.cycles); ++k) {
            const float at = burst.time + static_cast<float>(k) * burst.interval;
            // The half-open window makes a firing on a step boundary happen once: with steps 0 to
            // 0.1 and 0.1 to 0.2, a burst at 0.1 belongs to the second. Firings at or past the
            // cycle's duration never come up.
            if (at >= from && at < to)
                for (int n = 0; n < burst.count; ++n) EmitOne();
        }
    }
}

void ParticleEffect::Simulate(float dt) {
    if (!(dt > 0.0f)) return;

    // Age, move, recolour and resize the live ones; the dead leave by swapping with the last.
    glm::vec3 gravity{0.0f, -kGravity * emitter.gravityModifier, 0.0f};
    // Local velocities live in the object's frame, so world-down gravity is turned into that frame
    // to keep pulling down when the object is tilted.
    if (emitter.simulationSpace == SimulationSpace::Local) gravity = glm::inverse(transform().rotation()) * gravity;
    // Clamped at zero because a large drag * dt would otherwise reverse the velocity. Drag 2 with
    // a step of 0.1 keeps 0.8 of it.
    const float keep = std::max(0.0f, 1.0f - emitter.drag * dt);
    const float sizeEnd = emitter.sizeOverLifetimeEnd;
    for (int i = 0; i < count_;) {
        Particle& p = pool_[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, so the particle moved into this slot is still advanced in this
            // step. Pool order is therefore not birth order.
            p = pool_[static_cast<std::size_t>(--count_)];
            continue;
        }
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        p.color = p.startColor * ColorOverLifetime(emitter.colorOverLifetime, t);
        p.size = p.startSize * (1.0f + (sizeEnd - 1.0f) * t);
        ++i;
    }

    if (emitting_) {
        const float before = time_;
        time_ += dt;
        if (time_ > emitter.startDelay) {
            const float duration = std::max(emitter.duration, kMinDuration);
            float from = cycleTime_;
            // Just the part of the step after the start delay counts: with a delay of 1, a step
            // from 0.9 to 1.1 adds 0.1.
            float to = cycleTime_ + (time_ - std::max(before, emitter.startDelay));
            float span = 0.0f;  // emitting time of this step, for the rate
            // One step may cross several cycles. With duration 1, going from 0.9 to 2.2 fires
            // bursts over 0.9 to 1, 0 to 1 and 0 to 0.2, giving a span of 1.3 and leaving
            // cycleTime_ at 0.2.
            for (;;) {
                if (!emitter.looping) {
                    const float end = std::min(to, duration);
                    FireBursts(from, end);
                    span += std::max(0.0f, end - from);
                    cycleTime_ = end;
                    if (to >= duration) emitting_ = false;
                    break;
                }
                if (to < duration) {
                    FireBursts(from, to);
                    span += to - from;
                    cycleTime_ = to;
                    break;
                }
                FireBursts(from, duration);
                span += duration - from;
                to -= duration;
                from = 0.0f;
            }
            rateCarry_ += std::max(0.0f, emitter.rateOverTime) * span;
            // Whole particles are emitted and the fraction waits: at rate 10, steps of 0.016 add
            // 0.16 each, so the seventh reaches 1.12, emits one and keeps 0.12. The cap bounds the
            // loop, and anything above it stays owed.
            const auto due = static_cast<int>(std::min(rateCarry_, static_cast<float>(kMaxCapacity)));
            rateCarry_ -= static_cast<float>(due);
            for (int n = 0; n < due; ++n) EmitOne();
        }
    }

    if (playing_ && !emitting_ && count_ == 0) playing_ = false;  // a one-cycle effect is over
}

glm::mat4 ParticleEffect::particleToWorld() const {
    return emitter.simulationSpace == SimulationSpace::Local ? transform().localToWorldMatrix() : glm::mat4(1.0f);
}

void ParticleEffect::OnEnable() {
    if (emitter.playOnAwake) Play();
}

void ParticleEffect::OnDisable() { Stop(true); }

void ParticleEffect::LateUpdate() {
    if (const EngineContext* engine = EngineContext::current(); engine && !engine->simulateParticles) return;
    Simulate(Time::deltaTime());
}

}  // namespace engine
