/*
 * Runs the one monster of a battle: it takes on a data row, spawns as an ordinary mob or a boss,
 * absorbs hits and announces its death with gold and loot. SetMonster installs the row and model,
 * and SpawnMonster then fills the health, so the row has to come first. The ready flag gates the
 * fight: spawning clears it, the end of the spawn animation sets it, and death clears it again.
 * Hits and the boss countdown both wait for it. Payouts leave as events, so the code that credits
 * them is not called directly.
 */
#include "battle/Monster.h"

#include "battle/DemageText.h"
#include "core/Buff.h"
#include "core/EventUtil.h"
#include "core/GameEvent.h"
#include "core/NumberUtils.h"
#include "engine/assets/Resources.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/scene3d/Physics.h"
#include "engine/time/Time.h"
#include "engine/time/Tween.h"
#include "engine/ui/ObjectPool.h"
#include "engine/ui/RectTransform.h"
#include "features/BuffManager.h"
#include "player/UserDataManager.h"
#include "ui/Messages.h"
#include "ui/UIManager.h"

#include <glm/gtc/quaternion.hpp>

namespace {

constexpr char EFFECT_POOL[] = "EffectPool";
constexpr char MONSTER_LAYER[] = "Monster";
constexpr char HIT_POINT[] = "HitPoint";
constexpr char SPAWN_COMPLETE[] = "SpawnComplete";
constexpr float HIT_RAY_LENGTH = 10.0f;
// Multiplies the row's gold for a boss kill; an ordinary kill uses 1.
constexpr int BOSS_GOLD = 85;
constexpr float BOSS_SCALE = 3.0f;

void Deactivate(const engine::Ref<engine::ParticleEffect>& effect) {
    if (effect) effect->gameObject().SetActive(false);
}

}  // namespace

void Monster::Awake() { spawnAnim = GetComponent<engine::SpawnAnimation>(); }

void Monster::Start() {
    mainCam = engine::Camera::main();
    Deactivate(normalAtkEffect);
    Deactivate(criticalAtkEffect);
    Deactivate(monsterKillEffect);
}

// Swaps the row and model but leaves the current health alone; SpawnMonster has to follow before
// the new values count in a fight. A null row removes the old model and leaves the monster without
// a row, which SpawnMonster checks for.
void Monster::SetMonster(const MonsterDB* dbData) {
    if (engine::GameObject* old = monsterModel.get()) {
        // Out of the way at once: the destruction itself waits for the end of the frame.
        old->SetActive(false);
        engine::Object::Destroy(*old);
    }
    // Cleared before the load, so a missing recipe leaves no reference to the destroyed model, and
    // ApplyDemage then ignores hits.
    monsterModel = nullptr;
    monsterDB = dbData;
    if (!dbData) {
        engine::Log::Error("Monster: no monster row to install");
        return;
    }

    if (const auto* recipe = engine::Resources::Load<engine::ModelRecipe>(dbData->monsterModel)) {
        engine::GameObject& model = recipe->Instantiate(gameObject().scene(), &transform());
        engine::Transform& t = model.transform();
        t.SetLocalPosition(glm::vec3(0.0f));
        t.SetLocalScale(glm::vec3(dbData->monsterScale));
        t.SetLocalEulerAngles(glm::vec3(0.0f, 180.0f, 0.0f));
        // GethitPoint builds its ray mask from this layer, so colliders on other layers cannot
        // catch the ray.
        model.SetLayerRecursively(engine::LayerMask::NameToLayer(MONSTER_LAYER));
        monsterModel = &model;
    } else {
        engine::Log::Error("Monster: the model \"{}\" of stage {} is missing; the monster has no model",
                           dbData->monsterModel, dbData->level);
    }

    if (criticalAtkEffect) criticalAtkEffect->transform().SetLocalScale(glm::vec3(2.0f));
    if (normalAtkEffect) normalAtkEffect->transform().SetLocalScale(glm::vec3(1.0f));

    rootrateArr = dbData->GetRootableItemRates();
    maxHP = dbData->GetHP();
}

void Monster::SpawnMonster(bool isBoss) {
    gameObject().SetActive(true);
    if (!monsterDB) return;

    isBossMob = isBoss;
    isMonsterReady = false;
    // A punch still running from the last hit would go on writing the scale and override the one
    // set below.
    if (monsterModel) engine::Tween::CompleteAll(monsterModel->transform(), false);

    if (isBoss) {
        ApplyModelScale(BOSS_SCALE);
        const int level = monsterDB->level;
        // Boss health grows with the level up to a cap: levels 1, 2 and 3 give 30, 60 and 90 times
        // the row's health, level 4 and above 100 times.
        const int m = level < 4 ? level * 30 : 100;
        maxHP = monsterDB->GetHP() * BigInteger(m);
        curHP = maxHP;
        bossCurTime = bossMaxTime;
    } else {
        ApplyModelScale(1.0f);
        maxHP = monsterDB->GetHP();
        curHP = maxHP;
    }

    if (spawnAnim) {
        spawnAnim->Play();
    } else {
        // Without a spawn animation nothing would ever end the spawn: the monster is ready at once.
        SpawnComplete();
    }
}

// Starts from the row's scale, not the current one, so repeated spawns do not compound: a row
// scale of 1.5 gives 4.5 for a boss and 1.5 again afterwards.
void Monster::ApplyModelScale(float factor) {
    if (monsterModel) monsterModel->transform().SetLocalScale(glm::vec3(monsterDB->monsterScale * factor));
}

void Monster::SpawnComplete() { isMonsterReady = true; }

// Returns true just for the event that ends the spawn; other names are reported as not handled.
bool Monster::OnAnimationEvent(const engine::AnimationEvent& event) {
    if (event.name != SPAWN_COMPLETE) return false;
    SpawnComplete();
    return true;
}

// The countdown runs for a ready boss alone, so the spawn animation costs the player no time.
// Running out resets the kill count to 0 and brings the same row back as an ordinary monster with
// full health.
void Monster::Update() {
    if (!isBossMob || !isMonsterReady) return;
    bossCurTime -= engine::Time::deltaTime();
    if (bossCurTime < 0) {
        engine::Log::Error("Boss Fail..");
        ShowErrorNotice("보스 처치 실패.");
        bossCurTime = bossMaxTime;
        UIManager::instance().SetKillMonsterCount(0);
        SpawnMonster(false);
    }
}

// Hits that land during the spawn or after death are dropped whole: no damage, number, effect or
// gold.
void Monster::ApplyDemage(const BigInteger& dmg, bool isCritical) {
    if (!monsterModel || !isMonsterReady) return;
    curHP -= dmg;

    const engine::Template& templ = isCritical ? criDemageText : demageText;
    if (templ) {
        if (engine::SpawnPool* pool = engine::PoolManager::Pools(EFFECT_POOL)) {
            engine::Transform* area = UIManager::instance().deamgeUIArea.get();
            engine::GameObject& number = pool->Spawn(templ, area);
            // The random offset of up to 50 units each way keeps quick successive numbers from
            // stacking exactly.
            const float x = engine::Random::Range(-50.0f, 50.0f);
            const float y = engine::Random::Range(-50.0f, 50.0f);
            number.transform().SetLocalPosition(glm::vec3(x, y, 0.0f));
            number.transform().SetAsLastSibling();
            if (auto* label = number.GetComponent<DemageText>()) label->SetText(NumberUtils::GetDisplayString(dmg, 4, 2));
        }
    }

    engine::Transform& model = monsterModel->transform();
    // Finishing the previous punch first lets the new one start from the resting scale; otherwise
    // fast hits would build on a half-deformed model.
    engine::Tween::CompleteAll(model, false);
    engine::Tween::PunchScale(model, glm::vec3(0.0f, 0.0f, -1.0f), isCritical ? 2.0f : 1.0f, 10, 1.0f);

    PlayEffect(isCritical, GethitPoint());

    if (curHP <= BigInteger(0)) {
        // During FEVER each surviving hit pays the gold of an ordinary kill, for a boss too,
        // without the boss factor. The killing hit is paid through Die instead, so it is not paid
        // twice.
        Die();
    } else if (BuffManager::instance().isActiveBuff(Buff::FEVER)) {
        BigInteger gold = monsterDB->GetGold() * GoldMultiplier() / BigInteger(100);
        EventUtil::DispatchEvent(GameEvent::ADD_MONEY, EventArgs::Pack(std::move(gold)));
    }
}

// The result is a percentage, which callers divide by 100. The cast drops the buff's fraction, so
// 12.9 adds 12.
BigInteger Monster::GoldMultiplier() {
    const float goldBuff = BuffManager::instance().allBuffResult.goldBuff;
    return UserDataManager::instance().GetAddGoldMul() + BigInteger(static_cast<long>(goldBuff));
}

// Needs a model; ApplyDemage checks that before calling. The ray runs along the camera's view
// direction, not towards the model, so it can miss and fall through to the socket.
glm::vec3 Monster::GethitPoint() {
    engine::Transform& model = monsterModel->transform();
    if (engine::Camera* cam = mainCam.get()) {
        const engine::Transform& eye = cam->transform();
        engine::RaycastHit hit;
        // The mask has one bit per layer: layer 8 gives 1 << 8 = 256.
        const engine::LayerMask mask{1u << static_cast<unsigned>(monsterModel->layer())};
        if (engine::Physics::Raycast(engine::Ray{eye.position(), eye.forward()}, HIT_RAY_LENGTH, mask, hit)) {
            return hit.point;
        }
    }
    // No view of the model: its own hit socket, or its position.
    if (engine::Transform* socket = engine::ModelRecipe::FindPart(model, HIT_POINT)) return socket->position();
    return model.position();
}

void Monster::PlayEffect(bool isCritical, const glm::vec3& pos) {
    engine::ParticleEffect* effect = (isCritical ? criticalAtkEffect : normalAtkEffect).get();
    if (!effect) return;
    effect->gameObject().SetActive(true);
    effect->transform().SetPosition(pos);
    effect->Play();
}

void Monster::Die() {
    // Cleared first, so further hits are ignored and a boss's countdown stops.
    isMonsterReady = false;
    if (engine::ParticleEffect* kill = monsterKillEffect.get()) {
        kill->gameObject().SetActive(true);
        kill->Play();
    }

    const BigInteger b = isBossMob ? BigInteger(BOSS_GOLD) : BigInteger(1);
    // Multiplying before dividing keeps small amounts from vanishing: 10 gold at 150 percent gives
    // 10 * 85 * 150 / 100 = 1275 for a boss and 15 otherwise.
    BigInteger gold = monsterDB->GetGold() * b * GoldMultiplier() / BigInteger(100);
    // Hidden before the event goes out: a listener that spawns the next monster during the
    // dispatch would otherwise see it switched off again.
    gameObject().SetActive(false);

    // Listeners must unpack in this order: boss flag, gold, loot grade, where -1 means no loot.
    EventUtil::DispatchEvent(GameEvent::MONSTER_KILL, EventArgs::Pack(isBossMob, std::move(gold), GetRootItem()));
}

int Monster::GetRootItem() { return PickRootItem(rootrateArr, engine::Random::Range(0.0f, 100.0f)); }

// Walks the rates as consecutive slices of the roll. With rates 5 and 20, a roll of 12 leaves 7,
// then -13, and picks the second grade; a roll of 60 leaves 35 and picks nothing. Rates are
// therefore percentages, and whatever they leave short of 100 is the chance of no loot.
int Monster::PickRootItem(const std::vector<RootingRate>& rates, float roll) {
    for (const RootingRate& entry : rates) {
        roll -= entry.rate;
        if (roll <= 0) return entry.grade;
    }
    return -1;
}
