/*
 * Puts together the player's character: a root object, three socket objects under it and a
 * PlayerControl that refers to them. The model and the blade's trail are not made here; the
 * control is handed functions that make them under a given parent when called. A model or swing
 * sound that cannot be loaded is logged and skipped, and the character is returned all the same.
 */
#include "scene/CharacterPiece.h"

#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "battle/PlayerControl.h"
#include "battle/PlayerModel.h"
#include "battle/TransformSoket.h"
#include "battle/WeaponTrail.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene3d/ModelRecipe.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <memory>
#include <string>

namespace {

constexpr const char* HERO = HERO_MODEL;
constexpr const char* SWINGS[] = {"Sounds/Swing01", "Sounds/Swing02", "Sounds/Swing03"};

TransformSoket& MakeSoket(engine::GameObject& player, const char* name) {
    engine::GameObject& object = player.scene().CreateGameObject(name, &player.transform());
    return object.AddComponent<TransformSoket>();
}

}  // namespace

PlayerControl& BuildCharacter(engine::Scene& scene, GameManager& gameManager, engine::Ref<Monster> monster) {
    engine::GameObject& player = scene.CreateGameObject("Player");
    // glm::quat takes w first, so this is the identity turn and the character's +Z stays the
    // world's +Z.
    player.transform().SetLocalPositionAndRotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    TransformSoket& weapon = MakeSoket(player, "WeaponSoket");
    // Weapons are built with the blade along +Y; the socket keeps its world turn when the hand takes
    // it, so it starts with the blade pointing forward at the monster.
    weapon.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    TransformSoket& wing = MakeSoket(player, "WingSoket");
    TransformSoket& pet = MakeSoket(player, "PetSoket");

    PlayerControl& control = player.AddComponent<PlayerControl>();
    control.monster = monster;
    control.weaponSoket = weapon;
    control.wingSoket = wing;
    control.petSoket = pet;

    std::shared_ptr<engine::ModelRecipe> hero = engine::Resources::Acquire<engine::ModelRecipe>(HERO);
    if (hero) {
        // A point counts only when its parent index is negative, because its position is used
        // unchanged as the socket's place under the player. Without such a point the pet socket
        // stays where it was created.
        for (const engine::ModelSocket& s : hero->sockets)
            if (s.name == "Pet" && s.parent < 0) pet.transform().SetLocalPosition(s.position);
        // The function holds its own share of the recipe, so the recipe outlives this call however
        // late the model is made.
        control.model = [hero](engine::Scene& s, engine::Transform* parent) -> engine::GameObject& {
            engine::GameObject& made = hero->Instantiate(s, parent);
            made.AddComponent<PlayerModel>();
            return made;
        };
    } else {
        engine::Log::Error("BuildCharacter: no model at \"{}\"", HERO);
    }
    control.trailEffect = [](engine::Scene& s, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& made = s.CreateGameObject("WeaponTrail", parent);
        WeaponTrail::Build(made);
        return made;
    };
    for (const char* path : SWINGS) {
        // A clip that fails to load is left out, so atkFX can end up shorter than SWINGS; the
        // clips that do load keep its order.
        if (engine::AudioClipPtr clip = engine::Resources::Acquire<engine::AudioClip>(path)) {
            control.atkFX.push_back(std::move(clip));
        } else {
            engine::Log::Error("BuildCharacter: no swing sound at \"{}\"", path);
        }
    }
    gameManager.player = control;
    return control;
}
