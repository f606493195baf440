// The game's hosted database as `myriad play` sets it up: with no shared server, its own server
// on 127.0.0.1 in the data folder, spoken to over HTTP through the game's client.
#include "app/Online.h"

#include "engine/runtime/Engine.h"
#include "online/FireBaseManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

namespace {

// Each test gets a folder with a random number in its name under the system's temp folder, so a
// store or sign-in left by another run is not picked up.
class OnlineTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("myriad-online-" + std::to_string(std::random_device{}()));
    // Runs after the test body's locals are gone, so the servers and engines are destroyed before
    // their folder is deleted. The error_code overload reports a failure without throwing.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Runs frames until `done` holds and returns false after 15 seconds of real time, so a lost
    // answer fails the test instead of hanging it. The condition is checked first: if it already
    // holds, no frame runs. The short sleep gives the server real time to answer between frames.
    template <class F>
    static bool Until(engine::Engine& engine, F done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST_F(OnlineTest, WithoutASharedServerTheGameRunsItsOwnInTheDataFolder) {
    std::string error;
    std::string uid;
    {
        // The empty address selects the embedded server. The enclosing block ends its life, and
        // the engine's, before the second start opens the same folder.
        auto online = OnlineServices::Start("", dir, error);
        ASSERT_TRUE(online) << error;
        EXPECT_TRUE(online->embedded());
        // rfind with position 0 matches only at the start, so this checks the prefix and leaves
        // the port open.
        EXPECT_EQ(online->url().rfind("http://127.0.0.1:", 0), 0u) << online->url();

        engine::Engine engine(engine::EngineOptions::Headless(1.0 / 60.0, 1));
        FireBaseManager& manager = FireBaseManager::instance();
        manager.clientFactory = online->databaseClient();
        // Empty means no answer yet, which keeps a refusal (false) apart from still waiting.
        std::optional<bool> signedIn;
        manager.onCompleteInit = [&](bool ok) { signedIn = ok; };
        manager.FireBaseInit("");
        ASSERT_TRUE(Until(engine, [&] { return signedIn.has_value(); }));
        EXPECT_TRUE(*signedIn);
        uid = manager.userID();
        std::optional<bool> registered;
        manager.RegistNewUser("내이름", [&](bool ok) { registered = ok; });
        ASSERT_TRUE(Until(engine, [&] { return registered.has_value(); }));
        EXPECT_TRUE(*registered);
        std::optional<RankDictionary> ranks;
        manager.GetRank([&](const RankDictionary& d) { ranks = d; }, 1000);
        ASSERT_TRUE(Until(engine, [&] { return ranks.has_value(); }));
        ASSERT_EQ(ranks->size(), 1u);
        EXPECT_EQ(ranks->front().first, uid);
    }
    // The store, its rules and the kept sign-in are in the data folder, the sign-in for its owner only.
    EXPECT_TRUE(std::filesystem::exists(dir / "server" / "myriad.db"));
    EXPECT_TRUE(std::filesystem::exists(dir / "server" / "rules.json"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "online-signin.json").c_str(), &st), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next run finds the player where it left them.
    auto again = OnlineServices::Start("", dir, error);
    ASSERT_TRUE(again) << error;
    engine::Engine engine(engine::EngineOptions::Headless(1.0 / 60.0, 1));
    FireBaseManager& manager = FireBaseManager::instance();
    manager.clientFactory = again->databaseClient();
    // The id from the first run goes in here, where that run passed an empty one.
    manager.FireBaseInit(uid);
    std::optional<bool> scored;
    manager.UpdateScore(42, 1, [&](bool ok) { scored = ok; });
    ASSERT_TRUE(Until(engine, [&] { return scored.has_value(); }));
    EXPECT_TRUE(*scored);
}

TEST_F(OnlineTest, ASharedServerIsAnHttpAddress) {
    std::string error;
    EXPECT_FALSE(OnlineServices::Start("ftp://example", dir, error));
    EXPECT_NE(error.find("ftp://example"), std::string::npos);
    auto online = OnlineServices::Start("http://127.0.0.1:9/", dir, error);
    ASSERT_TRUE(online);
    EXPECT_FALSE(online->embedded());
    // The trailing slash is dropped.
    EXPECT_EQ(online->url(), "http://127.0.0.1:9");
    EXPECT_EQ(OnlineConfig::current().databaseURLFormat, "http://127.0.0.1:9");
    // Destroying the services also clears the address they put in the global config.
    online.reset();
    EXPECT_EQ(OnlineConfig::current().databaseURLFormat, "");
}

}  // namespace
