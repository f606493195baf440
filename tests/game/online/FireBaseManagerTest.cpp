// The sign-in of the hosted-database client as the stage flow asks for it: once when the game
// starts, and again at every scene reload (every stage change). Offline here: no database location.
#include "online/FireBaseManager.h"

#include "engine/runtime/Engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FireBaseManagerTest : public ::testing::Test {
protected:
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 1)};
    std::vector<bool> reports;

    FireBaseManager& SignIn(const std::string& storedId) {
        FireBaseManager& manager = FireBaseManager::instance();
        manager.onCompleteInit = [this](bool ok) { reports.push_back(ok); };
        manager.FireBaseInit(storedId);
        return manager;
    }
};

TEST_F(FireBaseManagerTest, ALaterCallReportsThisRunsSignIn) {
    // Offline: the sign-in fails on the main thread, and every later call says so at once.
    SignIn("");
    EXPECT_TRUE(reports.empty());
    engine.RunFrames(1);
    EXPECT_EQ(reports, std::vector<bool>{false});
    SignIn("");
    SignIn("someone");   // a later call takes no id
    EXPECT_EQ(reports, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(FireBaseManager::instance().userID(), "");
}

TEST_F(FireBaseManagerTest, AStoredIdSignsInAtOnceAndStaysSignedIn) {
    SignIn("player-1");
    SignIn("");
    EXPECT_EQ(reports, (std::vector<bool>{true, true}));
    EXPECT_EQ(FireBaseManager::instance().userID(), "player-1");
}

TEST_F(FireBaseManagerTest, ACallWhileTheSignInRunsWaitsForItsOutcome) {
    SignIn("");
    SignIn("");   // a reload before the outcome arrived
    EXPECT_TRUE(reports.empty());
    engine.RunFrames(2);
    EXPECT_EQ(reports, std::vector<bool>{false});   // reported once, to the completion in place
}

}  // namespace
