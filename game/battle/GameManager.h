// The battle loop of the main scene (SingletonMono). It sets up the saved stage (label, background,
// monster row), starts it behind the fade, pays the gold of kills, hands out loot, counts ordinary
// kills towards the boss, lets the player challenge or flee the boss, reports a boss kill to the boss
// result popup and moves between stages by saving the new index and reloading the scene.
//
// A game has 80 stages, indices 0..79 (stage number = index + 1). Every stage change goes through
// GotoStage: the index is saved, the screen fades out, the scene reloads and the new controller's
// start-up sets up the stage from the record.
//
// Start-up (once before the first frame, after every popup has hidden itself):
//   screen kept awake; 1920x1080 full screen asked of the platform; the record; StageSetting of the
//   saved stage; the character's stats; KillMonster on "MonsterDie" and AddMoney on "AddMoney";
//   the hosted-database sign-in (FireBaseManager), whose completion OnCompleteAuth starts the stage
//   (with a stored id, inside the start-up); the games service (configured, then asked to sign
//   in; the outcome is only logged).
//
// Battle points: the average damage's decimal text s of n digits; p = s for n <= 6, else its first
// six digits + n x 1 000 000; plus the kill total / 7.
#pragma once

#include "core/BigInteger.h"
#include "core/SingletonMono.h"
#include "online/DatabaseClient.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/services/CloudSave.h"
#include "engine/services/GamesService.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}
class EventArgs;
class Monster;
class PlayerControl;
class UserDataManager;

class GameManager : public SingletonMono<GameManager> {
public:
    static constexpr int LAST_STAGE_INDEX = 79;

    engine::AudioClipPtr bgmClip;                       // set in the scene: the battle music
    engine::Ref<Monster> monster;                       // the scene's one monster
    engine::Ref<PlayerControl> player;                  // set in the scene
    // Set in the scene: handed to FireBaseManager (which outlives the scene and keeps this run's
    // sign-in) before its sign-in; it makes its client once, at the first.
    DatabaseClientFactory databaseClient;
    std::shared_ptr<engine::GamesService> gamesService;  // set in the scene; none: nobody signs in
    std::shared_ptr<engine::CloudSave> cloudSave;        // set in the scene: the saved game of the cloud copy
    std::vector<engine::Ref<engine::GameObject>> BG_Envis;   // set in the scene: 9 or more, inactive
    bool isGamePause = false;                           // freezes the character's attack cycle

    void StageSetting(int index);
    void StageStart();
    void TryBossMob();
    // The HUD's artifact button: the artifact popup after the first rebirth; before it, an alert
    // that says how to get there.
    void TryShowAtifactor();
    void RunAwayBoss();
    void NextMonster(const BigInteger& money);
    void GotoStage(int index);
    void ReloadScene();
    void KillMonster(const EventArgs& eventArgs);
    void AddMoney(const EventArgs& eventArgs);
    void LootItem(int index);
    int GetBattlePoint();
    static int BattlePointOf(const BigInteger& averageDamage, int killCount);

    void OnCompleteAuth(bool isSuccess);
    void SetPlayGamesPlatform();
    bool CheckPlayGamesPlatformLogin();
    void LoginPlayGames(std::function<void(bool)> callback);
    void LogoutPlayGames();

    // The cloud copy of the progress (battle/GameManagerCloud.cpp): the record and the missions in
    // the saved game "cloudGameData" of the games service.
    static constexpr char m_saveFileName[] = "cloudGameData";
    void SaveCloudData();
    // `loaded(true)` runs once the copy is in place (the scene then reloads behind the success
    // notice), `loaded(false)` when it failed or was refused and nothing local changed.
    void LoadCloudData(std::function<void(bool)> loaded = {});
    // A cloud save or load is under way (a second one is refused until it ends).
    bool isCloudBusy() const { return cloudState_ != CloudState::Idle; }
    void OnFileOpenToSave(engine::SavedGameStatus status, engine::SavedGame metadata);
    void OnGameSave(engine::SavedGameStatus status, engine::SavedGame metadata);
    void OnFileOpenToLoad(engine::SavedGameStatus status, engine::SavedGame metadata);
    void OnGameLoad(engine::SavedGameStatus status, std::string bytes);
    static std::string StringToBytes(std::string_view text) { return std::string(text); }
    static std::string BytesToString(std::string_view bytes) { return std::string(bytes); }

    // The stage has been started (StageStart ran) in this scene.
    bool stageStarted() const { return stageStarted_; }

protected:
    void Awake() override;
    void Start() override;       // the start-up
    void OnDestroy() override;

    // FireBaseManager::onSignedInAnew of the game: the new id into the record, the name again.
    static void RestoreRankEntry(std::function<void()> resume);
    static void RegisterNameAgain(const std::string& name, std::function<void()> resume);

private:
    void VersionCheck(int version);
    void FailCloudLoad(std::string_view statusName);

    enum class CloudState { Idle, Saving, Loading };
    CloudState cloudState_ = CloudState::Idle;
    long long cloudPlayedTimeMs_ = 0;              // the loading copy's played time
    std::function<void(bool)> cloudLoaded_;

    UserDataManager* userInfo = nullptr;
    const std::array<std::string, 3> categoryArr{"sword", "armor", "accessory"};
    bool subscribed_ = false;
    bool stageStarted_ = false;
};
