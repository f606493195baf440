// The player's character on the battlefield: an object "Player" at the origin facing +Z (towards the
// monster) with its PlayerControl, set up as the scene sets it:
//   model        the hero ("Characters/Hero") with its PlayerModel relay, built at start-up
//   sockets      "WeaponSoket" (its blade held forward until the hand takes it), "WingSoket",
//                "PetSoket" where the hero's "Pet" point is (beside it, a little behind)
//   atkFX        the swing sounds "Sounds/Swing01" .. "Sounds/Swing03"
//   trailEffect  the ribbon behind the blade (WeaponTrail)
//   monster      the one given; the game manager's `player` is set to the character.
//
//   PlayerControl& player = BuildCharacter(scene, gameManager, monster);
#pragma once

#include "engine/core/Object.h"

namespace engine {
class Scene;
}
class GameManager;
class Monster;
class PlayerControl;

inline constexpr char HERO_MODEL[] = "Characters/Hero";

PlayerControl& BuildCharacter(engine::Scene& scene, GameManager& gameManager, engine::Ref<Monster> monster);
