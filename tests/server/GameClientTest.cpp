// The game's database client against a real server over loopback: FireBaseManager through the
// HTTP client, on the engine's main thread, as the game runs it.
#include "ServerFixture.h"

#include "engine/log/Log.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Engine.h"
#include "engine/time/Time.h"
#include "online/FireBaseManager.h"
#include "online/HttpDatabaseClient.h"

#include <sys/stat.h>

#include <optional>
#include <thread>

namespace {

using servertest::Response;

class GameClientTest : public servertest::ServerTest {
protected:
    void TearDown() override {
        OnlineConfig::current() = {};
        ServerTest::TearDown();
    }

    // A fresh engine with FireBaseManager pointed at `url` (the test's server by default).
    void Boot(std::string url = {}, double requestSeconds = 8) {
        if (url.empty()) url = "http://127.0.0.1:" + std::to_string(port);
        engine.reset();
        engine = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 1));
        OnlineConfig::current() = {.projectID = "myriad", .databaseURLFormat = url};
        const std::string credential = (dir.path() / "credential.json").string();
        manager().clientFactory = [credential, requestSeconds](const std::string& location) {
            return std::make_unique<HttpDatabaseClient>(location, HttpClientOptions{.connectSeconds = 2,
                                                                                    .requestSeconds = requestSeconds,
                                                                                    .credentialFile = credential});
        };
    }
    FireBaseManager& manager() { return FireBaseManager::instance(); }

    // Runs frames until `done` holds (the answers come from worker threads in real time).
    template <class F>
    bool Until(F done, double seconds = 15) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool SignIn(const std::string& storedId) {
        std::optional<bool> outcome;
        manager().onCompleteInit = [&](bool ok) { outcome = ok; };
        manager().FireBaseInit(storedId);
        EXPECT_TRUE(Until([&] { return outcome.has_value(); }));
        manager().onCompleteInit = nullptr;
        return outcome.value_or(false);
    }
    int Version() {
        std::optional<int> v;
        manager().GetVersion([&](int value) { v = value; });
        EXPECT_TRUE(Until([&] { return v.has_value(); }));
        return v.value_or(-99);
    }
    int Count(const std::string& name) {
        std::optional<int> n;
        manager().CheckRegistedName(name, [&](int value) { n = value; });
        EXPECT_TRUE(Until([&] { return n.has_value(); }));
        return n.value_or(-99);
    }
    bool Register(const std::string& name) {
        std::optional<bool> ok;
        manager().RegistNewUser(name, [&](bool value) { ok = value; });
        EXPECT_TRUE(Until([&] { return ok.has_value(); }));
        return ok.value_or(false);
    }
    bool Score(int score, int rebirth) {
        std::optional<bool> ok;
        manager().UpdateScore(score, rebirth, [&](bool value) { ok = value; });
        EXPECT_TRUE(Until([&] { return ok.has_value(); }));
        return ok.value_or(false);
    }
    RankDictionary Ranking(int limit) {
        std::optional<RankDictionary> ranks;
        manager().GetRank([&](const RankDictionary& d) { ranks = d; }, limit);
        EXPECT_TRUE(Until([&] { return ranks.has_value(); }));
        return ranks.value_or(RankDictionary{});
    }
    // Another player registered straight on the server.
    void Other(const std::string& name, int score) {
        User u = ServerTest::SignIn();
        ASSERT_EQ(Request("PUT", "/rank/" + u.uid + ".json?auth=" + u.token,
                          R"({"username":")" + name + R"(","score":)" + std::to_string(score) + R"(,"rebirth":0})").status, 200);
    }

    std::unique_ptr<engine::Engine> engine;
};

TEST_F(GameClientTest, TheGameSignsInRegistersPublishesAndReadsTheRanking) {
    engine::LogCapture log;
    Boot();
    std::string error;
    ASSERT_TRUE(backend->SetVersion(5, error));
    ASSERT_TRUE(SignIn(""));
    const std::string uid = manager().userID();
    EXPECT_FALSE(uid.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "User signed in successfully:"));
    EXPECT_EQ(Version(), 5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Server Version : 5"));

    Other("ten", 10);
    Other("five hundred", 500);
    EXPECT_EQ(Count("하나"), 0);
    EXPECT_TRUE(Register("  하나 "));   // trimmed before it goes out
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "RegistNewUser  userID " + uid));
    EXPECT_EQ(Count("하나"), 1);
    EXPECT_EQ(Count("하나 "), 1);
    EXPECT_EQ(Count("ten"), 1);
    EXPECT_EQ(Count("Ten"), 0);
    EXPECT_TRUE(Score(120, 2));

    RankDictionary ranks = Ranking(1000);
    ASSERT_EQ(ranks.size(), 3u);
    EXPECT_EQ(ranks[0].second.username, "ten");
    EXPECT_EQ(ranks[1].first, uid);
    EXPECT_EQ(ranks[1].second.username, "하나");
    EXPECT_EQ(ranks[1].second.score, 120);
    EXPECT_EQ(ranks[1].second.rebirth, 2);
    EXPECT_EQ(ranks[2].second.username, "five hundred");
    EXPECT_EQ(Ranking(2).size(), 2u);

    // Names a label would draw wrongly never leave the game; a name taken by another player is
    // refused by the server's write.
    EXPECT_FALSE(Register("<color=red>x</color>"));
    EXPECT_FALSE(Register(std::string(17, 'a')));
    EXPECT_FALSE(Register("ten"));
    EXPECT_EQ(backend->database().AdminRead({{"rank", uid, "username"}}), "하나");

    // The credential is kept for the owner's eyes only, and its token is in no log line.
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "credential.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(dir.path() / "credential.json");
    const nlohmann::json kept = nlohmann::json::parse(in);
    EXPECT_EQ(kept["uid"], uid);
    const std::string token = kept["token"];
    for (const auto& entry : log.entries()) EXPECT_EQ(entry.text.find(token), std::string::npos) << entry.text;
    for (const std::string& line : LogLines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(GameClientTest, ALaterRunWithTheStoredIdWritesWithTheKeptCredential) {
    Boot();
    ASSERT_TRUE(SignIn(""));
    const std::string uid = manager().userID();
    ASSERT_TRUE(Register("again"));
    FireBaseManager::Dispose();
    engine->RunFrames(1);

    Boot();   // the next run: the record holds the id, the data folder the credential
    ASSERT_TRUE(SignIn(uid));
    EXPECT_TRUE(Score(77, 1));
    EXPECT_EQ(backend->database().AdminRead({{"rank", uid, "score"}}), 77);
}

TEST_F(GameClientTest, WithoutAUserIdNothingIsWritten) {
    Boot();
    EXPECT_FALSE(Score(5, 0));
    EXPECT_FALSE(Register("nobody"));
    EXPECT_EQ(backend->database().AdminRead({{"rank"}}), nlohmann::json());
    for (const std::string& line : LogLines()) EXPECT_EQ(line.find("PATCH"), std::string::npos) << line;
}

TEST_F(GameClientTest, ADeadServerFailsAndTheGamePlaysOn) {
    const int deadPort = port;
    backend.reset();   // nothing listens there any more
    Boot("http://127.0.0.1:" + std::to_string(deadPort));
    EXPECT_FALSE(SignIn(""));
    EXPECT_EQ(Version(), -1);
    EXPECT_FALSE(Score(5, 0));
    EXPECT_EQ(Count("x"), -1);
    EXPECT_TRUE(Ranking(10).empty());
}

TEST_F(GameClientTest, ASilentServerFailsWithinTheTimeLimit) {
    // A socket that takes connections and never answers.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(silent, 16), 0);
    socklen_t len = sizeof addr;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
    Boot("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), 1.0);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(SignIn(""));
    EXPECT_EQ(Version(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
    FireBaseManager::Dispose();
    engine->RunFrames(1);
    engine.reset();
    ::close(silent);
}

// A request made in a frame's update and answered before that frame's main-thread phase arrives in
// the next frame, as a slower answer does: how fast the server is never changes the frame an answer
// lands in, so a run at fixed frames (the sim, the shot) plays the same under any load.
class AskInUpdate : public engine::Behaviour {
public:
    std::function<void()> ask;

protected:
    void Update() override {
        if (!ask) return;
        ask();
        ask = nullptr;
        EXPECT_TRUE(FireBaseManager::WaitForAnswers(10.0));   // answered within this frame
    }
};

TEST_F(GameClientTest, AnAnswerWithinTheFrameOfItsRequestArrivesInTheNextFrame) {
    Boot();
    ASSERT_TRUE(SignIn(""));
    AskInUpdate& asker = engine::SceneManager::GetActiveScene().CreateGameObject("Asker").AddComponent<AskInUpdate>();
    std::int64_t askedIn = -1, answeredIn = -1;
    asker.ask = [&] {
        askedIn = engine::Time::frameCount();
        manager().GetVersion([&](int) { answeredIn = engine::Time::frameCount(); });
    };
    engine->RunFrames(1);
    EXPECT_GE(askedIn, 1);
    EXPECT_EQ(answeredIn, -1);
    engine->RunFrames(1);
    EXPECT_EQ(answeredIn, askedIn + 1);
    EXPECT_EQ(FireBaseManager::RequestsInFlight(), 0);
}

}  // namespace
