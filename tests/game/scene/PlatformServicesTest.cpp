// The platform services reach the main scene in one struct that the test builds, and a build without
// the platform plays on: nobody signs in to the games service, the cloud save answers that nobody is
// signed in, no video is ready, and no database client means offline.
#include "game/scene/MainSceneFixture.h"

#include "engine/log/Log.h"
#include "engine/services/CloudSave.h"
#include "engine/services/GamesService.h"
#include "ui/PopupEscape.h"

#include "engine/core/GameObject.h"

#include <optional>

namespace {

using engine::LogLevel;

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class PlatformServicesTest : public gametest::MainSceneTest {};

TEST_F(PlatformServicesTest, TheSceneUsesTheServicesItIsHanded) {
    // The struct is filled before Play(), which hands it to the scene. The checks below compare
    // pointers, so an equal but separate service would not pass.
    services.gamesService = std::make_shared<engine::OfflineGamesService>();
    Play();
    EXPECT_EQ(gm().gamesService, services.gamesService);
    EXPECT_EQ(gm().cloudSave, services.cloudSave);
    EXPECT_EQ(result().rewardedVideo, services.rewardedVideo);
    const engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetComponent<PopupEscape>()->rewardedVideo, services.rewardedVideo);
}

TEST_F(PlatformServicesTest, WithoutAGamesServiceNobodySignsIn) {
    // Started before Play() because the message is logged while the scene starts.
    engine::LogCapture log;
    Play();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Games service: not available in this build"));
    EXPECT_FALSE(gm().CheckPlayGamesPlatformLogin());
    int calls = 0;
    // Starts as true so that the false expected below can only have come from the callback; the
    // counter also catches a second answer.
    bool signedIn = true;
    gm().LoginPlayGames([&](bool ok) {
        ++calls;
        signedIn = ok;
    });
    EXPECT_EQ(calls, 1) << "answered at once";
    EXPECT_FALSE(signedIn);
    // Signing out while nobody is signed in must leave the state as it was.
    gm().LogoutPlayGames();
    EXPECT_FALSE(gm().CheckPlayGamesPlatformLogin());
}

TEST_F(PlatformServicesTest, TheOfflineCloudSaveAnswersLaterThatNobodyIsSignedIn) {
    Play();
    engine::CloudSave& cloud = *gm().cloudSave;
    // An empty optional means no answer yet, which keeps a late answer apart from any status
    // value.
    std::optional<engine::SavedGameStatus> opened, committed, read;
    std::string name;
    cloud.Open("cloudGameData", [&](engine::SavedGameStatus s, engine::SavedGame game) {
        opened = s;
        name = game.name;
    });
    // All three requests are made without waiting for one another, and a single frame delivers
    // their answers. The callbacks write to locals by reference, so they must run before this test
    // returns.
    cloud.Commit({.name = "cloudGameData"}, "{}", 0, [&](engine::SavedGameStatus s, engine::SavedGame) { committed = s; });
    cloud.Read({.name = "cloudGameData"}, [&](engine::SavedGameStatus s, std::string) { read = s; });
    EXPECT_FALSE(opened.has_value()) << "on the main thread, after the call";
    Frames(1);
    EXPECT_EQ(opened, engine::SavedGameStatus::AuthenticationError);
    EXPECT_EQ(committed, engine::SavedGameStatus::AuthenticationError);
    EXPECT_EQ(read, engine::SavedGameStatus::AuthenticationError);
    // Even a refused open hands back the name it was asked for.
    EXPECT_EQ(name, "cloudGameData");
    EXPECT_EQ(engine::ToString(*read), "AuthenticationError");
}

TEST_F(PlatformServicesTest, WithoutAVideoServiceTheResultSaysNoVideoIsReady) {
    // No service at all, rather than one that has no video ready: the popup must cope with the
    // null pointer and show the same notice.
    services.rewardedVideo = nullptr;
    Play();
    KillOrdinaryMonsters(10);
    ASSERT_TRUE(WaitReady());
    Click("Hud/BossButton");
    KillNow();
    ASSERT_TRUE(result().isShown());
    // Captures only from here on, so the notice found below belongs to the click on the video
    // button.
    engine::LogCapture log;
    Click("BossResultPopup/Panel/Buttons/AdButton");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "광고가 준비되지 않았습니다."));
    // The popup is still open, so the player can take the reward's other exits.
    EXPECT_TRUE(result().isShown());
}

}  // namespace
