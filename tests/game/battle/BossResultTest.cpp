// The boss result as the player leaves it, through the main scene's buttons, offline.
#include "game/scene/MainSceneFixture.h"

#include "core/NumberUtils.h"

#include "engine/services/RewardedVideo.h"

namespace {

using gametest::MainSceneTest;

constexpr char NEXT[] = "BossResultPopup/Panel/Buttons/NextButton";
constexpr char AD[] = "BossResultPopup/Panel/Buttons/AdButton";
constexpr char AGAIN[] = "BossResultPopup/Panel/Buttons/AgainButton";

class BossResultTest : public MainSceneTest {
protected:
    // Plays the first stage up to the open result of its boss.
    void BeatTheFirstBoss() {
        Play();
        KillOrdinaryMonsters(10);
        Click("Hud/BossButton");
        ASSERT_TRUE(WaitReady());
        ASSERT_TRUE(monster().isBossMob);
        KillNow();
        ASSERT_TRUE(result().isShown());
    }
    void ServeVideos(engine::VideoResult outcome) {
        videos().placements = {"stageClear"};
        videos().outcome = outcome;
    }
};

// Every stage change reloads the scene and signs in again; offline, that second sign-in must start
// the stage as the first one did.
TEST_F(BossResultTest, OfflineTheNextStageStartsAfterTheReload) {
    BeatTheFirstBoss();
    Click(NEXT);
    Seconds(2.0);   // fade out, reload, fade in
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 1-2");
    EXPECT_EQ(user().currentStageIndex(), 1);
    EXPECT_TRUE(gm().stageStarted());
    EXPECT_TRUE(WaitReady());
}

// The result is left once and pays once, however the player leaves it: also when they press a
// button of the result while the notice of a skipped or failed video is still up (the notice's own
// way on, when it closes, then does nothing).
TEST_F(BossResultTest, TheResultIsLeftOnceWhateverTheVideoDoes) {
    struct Case {
        engine::VideoResult outcome;
        const char* pressDuringNotice;   // or nullptr: wait for the notice
        int goldFactor;
        int stageIndex;                  // where the player is afterwards
    };
    for (const Case c : {Case{engine::VideoResult::Finished, nullptr, 30, 1},
                         Case{engine::VideoResult::Skipped, nullptr, 1, 1},
                         Case{engine::VideoResult::Failed, NEXT, 1, 1},
                         Case{engine::VideoResult::Skipped, AGAIN, 1, 0}}) {
        SCOPED_TRACE(std::string(engine::ToString(c.outcome)) + " " + (c.pressDuringNotice ? c.pressDuringNotice : ""));
        store->DeleteAll();
        BeatTheFirstBoss();
        ServeVideos(c.outcome);
        const BigInteger won = result().resultMoneyValue();
        const BigInteger before = user().gold() - won;   // the plain gold is credited at the kill
        Click(AD);
        if (c.outcome != engine::VideoResult::Finished) {
            EXPECT_EQ(user().gold(), before + won);   // the notice shows; nothing more is paid
        }
        if (c.pressDuringNotice) Click(c.pressDuringNotice);
        if (c.outcome != engine::VideoResult::Finished && !c.pressDuringNotice) Seconds(1.6);   // the notice closes
        EXPECT_EQ(user().gold(), before + won * BigInteger(c.goldFactor));
        EXPECT_EQ(user().ruby(), 50);
        Seconds(3.0);   // the notice is over; a stage change has faded out and reloaded
        EXPECT_EQ(user().currentStageIndex(), c.stageIndex);
        EXPECT_EQ(user().ruby(), 50);
        EXPECT_FALSE(result().isShown());
        EXPECT_EQ(Label("Hud/Stage"), c.stageIndex == 1 ? "STAGE 1-2" : "STAGE 1-1");
    }
}

// The boss reward is as durable as the clear: a game closed on the result keeps the gold and the
// first-clear rubies, and leaving it afterwards pays nothing twice.
TEST_F(BossResultTest, TheRewardIsSavedWithTheClearAtTheKill) {
    Play();
    KillOrdinaryMonsters(10);
    Click("Hud/BossButton");
    ASSERT_TRUE(WaitReady());
    const BigInteger before = user().gold();
    KillNow();
    ASSERT_TRUE(result().isShown());
    const BigInteger won = result().resultMoneyValue();
    EXPECT_EQ(user().gold(), before + won);
    EXPECT_EQ(user().ruby(), 50);

    // The game is closed on the result and started again.
    Play();
    EXPECT_EQ(user().gold(), before + won);
    EXPECT_EQ(user().ruby(), 50);
    EXPECT_EQ(user().lastClearStageIndex(), 1);
    EXPECT_FALSE(result().isShown());

    // A boss beaten again saves its gold too (no first-clear rubies, no new clear to save).
    Seconds(1.0);
    KillOrdinaryMonsters(10);
    Click("Hud/BossButton");
    ASSERT_TRUE(WaitReady());
    const BigInteger again = user().gold();
    KillNow();
    ASSERT_TRUE(result().isShown());
    const BigInteger won2 = result().resultMoneyValue();
    Play();
    EXPECT_EQ(user().gold(), again + won2);
    EXPECT_EQ(user().ruby(), 50);

    // Leaving by either button floats the gold without paying it again.
    Seconds(1.0);
    KillOrdinaryMonsters(10);
    Click("Hud/BossButton");
    ASSERT_TRUE(WaitReady());
    KillNow();
    const BigInteger credited = user().gold();
    Click(AGAIN);
    EXPECT_EQ(user().gold(), credited);
    Seconds(1.5);
    EXPECT_EQ(Label("Hud/TopBar/Gold"), hud().goldText);
}

// The killing hit that overshoots leaves the boss below zero; its label reads 0.
TEST_F(BossResultTest, TheBossLabelNeverShowsLessThanZero) {
    Play();
    KillOrdinaryMonsters(10);
    Click("Hud/BossButton");
    ASSERT_TRUE(WaitReady());
    const BigInteger max = monster().maxHP;
    monster().ApplyDemage(max + BigInteger(34), false);
    Frames(1);
    EXPECT_LT(monster().curHP, BigInteger(0));
    EXPECT_EQ(Label("Hud/BossHPUI/HpBar/Label"), "0 / " + NumberUtils::GetDisplayString(max, 4, 2));
}

}  // namespace
