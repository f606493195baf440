// The cloud copy of the progress, owned by the stage flow: saving it to the games service's saved
// game "cloudGameData" and loading it back (online/CloudSaveData.h says what the copy holds).
//
// Save: the loading message "서버 저장중." (its backdrop after 0.3 s); open the saved game; commit
// the copy with its played time; "저장성공." or "Error Saving  " + the status name in red.
// Load: the loading message "데이터 로드중."; the battle pauses; open; read; then, only when the copy
// reads (both its parts): the record, the missions, the copy's played time and the next load's
// moment (now + 5 h) are stored in one transaction with the record's backup (the local record
// before the load); "불러오기 성공." and, when it closes, the scene reloads from what was stored.
// Any failure (the service's, an empty saved game, a copy that does not read, a store that refuses)
// shows "Error Loading" + a status name in red, resumes the battle and changes nothing local: the
// cool-down too starts only with a load that worked.
// One transfer at a time: a second save or load asked while one runs is refused with a notice.
#include "battle/GameManager.h"

#include "core/GameDataConfig.h"
#include "features/mission/MissionManager.h"
#include "online/CloudSaveData.h"
#include "online/PlayedTime.h"
#include "player/UserDataManager.h"
#include "player/UserInfo.h"
#include "ui/Messages.h"

#include "engine/log/Log.h"
#include "engine/store/KeyValueStore.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char BUSY_TEXT[] = "클라우드 저장 또는 불러오기가 진행 중입니다.";

std::string StatusName(engine::SavedGameStatus status) { return std::string(engine::ToString(status)); }

}  // namespace

void GameManager::SaveCloudData() {
    if (isCloudBusy()) {
        engine::Log::Warning("GameManager: a cloud save or load is under way; this save is refused");
        ShowErrorNotice(BUSY_TEXT);
        return;
    }
    ShowLoadingMessage("서버 저장중.", 0.3f);
    cloudState_ = CloudState::Saving;
    engine::Ref<GameManager> self = this;
    auto opened = [self](engine::SavedGameStatus status, engine::SavedGame metadata) {
        if (GameManager* manager = self.get()) manager->OnFileOpenToSave(status, std::move(metadata));
    };
    if (cloudSave) cloudSave->Open(m_saveFileName, std::move(opened));
    else opened(engine::SavedGameStatus::AuthenticationError, {.name = m_saveFileName});
}

void GameManager::OnFileOpenToSave(engine::SavedGameStatus status, engine::SavedGame metadata) {
    if (status != engine::SavedGameStatus::Success || !cloudSave) {
        engine::Log::Warning("Error opening Saved Game{}", StatusName(status));
        ShowErrorNotice("Error Saving  " + StatusName(status), 0.0f);
        CloseLoadingMessage();
        cloudState_ = CloudState::Idle;
        return;
    }
    const CloudSaveData copy{.userData = UserDataManager::instance().GetStringData(),
                             .missionData = MissionManager::instance().GetStringData()};
    engine::Ref<GameManager> self = this;
    cloudSave->Commit(metadata, StringToBytes(copy.ToJson()), PlayedTime::TotalMs(),
                      [self](engine::SavedGameStatus done, engine::SavedGame kept) {
                          if (GameManager* manager = self.get()) manager->OnGameSave(done, std::move(kept));
                      });
}

void GameManager::OnGameSave(engine::SavedGameStatus status, engine::SavedGame) {
    CloseLoadingMessage();
    cloudState_ = CloudState::Idle;
    if (status == engine::SavedGameStatus::Success) {
        ShowNotice("저장성공.");
        return;
    }
    engine::Log::Warning("Error Saving {}", StatusName(status));
    ShowErrorNotice("Error Saving  " + StatusName(status), 0.0f);
}

void GameManager::LoadCloudData(std::function<void(bool)> loaded) {
    if (isCloudBusy()) {
        engine::Log::Warning("GameManager: a cloud save or load is under way; this load is refused");
        ShowErrorNotice(BUSY_TEXT);
        if (loaded) loaded(false);
        return;
    }
    ShowLoadingMessage("데이터 로드중.", 0.3f);
    isGamePause = true;
    cloudState_ = CloudState::Loading;
    cloudLoaded_ = std::move(loaded);
    engine::Ref<GameManager> self = this;
    auto opened = [self](engine::SavedGameStatus status, engine::SavedGame metadata) {
        if (GameManager* manager = self.get()) manager->OnFileOpenToLoad(status, std::move(metadata));
    };
    if (cloudSave) cloudSave->Open(m_saveFileName, std::move(opened));
    else opened(engine::SavedGameStatus::AuthenticationError, {.name = m_saveFileName});
}

void GameManager::OnFileOpenToLoad(engine::SavedGameStatus status, engine::SavedGame metadata) {
    if (status != engine::SavedGameStatus::Success || !cloudSave) {
        engine::Log::Warning("Error opening Saved Game{}", StatusName(status));
        CloseLoadingMessage();
        FailCloudLoad(StatusName(status));
        return;
    }
    cloudPlayedTimeMs_ = metadata.playedTimeMs;
    engine::Ref<GameManager> self = this;
    cloudSave->Read(metadata, [self](engine::SavedGameStatus done, std::string bytes) {
        if (GameManager* manager = self.get()) manager->OnGameLoad(done, std::move(bytes));
    });
}

void GameManager::OnGameLoad(engine::SavedGameStatus status, std::string bytes) {
    CloseLoadingMessage();
    if (status != engine::SavedGameStatus::Success) return FailCloudLoad(StatusName(status));
    const std::string text = BytesToString(bytes);
    if (text.empty()) {
        engine::Log::Warning("GameManager: the saved game \"{}\" is empty: nothing to load", m_saveFileName);
        return FailCloudLoad("EmptySavedGame");
    }
    const CloudCopyRead copy = ReadCloudCopy(text);
    if (!copy.ok) {
        engine::Log::Error("GameManager: the cloud copy is not loaded: {}; nothing on this device changed", copy.why);
        return FailCloudLoad(StatusName(engine::SavedGameStatus::BadInputError));
    }

    // The local progress, kept to be put back should the store refuse the copy.
    UserDataManager& user = UserDataManager::instance();
    MissionManager& missions = MissionManager::instance();
    const std::string localRecord = user.GetStringData();
    const std::string localMissions = missions.GetStringData();
    if (!user.LoadDataFromString(copy.data.userData) || !missions.LoadDataFromString(copy.data.missionData)) {
        user.LoadDataFromString(localRecord);
        missions.LoadDataFromString(localMissions);
        return FailCloudLoad(StatusName(engine::SavedGameStatus::BadInputError));
    }
    const std::string missionText = missions.GetStringData();
    const std::string nextLoad = std::to_string(CloudCoolDown::NowTicks() + CloudCoolDown::LIMIT_TICKS);
    const std::string played = std::to_string(std::max(0LL, cloudPlayedTimeMs_));
    const engine::KeyValueStore::TextEntry alongside[] = {
        {GameDataConfig::MISSION_KEY, missionText}, {CloudCoolDown::KEY, nextLoad}, {PlayedTime::KEY, played}};
    bool undone = false;
    const bool stored = user.SaveDataWith(alongside, [&] {
        undone = true;
        user.LoadDataFromString(localRecord);
        missions.LoadDataFromString(localMissions);
    });
    if (!stored) {
        engine::Log::Error("GameManager: the store refused the cloud copy; the progress on this device stays as it was");
        if (!undone) {
            user.LoadDataFromString(localRecord);
            missions.LoadDataFromString(localMissions);
        }
        return FailCloudLoad(StatusName(engine::SavedGameStatus::InternalError));
    }
    PlayedTime::Restart();
    engine::Log::Info("GameManager: the cloud copy is loaded ({} ms played)", cloudPlayedTimeMs_);
    engine::Ref<GameManager> self = this;
    ShowNotice("불러오기 성공.", [self] {
        if (GameManager* manager = self.get()) manager->ReloadScene();
    });
    // The battle stays paused and the transfer counts as running until the scene reloads.
    if (auto loaded = std::move(cloudLoaded_)) loaded(true);
}

void GameManager::FailCloudLoad(std::string_view statusName) {
    isGamePause = false;
    engine::Log::Warning("Error Loading {}", statusName);
    ShowErrorNotice("Error Loading" + std::string(statusName), 0.0f);
    cloudState_ = CloudState::Idle;
    if (auto loaded = std::move(cloudLoaded_)) loaded(false);
}
