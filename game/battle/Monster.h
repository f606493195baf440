// The battlefield's one monster (a scene component). The stage flow installs the row of its stage
// (SetMonster) and asks for a new life after every kill (SpawnMonster); the character hits it
// (ApplyDemage). Every hit shows a floating damage number and a hit effect and punches the model;
// the killing hit rolls the loot and announces the kill on the event bus:
//
//   "MonsterDie" [bool isBossMob, BigInteger kill gold, int loot grade (-1: none)]
//   "AddMoney"   [BigInteger fever gold]   each non-killing hit while the fever runs
//
// Gold: g = UserDataManager::GetAddGoldMul() + BuffManager.allBuffResult.goldBuff (truncated);
// kill gold = row gold × b × g ÷ 100 with b = 85 for the boss, 1 otherwise; fever gold = row gold ×
// g ÷ 100. Products first, one truncating division last.
//
// Life: SpawnMonster activates the object and plays its SpawnAnimation (on the same object); the
// animation's closing event "SpawnComplete" makes the monster ready. Only a ready monster takes hits
// and counts the boss time down. A boss has the model at 3 × its scale and row hp × (level × 30
// below level 4, else 100); when its time falls below zero ("Boss Fail.." in the error log, the
// notice "보스 처치 실패.") the kill counter goes back to 0 and an ordinary monster spawns.
//
// Scene settings: the two damage-number templates (roots carrying a DemageText, spawned from the
// object pool "EffectPool" under UIManager::deamgeUIArea), the three effects (kept outside the
// monster's object, which goes inactive on a kill), bossMaxTime.
#pragma once

#include "core/BigInteger.h"
#include "data/MonsterDB.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene3d/Animator.h"

#include <glm/vec3.hpp>

#include <vector>

namespace engine {
class Camera;
class ParticleEffect;
class SpawnAnimation;
}  // namespace engine

class Monster : public engine::Behaviour, public engine::AnimationEventReceiver {
public:
    engine::Template demageText;     // set in the scene: damage number of ordinary hits
    engine::Template criDemageText;  // set in the scene: damage number of critical hits
    engine::Ref<engine::GameObject> monsterModel;   // the model of the current row
    engine::Ref<engine::ParticleEffect> normalAtkEffect;    // set in the scene
    engine::Ref<engine::ParticleEffect> criticalAtkEffect;  // set in the scene
    engine::Ref<engine::ParticleEffect> monsterKillEffect;  // set in the scene

    bool isMonsterReady = false;
    BigInteger maxHP = 100;
    BigInteger curHP = 100;
    bool isBossMob = false;
    float bossMaxTime = 30;
    float bossCurTime = 30;

    // Installs a stage's row: the model by the row's path (a missing model is a logged error; the
    // monster then has no model and takes no hits), its scale, the loot rates and maxHP.
    void SetMonster(const MonsterDB* dbData);
    // A new life, as the boss or as an ordinary monster. Without a row only the object is activated.
    void SpawnMonster(bool isBoss);
    // The end of the spawn animation: the monster takes hits from now on.
    void SpawnComplete();
    // One hit; ignored without a model or while the monster is not ready.
    void ApplyDemage(const BigInteger& dmg, bool isCritical);

    // The loot roll for a draw `roll` (0..100): each rate in order is taken off the roll, and the
    // first entry that brings it to zero or below is the grade; -1 when none does.
    static int PickRootItem(const std::vector<RootingRate>& rates, float roll);

    bool OnAnimationEvent(const engine::AnimationEvent& event) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;  // the boss countdown

private:
    void Die();
    int GetRootItem();
    glm::vec3 GethitPoint();
    void PlayEffect(bool isCritical, const glm::vec3& pos);
    void ApplyModelScale(float factor);
    BigInteger GoldMultiplier();

    engine::Ref<engine::Camera> mainCam;
    const MonsterDB* monsterDB = nullptr;
    engine::Ref<engine::SpawnAnimation> spawnAnim;
    std::vector<RootingRate> rootrateArr;
};
