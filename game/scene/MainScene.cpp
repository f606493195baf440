#include "scene/MainScene.h"

#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "battle/MonsterHPUI.h"
#include "battle/PlayerControl.h"
#include "data/GameDataBase.h"
#include "features/BuffManager.h"
#include "features/EffectManager.h"
#include "player/UserDataManager.h"
#include "scene/BuffButtons.h"
#include "scene/CameraPiece.h"
#include "scene/CharacterPiece.h"
#include "scene/Content.h"
#include "scene/Hud.h"
#include "scene/MessagePopups.h"
#include "scene/MonsterPiece.h"
#include "scene/Sound.h"
#include "ui/PopupEscape.h"
#include "ui/UIManager.h"

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Build.h"

#include <string>

namespace {


std::vector<engine::Ref<engine::GameObject>> BuildEnvironments(engine::Scene& scene) {
    engine::GameObject& root = scene.CreateGameObject("Backgrounds");
    std::vector<engine::Ref<engine::GameObject>> envs;
    for (int i = 0; i <= 8; ++i) {
        engine::GameObject& env = scene.CreateGameObject("Env" + std::to_string(i), &root.transform());
        env.SetLayer(engine::LayerMask::NameToLayer("BG"));
        env.SetActive(false);
        envs.emplace_back(&env);
    }
    return envs;
}

}  // namespace

void BuildMainScene(engine::Scene& scene, const MainSceneOptions& options) {
    GameDataBase& db = scene.CreateGameObject("GameDataBase").AddComponent<GameDataBase>();
    FillGameDataBase(db);
    UserDataManager& user = scene.CreateGameObject("UserDataManager").AddComponent<UserDataManager>();
    user.isAutoSave = options.isAutoSave;
    user.saveDelay = options.saveDelay;
    BuffManager& buffs = scene.CreateGameObject("BuffManager").AddComponent<BuffManager>();
    buffs.isAutoSave = options.isAutoSave;
    buffs.saveDelay = options.saveDelay;
    BuildSoundManager(scene);
    EffectManager& look = scene.CreateGameObject("EffectManager").AddComponent<EffectManager>();
    UIManager& ui = scene.CreateGameObject("UIManager").AddComponent<UIManager>();
    GameManager& game = scene.CreateGameObject("GameManager").AddComponent<GameManager>();

    // The battlefield (the camera follows the character: below, once both exist).
    game.BG_Envis = BuildEnvironments(scene);
    engine::GameObject& fever = scene.CreateGameObject("FeverEffect");
    fever.SetLayer(engine::LayerMask::NameToLayer("FEVER_EFFECT"));
    fever.SetActive(false);
    look.feverEffect = &fever;

    game.bgmClip = engine::Resources::Acquire<engine::AudioClip>(BATTLE_MUSIC);
    if (!game.bgmClip) engine::Log::Error("BuildMainScene: no battle music at \"{}\"", BATTLE_MUSIC);

    // The interface.
    engine::GameObject& canvas = engine::ui::MakeCanvas(scene, "Canvas");
    engine::GameObject& hud = BuildHud(canvas, ui);
    MonsterPiece monster = BuildMonster(scene, hud, ui);
    monster.monster->bossMaxTime = options.bossMaxTime;
    monster.monster->bossCurTime = options.bossMaxTime;
    ui.monsterHPUI = monster.monsterHPUI;
    ui.bossHPUI = monster.bossHPUI;
    game.monster = monster.monster;
    PlayerControl& player = BuildCharacter(scene, game, monster.monster);
    CameraPiece rig = BuildCamera(scene, hud, player.transform());
    ui.mainCam = rig.camera;
    look.mainCam = rig.camera;
    BuildBuffButtons(hud, ui);
    BuildBossResultPopup(canvas, ui);
    BuildMessagePopups(canvas);
    BuildScreenCovers(canvas, ui);
    canvas.AddComponent<PopupEscape>();
}
