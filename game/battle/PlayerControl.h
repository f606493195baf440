// The player's character on the battlefield. It never walks: it computes its fighting stats from the
// player record, starts an attack animation whenever its attack delay has run out, and lands each
// hit at the swing's hit frame (relayed by PlayerModel). It also builds its look: the model, the
// weapon in the right hand, the wings at the chest and the pet beside it.
//
// Start-up (before the first frame), in order:
//   atkDelay = 10 / attackSpeed; LoadModel (an instance of `model` under the character at local 0,
//   its Animator kept); SetSokets when there is an animator (weaponSoket onto the "RightHand" part at
//   local 0; wingSoket onto "Chest" at local (-0.2, -0.15, 0), scale 0.5; both keep their world
//   orientation; petSoket stays); LoadWeapon, LoadPet, LoadWing; SetBattleMode (the model stands in
//   the battle stance: it never walks).
// Equipment looks (each destroys the old one first):
//   weapon  WeaponDataScriptAble::GetWeapon(modelIndex of the equipped sword, or 0) under the weapon
//           socket at local 0, the entry's rotation and uniform scale; `trailEffect`, when set, is
//           put at the blade's "Tip" part;
//   wings   UserDataManager::GetWingModelPath (an artifact wing's, or the one an inventory wing
//           wears) under the wing socket (local 0, no rotation, scale 1);
//   pet     "Monsters/" + the artifact's modelPath under the pet socket, local 0, scale 0.4, on the
//           "Default" layer with its colliders off (casts at "Monster" and the camera never meet it).
// UpdatePlayerProperty: atkDmg = atk(atkLv) x GetAtkMul / 100 x GetArtifcatAtkMul;
//   criticalAttackMultiDemage = cri(criLv) x GetCriDmgMul / 100; criticalRate = cri_rate(criRateLv);
//   attackSpeed = GetWingAtkSpeed + 10 (whole points for artifact wings, as GetAddAtkSpeed). Buffs are read per attack and per hit, not here.
// Every frame (not while GameManager::isGamePause): atkDelay = 10 / (attackSpeed + speedBuff); the
//   count runs (also while the monster is not ready); a monster not ready: playback speed 1; a delay
//   run out: count 0, playback speed max(0.8 / atkDelay, 1), "AttackIndex" = atkIdx, "AttackTriger",
//   atkIdx = (atkIdx + 1) % 3.
// A hit: r in [0, 100], critical when r <= criticalRate + criticalRateBuff; one of atkFX on the
//   effect channel; monster->ApplyDemage(GetDemage(atkDmg, critical), critical).
// GetDemage(d, cri): d x s / 100 (s a whole number 90..109), x a / 100 (a = (attackBuff + 1) x 100,
//   truncated), and when critical x (criticalAttackMultiDemage + (int)criticalAtkBuff) / 100.
#pragma once

#include "core/BigInteger.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

#include <vector>

namespace engine {
class Animator;
class GameObject;
}  // namespace engine
class Monster;
class TransformSoket;

class PlayerControl : public engine::Behaviour {
public:
    engine::Ref<Monster> monster;               // set in the scene
    engine::Ref<engine::Animator> animator;     // the model's, taken when the model is loaded
    engine::Ref<TransformSoket> weaponSoket;    // set in the scene
    engine::Ref<TransformSoket> wingSoket;      // set in the scene
    engine::Ref<TransformSoket> petSoket;       // set in the scene
    engine::Template model;                     // the character model (with its PlayerModel); set in the scene
    engine::Template trailEffect;               // the ribbon put at each weapon's tip; set in the scene
    float attackSpeed = 10;                     // attacks per 10 seconds before buffs
    BigInteger atkDmg = 0;                      // an ordinary hit before spread and buffs
    float criticalRate = 10;                    // percent
    BigInteger criticalAttackMultiDemage = 1;   // percent of an ordinary hit
    std::vector<engine::AudioClipPtr> atkFX;    // swing sounds; set in the scene

    void Init();
    void UpdatePlayerProperty();
    BigInteger GetCriticalDmg() const;
    BigInteger GetAverageDmg() const;
    void ReLoadWeapon() { LoadWeapon(); }
    void ReLoadWing() { LoadWing(); }
    void ReLoadPet() { LoadPet(); }
    void ApplyDemageToMonster();
    void EnableWeaponTrailEffect(bool isOn);

    // The looks shown (null when nothing is shown).
    engine::GameObject* myWeaponObject() const;
    engine::GameObject* myWingObject() const;
    engine::GameObject* myPetObject() const;
    int currentWeaponIndex() const { return weaponIndex; }

protected:
    void Start() override;
    void Update() override;

private:
    BigInteger GetDemage(const BigInteger& demage, bool isCri) const;
    void LoadModel();
    void SetSokets();
    void LoadWeapon();
    void LoadPet();
    void LoadWing();
    // The character never walks: its model stands in the battle stance ("IsBattle" on, "RunSpeed" 0).
    void SetBattleMode();

    engine::Ref<engine::GameObject> myModel, myWeapon, myWing, myPet;
    int weaponIndex = 0;
    float atkDelay = 1;
    float atkDelayCount = 0;
    int atkIdx = 0;
};
