// The game online, against the real server library on 127.0.0.1 over loopback: the first start's
// name popup, the ranking, the start-up's publication and version check, a kept sign-in that the
// server no longer knows, and a failing or silent server. The real main scene, driven by clicks and
// typing; every frame runs after the answers of the requests before it (as the sim runs).
#include "game/scene/MainSceneFixture.h"

#include "online/FireBaseManager.h"
#include "online/HttpDatabaseClient.h"
#include "online/RankingPopup.h"
#include "online/UserNamePopup.h"
#include "server/Backend.h"

#include "engine/log/Log.h"
#include "engine/platform/Backend.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <random>

namespace {

using engine::LogLevel;
namespace fs = std::filesystem;

constexpr char NAME_FIELD[] = "UserNamePopup/Panel/NameField";
constexpr char NAME_OK[] = "UserNamePopup/Panel/OkButton";
constexpr char NOTICE[] = "NotiPopup/Message";

class OnlineGameTest : public gametest::MainSceneTest {
protected:
    fs::path dir = fs::temp_directory_path() / ("myriad-online-game-" + std::to_string(std::random_device{}()));
    std::unique_ptr<server::Backend> backend;
    int port = 0;
    double requestSeconds = 3;

    void SetUp() override { StartServer(); }
    void TearDown() override {
        game.reset();
        backend.reset();
        OnlineConfig::current() = {};
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The server in dir/`store` (on `port` when given), and the game's client pointed at it, its
    // sign-in kept in the data folder as the game keeps it.
    void StartServer(const std::string& store = "server", int atPort = 0) {
        backend.reset();
        server::Settings settings;
        settings.dataDir = (dir / store).string();
        std::string error;
        backend = server::Backend::Open(settings, error);
        ASSERT_TRUE(backend) << error;
        port = backend->Start("127.0.0.1", atPort);
        ASSERT_GT(port, 0);
        PointAt("http://127.0.0.1:" + std::to_string(port));
    }
    void PointAt(const std::string& url) {
        OnlineConfig::current() = {.projectID = "myriad", .databaseURLFormat = url};
        const std::string credential = (dir / "online-signin.json").string();
        const double seconds = requestSeconds;
        services.databaseClient = [credential, seconds](const std::string& location) -> std::unique_ptr<DatabaseClient> {
            return std::make_unique<HttpDatabaseClient>(location, HttpClientOptions{.connectSeconds = 1,
                                                                                    .requestSeconds = seconds,
                                                                                    .credentialFile = credential});
        };
    }
    void StopServer() { backend.reset(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            FireBaseManager::WaitForAnswers(15.0);
            Frames(1);
        }
    }
    template <class F>
    bool StepUntil(F done, int frames = 900) {
        for (int i = 0; i < frames && !done(); ++i) Step();
        return done();
    }
    void Press(std::string_view path) {
        EXPECT_TRUE(engine::ui::Click(path)) << path;
        Step();
    }

    static UserNamePopup& namePopup() { return *dynamic_cast<UserNamePopup*>(hud().userNamePopup.get()); }
    static RankingPopup& ranking() { return *dynamic_cast<RankingPopup*>(hud().rankPopup.get()); }
    static bool NoticeShown() {
        engine::GameObject* go = engine::ui::FindObject("NotiPopup");
        return go && go->activeInHierarchy();
    }

    // The player types a name into the popup's field and presses "등록".
    void EnterName(const std::string& name) {
        engine::InputField* field = engine::ui::FindInputField(NAME_FIELD);
        ASSERT_NE(field, nullptr);
        Press(NAME_FIELD);
        for (std::size_t i = 0, n = field->text().size(); i < n; ++i) engine::ui::PressKey(engine::Key::Backspace);
        engine::ui::TypeText(name);
        Step();
        Press(NAME_OK);
    }
    // A first start up to a registered name and a running stage.
    void StartAs(const std::string& name) {
        Play();
        ASSERT_TRUE(StepUntil([] { return hud().userNamePopup->isShown(); }));
        EnterName(name);
        ASSERT_TRUE(StepUntil([] { return gm().stageStarted(); }));
        Step(30);   // the curtain's fade: then the HUD takes touches
    }

    // Another player on the same server, through the game's HTTP client without the game.
    struct Player {
        std::string uid;
    };
    Player AddPlayer(const std::string& name, int score, std::optional<int> rebirth) {
        HttpDatabaseClient client("http://127.0.0.1:" + std::to_string(port), {});
        std::promise<SignInReply> signedIn;
        client.SignInAnonymously([&](SignInReply r) { signedIn.set_value(std::move(r)); });
        const SignInReply reply = signedIn.get_future().get();
        EXPECT_TRUE(reply.ok) << reply.error;
        nlohmann::ordered_json entry;
        entry["username"] = name;
        entry["score"] = score;
        if (rebirth) entry["rebirth"] = *rebirth;
        std::promise<DatabaseReply> written;
        client.Put("rank/" + reply.userId, entry.dump(), [&](DatabaseReply r) { written.set_value(std::move(r)); });
        const DatabaseReply w = written.get_future().get();
        EXPECT_TRUE(w.ok) << w.error;
        return {reply.userId};
    }
    // The server's entry of a player, read over HTTP without a token.
    nlohmann::json Entry(const std::string& uid) {
        HttpDatabaseClient client("http://127.0.0.1:" + std::to_string(port), {});
        std::promise<DatabaseReply> read;
        client.Get("rank/" + uid, [&](DatabaseReply r) { read.set_value(std::move(r)); });
        return read.get_future().get().value;
    }
};

TEST_F(OnlineGameTest, AFirstStartAsksForANameOverTheCurtainAndTheBattleWaitsForIt) {
    Play();
    ASSERT_TRUE(StepUntil([] { return hud().userNamePopup->isShown(); }));
    const std::string uid = FireBaseManager::instance().userID();
    EXPECT_FALSE(uid.empty());
    EXPECT_EQ(user().userInfo().userID, uid);
    // The curtain stays black behind the popup; the popup is drawn over it and takes the touches.
    EXPECT_EQ(hud().fadeOutImage->color.a, 1.0f);
    EXPECT_GT(namePopup().transform().GetSiblingIndex(), hud().fadeOutImage->transform().GetSiblingIndex());
    EXPECT_TRUE(engine::ui::IsClickable(*engine::ui::FindObject(NAME_OK)));
    // Escape and the passing of time leave it, and no stage starts.
    engine::ui::PressKey(engine::Key::Escape);
    Step(120);
    EXPECT_TRUE(namePopup().isShown());
    EXPECT_FALSE(gm().stageStarted());
    EXPECT_FALSE(monster().isMonsterReady);

    EnterName("용사");
    Step(2);   // the check's answer, then the registration's
    EXPECT_FALSE(namePopup().isShown());
    EXPECT_EQ(Label(NOTICE), "등록완료.");
    EXPECT_FALSE(gm().stageStarted());   // the battle starts when the notice closes
    Step(95);
    EXPECT_TRUE(gm().stageStarted());
    EXPECT_EQ(user().userInfo().userName, "용사");
    const nlohmann::json entry = Entry(uid);
    EXPECT_EQ(entry.value("username", ""), "용사");
    EXPECT_EQ(entry.value("score", -1), 0);
    EXPECT_TRUE(WaitReady());

    // The next run: the stored id and name, the score published, the stage at once.
    Step(30);
    KillNow();
    engine::LogCapture log;
    Play();
    EXPECT_TRUE(gm().stageStarted());
    EXPECT_FALSE(namePopup().isShown());
    // The stage started inside the start-up, before the games service was set up and asked to sign in.
    std::vector<std::string> order;
    for (const auto& e : log.entries())
        if (e.text.starts_with("OnCompleteAuth") || e.text.starts_with("Games service")) order.push_back(e.text);
    EXPECT_EQ(order, (std::vector<std::string>{"OnCompleteAuth True", "Games service: not available in this build",
                                                "Games service sign-in at start: not signed in"}));
    Step(2);
    EXPECT_EQ(Entry(uid).value("score", -1), gm().GetBattlePoint());
}

TEST_F(OnlineGameTest, ANameIsCheckedAndEveryRefusalKeepsThePopupOpen) {
    AddPlayer("Hero", 5, 0);
    Play();
    ASSERT_TRUE(StepUntil([] { return hud().userNamePopup->isShown(); }));
    struct Case {
        std::string name;
        const char* notice;
    };
    const Case cases[] = {
        {"", UserNamePopup::EMPTY_TEXT},
        {"   ", UserNamePopup::EMPTY_TEXT},
        {"가나다라마바사아자차카타파하가나다", UserNamePopup::TOO_LONG_TEXT},   // 17 characters
        {"a\x01z", UserNamePopup::BAD_CHARACTER_TEXT},
        {"<b>x", UserNamePopup::BAD_CHARACTER_TEXT},
        {"Hero", UserNamePopup::TAKEN_TEXT},                                       // exactly taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        namePopup().OnCompleteInput(c.name);
        Step(2);
        EXPECT_EQ(Label(NOTICE), c.notice);
        EXPECT_TRUE(namePopup().isShown());
        EXPECT_FALSE(gm().stageStarted());
        EXPECT_TRUE(user().userInfo().userName.empty());
    }
    // The field takes 16 characters at most, and drops control characters as they are typed.
    Press(NAME_FIELD);
    engine::ui::TypeText("가나다라마바사아자차카타파하가나다라");
    Step();
    EXPECT_EQ(engine::ui::FindInputField(NAME_FIELD)->text(), "가나다라마바사아자차카타파하가나");
    // The same letters in another case are another name.
    EnterName("hero");
    ASSERT_TRUE(StepUntil([] { return gm().stageStarted(); }));
    EXPECT_EQ(user().userInfo().userName, "hero");
}

TEST_F(OnlineGameTest, TheNameCheckFailingSaysSoAndTheNextTryWorks) {
    Play();
    ASSERT_TRUE(StepUntil([] { return hud().userNamePopup->isShown(); }));
    const int at = port;
    StopServer();
    EnterName("용사");
    ASSERT_TRUE(StepUntil([] { return NoticeShown(); }));
    EXPECT_EQ(Label(NOTICE), "통신에러.");
    EXPECT_EQ(engine::ui::FindLabel(NOTICE)->color, engine::Color::red);
    EXPECT_TRUE(namePopup().isShown());
    EXPECT_TRUE(user().userInfo().userName.empty());
    StartServer("server", at);   // back, on the same address
    Step(100);
    EnterName("용사");
    ASSERT_TRUE(StepUntil([] { return gm().stageStarted(); }));
    EXPECT_EQ(user().userInfo().userName, "용사");
}

TEST_F(OnlineGameTest, TheRankingListsThePlayersBestFirstWithThePlayersOwnRow) {
    AddPlayer("검은기사", 30, 2);
    AddPlayer("별빛", 10, std::nullopt);   // an entry without a rebirth count reads 0
    StartAs("용사");
    AddPlayer("Dragon", 1000000, 1);
    Step(30);
    Press("Hud/RankButton");
    EXPECT_EQ(Label("LoadingPopup/Message"), "랭킹 동기화중.");
    ASSERT_TRUE(StepUntil([] { return ranking().isShown(); }));
    EXPECT_FALSE(engine::ui::FindObject("LoadingPopup"));
    const int bp = gm().GetBattlePoint();
    ASSERT_GT(bp, 30);
    ASSERT_LT(bp, 1000000);
    ASSERT_EQ(ranking().rankList.size(), 4u);
    struct Row {
        const char* rank;
        std::string name;
        std::string points;
    };
    const Row rows[] = {
        {"1위", "Dragon<color=yellow> (환생 1)</color>", "BP:<color=white>1,000,000</color>"},
        {"2위", "용사", RankCellView::BattlePointText(bp)},
        {"3위", "검은기사<color=yellow> (환생 2)</color>", "BP:<color=white>30</color>"},
        {"4위", "별빛", "BP:<color=white>10</color>"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string cell = "RankingPopup/Panel/List/Content/Cell " + std::to_string(i);
        EXPECT_EQ(Label(cell + "/Rank"), rows[i].rank);
        EXPECT_EQ(Label(cell + "/Name"), rows[i].name);
        EXPECT_EQ(Label(cell + "/BattlePoint"), rows[i].points);
    }
    EXPECT_EQ(engine::ui::FindLabel("RankingPopup/Panel/List/Content/Cell 0/Rank")->color, engine::Color::red);
    // The player's row, in the list and pinned, on the own background; the others' on theirs.
    EXPECT_EQ(Label("RankingPopup/Panel/MyRank/Rank"), "2위");
    EXPECT_EQ(Label("RankingPopup/Panel/MyRank/Name"), "용사");
    const RankCellView& pinned = *ranking().myRankPanel;
    EXPECT_EQ(engine::ui::FindImage("RankingPopup/Panel/MyRank/Back")->sprite(), pinned.myBgSprite.get());
    EXPECT_EQ(engine::ui::FindImage("RankingPopup/Panel/List/Content/Cell 1/Back")->sprite(), pinned.myBgSprite.get());
    EXPECT_EQ(engine::ui::FindImage("RankingPopup/Panel/List/Content/Cell 0/Back")->sprite(), pinned.rankBgSprite.get());
    // The publication went out before the read: the server holds the points shown.
    EXPECT_EQ(Entry(FireBaseManager::instance().userID()).value("score", -1), bp);
    // Escape closes it; the battle went on all along.
    engine::ui::PressKey(engine::Key::Escape);
    Step();
    EXPECT_FALSE(ranking().isShown());
}

TEST(RankRows, RanksColoursAndTextsOfTheRows) {
    struct Case {
        int rank;
        engine::Color colour;
        const char* text;
    };
    const Case cases[] = {
        {-1, {0.5f, 0.5f, 0.5f, 1.0f}, "순위권밖"}, {0, {1, 0, 0, 1}, "순위권밖"},   {1, {1, 0, 0, 1}, "1위"},
        {3, {1, 0, 0, 1}, "3위"},                   {4, {0, 0, 1, 1}, "4위"},        {10, {0, 0, 1, 1}, "10위"},
        {11, {0, 1, 0, 1}, "11위"},                 {50, {0, 1, 0, 1}, "50위"},      {51, {1, 0.92156863f, 0.015686275f, 1}, "51위"},
        {99, {1, 0.92156863f, 0.015686275f, 1}, "99위"}, {100, {1, 1, 1, 1}, "100위"}, {1000, {1, 1, 1, 1}, "1000위"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        EXPECT_EQ(RankCellView::GetRankColor(c.rank), c.colour);
        EXPECT_EQ(RankCellView::RankText(c.rank), c.text);
    }
    EXPECT_EQ(RankCellView::NameText({.userName = "a", .rebirth = 0}), "a");
    EXPECT_EQ(RankCellView::NameText({.userName = "a", .rebirth = 2}), "a<color=yellow> (환생 2)</color>");
    EXPECT_EQ(RankCellView::NameText({.userName = std::nullopt, .rebirth = 0}), "");
    EXPECT_EQ(RankCellView::BattlePointText(1234567), "BP:<color=white>1,234,567</color>");
}

TEST_F(OnlineGameTest, ARankingReplyNumbersItsEntriesAndAPlayerOutsideIsPinnedGrey) {
    StartAs("용사");
    user().SetBattlePoint(777);
    RankingPopup& popup = ranking();
    // Equal scores take consecutive ranks in the reply's order; the reply comes lowest first.
    popup.OnReceiveRankInfo({{"a", Rank("A", 10, 0)}, {"b", Rank("B", 20, 0)}, {"c", Rank("C", 20, 0)}, {"d", Rank("D", 30, 1)}});
    ASSERT_EQ(popup.rankList.size(), 4u);
    EXPECT_EQ(popup.rankList[0].userName, "D");
    EXPECT_EQ(popup.rankList[0].rank, 1);
    EXPECT_EQ(popup.rankList[1].userName, "C");
    EXPECT_EQ(popup.rankList[1].rank, 2);
    EXPECT_EQ(popup.rankList[2].userName, "B");
    EXPECT_EQ(popup.rankList[2].rank, 3);
    EXPECT_EQ(popup.rankList[3].rank, 4);
    ASSERT_TRUE(popup.myRankInfo);
    EXPECT_EQ(popup.myRankInfo->rank, -1);
    EXPECT_EQ(popup.myRankInfo->bp, 777);
    Step();
    EXPECT_EQ(Label("RankingPopup/Panel/MyRank/Rank"), "순위권밖");
    EXPECT_EQ(engine::ui::FindLabel("RankingPopup/Panel/MyRank/Rank")->color, (engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(Label("RankingPopup/Panel/MyRank/BattlePoint"), "BP:<color=white>777</color>");
    // A failed read is an empty reply: the list is empty, the player pinned outside it.
    popup.OnReceiveRankInfo({});
    EXPECT_TRUE(popup.rankList.empty());
    EXPECT_EQ(popup.myRankInfo->rank, -1);
}

TEST_F(OnlineGameTest, ARefusedPublicationSaysServerErrorAndTheRankingStaysShut) {
    StartAs("용사");
    StopServer();
    Press("Hud/RankButton");
    ASSERT_TRUE(StepUntil([] { return NoticeShown(); }));
    EXPECT_EQ(Label(NOTICE), "서버 오류.");
    EXPECT_FALSE(ranking().isShown());
    EXPECT_FALSE(engine::ui::FindObject("LoadingPopup"));
    // The game plays on, and the ranking can be asked again.
    const int kills = user().GetMonsterKillCount();
    Step(600);
    EXPECT_GT(user().GetMonsterKillCount(), kills);
    EXPECT_TRUE(engine::ui::IsClickable(*engine::ui::FindObject("Hud/RankButton")));
}

// A server that takes connections and never answers.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(OnlineGameTest, ASilentServerNeverHoldsUpThePlay) {
    SilentServer silent;
    requestSeconds = 0.5;
    PointAt("http://127.0.0.1:" + std::to_string(silent.port()));
    engine::LogCapture log;
    Play();
    // The sign-in runs out of time: the battle starts offline, no name is asked.
    ASSERT_TRUE(StepUntil([] { return gm().stageStarted(); }));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "OnCompleteAuth False"));
    EXPECT_FALSE(namePopup().isShown());
    EXPECT_TRUE(WaitReady());
    KillNow();
    EXPECT_EQ(user().GetMonsterKillCount(), 1);
    Press("Hud/RankButton");
    ASSERT_TRUE(StepUntil([] { return NoticeShown(); }));
    EXPECT_EQ(Label(NOTICE), "서버 오류.");
    EXPECT_FALSE(ranking().isShown());
}

// The kept sign-in and the stored id belong to a server that no longer knows them: a store set up
// afresh (the token is unknown: 401): the first write signs in anew, the record takes the new id,
// the name is registered again and the score goes out. Or the stored id is not the kept
// sign-in's (403: a record from elsewhere): the kept sign-in, the player's own, is taken back.
TEST_F(OnlineGameTest, AKeptSignInTheServerRefusesIsReplacedAndTheScoreGoesOut) {
    for (const bool freshStore : {true, false}) {
        SCOPED_TRACE(freshStore ? "a store set up afresh" : "another player's id");
        StartAs("용사");
        Step(30);
        KillNow();
        const std::string old = user().userInfo().userID;
        std::string other;
        if (!freshStore) {
            other = AddPlayer("남", 1, 0).uid;
            user().userInfo().userID = other;   // not this player's sign-in
            user().SaveData();
        }
        game.reset();
        if (freshStore) StartServer("server-afresh");
        engine::LogCapture log;
        Play();
        EXPECT_TRUE(gm().stageStarted());
        Step(10);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "signing in anew"));
        const std::string now = user().userInfo().userID;
        if (freshStore) EXPECT_NE(now, old);
        else EXPECT_EQ(now, old);   // the sign-in the game keeps is the player's own: taken back
        EXPECT_NE(now, other);
        EXPECT_EQ(now, FireBaseManager::instance().userID());
        const nlohmann::json entry = Entry(now);
        EXPECT_EQ(entry.value("username", ""), "용사");
        EXPECT_EQ(entry.value("score", -1), gm().GetBattlePoint());
        EXPECT_FALSE(namePopup().isShown());
        // The next run finds everything in place: no sign-in anew.
        engine::LogCapture later;
        Play();
        Step(10);
        EXPECT_FALSE(later.Contains(LogLevel::Warning, "signing in anew"));
        EXPECT_EQ(user().userInfo().userID, now);
        // Start afresh for the second case: a new record.
        game.reset();
        store = engine::KeyValueStore::InMemory();
        engine::Prefs::Use(store.get());
        fs::remove(dir / "online-signin.json");
        StartServer("server-" + std::to_string(freshStore));
    }
}

TEST_F(OnlineGameTest, ANameAnotherPlayerHoldsOnTheNewServerIsAskedForAgainWhileTheBattleGoesOn) {
    StartAs("용사");
    game.reset();
    StartServer("another-server");
    AddPlayer("용사", 50, 0);
    Play();
    EXPECT_TRUE(gm().stageStarted());
    ASSERT_TRUE(StepUntil([] { return hud().userNamePopup->isShown(); }));
    EXPECT_TRUE(user().userInfo().userName.empty());
    EnterName("용사2");
    Step(100);
    EXPECT_FALSE(namePopup().isShown());
    EXPECT_EQ(user().userInfo().userName, "용사2");
    EXPECT_EQ(Entry(user().userInfo().userID).value("username", ""), "용사2");
}

TEST_F(OnlineGameTest, ANewerClientVersionOnTheServerStopsTheGameWithTheUpdateAlert) {
    const int mine = GameDataConfig::instance()->gameVersion;
    GameDataConfig::instance()->updateURL = "https://myriad.invalid/update";
    std::string error;
    ASSERT_TRUE(backend->SetVersion(mine, error)) << error;
    StartAs("용사");
    Step(10);
    EXPECT_FALSE(engine::ui::FindObject("AlertPopup"));   // the same version: nothing

    ASSERT_TRUE(backend->SetVersion(mine + 1, error)) << error;
    engine::LogCapture log;
    Play();
    Step(10);
    ASSERT_TRUE(engine::ui::FindObject("AlertPopup"));
    EXPECT_EQ(Label("AlertPopup/Panel/Message"), "클라이언트를 업데이트 해주세요.");
    EXPECT_EQ(Label("AlertPopup/Panel/Buttons/OkButton/Text"), "업데이트");
    EXPECT_FALSE(engine::ui::FindObject("AlertPopup/Panel/Buttons/CancelButton"));
    engine::ui::PressKey(engine::Key::Escape);   // its one answer is the player's
    Step();
    EXPECT_TRUE(engine::ui::FindObject("AlertPopup"));
    Press("AlertPopup/Panel/Buttons/OkButton");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "OpenURL (headless, not opened)"));
    EXPECT_TRUE(game->quitRequested());
}

}  // namespace
