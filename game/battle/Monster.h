// The monster the character hits. This small version holds only what the character uses: whether
// the monster stands ready to be hit, its hit points, and taking a hit. The full monster (spawning,
// death, damage numbers, the boss countdown) replaces this file when the battle branches meet.
#pragma once

#include "core/BigInteger.h"
#include "engine/core/Behaviour.h"

class Monster : public engine::Behaviour {
public:
    bool isMonsterReady = false;
    BigInteger maxHP = 100, curHP = 100;

    // curHP falls by the damage.
    void ApplyDemage(const BigInteger& dmg, bool isCritical);
};
