// A fighter that walks: it follows `targetTran` on the ground with its NavMeshAgent and attacks when
// it stands close. It shares the animation parameter names with the character ("RunSpeed",
// "IsBattle", "AttackIndex", "AttackTriger") and deals no damage itself: hits come only from the
// events of its model, as the character's do.
//
// Every frame:
//   1. with a target, the agent's destination is the target's position;
//   2. "RunSpeed" = the agent's speed;
//   3. in battle when that speed is below 0.1 and the destination is closer than 3; "IsBattle" says
//      so, and in battle it turns to the target (at its own height);
//   4. SetBattleMode(in battle): out of battle only isBattleMode falls; entering battle the count and
//      the attack index start at 0, in battle the count runs, and once it reaches atkDelay (0.3 s)
//      the delay is taken off it (the rest carries over), "attack" is logged, "AttackIndex" =
//      atkIdx, "AttackTriger" fires and atkIdx = (atkIdx + 1) % 4.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class NavMeshAgent;
class Transform;
}  // namespace engine

class MoveChar : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> targetTran;   // set in the scene
    bool isBattleMode = false;
    float atkDelay = 0.3f;
    float atkDelayCount = 0.0f;
    int atkIdx = 0;

    void SetBattleMode(bool isBattle);

    engine::NavMeshAgent* agent() const { return agent_.get(); }

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::NavMeshAgent> agent_;
    engine::Ref<engine::Animator> animator_;
};
