// The cloud copy played as a player plays it: two devices (two data folders, each with its store and
// its kept sign-in) and one real server over loopback. The options panel's buttons are clicked, the
// sign-in popup is typed into, the confirmations answered; what each device's store holds afterwards
// is what counts.
#include "ServerFixture.h"

#include "game/ContentFixture.h"
#include "core/BigInteger.h"
#include "battle/GameManager.h"
#include "features/mission/MissionManager.h"
#include "online/CloudSaveData.h"
#include "online/HttpGamesClient.h"
#include "online/PlayedTime.h"
#include "player/UserDataManager.h"
#include "scene/MainScene.h"
#include "ui/GamesSignInPopup.h"
#include "ui/OptionPopup.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/services/WallClock.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDriver.h"

#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

namespace {

namespace ui = engine::ui;
namespace Prefs = engine::Prefs;
using engine::SavedGameStatus;

constexpr char PASSWORD[] = "two devices 42";
constexpr char PANEL[] = "OptionPopup/Panel/Cloud/";
constexpr char SIGNIN[] = "GamesSignInPopup/Panel/";

struct Device {
    std::filesystem::path folder;
    std::unique_ptr<engine::KeyValueStore> store;
    std::string credential() const { return (folder / "games-signin.json").string(); }
};

class CloudSaveTest : public servertest::ServerTest, protected gametest::ShippedContent {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        for (auto [d, name] : {std::pair<Device*, const char*>{&a, "device-a"}, std::pair<Device*, const char*>{&b, "device-b"}}) {
            d->folder = dir.path() / name;
            auto opened = engine::KeyValueStore::Open((d->folder / "myriad.db").string());
            ASSERT_TRUE(opened) << opened.error;
            d->store = std::move(opened.store);
        }
    }
    void TearDown() override {
        game.reset();
        services = {};
        Prefs::Use(gametest::ShippedContent::store.get());
        ServerTest::TearDown();
    }

    // A run of the game on `device`: its store, a games client reading its kept sign-in.
    void Play(Device& device, bool closeStartPrompt = true) {
        game.reset();
        services = {};
        services.wallClock = clock;   // the calendar stands still: a record saved on A and on B has one save time
        Prefs::Use(device.store.get());
        auto games = HttpGamesClient::Make("http://127.0.0.1:" + std::to_string(port),
                                           {.connectSeconds = 2, .requestSeconds = 8, .credentialFile = device.credential()});
        client = games;
        services.gamesService = games;
        services.cloudSave = games;
        game = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 7));
        game->LoadScene([this](engine::Scene& scene) { BuildMainScene(scene, services, {.isAutoSave = false}); });
        game->RunFor(1.0);   // the start-up's fade-in
        // The start-up asks the games service to sign in: with no account kept on the device its
        // prompt shows; these players close it and sign in from the options panel.
        if (closeStartPrompt && Shown("GamesSignInPopup")) {
            Click(std::string(SIGNIN) + "CloseButton");
            ASSERT_FALSE(Shown("GamesSignInPopup"));
            game->RunFor(2.0);   // any word about it has gone
        }
    }
    template <class F>
    bool Until(F done, double seconds = 15) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            game->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void Click(std::string_view path) {
        EXPECT_TRUE(ui::Click(path)) << path;
        game->RunFrames(1);
    }
    static bool Shown(std::string_view path) {
        const engine::GameObject* o = ui::FindObject(path);
        return o && o->activeInHierarchy();
    }
    static std::string Text(std::string_view path) {
        const engine::Label* label = ui::FindLabel(path);
        return label ? std::string(label->text()) : "<no label at " + std::string(path) + ">";
    }
    static OptionPopup& options() { return *dynamic_cast<OptionPopup*>(UIManager::instance().optionPopup.get()); }
    static std::string P(std::string_view part) { return std::string(PANEL) + std::string(part); }

    void OpenOptions() {
        Click("Hud/OptionButton");
        ASSERT_TRUE(options().isShown());
    }
    // The sign-in through the panel's button and the popup, typed as a player types.
    void SignInThroughThePanel(const std::string& name, bool create) {
        Click(P("LoginButton"));
        ASSERT_TRUE(Shown("GamesSignInPopup"));
        Click(std::string(SIGNIN) + "Name");
        ui::TypeText(name);
        Click(std::string(SIGNIN) + "Password");
        ui::TypeText(PASSWORD);
        game->RunFrames(1);
        EXPECT_EQ(Text(std::string(SIGNIN) + "Password/Text"), std::string(std::strlen(PASSWORD), '*'));
        Click(std::string(SIGNIN) + (create ? "CreateButton" : "SignInButton"));
        ASSERT_TRUE(Until([] { return !Shown("GamesSignInPopup"); }));
        EXPECT_TRUE(Shown(P("Buttons")));
        EXPECT_FALSE(Shown(P("LoginButton")));
    }
    // Confirms the alert shown ("경고"), by its OK.
    void Confirm() {
        ASSERT_TRUE(Shown("AlertPopup"));
        EXPECT_EQ(Text("AlertPopup/Panel/Title/Text"), "경고");
        Click("AlertPopup/Panel/Buttons/OkButton");
    }
    // Waits for the notice `text`.
    bool Notice(const std::string& text) {
        const bool shown = Until([&] { return Shown("NotiPopup") && Text("NotiPopup/Message") == text; });
        game->RunFrames(1);   // the panel's buttons follow in its next frame
        return shown;
    }
    // Every entry of the running device's store.
    static std::map<std::string, std::string> Entries() {
        std::map<std::string, std::string> all;
        for (const std::string& key : Prefs::Store().Keys()) all[key] = Prefs::GetString(key, std::to_string(Prefs::GetInt(key)));
        return all;
    }
    // Puts `bytes` into the account's saved game, as another copy of the game could have.
    void PutCopy(const std::string& bytes) {
        std::optional<bool> done;
        client->Open(GameManager::m_saveFileName, [&](SavedGameStatus s, engine::SavedGame g) {
            ASSERT_EQ(s, SavedGameStatus::Success);
            client->Commit(g, bytes, 1, [&](SavedGameStatus c, engine::SavedGame) { done = c == SavedGameStatus::Success; });
        });
        ASSERT_TRUE(Until([&] { return done.has_value(); }));
        ASSERT_TRUE(*done);
    }

    Device a, b;
    PlatformServices services;
    std::shared_ptr<engine::FixedWallClock> clock = std::make_shared<engine::FixedWallClock>(1798200000);
    std::shared_ptr<HttpGamesClient> client;
    std::unique_ptr<engine::Engine> game;
};

TEST_F(CloudSaveTest, ACopySavedOnOneDeviceRestoresTheRecordAndMissionsExactlyOnAnother) {
    // Device A: some progress, an account made from the panel, the copy saved.
    Play(a);
    UserDataManager& user = UserDataManager::instance();
    user.userInfo().ruby = 777;
    user.SetGold(*BigInteger::TryParse("123456789012345678901234567890"));
    user.userInfo().killMonsterCount = 4321;
    user.userInfo().buyedArtifacts = {3, 1};
    user.SaveData();
    MissionManager& missions = MissionManager::instance();
    ASSERT_FALSE(missions.missionInfoList.empty());
    missions.missionInfoList.front()->lv = 2;
    ASSERT_TRUE(missions.SaveData());
    game->RunFor(2.0);   // played time to send
    GameManager::instance().isGamePause = true;   // the record holds still while it is compared

    OpenOptions();
    EXPECT_TRUE(Shown(P("LoginButton"))) << "nobody signed in yet";
    EXPECT_FALSE(Shown(P("Buttons")));
    SignInThroughThePanel("여행자", true);
    EXPECT_EQ(Text(P("Account")), "여행자");
    Click(P("Buttons/SaveButton"));
    Confirm();
    ASSERT_TRUE(Notice("저장성공."));
    const std::string recordA = UserDataManager::instance().GetStringData();   // with what was not saved yet
    const std::string missionsA = MissionManager::instance().GetStringData();
    const long long playedA = PlayedTime::TotalMs();
    EXPECT_GE(playedA, 2000);
    EXPECT_FALSE(Prefs::HasKey(CloudCoolDown::KEY)) << "saving starts no cool-down";

    // The next run on A is signed in without a prompt.
    Play(a);
    OpenOptions();
    EXPECT_TRUE(Shown(P("Buttons")));

    // Device B: a player of its own, with its own sound and buff state.
    Play(b);
    UserDataManager::instance().userInfo().ruby = 5;
    UserDataManager::instance().SaveData();
    Prefs::SetInt("IsBGM", 0);
    const std::string buffsB = Prefs::GetString("ActiveBuffKey");
    const std::string feverB = Prefs::GetString("BuffTimeKey");
    OpenOptions();
    SignInThroughThePanel("여행자", false);
    EXPECT_TRUE(Shown(P("Buttons/LoadButton")));
    EXPECT_FALSE(Shown(P("Buttons/NextLoadable"))) << "no cool-down yet";
    const long long before = CloudCoolDown::NowTicks();
    Click(P("Buttons/LoadButton"));
    Confirm();
    ASSERT_TRUE(Notice("불러오기 성공."));
    EXPECT_TRUE(GameManager::instance().isGamePause) << "the battle waits for the reload";

    EXPECT_EQ(Prefs::GetString("UserInfoKey"), recordA);
    EXPECT_EQ(Prefs::GetString("MissionKey"), missionsA);
    EXPECT_EQ(Prefs::GetInt("IsBGM", -1), 0) << "the sound switches stay the device's";
    EXPECT_EQ(Prefs::GetString("ActiveBuffKey"), buffsB);
    EXPECT_EQ(Prefs::GetString("BuffTimeKey"), feverB);
    EXPECT_GE(PlayedTime::StoredMs(), 2000) << "the copy's played time came with it";
    EXPECT_LE(PlayedTime::StoredMs(), playedA);
    const long long next = std::stoll(Prefs::GetString(CloudCoolDown::KEY));
    EXPECT_GE(next, before + CloudCoolDown::LIMIT_TICKS);
    EXPECT_LE(next, CloudCoolDown::NowTicks() + CloudCoolDown::LIMIT_TICKS);
    // The panel shows the cool-down at once: the load button off, just under five hours left.
    game->RunFrames(1);
    EXPECT_FALSE(ui::FindButton(P("Buttons/LoadButton"))->interactable());
    EXPECT_EQ(Text(P("Buttons/NextLoadable")), "04:59");

    // When the notice closes the scene reloads, and plays on from the copy.
    ASSERT_TRUE(Until([] { return GameManager::IsCreated() && !GameManager::instance().isGamePause &&
                                  GameManager::instance().stageStarted(); }, 10));
    EXPECT_EQ(UserDataManager::instance().ruby(), 777);
    EXPECT_GE(UserDataManager::instance().gold(), *BigInteger::TryParse("123456789012345678901234567890"));
    EXPECT_EQ(UserDataManager::instance().userInfo().buyedArtifacts, (std::vector<int>{3, 1}));
    EXPECT_EQ(MissionManager::instance().missionInfoList.front()->lv, 2);
    EXPECT_EQ(MissionManager::instance().GetStringData(), missionsA);
}

TEST_F(CloudSaveTest, ACopyThatDoesNotReadIsALoadErrorAndNothingOnTheDeviceChanges) {
    Play(a);
    OpenOptions();
    SignInThroughThePanel("검사", true);
    const std::string record = UserDataManager::instance().GetStringData();
    const std::string missionsText = MissionManager::instance().GetStringData();
    const std::string goodRecord = CloudSaveData{record, missionsText}.ToJson();
    struct Case {
        const char* what;
        std::string bytes;
        const char* notice;
    } cases[] = {
        {"an empty saved game", "", "Error LoadingEmptySavedGame"},
        {"not JSON", "{\"userData\":", "Error LoadingBadInputError"},
        {"no missions", nlohmann::json{{"userData", record}}.dump(), "Error LoadingBadInputError"},
        {"a record that is not one", CloudSaveData{"{\"gold\":\"lots\"}", missionsText}.ToJson(), "Error LoadingBadInputError"},
        {"an empty record", CloudSaveData{"", missionsText}.ToJson(), "Error LoadingBadInputError"},
        {"a record as a number", nlohmann::json{{"userData", 5}, {"missionData", missionsText}}.dump(), "Error LoadingBadInputError"},
        {"missions that are not a list", CloudSaveData{record, "{\"id\":1}"}.ToJson(), "Error LoadingBadInputError"},
        {"a negative mission level", CloudSaveData{record, R"([{"id":"killMonster","lv":-3}])"}.ToJson(), "Error LoadingBadInputError"},
    };
    // The device's progress is not the copy's, so a change would show.
    UserDataManager::instance().userInfo().ruby = 31;
    UserDataManager::instance().SaveData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Until([] { return !Shown("NotiPopup"); }));   // the last case's notice has gone
        PutCopy(c.bytes);
        const auto entries = Entries();
        const std::string memoryMissions = MissionManager::instance().GetStringData();
        engine::LogCapture log;
        Click(P("Buttons/LoadButton"));
        Confirm();
        ASSERT_TRUE(Notice(c.notice));
        EXPECT_EQ(Entries(), entries);
        // The battle went on meanwhile (kills, gold, loot); the copy's record had none of the rubies.
        EXPECT_EQ(UserDataManager::instance().ruby(), 31);
        EXPECT_EQ(MissionManager::instance().GetStringData(), memoryMissions);
        EXPECT_FALSE(GameManager::instance().isGamePause) << "the battle goes on";
        EXPECT_FALSE(GameManager::instance().isCloudBusy());
        EXPECT_FALSE(Prefs::HasKey(CloudCoolDown::KEY)) << "a failed load starts no cool-down";
        game->RunFrames(1);
        EXPECT_TRUE(ui::FindButton(P("Buttons/LoadButton"))->interactable());
        EXPECT_FALSE(Shown("LoadingPopup"));
    }
    // And a good copy then loads.
    ASSERT_TRUE(Until([] { return !Shown("NotiPopup"); }));
    PutCopy(goodRecord);
    Click(P("Buttons/LoadButton"));
    Confirm();
    EXPECT_TRUE(Notice("불러오기 성공."));
}

TEST_F(CloudSaveTest, AStoreThatRefusesTheCopyKeepsTheProgressOfTheDevice) {
    Play(a);
    OpenOptions();
    SignInThroughThePanel("저장불가", true);
    UserDataManager::instance().userInfo().ruby = 900;
    Click(P("Buttons/SaveButton"));
    Confirm();
    ASSERT_TRUE(Notice("저장성공."));
    // The device's own progress, different from the copy's, stored.
    UserDataManager::instance().userInfo().ruby = 12;
    UserDataManager::instance().SaveData();
    const auto entries = Entries();
    const std::string missionsText = MissionManager::instance().GetStringData();

    Click(P("Buttons/LoadButton"));
    Confirm();
    a.store->Close();   // the disk goes away under the game: every write now fails
    ASSERT_TRUE(Notice("Error LoadingInternalError"));
    EXPECT_EQ(UserDataManager::instance().ruby(), 12) << "the record in play is the device's again";
    EXPECT_EQ(MissionManager::instance().GetStringData(), missionsText);
    EXPECT_FALSE(GameManager::instance().isGamePause);
    game.reset();
    auto reopened = engine::KeyValueStore::Open((a.folder / "myriad.db").string());
    ASSERT_TRUE(reopened) << reopened.error;
    a.store = std::move(reopened.store);
    Prefs::Use(a.store.get());
    EXPECT_EQ(Entries(), entries) << "nothing of the copy reached the store, the cool-down neither";
}

TEST_F(CloudSaveTest, TheServiceFailingIsReportedByItsStatusAndTheBattleResumes) {
    // A kept session the server does not know (revoked, another server's): the refusal signs the
    // player out, and the panel offers the sign-in again.
    std::filesystem::create_directories(a.folder);
    {
        std::ofstream out(a.credential());
        out << R"({"name":"ghost","player":"p","token":"not-a-token"})";
    }
    Play(a);
    OpenOptions();
    EXPECT_TRUE(Shown(P("Buttons")));
    Click(P("Buttons/SaveButton"));
    Confirm();
    ASSERT_TRUE(Notice("Error Saving  AuthenticationError"));
    EXPECT_FALSE(client->isSignedIn());
    Click("OptionPopup/Panel/CloseButton");
    OpenOptions();
    EXPECT_TRUE(Shown(P("LoginButton")));

    SignInThroughThePanel("실패", true);
    const auto entries = Entries();
    // The server goes away: the next requests find nobody.
    backend.reset();
    Click(P("Buttons/SaveButton"));
    Confirm();
    ASSERT_TRUE(Notice("Error Saving  TimeoutError"));
    EXPECT_FALSE(Shown("LoadingPopup"));
    Click(P("Buttons/LoadButton"));
    Confirm();   // (a refused connection may answer within this very frame)
    ASSERT_TRUE(Notice("Error LoadingTimeoutError"));
    EXPECT_FALSE(GameManager::instance().isGamePause);
    EXPECT_EQ(Entries(), entries);
    EXPECT_TRUE(client->isSignedIn()) << "an unreachable server ends no session";
}

TEST_F(CloudSaveTest, ASecondTransferIsRefusedWhileOneRuns) {
    Play(a);
    OpenOptions();
    SignInThroughThePanel("하나씩", true);
    engine::LogCapture log;
    GameManager& gm = GameManager::instance();
    gm.SaveCloudData();
    EXPECT_TRUE(gm.isCloudBusy());
    game->RunFrames(1);
    EXPECT_FALSE(ui::FindButton(P("Buttons/SaveButton"))->interactable()) << "the buttons wait too";
    EXPECT_FALSE(ui::FindButton(P("Buttons/LoadButton"))->interactable());
    std::optional<bool> second;
    gm.LoadCloudData([&](bool ok) { second = ok; });
    EXPECT_EQ(second, false);
    EXPECT_FALSE(gm.isGamePause) << "the refused load paused nothing";
    gm.SaveCloudData();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "is under way"), 2);
    ASSERT_TRUE(Notice("저장성공."));
    EXPECT_FALSE(gm.isCloudBusy());
    EXPECT_EQ(log.Count(engine::LogLevel::Info, "Notice: 저장성공."), 1) << "one save went out";
}

TEST_F(CloudSaveTest, TheCoolDownIsReadInUtcCappedAtFiveHoursAndShownAsTheTimeLeft) {
    Play(a);
    OpenOptions();
    SignInThroughThePanel("기다림", true);
    Click("OptionPopup/Panel/CloseButton");
    const long long hour = 3600 * CloudCoolDown::TICKS_PER_SECOND;
    struct Case {
        const char* what;
        std::optional<long long> aheadTicks;   // nullopt: the key is missing
        std::string stored;                    // a text stored instead, when not empty
        bool allowed;
        std::string label;                     // "" : hidden
    } cases[] = {
        {"missing", std::nullopt, "", true, ""},
        {"zero", std::nullopt, "0", true, ""},
        {"passed", -hour, "", true, ""},
        {"unreadable", std::nullopt, "soon", true, ""},
        {"two and a half hours", 5 * hour / 2, "", false, "02:29"},
        {"under an hour: minutes and seconds", hour / 2, "", false, "29:59"},
        {"a day ahead: capped at five hours", 24 * hour, "", false, "04:59"},
        {"far in the future", 1'000'000 * hour, "", false, "04:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::DeleteKey(CloudCoolDown::KEY);
        if (c.aheadTicks) Prefs::SetString(CloudCoolDown::KEY, std::to_string(CloudCoolDown::NowTicks() + *c.aheadTicks));
        if (!c.stored.empty()) Prefs::SetString(CloudCoolDown::KEY, c.stored);
        OpenOptions();
        EXPECT_EQ(options().isAbleLoad, c.allowed);
        EXPECT_EQ(ui::FindButton(P("Buttons/LoadButton"))->interactable(), c.allowed);
        EXPECT_EQ(Shown(P("Buttons/NextLoadable")), !c.label.empty());
        if (!c.label.empty()) {
            EXPECT_EQ(Text(P("Buttons/NextLoadable")), c.label);
        }
        Click("OptionPopup/Panel/CloseButton");
    }
    // The label counts down by itself while the panel is open.
    Prefs::SetString(CloudCoolDown::KEY, std::to_string(CloudCoolDown::NowTicks() + 3 * CloudCoolDown::TICKS_PER_SECOND / 2));
    OpenOptions();
    EXPECT_EQ(Text(P("Buttons/NextLoadable")), "00:01");
    ASSERT_TRUE(Until([] { return !Shown(std::string(PANEL) + "Buttons/NextLoadable"); }, 5));
    EXPECT_TRUE(ui::FindButton(P("Buttons/LoadButton"))->interactable());

    EXPECT_EQ(CloudCoolDown::RemainingText(0), "00:00");
    EXPECT_EQ(CloudCoolDown::RemainingText(59 * CloudCoolDown::TICKS_PER_SECOND), "00:59");
    EXPECT_EQ(CloudCoolDown::RemainingText(hour), "01:00");
    EXPECT_EQ(CloudCoolDown::RemainingText(26 * hour + 5 * 60 * CloudCoolDown::TICKS_PER_SECOND), "02:05")
        << "whole days are left out";
    // The ticks count from 0001-01-01 UTC: 2026-12-25 00:00 UTC is 639,337,536,000,000,000.
    EXPECT_EQ(CloudCoolDown::UNIX_EPOCH_TICKS + 1798156800LL * CloudCoolDown::TICKS_PER_SECOND, 639'337'536'000'000'000LL);
    const long long now = CloudCoolDown::NowTicks();
    EXPECT_GT(now, 639'337'536'000'000'000LL - 400LL * 24 * hour);
    EXPECT_LT(now, 639'337'536'000'000'000LL + 400LL * 24 * hour);
}

TEST_F(CloudSaveTest, AClosedOrFailedSignInSaysSoAndKeepsTheSignInButton) {
    Play(a);
    OpenOptions();
    Click(P("LoginButton"));
    ASSERT_TRUE(Shown("GamesSignInPopup"));
    // A wrong password: the popup stays with the reason, and the password field is empty again.
    Click(std::string(SIGNIN) + "Name");
    ui::TypeText("없는계정");
    Click(std::string(SIGNIN) + "Password");
    ui::TypeText(PASSWORD);
    Click(std::string(SIGNIN) + "SignInButton");
    ASSERT_TRUE(Until([] { return Text(std::string(SIGNIN) + "Problem") == "이름 또는 비밀번호가 틀렸습니다."; }));
    EXPECT_TRUE(Shown("GamesSignInPopup"));
    EXPECT_EQ(ui::FindInputField(std::string(SIGNIN) + "Password")->text(), "");
    EXPECT_EQ(ui::FindInputField(std::string(SIGNIN) + "Name")->text(), "없는계정");
    // The player closes it.
    Click(std::string(SIGNIN) + "CloseButton");
    ASSERT_TRUE(Notice("로그인 실패"));
    EXPECT_TRUE(Shown(P("LoginButton")));
    EXPECT_FALSE(Shown(P("Buttons")));
    EXPECT_FALSE(client->isSignedIn());
}

TEST_F(CloudSaveTest, APlayerWithoutTheGamesServiceSeesOnlyTheSignInButton) {
    Play(a);
    services.gamesService = std::make_shared<engine::OfflineGamesService>();
    services.cloudSave = std::make_shared<engine::OfflineCloudSave>();
    game.reset();
    game = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 7));
    game->LoadScene([this](engine::Scene& scene) { BuildMainScene(scene, services, {.isAutoSave = false}); });
    game->RunFor(1.0);
    OpenOptions();
    EXPECT_TRUE(Shown(P("LoginButton")));
    EXPECT_FALSE(Shown(P("Buttons")));
    Click(P("LoginButton"));
    EXPECT_FALSE(Shown("GamesSignInPopup")) << "no service to sign in to";
    EXPECT_TRUE(Notice("로그인 실패"));
    EXPECT_TRUE(Shown(P("LoginButton")));
}

// The start-up signs in to the games service: a first start shows its prompt (over the battle),
// an account made there is kept, and the next start signs in with it without asking.
TEST_F(CloudSaveTest, TheStartUpAsksForAnAccountOnceAndTheNextStartSignsInSilently) {
    Play(a, false);
    ASSERT_TRUE(Shown("GamesSignInPopup"));
    EXPECT_TRUE(GameManager::instance().stageStarted());   // the battle does not wait for it
    Click(std::string(SIGNIN) + "Name");
    ui::TypeText("starter");
    Click(std::string(SIGNIN) + "Password");
    ui::TypeText(PASSWORD);
    Click(std::string(SIGNIN) + "CreateButton");
    ASSERT_TRUE(Until([] { return !Shown("GamesSignInPopup"); }));
    EXPECT_TRUE(GameManager::instance().CheckPlayGamesPlatformLogin());

    Play(a, false);
    EXPECT_FALSE(Shown("GamesSignInPopup"));
    EXPECT_TRUE(GameManager::instance().CheckPlayGamesPlatformLogin());
    EXPECT_EQ(client->playerName(), "starter");
}

}  // namespace
