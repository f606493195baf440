/*
 * Puts the whole game scene together: the data and manager objects first, then the battlefield,
 * then the canvas with everything on it. The order follows what each step needs: the HUD writes
 * into UIManager, the monster is built with the HUD, the character with the monster, and the
 * camera with the character. Services and options from the caller are passed on to the managers
 * and popups that use them. A last pass over the canvas children fixes what lies on top. While the
 * game runs, BossFraming moves the camera back for a boss.
 */
#include "scene/MainScene.h"

#include "battle/BossResultPopup.h"
#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "battle/MonsterHPUI.h"
#include "battle/PlayerControl.h"
#include "camera/ThirdPersonCamera.h"
#include "data/GameDataBase.h"
#include "features/BuffManager.h"
#include "features/EffectManager.h"
#include "features/mission/MissionManager.h"
#include "features/upgrade/UpgradeManager.h"
#include "online/PlayedTime.h"
#include "player/UserDataManager.h"
#include "scene/ArtifactPanel.h"
#include "scene/AwayPanel.h"
#include "scene/Backgrounds.h"
#include "scene/BuffButtons.h"
#include "scene/CameraPiece.h"
#include "scene/CharacterPiece.h"
#include "scene/Content.h"
#include "scene/GachaPanels.h"
#include "scene/Hud.h"
#include "scene/InventoryPanel.h"
#include "scene/MenuButtons.h"
#include "scene/MissionPanel.h"
#include "scene/MessagePopups.h"
#include "scene/MyInfoPanel.h"
#include "scene/MonsterPiece.h"
#include "scene/OptionPanel.h"
#include "scene/RankingPanel.h"
#include "scene/Sound.h"
#include "scene/StagePanel.h"
#include "scene/UpgradePanel.h"
#include "online/UserNamePopup.h"
#include "ui/AlertPopup.h"
#include "ui/LoadingPopup.h"
#include "ui/NotiPopup.h"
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

#include <algorithm>
#include <string>

namespace {

// A boss is three times the size of its kind: while it fights, the camera steps back so the whole
// boss is in view, and comes back to the player's zoom after the fight.
class BossFraming : public engine::Behaviour {
public:
    engine::Ref<ThirdPersonCamera> camera;
    engine::Ref<Monster> monster;
    float bossDistance = 6.8f;

protected:
    void Update() override {
        if (!camera || !monster) return;
        // A boss that is switched off counts as gone, so the camera also returns when the monster
        // object is inactive. The next test lets only a change through, which keeps this from
        // setting the distance every frame.
        const bool boss = monster->isBossMob && monster->gameObject().activeSelf();
        if (boss == framing_) return;
        framing_ = boss;
        if (boss) {
            // The camera steps back but not forward: a zoom of 5 becomes 6.8 and returns to 5,
            // while a zoom of 8 stays 8. playerDistance_ is read just in the other branch, which
            // cannot run before this one has saved a value.
            playerDistance_ = camera->cameraDistance();
            camera->SetCameraDistance(std::max(playerDistance_, bossDistance));
        } else {
            camera->SetCameraDistance(playerDistance_);
        }
    }

private:
    bool framing_ = false;
    float playerDistance_ = 0.0f;
};

}  // namespace

void BuildMainScene(engine::Scene& scene, const PlatformServices& services, const MainSceneOptions& options) {
    GameDataBase& db = scene.CreateGameObject("GameDataBase").AddComponent<GameDataBase>();
    FillGameDataBase(db);
    UserDataManager& user = scene.CreateGameObject("UserDataManager").AddComponent<UserDataManager>();
    // Settings are assigned after AddComponent, so code that runs inside AddComponent sees their
    // defaults and not these values.
    user.isAutoSave = options.isAutoSave;
    user.saveDelay = options.saveDelay;
    user.wallClock = services.wallClock;
    BuffManager& buffs = scene.CreateGameObject("BuffManager").AddComponent<BuffManager>();
    buffs.isAutoSave = options.isAutoSave;
    buffs.saveDelay = options.saveDelay;
    BuildSoundManager(scene);
    EffectManager& look = scene.CreateGameObject("EffectManager").AddComponent<EffectManager>();
    UIManager& ui = scene.CreateGameObject("UIManager").AddComponent<UIManager>();
    GameManager& game = scene.CreateGameObject("GameManager").AddComponent<GameManager>();
    game.gamesService = services.gamesService;
    game.cloudSave = services.cloudSave;
    game.databaseClient = services.databaseClient;
    game.gameObject().AddComponent<PlayedTime>();
    scene.CreateGameObject("UpgradeManager").AddComponent<UpgradeManager>();
    MissionManager& missions = scene.CreateGameObject("MissionManager").AddComponent<MissionManager>();
    // A mission table that fails to load leaves missionDB as it was, and building goes on.
    if (auto* table = engine::Resources::Load<engine::TextAsset>(contentpath::MISSION_DB)) missions.missionDB = table->text;
    missions.isAutoSave = options.isAutoSave;

    // The battlefield (the camera follows the character: below, once both exist).
    for (engine::GameObject* env : BuildBackgrounds(scene)) game.BG_Envis.emplace_back(env);
    look.feverEffect = &BuildFeverEffect(scene);

    game.bgmClip = engine::Resources::Acquire<engine::AudioClip>(BATTLE_MUSIC);
    if (!game.bgmClip) engine::Log::Error("BuildMainScene: no battle music at \"{}\"", BATTLE_MUSIC);

    // The interface.
    engine::GameObject& canvas = engine::ui::MakeCanvas(scene, "Canvas");
    engine::GameObject& hud = BuildHud(canvas, ui);
    MonsterPiece monster = BuildMonster(scene, hud, ui);
    // Limit and remaining time get the same value, so the boss timer starts full.
    monster.monster->bossMaxTime = options.bossMaxTime;
    monster.monster->bossCurTime = options.bossMaxTime;
    ui.monsterHPUI = monster.monsterHPUI;
    ui.bossHPUI = monster.bossHPUI;
    game.monster = monster.monster;
    PlayerControl& player = BuildCharacter(scene, game, monster.monster);
    CameraPiece rig = BuildCamera(scene, hud, player.transform());
    rig.camera->backgroundColor = FEVER_CLEAR_COLOR;   // the fever's solid clear
    // The framing sits on the camera's object, not the monster's, so it is not switched off along
    // with the monster it watches.
    BossFraming& framing = rig.camera->gameObject().AddComponent<BossFraming>();
    framing.camera = rig.tpCamera;
    framing.monster = monster.monster;
    ui.mainCam = rig.camera;
    look.mainCam = rig.camera;
    BuildBuffButtons(hud, ui);
    BuildInventoryButton(hud, ui);
    BuildMenuButtons(hud, ui);
    BuildStageButton(hud, ui);
    BuildOptionButton(hud, ui);
    BuildMyInfoButton(hud, ui);
    BuildRankButton(hud, ui);
    BuildMissionButton(hud, ui);
    BuildArtifactButton(hud, ui);
    // The buttons above went under the HUD and the popups from here go under the canvas, so a
    // popup covers the HUD with all its buttons. Among popups, the one built later lies over the
    // earlier.
    BuildInventoryPopup(canvas, ui);
    BuildUpgradePopup(canvas, ui);
    BuildGachaPopups(canvas, ui);
    BuildStagePopup(canvas, ui);
    BuildOptionPopup(canvas, ui, services.gamesService);
    BuildMyInfoPopup(canvas, ui);
    BuildRankingPopup(canvas, ui);
    BuildMissionPopup(canvas, ui);
    BuildArtifactPopup(canvas, ui);
    BuildBossResultPopup(canvas, ui).rewardedVideo = services.rewardedVideo;
    BuildAway(scene, canvas, user, services.wallClock);
    MessagePopups messages = BuildMessagePopups(canvas);
    BuildScreenCovers(canvas, ui);
    // Over the fade curtain: the name popup (a first start asks for the name before the battle
    // shows) and, over it, the messages it and the start-up give (a taken name, the update alert);
    // the sleep screen stays on top of everything.
    UserNamePopup& namePopup = BuildUserNamePopup(canvas, ui);
    // Each call moves its object to the very end, so the last call wins: from curtain, sleep
    // screen, name popup the order becomes curtain, name popup, loading, alert, noti, sleep
    // screen. Swapping two calls swaps who covers whom.
    namePopup.transform().SetAsLastSibling();
    messages.loading.transform().SetAsLastSibling();
    messages.alert.transform().SetAsLastSibling();
    messages.noti.transform().SetAsLastSibling();
    if (ui.sleepModeScreen) ui.sleepModeScreen->transform().SetAsLastSibling();
    canvas.AddComponent<PopupEscape>().rewardedVideo = services.rewardedVideo;
}
