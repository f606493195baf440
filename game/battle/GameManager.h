// The battle loop of the main scene (SingletonMono). For now it holds what the character needs:
// the character, the scene's monster, and the pause that freezes the attack cycle (a cloud load sets
// it). The stage flow (stages, kills, gold, the boss) comes next in this class.
#pragma once

#include "core/SingletonMono.h"
#include "engine/core/Object.h"

class Monster;
class PlayerControl;

class GameManager : public SingletonMono<GameManager> {
public:
    engine::Ref<Monster> monster;       // the scene's one monster
    engine::Ref<PlayerControl> player;  // the player's character (set in the scene)
    bool isGamePause = false;           // freezes the character's attack cycle
};
