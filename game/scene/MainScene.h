// The main scene: every manager, the battlefield, the HUD and the popups, with the scene settings
// next to them. One build serves the window, the headless simulation and the tests.
//
//   PlatformServices services;   // outlives the engine's scenes (scene/PlatformServices.h)
//   engine.LoadScene([&services](engine::Scene& s) { BuildMainScene(s, services); });
//
// The content must be loaded (scene/Content.h) and a key-value store installed behind engine::Prefs
// before the first frame. The platform services reach the managers as scene settings: the rewarded
// video the boss result and the Escape key, the database client the FireBaseManager, the games
// service and the cloud save the GameManager.
//
// Scene settings (MainSceneOptions): the periodic saves of the player record and of the buff state
// (isAutoSave, saveDelay) and the boss's time limit.
//
// Objects (roots, in build order):
//   GameDataBase, UserDataManager, BuffManager, SoundManager (scene/Sound.h), EffectManager,
//   UIManager, GameManager        the managers, each on its own object of that name
//   AwayManager                   the time away's payer: made on the run's first build only, it
//                                 survives stage changes (scene/AwayPanel.h)
//   the nine environments         GameManager::BG_Envis, inactive until the stage's one is set up
//   FeverEffect                   the fever look (layer "FEVER_EFFECT"), inactive
//                                 (both scene/Backgrounds.h)
//   Monster (+ its effects, EffectPool)   scene/MonsterPiece.h
//   Player                        scene/CharacterPiece.h
//   Main Camera                   the battle camera, orbiting the character (scene/CameraPiece.h;
//                                 its TouchArea is the first child of the HUD)
//   Canvas                        Hud (scene/Hud.h, with the buff corner of scene/BuffButtons.h and the
//                                 hit-point panels), the feature popups, RankingPopup, BossResultPopup,
//                                 AwayPopup (scene/AwayPanel.h), FadeCurtain, UserNamePopup
//                                 (scene/RankingPanel.h), the message popups (scene/MessagePopups.h),
//                                 SleepScreen
#pragma once

#include "scene/PlatformServices.h"

namespace engine {
class Scene;
}

struct MainSceneOptions {
    bool isAutoSave = true;     // the player record and the buff state save themselves periodically
    float saveDelay = 10.0f;    // seconds between periodic saves: at most ten seconds of play are lost
    float bossMaxTime = 30.0f;  // seconds to kill the boss
};

void BuildMainScene(engine::Scene& scene, const PlatformServices& services, const MainSceneOptions& options = {});
