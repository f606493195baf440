/*
 * Update gives the target's position to the NavMeshAgent, then reads the agent's velocity and
 * destination back to decide whether the fighter stands in battle. SetBattleMode takes that answer
 * and keeps the attack timer, so it needs one call per frame. Without an agent the frame is
 * skipped; without an animator the timing still runs.
 */
#include "battle/MoveChar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/NavMeshAgent.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>

namespace {
constexpr float STILL_SPEED = 0.1f;
constexpr float BATTLE_RANGE = 3.0f;
}  // namespace

void MoveChar::Awake() {
    agent_ = gameObject().GetComponent<engine::NavMeshAgent>();
    animator_ = gameObject().GetComponentInChildren<engine::Animator>();
}

void MoveChar::Update() {
    engine::NavMeshAgent* agent = agent_.get();
    if (!agent) return;
    engine::Transform* target = targetTran.get();
    if (target) agent->SetDestination(target->position());
    const float runSpeed = glm::length(agent->velocity());
    engine::Animator* anim = animator_.get();
    if (anim) anim->SetFloat("RunSpeed", runSpeed);
    const bool isBattle =
        runSpeed < STILL_SPEED && glm::distance(agent->destination(), transform().position()) < BATTLE_RANGE;
    if (anim) anim->SetBool("IsBattle", isBattle);
    if (isBattle && target) {
        glm::vec3 look = target->position();
        look.y = transform().position().y;
        // At the same spot there is no direction to face, so the turn is skipped.
        if (glm::distance(look, transform().position()) > 1e-4f) transform().LookAt(look);
    }
    SetBattleMode(isBattle);
}

void MoveChar::SetBattleMode(bool isBattle) {
    if (!isBattle) {
        isBattleMode = false;
        return;
    }
    if (isBattleMode) {
        atkDelayCount += engine::Time::deltaTime();
    } else {
        atkDelayCount = 0.0f;
        atkIdx = 0;
    }
    isBattleMode = true;
    // At most one attack starts per call: with a delay of 0.3, a count of 0.7 leaves 0.4, and the
    // next battle frame attacks again.
    if (atkDelayCount >= atkDelay) {
        atkDelayCount -= atkDelay;
        engine::Log::Info("attack");
        if (engine::Animator* anim = animator_.get()) {
            anim->SetInteger("AttackIndex", atkIdx);
            anim->SetTrigger("AttackTriger");
        }
        atkIdx = (atkIdx + 1) % 4;
    }
}
