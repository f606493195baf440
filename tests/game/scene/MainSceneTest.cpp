#include "game/scene/MainSceneFixture.h"

#include "engine/log/Log.h"

namespace {

using gametest::MainSceneTest;
using engine::LogLevel;

TEST_F(MainSceneTest, AFirstRunOfflineStartsTheStageAndAKillPaysAndCounts) {
    engine::LogCapture log;
    Play();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "OnCompleteAuth False"));
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 1-1");
    EXPECT_EQ(Label("Hud/KillCounter"), "<color=red>0</color> / 10");
    EXPECT_TRUE(gm().stageStarted());

    const BigInteger before = user().gold();
    const std::string label = Label("Hud/TopBar/Gold");
    KillNow();
    EXPECT_GT(user().gold(), before);
    EXPECT_EQ(user().GetMonsterKillCount(), 1);
    EXPECT_EQ(Label("Hud/KillCounter"), "<color=red>1</color> / 10");
    EXPECT_EQ(Label("Hud/TopBar/Gold"), label);  // the label waits for the floating number
    Seconds(1.2);
    EXPECT_EQ(Label("Hud/TopBar/Gold"), hud().goldText);
    EXPECT_NE(Label("Hud/TopBar/Gold"), label);
}

}  // namespace
