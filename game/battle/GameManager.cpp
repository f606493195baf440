#include "battle/GameManager.h"

#include "battle/Monster.h"
#include "battle/PlayerControl.h"
#include "core/EventHandler.h"
#include "core/EventUtil.h"
#include "core/GameDataConfig.h"
#include "core/GameEvent.h"
#include "core/Buff.h"
#include "data/GameDataBase.h"
#include "features/BuffManager.h"
#include "online/FireBaseManager.h"
#include "player/UserDataManager.h"
#include "ui/Messages.h"
#include "ui/SoundManager.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"

#include <algorithm>
#include <climits>

void GameManager::Awake() {
    if (!monster) monster = engine::Object::FindObjectOfType<Monster>(true);
}

void GameManager::Start() {
    engine::Backend& platform = engine::Engine::current().backend();
    platform.SetScreenSleep(false);
    platform.SetResolution(1920, 1080, true);
    userInfo = &UserDataManager::instance();
    StageSetting(userInfo->currentStageIndex());
    if (player) player->UpdatePlayerProperty();
    EventUtil::AddListener(GameEvent::MONSTER_KILL, EventHandler::Of<&GameManager::KillMonster>(this));
    EventUtil::AddListener(GameEvent::ADD_MONEY, EventHandler::Of<&GameManager::AddMoney>(this));
    subscribed_ = true;
    FireBaseManager& firebase = FireBaseManager::instance();
    if (!firebase.isInit) firebase.clientFactory = databaseClient;
    engine::Ref<GameManager> self = this;
    firebase.onCompleteInit = [self](bool isSuccess) {
        if (GameManager* manager = self.get()) manager->OnCompleteAuth(isSuccess);
    };
    firebase.onSignedInAnew = [](std::function<void()> resume) { RestoreRankEntry(std::move(resume)); };
    firebase.FireBaseInit(userInfo->userInfo().userID);
    SetPlayGamesPlatform();
}

void GameManager::OnDestroy() {
    SingletonMono<GameManager>::OnDestroy();
    if (subscribed_) {
        EventUtil::RemoveListener(GameEvent::MONSTER_KILL, EventHandler::Of<&GameManager::KillMonster>(this));
        EventUtil::RemoveListener(GameEvent::ADD_MONEY, EventHandler::Of<&GameManager::AddMoney>(this));
        subscribed_ = false;
    }
}

void GameManager::OnCompleteAuth(bool isSuccess) {
    engine::Log::Info("OnCompleteAuth {0}", isSuccess ? "True" : "False");
    UserDataManager& user = userInfo ? *userInfo : UserDataManager::instance();
    FireBaseManager& firebase = FireBaseManager::instance();
    if (isSuccess) {
        user.userInfo().userID = firebase.userID();
        UIManager& ui = UIManager::instance();
        if (user.userInfo().userName.empty() && ui.userNamePopup) {
            ui.ShowUserNameInputPopup();
        } else if (user.userInfo().userName.empty()) {
            // A build without the name popup would wait for a name forever: play on without one.
            engine::Log::Warning("GameManager: no name popup in this scene; the stage starts without a name");
            StageStart();
        } else {
            firebase.UpdateScore(GetBattlePoint(), user.GetRebirthCount(), nullptr);
            StageStart();
        }
    } else {
        StageStart();
    }
    engine::Ref<GameManager> self = this;
    firebase.GetVersion([self](int version) {
        if (GameManager* manager = self.get()) manager->VersionCheck(version);
    });
}

void GameManager::VersionCheck(int version) {
    const GameDataConfig* config = GameDataConfig::instance();
    if (!config || config->gameVersion >= version) return;
    const std::string url = config->updateURL;
    QueueAlert("클라이언트를 업데이트 해주세요.", {}, [url] {
        engine::Engine& engine = engine::Engine::current();
        if (!url.empty()) engine.backend().OpenURL(url);
        engine.Quit();
    }, "업데이트");
}

// After a sign-in anew (the kept one was refused: another server, a store set up afresh): the new
// id goes into the record, and unless its entry already holds the player's name (the kept sign-in
// of this player, taken again), the name is registered again under it when it is free there; a name another player holds on this server is asked for again (the name popup, over the
// battle, which goes on).
void GameManager::RestoreRankEntry(std::function<void()> resume) {
    if (!UserDataManager::IsCreated()) {
        resume();
        return;
    }
    UserDataManager& user = UserDataManager::instance();
    FireBaseManager& firebase = FireBaseManager::instance();
    user.userInfo().userID = firebase.userID();
    user.SaveData();
    const std::string name = user.userInfo().userName;
    if (name.empty()) {
        resume();
        return;
    }
    firebase.GetOwnEntry([name, resume](std::optional<Rank> entry) {
        // The sign-in is the player's own from before: their entry holds their name already.
        if (entry && entry->username == name) {
            resume();
            return;
        }
        RegisterNameAgain(name, resume);
    });
}

void GameManager::RegisterNameAgain(const std::string& name, std::function<void()> resume) {
    FireBaseManager::instance().CheckRegistedName(name, [name, resume](int count) {
        if (count == 0) {
            FireBaseManager::instance().RegistName(name, [resume](bool ok) {
                engine::Log::Info("GameManager: the name registered again under the new sign-in: {}", ok ? "yes" : "no");
                resume();
            });
            return;
        }
        if (count > 0 && UserDataManager::IsCreated()) {
            engine::Log::Warning("GameManager: the name \"{}\" belongs to another player here; asking for a name", name);
            UserDataManager& u = UserDataManager::instance();
            u.userInfo().userName.clear();
            u.SaveData();
            if (UIManager::IsCreated() && UIManager::instance().userNamePopup) UIManager::instance().ShowUserNameInputPopup();
        }
        resume();
    });
}

// The games service (saved games for the cloud copy): one call each. Without a service nobody is
// signed in and a sign-in reports failure at once. At start-up it is configured and asked to sign
// the player in (a kept account signs in silently; else its prompt may show); the outcome is only
// logged: the options panel asks again when the player wants the cloud.
void GameManager::SetPlayGamesPlatform() {
    if (!gamesService) {
        engine::Log::Info("Games service: not available in this build");
        return;
    }
    gamesService->Activate();
    gamesService->SignIn([](bool ok) { engine::Log::Info("Games service sign-in at start: {}", ok ? "signed in" : "not signed in"); });
}

bool GameManager::CheckPlayGamesPlatformLogin() { return gamesService && gamesService->isSignedIn(); }

void GameManager::LoginPlayGames(std::function<void(bool)> callback) {
    if (gamesService) gamesService->SignIn(std::move(callback));
    else if (callback) callback(false);
}

void GameManager::LogoutPlayGames() {
    if (gamesService) gamesService->SignOut();
}

void GameManager::StageSetting(int index) {
    index = std::min(index, LAST_STAGE_INDEX);
    if (index < 0) {
        engine::Log::Warning("GameManager: stage index {} is out of range; playing stage index 0", index);
        index = 0;
    }
    UIManager::instance().UpdateStageLabel(index);
    const std::size_t env = static_cast<std::size_t>(index / 10 + 1);
    if (env < BG_Envis.size() && BG_Envis[env]) {
        BG_Envis[env]->SetActive(true);
    } else {
        engine::Log::Error("GameManager: the scene has no background environment {}", env);
    }
    if (monster) monster->SetMonster(GameDataBase::instance().GetMonsterAtStage(index + 1));
}

void GameManager::StageStart() {
    stageStarted_ = true;
    engine::Ref<Monster> target = monster;
    UIManager::instance().FadeIn([target] {
        if (target) target->SpawnMonster(false);
    });
    SoundManager::instance().PlayBGM(bgmClip);
}

void GameManager::TryShowAtifactor() {
    if (UserDataManager::instance().GetRebirthCount() >= 1) {
        UIManager::instance().ShowArtifactPopup();
        return;
    }
    QueueAlert("유물 메뉴는 환생후 이용가능합니다.\n환생은 2-10 스테이지 클리어후, \n [내정보]의 \"환생\" 버튼으로 가능합니다.", "알림");
}

void GameManager::TryBossMob() {
    if (monster && !monster->isBossMob) monster->SpawnMonster(true);
}

void GameManager::RunAwayBoss() {
    if (!monster || !monster->isBossMob) return;
    UIManager::instance().SetKillMonsterCount(0);
    monster->SpawnMonster(false);
}

void GameManager::NextMonster(const BigInteger& money) {
    UIManager::instance().AddMoney(money, false);
    if (monster) monster->SpawnMonster(false);
}

void GameManager::GotoStage(int index) {
    UserDataManager& user = userInfo ? *userInfo : UserDataManager::instance();
    user.SetCurrentStageIndex(std::clamp(index, 0, LAST_STAGE_INDEX));
    ReloadScene();
}

void GameManager::ReloadScene() {
    UIManager::instance().FadeOut([] { engine::SceneManager::ReloadScene(); });
}

void GameManager::KillMonster(const EventArgs& eventArgs) {
    const bool boss = eventArgs.Get<bool>(0);
    const BigInteger& gold = eventArgs.Get<BigInteger>(1);
    const int grade = eventArgs.Get<int>(2);
    UserDataManager& user = userInfo ? *userInfo : UserDataManager::instance();
    user.AddMonsterKill();
    // The record keeps the battle points of the latest kill: a save stores them, and the rebirth's
    // coins and the ranking read them from the record.
    user.SetBattlePoint(GetBattlePoint());
    LootItem(grade);
    UIManager& ui = UIManager::instance();
    if (boss) {
        const int current = user.currentStageIndex();
        // The result credits the gold and the rubies; one save stores them with the clear.
        ui.ShowBossResultPopup(gold, current >= user.bestClearStageIndex());
        if (user.lastClearStageIndex() < current + 1) {
            user.SetLastClearStageIndex(current + 1);
        } else {
            user.SaveData();
        }
        ui.SetKillMonsterCount(0);
        return;
    }
    ui.SetKillMonsterCount(ui.killMonsterCount() + 1);
    NextMonster(gold);
}

void GameManager::AddMoney(const EventArgs& eventArgs) {
    UIManager::instance().AddMoney(eventArgs.Get<BigInteger>(0), BuffManager::instance().isActiveBuff(Buff::FEVER));
}

void GameManager::LootItem(int index) {
    if (index < 1 || index > 10) return;
    const std::string& category = categoryArr[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(categoryArr.size())))];
    if (const ItemDB* row = GameDataBase::instance().RootingItem(category, index)) {
        UIManager::instance().UpadteLootLog(*row);
    } else {
        engine::Log::Error("GameManager: the item table has no {} of loot grade {}; nothing drops", category, index);
    }
}

int GameManager::BattlePointOf(const BigInteger& averageDamage, int killCount) {
    const std::string s = averageDamage.ToString();
    const int n = static_cast<int>(s.size());
    long long p = 0;
    if (n <= 6) {
        p = std::stoll(s);
    } else {
        p = std::stoll(s.substr(0, 6)) + static_cast<long long>(n) * 1000000LL;
    }
    const long long total = p + killCount / 7;
    // Battle points are a 32-bit score: a number of more than two thousand digits stays at the top.
    return static_cast<int>(std::clamp<long long>(total, INT32_MIN, INT32_MAX));
}

int GameManager::GetBattlePoint() {
    UserDataManager& user = userInfo ? *userInfo : UserDataManager::instance();
    const BigInteger average = player ? player->GetAverageDmg() : BigInteger(0);
    return BattlePointOf(average, user.GetMonsterKillCount());
}
