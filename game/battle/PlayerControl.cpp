/*
 * Builds the character's look at start, then runs the attack cycle. Update only times and triggers
 * the swing; the damage comes later, when the model's animation event calls ApplyDemageToMonster,
 * so the timer and the hit share nothing but the animator. The stats written by
 * UpdatePlayerProperty are read by both paths, with the BuffManager values added at the moment of
 * use. Each equipment slot is loaded by its own method, which the public reload calls repeat
 * whenever the equipment changes.
 */
#include "battle/PlayerControl.h"

#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "battle/TransformSoket.h"
#include "battle/WeaponTrail.h"
#include "core/WeaponDataScriptAble.h"
#include "data/ArtifactItem.h"
#include "data/GameDataBase.h"
#include "data/ItemDB.h"
#include "data/UpgradeDB.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/scene3d/Physics.h"
#include "engine/time/Time.h"
#include "features/BuffManager.h"
#include "player/UserDataManager.h"
#include "ui/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using EquipKind = UserDataManager::EQUIP_KIND;

// Picks the parent for a look: the socket's childTransform if set, else the socket itself. A
// missing socket gives null, and LoadLook then places the model in the active scene with no
// parent.
engine::Transform* SocketTransform(const engine::Ref<TransformSoket>& soket) {
    TransformSoket* s = soket.get();
    if (!s) return nullptr;
    if (engine::Transform* child = s->childTransform.get()) return child;
    return &s->transform();
}

// A model by resource path under `parent`, or null (logged) when the path names no model.
engine::GameObject* LoadLook(const std::string& path, engine::Transform* parent, const char* what) {
    const engine::ModelRecipe* recipe = engine::Resources::Load<engine::ModelRecipe>(path);
    if (!recipe) {
        engine::Log::Error("PlayerControl: no {} model at \"{}\"", what, path);
        return nullptr;
    }
    engine::Scene& scene = parent ? parent->gameObject().scene() : engine::SceneManager::GetActiveScene();
    return &recipe->Instantiate(scene, parent);
}

// The reference is cleared here, before a new look is loaded, so a load that gives up early leaves
// the slot empty instead of pointing at the old object.
void DestroyLook(engine::Ref<engine::GameObject>& look) {
    if (engine::GameObject* shown = look.get()) engine::Object::Destroy(*shown);
    look = nullptr;
}

// An entry's rotation; a rotation left unset (all four parts 0) is no turn at all.
glm::quat LookRotation(const glm::quat& q) {
    // Entries need not be of unit length, since the quaternion is scaled to length 1 here. The
    // negated test also sends a NaN length to the identity.
    const float length = glm::length(q);
    if (!(length > 0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return q / length;
}

}  // namespace

// Gives a first delay from the unbuffed speed: 10 / 10 is one second. Update works it out again
// with buffs on each frame that is not paused.
void PlayerControl::Init() { atkDelay = 10 / attackSpeed; }

// LoadModel must run first: SetSokets searches the model it stores in myModel, and SetBattleMode
// needs the animator it finds.
void PlayerControl::Start() {
    Init();
    LoadModel();
    if (animator) SetSokets();
    LoadWeapon();
    LoadPet();
    LoadWing();
    SetBattleMode();
}

void PlayerControl::SetBattleMode() {
    engine::Animator* anim = animator.get();
    if (!anim) return;
    anim->SetFloat("RunSpeed", 0.0f);
    anim->SetBool("IsBattle", true);
}

void PlayerControl::LoadModel() {
    if (!model) {
        engine::Log::Error("PlayerControl: no character model set");
        return;
    }
    engine::GameObject& made = engine::Object::Instantiate(model, &transform());
    made.transform().SetLocalPosition(glm::vec3(0.0f));
    myModel = &made;
    animator = made.GetComponentInChildren<engine::Animator>();
}

// Hangs the weapon and wing sockets on the model's body parts so that they follow the animation.
// The local position is set after the change of parent, because it is measured from the new one. A
// missing part is logged and its socket stays where it was.
void PlayerControl::SetSokets() {
    engine::GameObject* shown = myModel.get();
    if (!shown) return;
    engine::Transform& root = shown->transform();
    if (TransformSoket* weapon = weaponSoket.get()) {
        if (engine::Transform* hand = engine::ModelRecipe::FindPart(root, "RightHand")) {
            weapon->transform().SetParent(hand, true);
            weapon->transform().SetLocalPosition(glm::vec3(0.0f));
        } else {
            engine::Log::Warning("PlayerControl: the model has no \"RightHand\" part");
        }
    }
    if (TransformSoket* wing = wingSoket.get()) {
        if (engine::Transform* chest = engine::ModelRecipe::FindPart(root, "Chest")) {
            wing->transform().SetParent(chest, true);
            wing->transform().SetLocalPosition(glm::vec3(-0.2f, -0.15f, 0.0f));
            wing->transform().SetLocalScale(glm::vec3(0.5f));
        } else {
            engine::Log::Warning("PlayerControl: the model has no \"Chest\" part");
        }
    }
}

void PlayerControl::LoadWeapon() {
    DestroyLook(myWeapon);
    const int i = UserDataManager::instance().GetEquipIndex(EquipKind::WEAPON);
    // Index 0 is set before the lookup, so an empty slot (-1) or an item unknown to the table
    // still shows the first weapon, and currentWeaponIndex reports it.
    weaponIndex = 0;
    if (i != -1) {
        if (const ItemDB* item = GameDataBase::instance().GetItem(i)) {
            weaponIndex = item->modelIndex;
        } else {
            engine::Log::Warning("PlayerControl: the equipped sword {} is not in the item table", i);
        }
    }
    const WeaponDataScriptAble* weapons = WeaponDataScriptAble::instance();
    if (!weapons) {
        engine::Log::Error("PlayerControl: no weapon list loaded");
        return;
    }
    const WeaponData& w = weapons->GetWeapon(weaponIndex);
    engine::GameObject* made = LoadLook(w.weaponModel, SocketTransform(weaponSoket), "weapon");
    if (!made) return;
    engine::Transform& t = made->transform();
    t.SetLocalPositionAndRotation(glm::vec3(0.0f), LookRotation(w.rotation));
    t.SetLocalScale(glm::vec3(w.scale));
    // The trail goes under the weapon's own part, which is how EnableWeaponTrailEffect later finds
    // it among the weapon's children.
    if (trailEffect) {
        if (engine::Transform* tip = engine::ModelRecipe::FindPart(t, "Tip")) {
            engine::GameObject& trail = engine::Object::Instantiate(trailEffect, tip);
            trail.transform().SetLocalPosition(glm::vec3(0.0f));
        }
    }
    myWeapon = made;
}

void PlayerControl::LoadWing() {
    DestroyLook(myWing);
    const int i = UserDataManager::instance().GetEquipIndex(EquipKind::WING);
    // Wings have no default model, unlike the weapon. The old pair is already gone by now, so a
    // negative index leaves the character without wings.
    if (i < 0) return;
    const std::string path = UserDataManager::instance().GetWingModelPath();
    if (path.empty()) {
        engine::Log::Warning("PlayerControl: the equipped wings {} are neither an artifact nor an inventory wing", i);
        return;
    }
    engine::GameObject* made = LoadLook(path, SocketTransform(wingSoket), "wing");
    if (!made) return;
    made->transform().SetLocalPositionAndRotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    made->transform().SetLocalScale(glm::vec3(1.0f));
    myWing = made;
}

void PlayerControl::LoadPet() {
    DestroyLook(myPet);
    const int i = UserDataManager::instance().GetEquipIndex(EquipKind::PET);
    if (i < 0) return;
    const ArtifactItem* artifact = GameDataBase::instance().GetArtifact(i);
    if (!artifact) {
        engine::Log::Warning("PlayerControl: the equipped pet {} is not in the artifact table", i);
        return;
    }
    engine::Log::Info("{}", artifact->modelPath);
    engine::GameObject* made = LoadLook("Monsters/" + artifact->modelPath, SocketTransform(petSoket), "pet");
    if (!made) return;
    made->transform().SetLocalPosition(glm::vec3(0.0f));
    made->transform().SetLocalScale(glm::vec3(0.4f));
    // A pet is a monster model: off the "Monster" layer and without colliders, so neither the
    // monster's casts nor the camera's view rays ever meet it.
    made->SetLayerRecursively(engine::LayerMask::NameToLayer("Default"));
    for (engine::BoxCollider* collider : made->GetComponentsInChildren<engine::BoxCollider>(true)) collider->enabled = false;
    myPet = made;
}

void PlayerControl::UpdatePlayerProperty() {
    UserDataManager& user = UserDataManager::instance();
    GameDataBase& db = GameDataBase::instance();
    const UpgradeDB* atkRow = db.GetUpgreadData(user.atkLv());
    const UpgradeDB* criRow = db.GetUpgreadData(user.criLv());
    const UpgradeDB* rateRow = db.GetUpgreadData(user.criRateLv());
    // All three rows are checked before any stat is written, so the stats change together or not
    // at all.
    if (!atkRow || !criRow || !rateRow) {
        engine::Log::Error("PlayerControl: no upgrade row for the levels atk {}, cri {}, cri rate {}; stats kept",
                           user.atkLv(), user.criLv(), user.criRateLv());
        return;
    }
    const BigInteger atkMul = user.GetAtkMul();
    // The division comes before the artifact factor and drops the fraction: 5 x 150 / 100 gives 7,
    // and an artifact factor of 3 then makes 21, not 22.
    atkDmg = atkRow->GetAtkValue() * atkMul / 100 * BigInteger(user.GetArtifcatAtkMul());
    criticalAttackMultiDemage = criRow->GetCriValue() * user.GetCriDmgMul() / 100;
    criticalRate = rateRow->cri_rate;
    attackSpeed = user.GetWingAtkSpeed() + 10.0f;
    engine::Log::Info("UserDataManager.instance.GetAtkMul() {}", atkMul.ToString());
    engine::Log::Info("UpdatePlayerProperty atkDmg {}", atkDmg.ToString());
}

// The count keeps running while no monster is ready, so a full delay may already have passed when
// one appears and the first swing starts at once. A pause freezes the count.
void PlayerControl::Update() {
    if (GameManager::instance().isGamePause) return;
    atkDelay = 10 / (attackSpeed + BuffManager::instance().GetBuffResult().speedBuff);
    atkDelayCount += engine::Time::deltaTime();
    engine::Animator* anim = animator.get();
    Monster* target = monster.get();
    if (!target || !target->isMonsterReady) {
        if (anim) anim->speed = 1;
        return;
    }
    if (atkDelayCount >= atkDelay) {
        atkDelayCount = 0;
        if (anim) {
            // Speeds the swing up to suit short delays but never slows it below normal: a delay of
            // 0.5 plays at 1.6, while a delay of 1 would give 0.8 and is raised to 1.
            anim->speed = std::max(0.8f / atkDelay, 1.0f);
            anim->SetInteger("AttackIndex", atkIdx);
            anim->SetTrigger("AttackTriger");
        }
        atkIdx = (atkIdx + 1) % 3;
    }
}

// The critical roll and the swing sound happen even without a monster; only the damage needs one.
void PlayerControl::ApplyDemageToMonster() {
    const float r = engine::Random::Range(0.0f, 100.0f);
    const bool critical = r <= criticalRate + BuffManager::instance().GetBuffResult().criticalRateBuff;
    if (!atkFX.empty()) {
        // The whole-number Range leaves out its upper bound, so the pick is a valid index as long
        // as the list is not empty.
        const int pick = engine::Random::Range(0, static_cast<int>(atkFX.size()));
        SoundManager::instance().PlayFx(atkFX[static_cast<std::size_t>(pick)]);
    }
    if (Monster* target = monster.get()) target->ApplyDemage(GetDemage(atkDmg, critical), critical);
}

// Each step multiplies before it divides by 100, to keep whole-number precision. Damage 1000 with
// a spread of 95 gives 950; an attackBuff of 0.5 makes a = 150 and gives 1425; a critical at 200
// percent plus a buff of 50 gives 1425 x 250 / 100 = 3562, the half dropped.
BigInteger PlayerControl::GetDemage(const BigInteger& demage, bool isCri) const {
    const BuffResult& buff = BuffManager::instance().GetBuffResult();
    const int s = engine::Random::Range(90, 110);
    BigInteger d = demage * BigInteger(s) / 100;
    const int a = static_cast<int>((buff.attackBuff + 1) * 100);
    d = d * BigInteger(a) / 100;
    if (!isCri) return d;
    const int c = static_cast<int>(buff.criticalAtkBuff);
    return d * (criticalAttackMultiDemage + BigInteger(c)) / 100;
}

// Leaves out spread and buffs, so it can differ from the damage of a real critical hit.
BigInteger PlayerControl::GetCriticalDmg() const { return atkDmg * criticalAttackMultiDemage / 100; }

// Weighs ordinary and critical damage by the critical rate, cut to a whole percent. With 100
// ordinary, 200 critical and a rate of 10 the result is 100 + 100 x 10 / 100 = 110.
BigInteger PlayerControl::GetAverageDmg() const {
    const int t = static_cast<int>(criticalRate);
    return atkDmg + (GetCriticalDmg() - atkDmg) * BigInteger(t) / 100;
}

void PlayerControl::EnableWeaponTrailEffect(bool isOn) {
    engine::GameObject* weapon = myWeapon.get();
    if (!weapon) return;
    if (WeaponTrail* trail = weapon->GetComponentInChildren<WeaponTrail>(true)) trail->emitting = isOn;
}

engine::GameObject* PlayerControl::myWeaponObject() const { return myWeapon.get(); }
engine::GameObject* PlayerControl::myWingObject() const { return myWing.get(); }
engine::GameObject* PlayerControl::myPetObject() const { return myPet.get(); }
