// The character model's relay (on the model's root, beside its animator): the events of the three
// attack swings reach the character, GameManager::instance().player:
//   "ApplyDemageToMonster" -> PlayerControl::ApplyDemageToMonster()   (the hit frame)
//   "EnableEffect"         -> PlayerControl::EnableWeaponTrailEffect(true)
//   "DisableEffect"        -> PlayerControl::EnableWeaponTrailEffect(false)
// Other events are not taken. With no character in the game manager the events are dropped.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/scene3d/Animator.h"

class PlayerModel : public engine::Behaviour, public engine::AnimationEventReceiver {
public:
    void ApplyDemageToMonster();
    void EnableEffect();
    void DisableEffect();

    bool OnAnimationEvent(const engine::AnimationEvent& event) override;
};
