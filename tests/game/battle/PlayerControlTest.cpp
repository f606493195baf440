// The player's character on a headless engine with the shipped content: its stats from the record,
// the attack cycle through the real hero animator, the hits on the monster and the looks of its
// equipment. Buffs come from a stored buff state, as a returning player has them.
#include "battle/GameManager.h"
#include "game/ContentFixture.h"
#include "battle/Monster.h"
#include "battle/PlayerControl.h"
#include "battle/TransformSoket.h"
#include "battle/WeaponTrail.h"
#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "data/GameDataBase.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/Physics.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"
#include "engine/time/Time.h"
#include "features/BuffManager.h"
#include "player/UserDataManager.h"
#include "scene/CharacterPiece.h"
#include "scene/Content.h"
#include "scene/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using EquipKind = UserDataManager::EQUIP_KIND;

// Far more than the hits of any test here add up to, so the monster never dies and its hit points
// can be used as a damage meter.
const BigInteger LOTS_OF_HP = BigInteger::TryParse("1000000000000000000000000").value();

// Each test calls Play itself, because the buff state and the record have to be in place before
// the scene starts. The pointers to monster and player are null until then.
class CharacterTest : public ::testing::Test, protected gametest::ShippedContent {
protected:
    CharacterTest() {
        // A speed buff of 0 is the default, so the attack delay stays at one second unless a test
        // stores another value before Play.
        StoreBuffs(0);
    }
    ~CharacterTest() override { game.reset(); }

    // A stored buff state in which only the speed buff gives anything.
    void StoreBuffs(float speedBuff) {
        // std::to_string writes a float with six decimals, so 15 becomes 15.000000, which is still
        // a valid JSON number.
        store->SetString("ActiveBuffKey", R"({"Atk":{},"Speed":{"speedBuff":)" + std::to_string(speedBuff) +
                                              R"(},"Gold":{},"Fever":{"duration":10}})");
    }

    // Builds the battlefield (the record's managers, sounds, the game manager, a monster not yet
    // ready and the character); `setUp` changes the record before the character starts.
    void Play(const std::function<void(UserDataManager&, PlayerControl&)>& setUp = {}) {
        game = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 11));
        game->LoadScene([this, setUp](engine::Scene& scene) {
            FillGameDataBase(scene.CreateGameObject("GameDataBase").AddComponent<GameDataBase>());
            UserDataManager& user = scene.CreateGameObject("UserDataManager").AddComponent<UserDataManager>();
            scene.CreateGameObject("BuffManager").AddComponent<BuffManager>();
            BuildSoundManager(scene);
            GameManager& gm = scene.CreateGameObject("GameManager").AddComponent<GameManager>();
            gm.SetEnabled(false);   // only the character's holder here: no stage start-up, no sign-in
            Monster& m = scene.CreateGameObject("Monster").AddComponent<Monster>();
            m.SetMonster(GameDataBase::instance().GetMonsterAtStage(1));
            // Set directly, since the monster is never spawned here. It stays not ready until a
            // test sets isMonsterReady itself.
            m.curHP = LOTS_OF_HP;
            gm.monster = m;
            monster = &m;
            player = &BuildCharacter(scene, gm, m);
            // Called while the scene is still loading, after the character is built but before the
            // first frame, so the start-up sees both a changed record and changed fields of the
            // character.
            if (setUp) setUp(user, *player);
        });
        game->RunFrames(1);
        // Comes after the first frame, so that start-up cannot overwrite it. With the lowest
        // spread of 90 percent, each hit then takes at least 900, the figure the tests below count
        // with.
        player->atkDmg = 1000;   // the stage flow computes the stats at its start-up
    }

    engine::Animator& animator() { return *player->animator; }

    // Runs `frames` frames and gives the frame numbers (counted from 1) in which the monster lost
    // hit points, with the hits landed in each.
    std::vector<int> HitFrames(int frames) {
        std::vector<int> hits;
        for (int f = 1; f <= frames; ++f) {
            const BigInteger before = monster->curHP;
            game->RunFrames(1);
            // Compares the hit points across the whole frame, so two hits landing in the same
            // frame would give one entry.
            if (monster->curHP < before) hits.push_back(f);
        }
        return hits;
    }

    // Runs `frames` frames and gives the frame numbers (counted from 1) in which an attack swing
    // began, with its state's name.
    std::vector<std::pair<int, std::string>> AttackStarts(int frames) {
        std::vector<std::pair<int, std::string>> starts;
        // Taken before the first frame, so a swing already under way when the call is made is not
        // reported as a start.
        std::string last(animator().currentState());
        for (int f = 1; f <= frames; ++f) {
            game->RunFrames(1);
            const std::string now(animator().currentState());
            // A start is a change of state name. It works for back-to-back swings because they
            // take turns; a state that followed itself directly would not be noticed.
            if (now != last && now.starts_with("Attack")) starts.emplace_back(f, now);
            last = now;
        }
        return starts;
    }

    std::unique_ptr<engine::Engine> game;
    Monster* monster = nullptr;
    PlayerControl* player = nullptr;
};

TEST_F(CharacterTest, AFreshRecordGivesTheFirstUpgradeRow) {
    Play();
    engine::LogCapture log;
    // Replaces the 1000 that Play put in with the value worked out from the record.
    player->UpdatePlayerProperty();
    EXPECT_EQ(player->atkDmg, BigInteger(100));                       // 100 x 100 / 100 x 1
    EXPECT_EQ(player->criticalAttackMultiDemage, BigInteger(150));    // 150 x 100 / 100
    EXPECT_FLOAT_EQ(player->criticalRate, 10);
    EXPECT_FLOAT_EQ(player->attackSpeed, 10);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "UserDataManager.instance.GetAtkMul() 100"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "UpdatePlayerProperty atkDmg 100"));
    EXPECT_EQ(player->GetCriticalDmg(), BigInteger(150));
    // The critical surplus of 150 - 100 is weighted with the rate of 10 percent, which adds 5 to
    // the plain 100.
    EXPECT_EQ(player->GetAverageDmg(), BigInteger(105));              // 100 + 50 x 10 / 100
}

TEST_F(CharacterTest, TheSwordAndThePetMultiplyTheAttackAfterTheDivisionByHundred) {
    Play([](UserDataManager& user, PlayerControl&) {
        user.SetAtkLv(3);                                // atk 112
        user.SetEquipIndex(EquipKind::WEAPON, 5);        // "atk:13" at level 1: 114
        user.EquipPet(6);                                // "atk:300": x 3
        user.EquipWing(2);                               // "speed:4"
    });
    UserDataManager& user = UserDataManager::instance();
    const BigInteger mul = user.GetAtkMul();
    ASSERT_NE(mul, BigInteger(100));
    ASSERT_EQ(user.GetArtifcatAtkMul(), 3);
    player->UpdatePlayerProperty();
    // The division truncates before the pet's factor applies. With a multiplier of 114, 112 × 114
    // is 12768, ÷ 100 gives 127 and × 3 gives 381, while multiplying by 3 first would give 383.
    const BigInteger expected = BigInteger(112) * mul / 100 * 3;
    ASSERT_NE(expected, BigInteger(112) * mul * 3 / 100) << "this level and sword must tell the two orders apart";
    EXPECT_EQ(player->atkDmg, expected);
    // The base speed of 10 plus the 4 of the equipped wing.
    EXPECT_FLOAT_EQ(player->attackSpeed, 14);
}

TEST_F(CharacterTest, OneAttackASecondAndTheCountRunsWhileTheMonsterSpawns) {
    Play();
    // Together with the one frame that Play ran, this makes 120 frames, twice the attack delay.
    game->RunFrames(119);                                     // two seconds with no monster ready
    EXPECT_TRUE(HitFrames(0).empty());
    EXPECT_FLOAT_EQ(animator().speed, 1);
    EXPECT_EQ(monster->curHP, LOTS_OF_HP);

    monster->isMonsterReady = true;
    game->RunFrames(1);                                       // the delay ran out long ago: attack now
    EXPECT_EQ(animator().GetInteger("AttackIndex"), 0);
    // The animator may or may not have used up the trigger within this frame, so either the
    // pending trigger or the running swing proves the attack.
    EXPECT_TRUE(animator().GetTrigger("AttackTriger") || animator().currentState() == "Attack01");

    // Then one attack a second, each landing its one hit.
    const BigInteger before = monster->curHP;
    // Five seconds at 60 frames, with five frames to spare so that the fifth start is not cut off
    // by the edge of the window.
    const auto starts = AttackStarts(5 * 60 + 5);
    ASSERT_EQ(starts.size(), 5u);
    // Checks the gaps and not the absolute frames. One frame of tolerance covers the rounding of a
    // delay to whole frames.
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i].first - starts[i - 1].first, 60, 1) << i;
    EXPECT_LE(monster->curHP, before - BigInteger(5 * 900));
    EXPECT_FLOAT_EQ(animator().speed, 1);                     // 0.8 / 1 is below 1

    GameManager::instance().isGamePause = true;               // a cloud load freezes the cycle
    game->RunFrames(3 * 60);
    EXPECT_FLOAT_EQ(animator().speed, 1);
    const BigInteger paused = monster->curHP;
    GameManager::instance().isGamePause = false;
    monster->isMonsterReady = false;
    game->RunFrames(1);
    EXPECT_EQ(monster->curHP, paused);
}

TEST_F(CharacterTest, ASpeedBuffShortensTheDelayAndSpeedsTheSwingsUp) {
    // Has to come before Play, because the buff manager built there works from the stored state.
    StoreBuffs(15);                                           // 10 / (10 + 15) = 0.4 s
    Play();
    monster->isMonsterReady = true;
    game->RunFrames(30);
    // A swing has to fit into the delay, so the animator's speed is 0.8 divided by the delay, but
    // not less than 1. At 0.4 s that is 2.
    EXPECT_FLOAT_EQ(animator().speed, 2);                     // 0.8 / 0.4

    // An attack every 0.4 s, the three swings taking turns, each landing its one hit.
    int hits = 0;
    // This handler is added beside the character's own one and does not replace it, so the monster
    // is still hit while the test counts.
    animator().AddEventHandler("ApplyDemageToMonster", [&hits](const std::string&) { ++hits; });
    // 240 frames hold ten delays of 24 frames each.
    const auto starts = AttackStarts(4 * 60);
    ASSERT_EQ(starts.size(), 10u);
    for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i].first - starts[i - 1].first, 24, 1) << i;
    const std::string cycle[] = {"Attack01", "Attack02", "Attack03"};
    // The 30 frames before may have ended on any of the three swings, so the cycle is followed
    // from wherever it starts. A name that is not found gives index 3, which the next line
    // rejects.
    const auto first = std::find(std::begin(cycle), std::end(cycle), starts[0].second) - std::begin(cycle);
    ASSERT_LT(first, 3);
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(starts[i].second, cycle[(first + i) % 3]) << i;
    // A swing begun before the window can land inside it, and the last one can land after it, so
    // the count may be off by one.
    EXPECT_NEAR(hits, 10, 1);
}

TEST_F(CharacterTest, TheThreeSwingEventsReachTheMonsterOncePerAttack) {
    Play();
    int enables = 0, disables = 0;
    bool trailOnAtHit = false;
    animator().AddEventHandler("EnableEffect", [&](const std::string&) { ++enables; });
    animator().AddEventHandler("DisableEffect", [&](const std::string&) { ++disables; });
    WeaponTrail* trail = player->myWeaponObject()->GetComponentInChildren<WeaponTrail>(true);
    ASSERT_NE(trail, nullptr);
    // Samples the trail at the moment of the hit, which must fall between the events that switch
    // it on and off. The value kept is that of the last hit.
    animator().AddEventHandler("ApplyDemageToMonster", [&](const std::string&) { trailOnAtHit = trail->emitting; });
    monster->isMonsterReady = true;
    // The first attack waits for its delay, so the three begin at about frames 60, 120 and 180.
    // The 50 frames after that let the third swing send its last event before a fourth begins.
    const std::vector<int> hits = HitFrames(3 * 60 + 50);     // three whole attacks
    EXPECT_EQ(hits.size(), 3u);
    EXPECT_EQ(enables, 3);
    EXPECT_EQ(disables, 3);
    EXPECT_TRUE(trailOnAtHit);
    EXPECT_FALSE(trail->emitting);
    EXPECT_LE(monster->curHP, LOTS_OF_HP - BigInteger(3 * 900));
}

// Replays the draws of one hit: r (critical roll), the swing sound, then the spread.
struct Draws {
    // `r` is the critical roll from 0 to 100. `s` is the spread in percent, from 90 to 109,
    // because the upper bound of the integer draw is excluded.
    float r;
    int s;
};
// The draws must keep the order and the number that ApplyDemageToMonster uses, since all of them
// come from one random sequence. One draw more or less would shift the values after it.
Draws Replay(std::size_t clips) {
    Draws d{};
    d.r = engine::Random::Range(0.0f, 100.0f);
    // The result is dropped; the draw is made only to move the sequence on. With no clips the
    // character draws nothing here, so neither does the replay.
    if (clips > 0) engine::Random::Range(0, static_cast<int>(clips));
    d.s = engine::Random::Range(90, 110);
    return d;
}

TEST_F(CharacterTest, DamageSpreadBuffsAndCriticalHits) {
    Play();
    monster->isMonsterReady = true;
    // The bounds follow from a spread of 90 to 109 percent: 1000 gives 900 to 1090, and a critical
    // factor of 150 lifts that to 1350 to 1635. When only some hits are critical, the range runs
    // from the plain minimum to the critical maximum.
    const struct Case {
        const char* name;
        long atk;
        float rate;
        float attackBuff;
        float criticalAtkBuff;
        float rateBuff;
        long lo, hi;   // range of every hit
    } cases[] = {
        {"plain", 1000, 0, 0, 0, 0, 900, 1090},
        {"attack buff 1", 1000, 0, 1, 0, 0, 1800, 2180},
        {"attack buff 0.5 gives a = 150", 1000, 0, 0.5f, 0, 0, 1350, 1635},
        {"7 truncates to 6 or 7", 7, 0, 0, 0, 0, 6, 7},
        {"always critical, buff 49.9 counts 49", 1000, 100, 0, 49.9f, 0, 900 * 199 / 100, 1090 * 199 / 100},
        {"the rate buff makes every hit critical", 1000, 0, 0, 0, 100, 1350, 1635},
        {"rate 10 and rate buff 20: a third critical", 1000, 10, 0, 0, 20, 900, 1635},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->atkDmg = c.atk;
        player->criticalRate = c.rate;
        player->criticalAttackMultiDemage = 150;
        // Clears every buff first, so nothing from the stored state or the previous case mixes
        // into this one.
        BuffManager::instance().allBuffResult = BuffResult{};
        BuffManager::instance().allBuffResult.attackBuff = c.attackBuff;
        BuffManager::instance().allBuffResult.criticalAtkBuff = c.criticalAtkBuff;
        BuffManager::instance().allBuffResult.criticalRateBuff = c.rateBuff;
        int criticals = 0;
        for (int i = 0; i < 300; ++i) {
            // The state is saved before the hit and put back after it, so the replay draws the
            // very numbers the hit used. The replay then leaves the sequence where the hit did,
            // and the next round gets new numbers.
            const auto state = engine::Random::state();
            const BigInteger before = monster->curHP;
            player->ApplyDemageToMonster();
            const BigInteger dealt = before - monster->curHP;
            engine::Random::SetState(state);
            const Draws d = Replay(player->atkFX.size());
            const bool critical = d.r <= c.rate + c.rateBuff;
            criticals += critical;
            // Evaluated from left to right with a truncation after each division, as the damage
            // itself is. For an attack of 7 and a spread of 90, 630 ÷ 100 gives 6, not 6.3.
            BigInteger expected = BigInteger(c.atk) * d.s / 100 * static_cast<int>((c.attackBuff + 1) * 100) / 100;
            // The buff is cut to a whole number before it is added: 49.9 counts as 49, so the
            // factor is 199 percent.
            if (critical) expected = expected * (150 + static_cast<int>(c.criticalAtkBuff)) / 100;
            ASSERT_EQ(dealt, expected) << "r " << d.r << " s " << d.s;
            ASSERT_GE(dealt, BigInteger(c.lo));
            ASSERT_LE(dealt, BigInteger(c.hi));
        }
        // Rate and buff may add up to more than 100, but the share of critical hits cannot pass 1.
        const float share = std::min(c.rate + c.rateBuff, 100.0f) / 100;
        // The tolerance is 30 of the 300 hits: with a combined rate of 30, anything from 60 to 120
        // critical hits passes.
        EXPECT_NEAR(criticals, 300 * share, 300 * 0.1);
    }
}

TEST_F(CharacterTest, TheWeaponFollowsTheEquippedSwordsModel) {
    Play();
    engine::GameObject* weapon = player->myWeaponObject();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(player->currentWeaponIndex(), 0);               // no sword: weapon look 0
    EXPECT_EQ(weapon->name(), "Sword01");
    EXPECT_EQ(&weapon->transform().parent()->gameObject(), &player->weaponSoket->gameObject());
    EXPECT_EQ(player->weaponSoket->transform().parent()->gameObject().name(), "RightHand");

    // The look comes from the sword's data row and is not the sword's own index: sword 7 shows
    // model 6. An index of -1 means no sword and falls back to look 0.
    const struct {
        int sword, modelIndex;
        const char* model;
        float scale;
    } cases[] = {{7, 6, "Hammer01", 1.1f}, {15, 14, "Sword08", 1.25f}, {-1, 0, "Sword01", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sword);
        UserDataManager::instance().SetEquipIndex(EquipKind::WEAPON, c.sword);
        player->ReLoadWeapon();
        game->RunFrames(1);                                    // the old one goes at the frame's end
        EXPECT_EQ(player->currentWeaponIndex(), c.modelIndex);
        // Fetched again after each reload, since the earlier pointer refers to the weapon that has
        // just been removed.
        weapon = player->myWeaponObject();
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->name(), c.model);
        EXPECT_FLOAT_EQ(weapon->transform().localScale().x, c.scale);
        EXPECT_EQ(player->weaponSoket->transform().childCount(), 1);
    }
}

TEST_F(CharacterTest, WingsAtTheChestAndAPetBesideTheCharacterOffTheMonsterLayer) {
    // Equipped before the start, so the start-up itself has to load both; the test makes no reload
    // call until it takes them off.
    Play([](UserDataManager& user, PlayerControl&) {
        user.EquipWing(1);   // "Wings/FeatherWing"
        user.EquipPet(6);    // "Wolf" under "Monsters/"
    });
    engine::GameObject* wing = player->myWingObject();
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(wing->name(), "FeatherWing");
    EXPECT_EQ(player->wingSoket->transform().parent()->gameObject().name(), "Chest");
    EXPECT_FLOAT_EQ(player->wingSoket->transform().localScale().x, 0.5f);

    engine::GameObject* pet = player->myPetObject();
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->name(), "Wolf");
    EXPECT_EQ(&pet->transform().parent()->gameObject(), &player->petSoket->gameObject());
    EXPECT_FLOAT_EQ(pet->transform().localScale().x, 0.4f);
    EXPECT_GT(player->petSoket->transform().position().x, 0.5f);   // at the hero's right, clear of the wings
    const int defaultLayer = engine::LayerMask::NameToLayer("Default");
    // The pet is a monster model with box colliders of its own. They must be off and outside the
    // monster's layer so that the pet cannot be taken for the target.
    for (engine::BoxCollider* collider : pet->GetComponentsInChildren<engine::BoxCollider>(true)) {
        EXPECT_FALSE(collider->enabled);
        EXPECT_EQ(collider->gameObject().layer(), defaultLayer);
    }

    UserDataManager::instance().UnequipPet();
    UserDataManager::instance().UnequipWing();
    // Unequipping changes the record only; these calls bring the looks in line. The getters must
    // give null at once, with no frame run in between.
    player->ReLoadPet();
    player->ReLoadWing();
    EXPECT_EQ(player->myPetObject(), nullptr);
    EXPECT_EQ(player->myWingObject(), nullptr);
}

TEST_F(CharacterTest, AModelWithoutAnimatorLeavesTheSocketsAndAWeaponWithoutTrailIgnoresItsEvents) {
    Play([](UserDataManager&, PlayerControl& p) {
        // The replacement is a bare object without an animator or bones, so no hand or chest can
        // be found and the sockets must stay on the character itself.
        p.model = [](engine::Scene& s, engine::Transform* parent) -> engine::GameObject& {
            return s.CreateGameObject("Statue", parent);
        };
        p.trailEffect = {};
    });
    EXPECT_EQ(player->animator.get(), nullptr);
    EXPECT_EQ(&player->weaponSoket->transform().parent()->gameObject(), &player->gameObject());
    EXPECT_EQ(&player->wingSoket->transform().parent()->gameObject(), &player->gameObject());
    ASSERT_NE(player->myWeaponObject(), nullptr);             // the rest of the start-up still ran
    EXPECT_EQ(player->myWeaponObject()->GetComponentInChildren<WeaponTrail>(true), nullptr);
    // Must simply return when the weapon carries no trail; the swing events would make the same
    // call.
    player->EnableWeaponTrailEffect(true);
    monster->isMonsterReady = true;
    // Hits are dealt by the events of the swing animation. Two seconds are enough for the delay to
    // run out, but with no animator to send the events the monster loses nothing.
    game->RunFrames(120);                                     // attacks without an animator: no hit, no fault
    EXPECT_EQ(monster->curHP, LOTS_OF_HP);
}

}  // namespace
