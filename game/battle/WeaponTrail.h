// The ribbon behind the blade: while `emitting` is on, its particle effect (on the same object,
// simulated in world space) leaves a fading streak where the blade passed; switched off, the streak
// fades out. The character switches it on and off from the events of its attack swings.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class ParticleEffect;
}

class WeaponTrail : public engine::Behaviour {
public:
    WeaponTrail() { ServesPresentationOnly(); }  // a trail of particles behind the blade
    bool emitting = false;

    // A trail effect ready to put at a blade's tip: a WeaponTrail with its particle effect, off.
    static WeaponTrail& Build(engine::GameObject& object);

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::ParticleEffect> effect_;
};
