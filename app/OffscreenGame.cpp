/*
 * Runs the whole game without a window, brings it to a chosen state and writes what it shows to a
 * picture file. Start builds the engine and the scene and prepares the saved record; after that
 * game time passes just while a call here steps frames, at 60 a second. Frame and RunFor do the
 * stepping, and the waits, the name registration and Open are built on them. Open maps a popup's
 * name to the steps a player would take or to direct changes of the record, then lets the tweens
 * settle. The usual order is Start, RegisterName if a database client was given, Open,
 * SavePicture.
 */
#include "app/OffscreenGame.h"

#include "battle/BossResultPopup.h"
#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "core/GameDataConfig.h"
#include "battle/PlayerControl.h"
#include "camera/ThirdPersonCamera.h"
#include "features/away/AwayManager.h"
#include "features/away/AwayPopup.h"
#include "features/gacha/GachaStorePopup.h"
#include "online/FireBaseManager.h"
#include "online/RankingPopup.h"
#include "features/mission/MissionManager.h"
#include "online/CloudSaveData.h"
#include "online/HttpGamesClient.h"
#include "player/UserDataManager.h"
#include "player/UserInfo.h"
#include "scene/MainScene.h"
#include "scene/VideoScreen.h"
#include "server/Backend.h"
#include "ui/GamesSignInPopup.h"
#include "ui/Messages.h"
#include "ui/PopupBase.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiDriver.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDriver.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {

// The feature popups of the HUD, by the name `--open` takes: the field that holds the popup and the
// HUD's own way of opening it.
struct FeaturePopup {
    const char* name;
    // Pointers to members, so the table can be built at compile time, before a UIManager exists.
    // Open applies them to the live instance; an empty reference there means the scene has no such
    // popup.
    engine::Ref<PopupBase> UIManager::*field;
    void (UIManager::*show)();
};
// One row here makes a name known to IsFeaturePopup, Popups and Open together. A branch in Open
// for the same name wins over the row: "artifact" is listed here but opened by its own branch,
// which first prepares the record.
constexpr FeaturePopup kFeaturePopups[] = {
    {"stage", &UIManager::stageSelectPopup, &UIManager::ShowStageSelectPopup},
    {"upgrade", &UIManager::upgradePopup, &UIManager::ShowUpgradePopup},
    {"inventory", &UIManager::inventoryPopup, &UIManager::ShowInventoryPopup},
    {"gacha", &UIManager::gachaPopup, &UIManager::ShowGachaPopup},
    {"myinfo", &UIManager::myInfoPopup, &UIManager::ShowMyInfoPopup},
    {"artifact", &UIManager::artifactPopup, &UIManager::ShowArtifactPopup},
    {"mission", &UIManager::missionPopup, &UIManager::ShowMissionPopup},
    {"name", &UIManager::userNamePopup, &UIManager::ShowUserNameInputPopup},
    {"ranking", &UIManager::rankPopup, &UIManager::ShowRankPopup},
    {"option", &UIManager::optionPopup, &UIManager::ShowOptionPopup},
};

// The artifacts `wear` puts on: the phoenix wings and the dragon.
constexpr int WEAR_WING = 4;
constexpr int WEAR_PET = 8;
// Seconds the picture waits after a popup opens, so its tweens have played.
constexpr double kSettle = 0.6;

}  // namespace

const std::vector<ShotPopup>& OffscreenGame::Popups() {
    // Built on the first call and kept for the life of the process, so callers may hold the
    // reference.
    static const std::vector<ShotPopup> popups = [] {
        // Each name in this list needs a branch of its own in Open. IsPopup accepts whatever is
        // listed, and a name without a branch would run through the feature table, match no row,
        // and Open would still report success.
        std::vector<ShotPopup> p = {
            {"bossresult", "the boss result after a real boss kill (gold, rubies of a first clear, the video's 30x)"},
            {"alert", "the cloud-save warning: a titled two-button alert with a coloured line"},
            {"update", "the update alert: one button"},
            {"notice", "a notice (\"저장성공.\")"},
            {"error", "an error notice, red and shaken (\"아이템이 부족합니다.\")"},
            {"loading", "the loading message with its backdrop (\"데이터 로드중.\")"},
            {"sleep", "the sleep screen"},
            {"video", "the rewarded video screen, a second in"},
            {"upgrade-high", "the upgrade list of a player far on (levels 850, 700 and 801), with gold for more"},
            {"gacha-reveal", "the gacha result of an 11-item sword draw, half revealed"},
            {"option-cloud", "the options of a player signed in to the games service (the game's own server), the next "
                             "cloud load in 3 hours"},
            {"signin", "the games service's sign-in popup after a wrong password"},
            {"cloud-error", "a cloud load with the server gone: \"Error LoadingTimeoutError\" over the options"},
            {"away", "the time away's popup after 3 h 12 min away on the stage played, its gold two thirds counted"},
        };
        for (const FeaturePopup& f : kFeaturePopups) p.push_back({f.name, "the HUD's popups of those names, once the scene has them"});
        return p;
    }();
    return popups;
}

bool OffscreenGame::IsFeaturePopup(std::string_view name) {
    for (const FeaturePopup& f : kFeaturePopups)
        if (name == f.name) return true;
    return false;
}

bool OffscreenGame::IsPopup(std::string_view name) {
    for (const ShotPopup& p : Popups())
        if (name == p.name) return true;
    return false;
}

// Returns null with the reason in error when the options are out of range or the backend cannot be
// made. The options are checked first, so a bad size or stage costs no graphics set-up.
std::unique_ptr<OffscreenGame> OffscreenGame::Start(const OffscreenGameOptions& o, std::string& error) {
    if (o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192) {
        error = fmt::format("the picture size {}x{} is out of range (16 to 8192 pixels a side)", o.width, o.height);
        return nullptr;
    }
    if (o.stage && (*o.stage < 0 || *o.stage > GameManager::LAST_STAGE_INDEX)) {
        error = fmt::format("stage index {} is out of range (0 to {})", *o.stage, GameManager::LAST_STAGE_INDEX);
        return nullptr;
    }
    engine::SdlOptions sdl;
    sdl.offscreen = true;
    sdl.width = o.width;
    sdl.height = o.height;
    sdl.audio = o.audio;
    sdl.resolutionRequests = engine::ResolutionRequests::KeepWindow;
    auto backend = engine::SdlBackend::Create(sdl, error);
    if (!backend) return nullptr;

    std::unique_ptr<OffscreenGame> game(new OffscreenGame());
    // Taken before the backend moves into the engine's options, after which the local pointer is
    // empty. The engine's side owns the backend from then on, so this plain pointer must not be
    // used once engine_ is gone.
    game->backend_ = backend.get();
    // The fixed step of a sixtieth of a second is what the frame counts below rely on: 600 frames
    // are the 10 s named in the error texts, whatever the speed of the machine.
    engine::EngineOptions eo = engine::EngineOptions::Headless(1.0 / 60.0, o.seed);
    eo.backend = std::move(backend);
    game->services_.rewardedVideo = std::make_shared<engine::ScreenRewardedVideo>(GameVideoScreen());
    game->services_.databaseClient = o.databaseClient;
    // A database client is what makes the game online. The flag decides whether frames wait for
    // answers, whether RegisterName has work to do, and whether the player's name may be put
    // straight into the record.
    game->online_ = static_cast<bool>(o.databaseClient);
    game->engine_ = std::make_unique<engine::Engine>(std::move(eo));

    // Asked before the saves further down, which could create the key and make a fresh save look
    // like an old one. ShowMissionsUnderWay uses the answer to leave an existing player's progress
    // alone.
    game->newSave_ = !engine::Prefs::HasKey(GameDataConfig::USER_INFO_KEY);
    const PlatformServices& services = game->services_;
    // The builder holds a reference to the services, so it has to point into the game object on
    // the heap, which outlives this function, and the services must be filled in before the scene
    // is built.
    game->engine_->LoadScene([&services](engine::Scene& scene) { BuildMainScene(scene, services, {.isAutoSave = false}); });
    // The scene is built and awake, its start-up not run yet: the record can still be set up.
    const bool standIn = !o.playerName.empty() && !game->online_;
    // With none of the three asked for, the record is neither changed nor saved here. The name is
    // set directly just for a game without a database; online it goes through the name popup in
    // RegisterName.
    if (o.stage || standIn || o.wear) {
        UserDataManager& user = UserDataManager::instance();
        if (o.wear) {
            // Bought after a rebirth and worn from the start: the phoenix wings and the dragon.
            UserInfo& info = user.userInfo();
            // Raises the count to 1 for a player without a rebirth and keeps a higher one: 0
            // becomes 1, 4 stays 4.
            info.rebirthCount = std::max(info.rebirthCount, 1);
            for (int owned : {WEAR_WING, WEAR_PET}) user.AddBuyedArtifact(owned);
            user.EquipWing(WEAR_WING);
            user.EquipPet(WEAR_PET);
        }
        // A name already in the save is kept; the option fills in for a missing one.
        if (standIn && user.userInfo().userName.empty()) user.userInfo().userName = o.playerName;
        if (o.stage) {
            // A player on a stage has beaten every boss before it: that stage and those before are open.
            user.SetLastClearStageIndex(*o.stage);
            // Set after the last cleared stage, so that the save made here holds both. Without a
            // stage the branch below saves the name and the artifacts instead.
            user.SetCurrentStageIndex(*o.stage);  // saves
        }
        else user.SaveData();
    }
    return game;
}

OffscreenGame::OffscreenGame() = default;
// The order matters. The engine goes first because its scene works with the services, then the
// services let go of their clients, then the server stops, and its folder is deleted last, when
// the server no longer uses it. The folder's path is empty if CloudPanel never ran. A failed
// deletion is ignored through the error code, so the destructor does not throw over it.
OffscreenGame::~OffscreenGame() {
    engine_.reset();
    services_ = {};
    if (cloudServer_) cloudServer_->Stop();
    cloudServer_.reset();
    if (!cloudFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(cloudFolder_, ec);
    }
}

// Online, pending database answers are waited for before the step, up to a limit of 30. Without
// that, game time would run ahead of the network, and waits counted in frames would end before the
// answer came.
void OffscreenGame::Frame() {
    if (online_) FireBaseManager::WaitForAnswers(30.0);
    engine_->Frame();
}

// Steps the given time and then one frame more, so even 0 seconds gives a fresh frame. Online it
// must go through Frame, so that each step waits for the database. The 0.5 rounds to the nearest
// frame: 0.6 s gives 36.5, cut to 36, and with the last one 37 frames.
void OffscreenGame::RunFor(double seconds) {
    if (!online_) {
        if (seconds > 0.0) engine_->RunFor(seconds);
        engine_->Frame();
        return;
    }
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) Frame();
    Frame();
}

// Does nothing offline. Online it waits until the sign-in has either started the stage, in which
// case the given name is not used, or brought up the name popup, which is then filled in as a
// player would do it.
bool OffscreenGame::RegisterName(const std::string& name, std::string& error) {
    if (!online_) return true;
    UIManager& ui = UIManager::instance();
    // The sign-in's outcome: the stage starts, or the name popup asks.
    for (int i = 0; i < 600 && !GameManager::instance().stageStarted() && !(ui.userNamePopup && ui.userNamePopup->isShown()); ++i)
        Frame();
    if (GameManager::instance().stageStarted()) return true;
    if (!ui.userNamePopup || !ui.userNamePopup->isShown()) {
        error = "the game neither started nor asked for a name within 10 s of game time";
        return false;
    }
    engine::InputField* field = engine::ui::FindInputField("Canvas/UserNamePopup/Panel/NameField");
    if (!field || !engine::ui::Click(field->gameObject())) {
        error = "the name popup has no name field to type into";
        return false;
    }
    // TypeText names no field and relies on the click before it. The frames between click, text
    // and button let the game take in one input before the next arrives.
    Frame();
    engine::ui::TypeText(name);
    Frame();
    if (!engine::ui::Click("Canvas/UserNamePopup/Panel/OkButton")) {
        error = "the name popup's button cannot be pressed";
        return false;
    }
    // A refused name is not told apart from a slow one: both let the 600 frames run out, and the
    // stage not having started is the failure.
    for (int i = 0; i < 600 && !GameManager::instance().stageStarted(); ++i) Frame();
    if (!GameManager::instance().stageStarted()) {
        error = fmt::format("the name \"{}\" was not registered (see --verbose)", name);
        return false;
    }
    return true;
}

// Looks before it steps, so a monster already standing costs no frame. 5 seconds are at most 300
// frames. It gives up at once, without waiting, when there is no game manager or no monster
// object.
bool OffscreenGame::WaitForMonster(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
        if (!GameManager::IsCreated() || !GameManager::instance().monster) return false;
        const Monster& m = *GameManager::instance().monster;
        if (m.isMonsterReady && m.gameObject().activeInHierarchy()) return true;
        Frame();
    }
    return false;
}

// An ordinary monster has to stand first, then the boss is called. The frame after the call lets
// the request take effect before the second wait, which could otherwise accept the monster still
// standing. The final check of isBossMob tells the two apart, and it may use the monster because
// the wait has just found one.
bool OffscreenGame::ChallengeBoss(std::string& error) {
    if (!WaitForMonster(5.0)) {
        error = "no monster stood on the battlefield within 5 s of game time";
        return false;
    }
    GameManager::instance().TryBossMob();
    Frame();
    if (!WaitForMonster(5.0) || !GameManager::instance().monster->isBossMob) {
        error = "the boss did not come out within 5 s of game time";
        return false;
    }
    return true;
}

// Names with special preparation have their own branch; the rest fall through to the feature
// table. A branch that fails fills in error and returns false, and what it has changed in the
// record or the services by then stays changed. Those that succeed share the settling time at the
// end, except "cloud-error".
bool OffscreenGame::Open(std::string_view popup, std::string& error) {
    if (!IsPopup(popup)) {
        error = fmt::format("no popup named '{}'", popup);
        return false;
    }
    UIManager& ui = UIManager::instance();
    if (popup == "bossresult") {
        if (!ChallengeBoss(error)) return false;
        Monster& boss = *GameManager::instance().monster;
        // The blow equals the health the boss has left, so one hit is enough on whatever stage the
        // game stands.
        const BigInteger blow = boss.curHP;
        boss.ApplyDemage(blow, false);   // the final blow: the boss result opens
        Frame();
        if (!ui.bossResultPopup || !ui.bossResultPopup->isShown()) {
            error = "the boss died but its result did not open";
            return false;
        }
    } else if (popup == "alert") {
        QueueConfirmation("경고",
                          "서버 저장시에 기존에 서버에 저장된\n 모든데이터는 없어지며, <color=red>복구가 불가능</color>합니다.\n"
                          "기기변경등의 특별한 경우에만 사용하세요.\n 클라우드 저장을 하시겠습니까?",
                          {});
    } else if (popup == "update") {
        QueueAlert("클라이언트를 업데이트 해주세요.", {}, {}, "업데이트");
    } else if (popup == "notice") {
        ShowNotice("저장성공.");
    } else if (popup == "error") {
        ShowErrorNotice("아이템이 부족합니다.");
    } else if (popup == "loading") {
        ShowLoadingMessage("데이터 로드중.", 0.3f);
    } else if (popup == "sleep") {
        ui.SetSleepMode(true, true);
    } else if (popup == "upgrade-high") {
        UserDataManager& user = UserDataManager::instance();
        user.SetAtkLv(850);
        user.SetCriLv(700);
        user.SetCriRateLv(801);
        user.SetGold(BigInteger::Pow(10, 38) * 3);
        // The levels and the gold were changed behind the interface's back, so it is refreshed
        // before the popup opens.
        ui.UpdateUI();
        ui.ShowUpgradePopup();
    } else if (popup == "gacha-reveal") {
        // Adds the price of the draw, so that even a new player without rubies can pay for it.
        UserDataManager::instance().AddRuby(GachaStorePopup::PRICE_11);
        ui.ShowGachaPopup();
        auto* store = dynamic_cast<GachaStorePopup*>(ui.gachaPopup.get());
        if (!store) {
            error = "the gacha store is not in this build's scene";
            return false;
        }
        store->TryGacha_11("sword");
        RunFor(0.5);   // with the settle below: eleven placed, the first ones cleared, the last still tinted
    } else if (popup == "option-cloud" || popup == "cloud-error") {
        if (!CloudPanel(true, error)) return false;
        if (popup == "option-cloud") {
            // The moment is 3 x 3600 + 12 x 60 + 30 = 11550 seconds ahead, counted in ticks. The
            // minutes over keep the time left above 3 hours while the frames run. CloudPanel has
            // already opened the options with the old moment, hence the closing and reopening
            // below.
            engine::Prefs::SetString(CloudCoolDown::KEY, std::to_string(CloudCoolDown::NowTicks() +
                                                                      (3 * 3600 + 12 * 60 + 30) * CloudCoolDown::TICKS_PER_SECOND));
            ui.optionPopup->Hide();
            ui.ShowOptionPopup();   // reads the next load's moment
        } else {
            // Stopped after the sign-in has succeeded, so the client is signed in and its load
            // meets a server that no longer answers.
            cloudServer_->Stop();
            engine::ui::Click("OptionPopup/Panel/Cloud/Buttons/LoadButton");
            RunFor(0.1);
            engine::ui::Click("AlertPopup/Panel/Buttons/OkButton");
            // Searching backwards from position 0 tests whether the text begins with these words,
            // so whatever follows them does not matter. The label is missing until the notice
            // appears, which counts as not yet.
            if (!Until([] {
                    const engine::Label* notice = engine::ui::FindLabel("NotiPopup/Message");
                    return notice && std::string(notice->text()).rfind("Error Loading", 0) == 0;
                }, 15)) {
                error = "the failed load said nothing";
                return false;
            }
            RunFor(0.1);
            return true;   // no settle: the notice closes after 1.5 s
        }
    } else if (popup == "signin") {
        if (!CloudPanel(false, error)) return false;
    } else if (popup == "artifact") {
        if (!ui.artifactPopup) {
            error = "the artifact popup is not in this build's scene";
            return false;
        }
        // A player after a rebirth, with something of every kind of row: an equipped wing, one
        // owned, one the coins pay for and one they do not (red); on the pet tab, the same.
        UserDataManager& user = UserDataManager::instance();
        UserInfo& info = user.userInfo();
        if (info.rebirthCount < 1) info.rebirthCount = 1;
        // A save that already has artifacts, its own or those put on by Start, is shown as it is.
        // Otherwise the artifacts are added before one of them is equipped, and a negative index
        // means that nothing of that kind is worn.
        if (info.buyedArtifacts.empty()) {
            info.rebirthCoin = std::max(info.rebirthCoin, 45);
            for (int owned : {1, 2, 5}) user.AddBuyedArtifact(owned);
            if (user.GetEquipIndex(UserDataManager::EQUIP_KIND::WING) < 0) user.EquipWing(1);
            if (user.GetEquipIndex(UserDataManager::EQUIP_KIND::PET) < 0) user.EquipPet(5);
            user.SaveData();
            // The player already stands in the scene with the old equipment, so the wing, the pet
            // and the values derived from them are brought up to date by hand. There may be no
            // player, and then the record alone changes.
            if (PlayerControl* player = GameManager::instance().player.get()) {
                player->ReLoadWing();
                player->ReLoadPet();
                player->UpdatePlayerProperty();
            }
        }
        ui.UpdateUI();
        GameManager::instance().TryShowAtifactor();   // the HUD button's way
    } else if (popup == "away") {
        AwayManager& away = AwayManager::instance();
        if (!away.popup) {
            error = "the time away's popup is not in this build's scene";
            return false;
        }
        // What 3 h 12 min away pay this player, as the start would pay them (shown, not paid).
        away.popup->ShowEarnings(away.Estimate(3 * 3600 + 12 * 60));
        RunFor(0.45);   // with the settle below: the count two thirds on
    } else if (popup == "video") {
        services_.rewardedVideo->Show("stageClear", nullptr);
        RunFor(1.0);
    } else {
        // The progress has to be in the record before the popup opens in the loop below.
        if (popup == "mission") ShowMissionsUnderWay();
        for (const FeaturePopup& f : kFeaturePopups) {
            if (popup != f.name) continue;
            if (!(ui.*f.field)) {
                error = fmt::format("the popup '{}' is not in this build's scene yet", popup);
                return false;
            }
            (ui.*f.show)();
        }
        if (popup == "ranking") {
            // The ranking opens when the database has answered (publication, then the read).
            auto* ranking = dynamic_cast<RankingPopup*>(ui.rankPopup.get());
            // Up to 600 frames, or 10 s of game time, while the popup is still fetching. If it is
            // of another type the wait is skipped, and being shown or not decides the outcome.
            for (int i = 0; i < 600 && ranking && ranking->refreshing(); ++i) Frame();
            if (!ui.rankPopup->isShown()) {
                error = "the ranking did not open: the database refused or did not answer (see --verbose)";
                return false;
            }
        }
    }
    RunFor(kSettle);
    return true;
}

// The limit is measured on the real clock, not in game time, because the server and the network
// answer at their own pace. The condition is tested first, so one already met costs no frame. The
// short sleep leaves the processor to the threads that produce the answer.
bool OffscreenGame::Until(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        RunFor(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// With signIn it ends with a signed-in player and the options open, without it with the sign-in
// popup showing a refused password. The server must listen before the client is made, since its
// port is part of the client's address, and the client must be in place before the login button is
// pressed.
bool OffscreenGame::CloudPanel(bool signIn, std::string& error) {
    // A throwaway server of its own, in a temporary folder removed with the game.
    cloudFolder_ = std::filesystem::temp_directory_path() /
                   fmt::format("myriad-shot-server-{}-{}", static_cast<long>(::getpid()), reinterpret_cast<std::uintptr_t>(this));
    server::Settings settings;
    settings.dataDir = cloudFolder_.string();
    // The lowest cost keeps making and checking a password quick; the account lives no longer than
    // this game.
    settings.passwordCost = server::games::PasswordCost::Minimum();
    cloudServer_ = server::Backend::Open(settings, error);
    if (!cloudServer_) return false;
    // Port 0 lets the system pick a free one, so several games can run side by side; the number
    // returned is the one in use.
    const int port = cloudServer_->Start("127.0.0.1", 0);
    if (port <= 0) {
        error = "the game's own server cannot listen on 127.0.0.1";
        return false;
    }
    auto games = HttpGamesClient::Make("http://127.0.0.1:" + std::to_string(port), {});
    services_.gamesService = games;
    services_.cloudSave = games;
    GameManager& gm = GameManager::instance();
    // The scene was built with the earlier services, so replacing them in services_ is not enough:
    // the game manager and the prompt are handed the new client too.
    gm.gamesService = games;
    gm.cloudSave = games;
    auto* prompt = engine::ui::Find<GamesSignInPopup>("GamesSignInPopup");
    // The search by type does not depend on where the popup sits in the scene, so it steps in when
    // the name finds nothing.
    if (!prompt) prompt = engine::Object::FindObjectOfType<GamesSignInPopup>(true);
    if (!prompt) {
        error = "the sign-in popup is not in this build's scene";
        return false;
    }
    prompt->gamesService = games;
    games->SetSignInPrompt(prompt);

    UIManager& ui = UIManager::instance();
    ui.ShowOptionPopup();
    RunFor(0.2);
    auto type = [this](std::string_view field, std::string_view text) {
        engine::ui::Click(std::string("GamesSignInPopup/Panel/") + std::string(field));
        RunFor(1.0 / 60.0);
        engine::ui::TypeText(text);
        RunFor(1.0 / 60.0);
    };
    engine::ui::Click("OptionPopup/Panel/Cloud/LoginButton");
    RunFor(0.2);
    type("Name", "여행자");
    type("Password", signIn ? "moonlit-road-7" : "wrong-password");
    // The server starts on a new folder without accounts. One case therefore creates its account
    // before it can be signed in, and the other is refused because no account matches.
    engine::ui::Click(signIn ? "GamesSignInPopup/Panel/CreateButton" : "GamesSignInPopup/Panel/SignInButton");
    if (signIn) {
        if (!Until([&] { return games->isSignedIn(); }, 15)) {
            error = "the account could not be made on the game's own server";
            return false;
        }
    } else {
        // The whole text must match. If the message is worded differently the wait lasts its full
        // 15 seconds and the call fails, even though the password was refused.
        if (!Until([] {
                const engine::Label* problem = engine::ui::FindLabel("GamesSignInPopup/Panel/Problem");
                return problem && std::string(problem->text()) == "이름 또는 비밀번호가 틀렸습니다.";
            }, 15)) {
            error = "the wrong password was not refused";
            return false;
        }
        engine::ui::TypeText("moonlit");   // the player types the password again
    }
    RunFor(0.2);
    return true;
}

void OffscreenGame::ShowMissionsUnderWay() {
    UserDataManager& user = UserDataManager::instance();
    if (!newSave_) return;   // a save of its own (--data-dir) shows as it is
    // A player an hour or so in: some missions can be claimed, the others are under way.
    UserInfo& info = user.userInfo();
    info.killMonsterCount = 1234;
    info.garchaCount = 30;
    info.itemEnchantCount = 12;
    info.itemUpgradeCount = 7;
    info.atkLv = 120;
    info.criMulLv = 35;
    info.criRateLv = 20;
    // Levels claimed before, on the first mission of each id.
    std::vector<std::pair<std::string, int>> levels{{"killMonster", 3}, {"garcha", 1}, {"atklv", 1}};
    for (const auto& m : MissionManager::instance().missionInfoList) {
        for (auto it = levels.begin(); it != levels.end(); ++it) {
            if (m->id != it->first) continue;
            m->lv = it->second;
            // Removing the entry leaves nothing for later missions of the same id: the first
            // "killMonster" gets level 3 and the next one keeps its own. The loop has to end right
            // after, because erasing makes the iterator invalid.
            levels.erase(it);
            break;
        }
    }
    user.SaveData();
    MissionManager::instance().SaveData();
}

// Runs no frame of its own, so a change made since the last step is not yet drawn; step the game
// first. It needs the engine alive, which owns the backend.
bool OffscreenGame::SavePicture(const std::filesystem::path& file, std::string& error) {
    if (!backend_->SaveScreenshot(file)) {
        error = fmt::format("cannot write the picture {}", file.string());
        return false;
    }
    return true;
}
