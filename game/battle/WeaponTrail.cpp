/*
 * Keeps a particle effect in step with the emitting flag: Update compares the two and calls Play
 * or Stop only when they differ. Build adds the ParticleEffect before the WeaponTrail, whose Awake
 * looks for it on the same object.
 */
#include "battle/WeaponTrail.h"

#include "engine/core/GameObject.h"
#include "engine/scene3d/ParticleEffect.h"

WeaponTrail& WeaponTrail::Build(engine::GameObject& object) {
    engine::ParticleEffect& effect = object.AddComponent<engine::ParticleEffect>();
    engine::ParticleEmitter& e = effect.emitter;
    e.maxParticles = 120;
    e.looping = true;
    e.playOnAwake = false;
    // At 90 particles a second living 0.25 s, about 23 are alive at once, well under the limit of
    // 120.
    e.rateOverTime = 90;
    e.startLifetime = engine::MinMax(0.25f);
    e.startSpeed = engine::MinMax(0.0f, 0.05f);
    e.startSize = engine::MinMax(0.12f, 0.16f);
    e.startColor = {0.85f, 0.95f, 1.0f, 0.9f};
    e.shape = engine::EmitterShape::Sphere;
    e.radius = 0.02f;
    e.colorOverLifetime = {{0.0f, {1, 1, 1, 1}}, {1.0f, {0.6f, 0.8f, 1.0f, 0.0f}}};
    e.sizeOverLifetimeEnd = 0.3f;
    e.simulationSpace = engine::SimulationSpace::World;
    return object.AddComponent<WeaponTrail>();
}

void WeaponTrail::Awake() { effect_ = gameObject().GetComponent<engine::ParticleEffect>(); }

void WeaponTrail::Update() {
    engine::ParticleEffect* effect = effect_.get();
    if (!effect) return;
    if (emitting && !effect->isEmitting()) effect->Play();
    if (!emitting && effect->isEmitting()) effect->Stop();
}
