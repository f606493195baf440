/*
 * Plays the main scene as a player would: the fixture's Play() starts a run on the in-memory
 * store, kills, clicks on named UI objects and simulated seconds move it on, and the checks read
 * labels, the player record and the captured log. Order matters throughout, since some effects
 * land at the kill or click itself and others only after a frame, a fade or a timer. The battle
 * point test needs no scene and calls a static function. The last test swaps in a database whose
 * answers arrive on worker threads, which must be joined and followed by a frame before the scene
 * shows them.
 */
#include "game/scene/MainSceneFixture.h"

#include "core/Buff.h"
#include "core/EventArgs.h"
#include "core/NumberUtils.h"
#include "data/GameDataBase.h"
#include "core/EventUtil.h"
#include "core/GameEvent.h"
#include "features/BuffManager.h"
#include "online/FireBaseManager.h"

#include "engine/log/Log.h"
#include "engine/scene3d/Camera.h"
#include "engine/services/RewardedVideo.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <thread>
#include <vector>

namespace {

using engine::LogLevel;
using gametest::MainSceneTest;

// Counts newline characters, so a last line without one is left out: "a\nb" gives 1.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(MainSceneTest, AFirstRunOfflineStartsTheStageAndAKillPaysAndCounts) {
    engine::LogCapture log;
    Play();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "OnCompleteAuth False"));
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 1-1");
    EXPECT_EQ(Label("Hud/KillCounter"), "<color=red>0</color> / 10");
    EXPECT_TRUE(gm().stageStarted());

    const BigInteger before = user().gold();
    // The record and the label move at different times, so both are kept: gold rises inside
    // KillNow(), while the label still shows this old text right after it.
    const std::string label = Label("Hud/TopBar/Gold");
    KillNow();
    EXPECT_GT(user().gold(), before);
    EXPECT_EQ(user().GetMonsterKillCount(), 1);
    EXPECT_EQ(Label("Hud/KillCounter"), "<color=red>1</color> / 10");
    EXPECT_EQ(Label("Hud/TopBar/Gold"), label);  // the label waits for the floating number
    Seconds(1.2);
    EXPECT_EQ(Label("Hud/TopBar/Gold"), hud().goldText);
    // Without this check the previous one could pass on a label and a goldText that had both
    // stayed at the old value.
    EXPECT_NE(Label("Hud/TopBar/Gold"), label);
}

TEST_F(MainSceneTest, TenKillsOpenTheBossAndTheRetreatEndsIt) {
    Play();
    // One kill short of the ten needed: the button must already exist, since the next lookup is
    // dereferenced, but must not take clicks yet.
    KillOrdinaryMonsters(9);
    EXPECT_EQ(Label("Hud/KillCounter"), "<color=red>9</color> / 10");
    EXPECT_FALSE(engine::ui::IsClickable(*engine::ui::FindObject("Hud/BossButton")));
    KillNow();
    EXPECT_EQ(Label("Hud/KillCounter"), "보스도전");
    ASSERT_TRUE(WaitReady());
    Click("Hud/BossButton");
    EXPECT_TRUE(monster().isBossMob);
    Frames(1);
    EXPECT_EQ(engine::ui::FindObject("Hud/BossButton"), nullptr);  // the retreat takes its place
    ASSERT_NE(engine::ui::FindObject("Hud/BossHPUI"), nullptr);
    EXPECT_EQ(engine::ui::FindObject("Hud/MonsterHPUI"), nullptr);

    gm().TryBossMob();  // a second challenge does not restart the fight
    EXPECT_TRUE(monster().isBossMob);
    Click("Hud/RunAwayButton");
    EXPECT_FALSE(monster().isBossMob);
    // Retreating costs the progress: the counter is back at 0, although the boss button is shown
    // again a frame later.
    EXPECT_EQ(hud().killMonsterCount(), 0);
    Frames(1);
    EXPECT_NE(engine::ui::FindObject("Hud/BossButton"), nullptr);
    EXPECT_EQ(engine::ui::FindObject("Hud/RunAwayButton"), nullptr);
    gm().RunAwayBoss();  // outside a boss fight: nothing
    EXPECT_FALSE(monster().isBossMob);
}

TEST_F(MainSceneTest, TheBossTimesOutBackToOrdinaryMonsters) {
    engine::LogCapture log;
    Play();
    KillOrdinaryMonsters(10);
    ASSERT_TRUE(WaitReady());
    Click("Hud/BossButton");
    ASSERT_TRUE(WaitReady());
    // Ten to the 21st is beyond a 64-bit integer, so it is parsed from text. It is written only
    // after the wait, when the boss is in place, and keeps the automatic fight from ending before
    // the timer does.
    monster().curHP = monster().maxHP = BigInteger::TryParse("1000000000000000000000").value();  // too strong
    // The two checks, after 29 and 30.5 seconds, bracket the time limit without pinning its exact
    // frame.
    Seconds(29.0);
    EXPECT_TRUE(monster().isBossMob);
    Seconds(1.5);
    EXPECT_FALSE(monster().isBossMob);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "보스 처치 실패."));
    EXPECT_EQ(Label("Hud/KillCounter"), "<color=red>0</color> / 10");
}

TEST_F(MainSceneTest, ABossKillPaysItsRubiesOnlyTheFirstTimeAndCreditsItsRewardAtTheKill) {
    Play();
    // Both rounds beat the same stage. In the first the clear is new and pays 50 rubies; in the
    // second lastClearStageIndex is already 1, so the popup shows 0 and the balance stays put.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        KillOrdinaryMonsters(10);
        ASSERT_TRUE(WaitReady());
        Click("Hud/BossButton");
        const int rubies = user().ruby();
        const int kills = user().GetMonsterKillCount();
        KillNow();
        ASSERT_TRUE(result().isShown());
        EXPECT_EQ(user().GetMonsterKillCount(), kills + 1);
        EXPECT_EQ(Label("BossResultPopup/Panel/Stage"), "STAGE 1-1");
        EXPECT_EQ(Label("BossResultPopup/Panel/GemRow/Value"), round == 0 ? "50" : "0");
        // The two stage values count differently: beating 1-1 makes the last clear 1, while the
        // current stage, checked below, is a zero-based index and stays 0.
        EXPECT_EQ(user().lastClearStageIndex(), 1);
        EXPECT_EQ(hud().killMonsterCount(), 0);
        // Half a minute's worth of checks is not needed here; thirty frames give a wrongly spawned
        // monster time to appear.
        Frames(30);
        EXPECT_FALSE(monster().gameObject().activeSelf());  // no monster while the popup is open

        // Credited at the kill (and saved with the clear); leaving pays nothing more.
        const BigInteger gold = user().gold();
        EXPECT_EQ(user().ruby(), rubies + (round == 0 ? 50 : 0));
        Click("BossResultPopup/Panel/Buttons/AgainButton");
        EXPECT_FALSE(result().isShown());
        EXPECT_EQ(user().ruby(), rubies + (round == 0 ? 50 : 0));
        EXPECT_EQ(user().gold(), gold);
        EXPECT_EQ(user().currentStageIndex(), 0);
        EXPECT_FALSE(monster().isBossMob);
    }
}

TEST_F(MainSceneTest, NextStageSavesTheIndexAndReloadsBehindTheFade) {
    Play();
    KillOrdinaryMonsters(10);
    ASSERT_TRUE(WaitReady());
    Click("Hud/BossButton");
    KillNow();
    Click("BossResultPopup/Panel/Buttons/NextButton");
    EXPECT_EQ(user().currentStageIndex(), 1);
    // Reads the store rather than the live record, to show that the click itself saved the new
    // index before the fade had run.
    const auto saved = nlohmann::json::parse(store->GetString("UserInfoKey"));
    EXPECT_EQ(saved["currentStage"], 1);
    EXPECT_EQ(saved["ruby"], user().ruby());
    EXPECT_FALSE(engine::ui::IsClickable(*engine::ui::FindObject("BossResultPopup/Panel/Buttons/NextButton")));  // the curtain
    Seconds(1.2);
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 1-2");
    EXPECT_FALSE(result().isShown());
    EXPECT_EQ(hud().killMonsterCount(), 0);
    ASSERT_TRUE(WaitReady());
    // GetMonsterAtStage counts from 1, so the stage with index 1, shown as 1-2, is looked up as 2.
    EXPECT_EQ(monster().maxHP, BigInteger::TryParseTableCell(GameDataBase::instance().GetMonsterAtStage(2)->hp).value());
}

TEST_F(MainSceneTest, TheRewardedVideoPaysThirtyTimesOrFallsBackToThePlainReward) {
    // One way the video can go and what must follow. A video that is not ready never reaches its
    // outcome, so that row's Finished has no effect.
    struct Case {
        bool ready;
        engine::VideoResult outcome;
        int factor;            // of the plain gold paid
        const char* notice;    // what the player is told ("" for nothing)
        bool movesOn;
    };
    const Case cases[] = {
        {true, engine::VideoResult::Finished, 30, "", true},
        {true, engine::VideoResult::Skipped, 1, "광고가 skip되었습니다.", true},
        {true, engine::VideoResult::Failed, 1, "광고시청이 실패하였니다.", true},
        {false, engine::VideoResult::Finished, 1, "광고가 준비되지 않았습니다.", false},
    };
    for (const Case& c : cases) {
        // Doubling the outcome and adding the ready flag gives each row its own number, which
        // tells apart the two Finished rows.
        SCOPED_TRACE(static_cast<int>(c.outcome) * 2 + c.ready);
        // Each case needs a new record. With the first one kept, the second case would start on
        // 1-2 with 1-1 already cleared, and the stage and ruby checks below would fail.
        store->DeleteAll();
        Play();
        videos().placements = {"stageClear"};
        videos().ready = c.ready;
        videos().outcome = c.outcome;
        KillOrdinaryMonsters(10);
        ASSERT_TRUE(WaitReady());
        Click("Hud/BossButton");
        // Taken before the kill, so the sum below covers both what the kill credits and what the
        // video adds: a finished video makes 30 times the reward in all, not 31.
        const BigInteger gold = user().gold();
        KillNow();
        const BigInteger won = result().resultMoneyValue();
        engine::LogCapture log;
        Click("BossResultPopup/Panel/Buttons/AdButton");
        Seconds(2.0);  // the notice closes after 1.5 s
        // An empty notice skips the check; it does not assert that the log stayed silent.
        if (*c.notice) {
            EXPECT_TRUE(log.Contains(LogLevel::Info, c.notice));
        }
        EXPECT_EQ(user().gold(), gold + won * c.factor);
        EXPECT_EQ(user().currentStageIndex(), c.movesOn ? 1 : 0);
        EXPECT_EQ(user().ruby(), 50);   // credited at the kill
        // With no video ready the popup stays open on the same stage, so the player can still
        // choose another button; the plain reward was already paid at the kill.
        if (!c.movesOn) {
            EXPECT_TRUE(result().isShown());
        }
    }
}

TEST_F(MainSceneTest, GotoStagePastTheEndPlaysTheLastStage) {
    Play();
    // Indexes run from 0 to 79, so 85 is cut to 79. That is the tenth stage of the eighth group,
    // shown as 8-10, and stage 80 in the one-based monster table.
    gm().GotoStage(85);
    EXPECT_EQ(user().currentStageIndex(), 79);
    Seconds(1.2);
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 8-10");
    ASSERT_TRUE(WaitReady());
    EXPECT_EQ(monster().maxHP, BigInteger::TryParseTableCell(GameDataBase::instance().GetMonsterAtStage(80)->hp).value());
    EXPECT_TRUE(gm().BG_Envis[8]->activeSelf());
}

TEST_F(MainSceneTest, AStoredStageOutOfRangeIsClampedWithAWarning) {
    Play();
    auto record = nlohmann::json::parse(user().GetStringData());
    record["currentStage"] = 95;
    record["lastClearStage"] = -3;
    // The running game is ended before the store is edited, so nothing it writes on its way out
    // can replace the altered record that the next Play() loads.
    game.reset();
    store->SetString("UserInfoKey", record.dump());
    // Capturing starts before Play() because the warnings are logged while the record loads. The
    // 95 becomes index 79 and the -3 becomes 0.
    engine::LogCapture log;
    Play();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "currentStage 95"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "lastClearStage -3"));
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 8-10");
    EXPECT_EQ(user().lastClearStageIndex(), 0);
    EXPECT_TRUE(WaitReady());
}

TEST_F(MainSceneTest, FeverGoldUpdatesTheGoldLabelAtOnce) {
    Play();
    Seconds(61.0);  // the fever charges for a minute
    ASSERT_TRUE(engine::ui::IsClickable(*engine::ui::FindObject("Hud/BuffButtons/FeverButton")));
    Click("Hud/BuffButtons/FeverButton");
    ASSERT_TRUE(BuffManager::instance().isActiveBuff(Buff::FEVER));
    ASSERT_TRUE(WaitReady());
    // With this much health the hit of 1 cannot kill, so any gold gained is the fever's and not a
    // kill reward.
    monster().curHP = BigInteger::TryParse("1000000000000000000000").value();  // it survives the hit
    const BigInteger gold = user().gold();
    monster().ApplyDemage(1, false);  // a hit that does not kill: fever gold
    EXPECT_GT(user().gold(), gold);
    // No frame runs between the hit and this check: unlike kill gold, fever gold does not wait for
    // a floating number.
    EXPECT_EQ(Label("Hud/TopBar/Gold"), NumberUtils::GetDisplayString(user().gold(), 4, 4));
}

TEST_F(MainSceneTest, TheLootLogKeepsTheNewestFiveLines) {
    Play();
    // Five items of grade 3, then one of grade 10. Six lines into five slots push out the oldest,
    // and the grade 10 line must be among those left.
    for (int i = 0; i < 6; ++i) gm().LootItem(i < 5 ? 3 : 10);
    const std::string text = Label("Hud/LootLog");
    EXPECT_EQ(Lines(text), 5);
    EXPECT_NE(text.find("를 획득하였습니다.\n"), std::string::npos);
    // rfind with position 0 is a starts-with test. It must fail, because the newest line is not
    // put at the top.
    EXPECT_EQ(text.rfind("[" + std::string(GameDataConfig::GRADE_STRING[10]) + "]급 \"", 0) == 0, false);
    EXPECT_NE(text.find("[" + std::string(GameDataConfig::GRADE_STRING[10]) + "]급 \""), std::string::npos);
    // Grades outside 1 to 10 add no line and push none out.
    for (int grade : {-1, 0, 11}) gm().LootItem(grade);
    EXPECT_EQ(Label("Hud/LootLog"), text);
}

TEST_F(MainSceneTest, FiveIdleMinutesPutTheScreenToSleepAndATouchWakesIt) {
    Play();
    Seconds(299.0);
    engine::ui::PointerDown(glm::vec2(960.0f, 540.0f));
    engine::ui::PointerUp(glm::vec2(960.0f, 540.0f));  // a quick tap, down and up in one frame
    // 598 seconds have passed by now but only 299 since the tap, so the screen is still awake; two
    // more seconds cross the 300.
    Seconds(299.0);
    EXPECT_FALSE(hud().isSleepMode());
    Seconds(2.0);
    EXPECT_TRUE(hud().isSleepMode());
    EXPECT_FALSE(hud().mainCam->gameObject().activeSelf());
    const int kills = user().GetMonsterKillCount();
    Seconds(10.0);
    EXPECT_GT(user().GetMonsterKillCount(), kills);  // the battle goes on
    Click("SleepScreen");
    Seconds(5.0);
    EXPECT_FALSE(hud().isSleepMode());
    EXPECT_TRUE(hud().mainCam->gameObject().activeSelf());
    EXPECT_EQ(engine::ui::FindObject("SleepScreen"), nullptr);
}

// Up to six digits the damage is the score. Beyond that, the digit count is put before the first
// six digits: 1000000 has 7 digits and gives 7 and 100000, so 7100000. Every seven kills add one
// point by whole division, so 6 kills add 0 and 20 add 2.
TEST(BattlePoint, SixLeadingDigitsAndTheLengthThenAKillShare) {
    struct Case {
        const char* damage;
        int kills;
        int points;
    };
    const Case cases[] = {
        {"0", 0, 0},
        {"999999", 0, 999999},
        {"1000000", 0, 7100000},
        {"12345678", 0, 8123456},
        {"12345678", 6, 8123456},
        {"12345678", 7, 8123457},
        {"12345678", 20, 8123458},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        EXPECT_EQ(GameManager::BattlePointOf(BigInteger::TryParse(c.damage).value(), c.kills), c.points);
    }
    // A number of thousands of digits stays at the top of the 32-bit score instead of wrapping.
    EXPECT_EQ(GameManager::BattlePointOf(BigInteger::TryParse(std::string(3000, '9')).value(), 0), INT32_MAX);
}

// A database that answers on worker threads, as a real one does. Settle() waits for the answers
// given so far and lets a frame carry them to the main thread.
class ThreadedDatabase : public DatabaseClient {
public:
    // Static, because the scene gets its client from a factory and the test holds no pointer to
    // it, yet Settle() must reach the threads. The lock guards the list, which can be touched from
    // any thread.
    static inline std::mutex lock;
    static inline std::vector<std::thread> workers;

    void SignInAnonymously(std::function<void(SignInReply)> done) override {
        Answer([done] { done(SignInReply{.ok = true, .userId = "uid-1", .displayName = ""}); });
    }
    // Only "version" succeeds, with 2 as the server's version; any other path answers with ok
    // false.
    void Get(const std::string& path, std::function<void(DatabaseReply)> done) override {
        Answer([done, path] { done(DatabaseReply{.ok = path == "version", .value = 2}); });
    }
    void Patch(const std::string&, const nlohmann::json&, std::function<void(DatabaseReply)> done) override {
        Answer([done] { done(DatabaseReply{.ok = true}); });
    }
    void Put(const std::string&, const std::string&, std::function<void(DatabaseReply)> done) override {
        Answer([done] { done(DatabaseReply{.ok = true}); });
    }
    // An empty object with ok true stands for a query that worked and found no rows.
    void Query(const std::string&, const DatabaseQuery&, std::function<void(DatabaseReply)> done) override {
        Answer([done] { done(DatabaseReply{.ok = true, .value = nlohmann::json::object()}); });
    }

    static void Settle(engine::Engine& engine) {
        // An answer handled in one frame can lead to the next request, as the sign-in comes before
        // the version lookup, so one pass is not enough. Four rounds cover such a chain.
        for (int round = 0; round < 4; ++round) {
            std::vector<std::thread> done;
            {
                std::lock_guard<std::mutex> hold(lock);
                // The threads are moved out under the lock but joined after it is released. An
                // answer that makes a new request takes the same lock in Answer(), so joining
                // while holding it would deadlock.
                done.swap(workers);
            }
            for (std::thread& t : done) t.join();
            engine.RunFrames(1);
        }
    }

private:
    // Starts the answer on a new thread at once and keeps the thread for Settle(), since
    // destroying a std::thread that is still joinable terminates the program.
    static void Answer(std::function<void()> fn) {
        std::lock_guard<std::mutex> hold(lock);
        workers.emplace_back(std::move(fn));
    }
};

TEST_F(MainSceneTest, ASignInOnAWorkerThreadCompletesOnTheMainThreadAndANewerServerAsksForAnUpdate) {
    // Both the configuration and the client factory must be in place before Play(), which is when
    // the scene goes online.
    OnlineConfig::current() = {.projectID = "test", .databaseURLFormat = "memory://{0}"};
    services.databaseClient = [](const std::string&) { return std::make_unique<ThreadedDatabase>(); };
    engine::LogCapture log;
    Play();
    ThreadedDatabase::Settle(*game);
    // The configuration is global, so it is emptied again to keep later tests offline.
    OnlineConfig::current() = {};
    EXPECT_TRUE(log.Contains(LogLevel::Info, "OnCompleteAuth True"));
    EXPECT_EQ(user().userInfo().userID, "uid-1");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Server Version : 2"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Alert: 클라이언트를 업데이트 해주세요."));
    // A player without a name is asked for one first: the stage waits behind the name popup.
    EXPECT_TRUE(hud().userNamePopup->isShown());
    EXPECT_FALSE(gm().stageStarted());
    FireBaseManager::Dispose();
    Frames(1);
}

}  // namespace
