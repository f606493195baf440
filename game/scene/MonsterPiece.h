// The monster of the battlefield and its interface: the Monster object in front of the hero, its hit
// and kill effects, the two damage-number templates it spawns from "EffectPool", the damage area and
// the two hit-point panels under the HUD (1920x1080 canvas).
//
//   MonsterPiece piece = BuildMonster(scene, hud, UIManager::instance());
//   GameManager's monster = piece.monster; UIManager's monsterHPUI / bossHPUI = the two panels.
//
// Objects:
//   Monster                  at (0, 0, 3.5), unturned: the model inside is turned 180 degrees by
//                            SetMonster, so the monster faces -Z, towards the hero at the origin.
//                            Layer "Monster". Monster, SpawnAnimation (0.35 s pop-in whose closing
//                            event makes the monster ready).
//   MonsterHitEffect         ordinary hits: a burst of small white-yellow sparks
//   MonsterCriticalEffect    critical hits: a bigger burst of golden sparks (scaled 2 by SetMonster)
//   MonsterKillEffect        the kill: a puff of purple smoke and sparks where the monster stands
//                            (the three effects are roots, since the monster's object goes inactive
//                            on a kill)
//   EffectPool               the object pool, made here when the scene has none of that name
// Under `hud` (paths below it):
//   DemageArea               the parent of the damage numbers (UIManager::deamgeUIArea), a point
//                            a little above the screen centre where the monster stands
//   MonsterHPUI              ordinary panel, 240x34: Back, Gauge (hpGauge), Label (hpLabel); the HUD
//                            moves it above the monster every frame
//   BossHPUI                 boss panel at the top centre, 760x130, hidden until a boss: Back, Title
//                            "BOSS", Gauge (hpGauge) with Label (hpLabel), TimeBack, TimeBar
//                            (timeGauge, 450x25, shrinks towards its left end), TimeLabel
// Damage numbers: the ordinary one white, 44 units; the critical one orange-yellow, 64 units.
#pragma once

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class Monster;
class MonsterHPUI;
class UIManager;

struct MonsterPiece {
    Monster* monster = nullptr;
    MonsterHPUI* monsterHPUI = nullptr;
    MonsterHPUI* bossHPUI = nullptr;
};

MonsterPiece BuildMonster(engine::Scene& scene, engine::GameObject& hud, UIManager& ui);
