// The time away: a start on a saved record pays the gold its stage would have paid since the last
// save, once, in the same write as the new save time, and the "오프라인 보상" popup counts it up.
// The clock of each run is the fixture's fixed calendar clock, moved by the tests.
#include "game/scene/MainSceneFixture.h"

#include "core/GameDataConfig.h"
#include "core/NumberUtils.h"
#include "data/GameDataBase.h"
#include "data/MonsterDB.h"
#include "core/Buff.h"
#include "features/BuffManager.h"
#include "features/away/AwayManager.h"
#include "features/away/AwayPopup.h"
#include "player/StoredRecord.h"
#include "scene/ApplicationQuit.h"

#include "engine/ui/Image.h"
#include "engine/ui/UiDriver.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using gametest::MainSceneTest;
using nlohmann::json;

constexpr std::int64_t HOUR = 3600;

class AwayTest : public MainSceneTest {
protected:
    static AwayPopup& popup() { return *AwayManager::instance().popup; }
    UserInfo Stored() {
        StoredRecordRead read = ParseStoredRecord(store->GetString(GameDataConfig::USER_INFO_KEY));
        EXPECT_EQ(read.status, StoredRecordRead::Status::Record) << read.why;
        return read.record;
    }
    // A player who played on stage `stage` and closed the game (saved at the clock's time).
    void PlayAndClose(int stage = 0) {
        Play();
        if (stage > 0) {
            user().SetLastClearStageIndex(stage);
            user().SetCurrentStageIndex(stage);
        }
        ASSERT_TRUE(SaveOnApplicationQuit());
        game.reset();
    }
    // The record's text without the two members the time away may change.
    static json AllBut(const UserInfo& record) {
        json j = json::parse(record.ToJson());
        j.erase("gold");
        j.erase("lastSaveTime");
        return j;
    }
    // Gold a stage-1 player with the starting stats earns in `seconds`: one hit kills the first
    // monster, so a kill each attack delay (the speed buff always in force counts), each paying the
    // monster's gold with the gold buff.
    static BigInteger FirstStageGold(std::int64_t seconds) {
        BuffManager& buffs = BuffManager::instance();
        const double delay = 10.0 / (10.0 + buffs.GetBuff(Buff::SPEED)->speedBuff);
        const long long kills = static_cast<long long>(std::floor(static_cast<double>(seconds) / delay));
        const BigInteger perKill = GameDataBase::instance().GetMonsterAtStage(1)->GetGold() *
                                   BigInteger(100 + static_cast<long>(buffs.GetBuff(Buff::GOLD)->goldBuff)) / BigInteger(100);
        return perKill * BigInteger(kills);
    }
};

TEST(AwayRules, TheTimeAwayIsNeverNegativeAndNeedsASaveTime) {
    struct Case {
        const char* what;
        std::int64_t saved, now, away;
    } cases[] = {
        {"no save time (a new player, an old record)", 0, 1798200000, 0},
        {"a save time of nonsense", -5, 1798200000, 0},
        {"two hours", 1798200000, 1798200000 + 2 * HOUR, 2 * HOUR},
        {"the clock moved back a day", 1798200000, 1798200000 - 24 * HOUR, 0},
        {"the same second", 1798200000, 1798200000, 0},
        {"the clock moved forward by 30 years (paid up to the cap)", 1798200000, 1798200000 + 30LL * 365 * 24 * HOUR,
         30LL * 365 * 24 * HOUR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AwayManager::AwaySeconds(c.saved, c.now), c.away);
    }
}

TEST(AwayRules, AKillTakesTheExpectedHitsCriticalOnesIncluded) {
    struct Case {
        const char* what;
        long long hit, criticalPercent;
        float criticalRate;
        long long hp;
        double hits;
    } cases[] = {
        {"one ordinary hit is enough", 1000, 200, 10.0f, 900, 1.0},
        {"ten ordinary hits, no criticals", 1000, 200, 0.0f, 9950, 10.0},
        {"a part of a hit left is one more hit", 1000, 200, 0.0f, 9951, 11.0},
        {"always critical at 200 %: half the hits", 1000, 200, 100.0f, 9950, 5.0},
        // Two ordinary hits, or one critical: 1 + P(the first is not critical).
        {"one critical or two ordinary hits", 1000, 5000, 25.0f, 1990, 1.75},
        {"no damage kills nothing", 0, 200, 10.0f, 10, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(AwayManager::ExpectedHits(BigInteger(c.hit), BigInteger(c.criticalPercent), c.criticalRate, BigInteger(c.hp)),
                    c.hits, 1e-6);
    }
    // Far more hits than can be counted one by one: the average hit decides.
    EXPECT_NEAR(AwayManager::ExpectedHits(BigInteger(1000), BigInteger(300), 50.0f, BigInteger(995LL * 1000000)), 500000.0, 1.0);
}

TEST(AwayRules, AKillTakesItsHitsAndTheSpawnBeforeTheFirst) {
    struct Case {
        const char* what;
        double hits;
        float attackSpeed;
        double seconds;
    } cases[] = {
        {"one hit a second: the spawn and swing fit in the delay", 1.0, 10.0f, 1.0},
        {"ten hits a second apart", 10.0, 10.0f, 10.0},
        {"fast swings wait for the spawn", 1.0, 40.0f, AwayManager::SPAWN_SECONDS + AwayManager::SWING_SECONDS},
        {"no hits kill nothing", 0.0, 10.0f, 0.0},
        {"no attack speed kills nothing", 3.0, 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(AwayManager::SecondsPerKill(c.hits, c.attackSpeed), c.seconds, 1e-9);
    }
}

TEST_F(AwayTest, TheFirstRunPaysNothingAndShowsNothing) {
    Play();
    Frames(30);
    EXPECT_TRUE(AwayManager::instance().settled());
    EXPECT_FALSE(popup().isShown());
    EXPECT_EQ(user().gold(), BigInteger(0));
    ASSERT_TRUE(SaveOnApplicationQuit());
    EXPECT_EQ(Stored().lastSaveTime, START_TIME);   // the next start counts from here
}

TEST_F(AwayTest, TwoHoursAwayPayTheStagesGoldOnceInOneSaveAndNothingElseChanges) {
    PlayAndClose();
    const UserInfo before = Stored();
    clock().Advance(2 * HOUR);
    Play();
    const BigInteger expected = FirstStageGold(2 * HOUR);
    EXPECT_EQ(AwayManager::instance().paid().gold, expected);
    EXPECT_EQ(AwayManager::instance().paid().paidSeconds, 2 * HOUR);
    // Stored at once, with the time of the payment: a crash now loses nothing and pays nothing twice.
    const UserInfo after = Stored();
    EXPECT_EQ(BigInteger::TryParse(after.gold).value(), BigInteger::TryParse(before.gold).value() + expected);
    EXPECT_EQ(after.lastSaveTime, START_TIME + 2 * HOUR);
    EXPECT_EQ(AllBut(after), AllBut(before));
    EXPECT_TRUE(popup().isShown());
    EXPECT_EQ(Label("Canvas/AwayPopup/Panel/TimeRow/Value"), "2시간");
    EXPECT_EQ(Label("Canvas/AwayPopup/Panel/StageRow/Value"), "STAGE 1-1");

    game.reset();   // the game is killed right after the start
    Play();
    EXPECT_FALSE(popup().isShown());
    EXPECT_EQ(AwayManager::instance().paid().gold, BigInteger(0));
    EXPECT_EQ(BigInteger::TryParse(Stored().gold).value(), BigInteger::TryParse(after.gold).value());
}

TEST_F(AwayTest, ASaveBeforeThePaymentKeepsTheTimeAwayForTheNextStart) {
    PlayAndClose();
    clock().Advance(3 * HOUR);
    // The scene is built (the record loads and something saves), then the game dies before its
    // first frame, where the time away would be paid.
    game = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 1234));
    game->LoadScene([this](engine::Scene& scene) { BuildMainScene(scene, services, {.isAutoSave = false}); });
    ASSERT_TRUE(user().SaveData());
    EXPECT_EQ(Stored().lastSaveTime, START_TIME);
    game.reset();

    Play();
    EXPECT_EQ(AwayManager::instance().paid().gold, FirstStageGold(3 * HOUR));
    EXPECT_EQ(Stored().lastSaveTime, START_TIME + 3 * HOUR);
}

TEST_F(AwayTest, AClockYearsAheadPaysTheCapAndOneMovedBackPaysNothing) {
    PlayAndClose();
    clock().Advance(20LL * 365 * 24 * HOUR);
    Play();
    const AwayEarnings& capped = AwayManager::instance().paid();
    EXPECT_TRUE(capped.capped);
    EXPECT_EQ(capped.paidSeconds, AwayManager::MAX_AWAY_SECONDS);
    EXPECT_EQ(capped.gold, FirstStageGold(AwayManager::MAX_AWAY_SECONDS));
    EXPECT_EQ(Label("Canvas/AwayPopup/Panel/TimeRow/Value"), "8시간");
    const BigInteger paid = user().gold();
    ASSERT_TRUE(SaveOnApplicationQuit());
    game.reset();

    clock().Set(START_TIME - 24 * HOUR);   // put right again, and a day too far
    Play();
    EXPECT_EQ(AwayManager::instance().paid().gold, BigInteger(0));
    EXPECT_FALSE(popup().isShown());
    EXPECT_EQ(user().gold(), paid);
    // The next save counts from the clock as it is now.
    ASSERT_TRUE(SaveOnApplicationQuit());
    EXPECT_EQ(Stored().lastSaveTime, START_TIME - 24 * HOUR);
}

TEST_F(AwayTest, ARestartWithinAMinutePaysNothing) {
    PlayAndClose();
    clock().Advance(AwayManager::MIN_AWAY_SECONDS - 1);
    Play();
    EXPECT_EQ(AwayManager::instance().paid().gold, BigInteger(0));
    EXPECT_FALSE(popup().isShown());
}

TEST_F(AwayTest, AStageChangeDoesNotPayAgain) {
    PlayAndClose(3);
    clock().Advance(HOUR);
    Play();
    ASSERT_GT(AwayManager::instance().paid().gold, BigInteger(0));
    EXPECT_EQ(Label("Canvas/AwayPopup/Panel/StageRow/Value"), "STAGE 1-4");
    Seconds(0.5);   // the battle fades in
    Click("Canvas/AwayPopup/Panel/OkButton");   // the whole amount
    Click("Canvas/AwayPopup/Panel/OkButton");   // closed
    EXPECT_FALSE(popup().isShown());
    clock().Advance(HOUR);   // an hour of play
    gm().GotoStage(1);
    Seconds(1.5);
    EXPECT_EQ(Label("Hud/Stage"), "STAGE 1-2");
    EXPECT_FALSE(popup().isShown());
    // Saves of the new scene are stamped with the clock: the time away is settled for this run.
    ASSERT_TRUE(user().SaveData());
    EXPECT_EQ(Stored().lastSaveTime, START_TIME + 2 * HOUR);
}

TEST_F(AwayTest, ThePopupCountsTheGoldUpWithItsBar) {
    PlayAndClose();
    clock().Advance(5 * HOUR + 30 * 60);
    Play();
    const BigInteger gold = AwayManager::instance().paid().gold;
    const std::string full = NumberUtils::GetDisplayString(gold, 4, 2);
    const engine::Image& bar = *popup().bar;
    EXPECT_EQ(Label("Canvas/AwayPopup/Panel/TimeRow/Value"), "5시간 30분");
    EXPECT_LT(bar.fillAmount(), 0.1f);
    EXPECT_NE(Label("Canvas/AwayPopup/Panel/GoldRow/Value"), full);
    // The purse has it all already.
    EXPECT_EQ(Label("Hud/TopBar/Gold"), NumberUtils::GetDisplayString(user().gold(), 4, 2));
    Seconds(AwayPopup::COUNT_SECONDS / 2);
    EXPECT_GT(bar.fillAmount(), 0.3f);
    EXPECT_LT(bar.fillAmount(), 0.7f);
    Seconds(AwayPopup::COUNT_SECONDS);
    EXPECT_FLOAT_EQ(bar.fillAmount(), 1.0f);
    EXPECT_EQ(Label("Canvas/AwayPopup/Panel/GoldRow/Value"), full);
    EXPECT_TRUE(popup().isShown());
    Click("Canvas/AwayPopup/Panel/OkButton");
    EXPECT_FALSE(popup().isShown());
}

TEST_F(AwayTest, APressDuringTheCountShowsTheWholeAmountFirst) {
    PlayAndClose();
    clock().Advance(HOUR);
    Play();
    Seconds(0.5);   // the battle fades in; the count goes on
    ASSERT_TRUE(popup().counting());
    Click("Canvas/AwayPopup/Panel/OkButton");
    EXPECT_TRUE(popup().isShown());
    EXPECT_EQ(Label("Canvas/AwayPopup/Panel/GoldRow/Value"),
              NumberUtils::GetDisplayString(AwayManager::instance().paid().gold, 4, 2));
    EXPECT_FLOAT_EQ(popup().bar->fillAmount(), 1.0f);
}

TEST(AwayPopupText, TheTimeReadsInHoursAndMinutes) {
    EXPECT_EQ(AwayPopup::DurationText(59), "0분");
    EXPECT_EQ(AwayPopup::DurationText(60), "1분");
    EXPECT_EQ(AwayPopup::DurationText(3 * HOUR), "3시간");
    EXPECT_EQ(AwayPopup::DurationText(3 * HOUR + 12 * 60 + 59), "3시간 12분");
}

}  // namespace

namespace {

// The record's save time: a record that never had one keeps the text it always had; one that has
// it reads it back; a save time that is not a whole number makes the text damaged, as any member of
// the wrong type does.
TEST(AwaySaveTime, TheRecordCarriesItOnlyOnceKnown) {
    UserInfo info;
    EXPECT_EQ(info.ToJson().find("lastSaveTime"), std::string::npos);
    info.lastSaveTime = 1798200000;
    const std::string text = info.ToJson();
    EXPECT_NE(text.find(",\"lastSaveTime\":1798200000}"), std::string::npos) << text;
    UserInfo back;
    std::string why;
    ASSERT_TRUE(UserInfo::FromJson(text, back, why)) << why;
    EXPECT_EQ(back.lastSaveTime, 1798200000);
    EXPECT_EQ(back.ToJson(), text);

    for (const char* bad : {"\"soon\"", "1.5", "true", "null", "18446744073709551615"}) {
        SCOPED_TRACE(bad);
        std::string damaged = UserInfo{}.ToJson();
        damaged.pop_back();
        damaged += std::string(",\"lastSaveTime\":") + bad + "}";
        EXPECT_EQ(ParseStoredRecord(damaged).status, StoredRecordRead::Status::Damaged);
    }
}

}  // namespace
