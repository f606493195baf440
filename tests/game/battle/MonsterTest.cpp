// The monster on a headless battlefield with the shipped content: the scene piece builds it with its
// panels under a HUD; the test hits it as the character does and listens on the event bus as the
// stage flow does.
#include "battle/Monster.h"
#include "battle/MonsterHPUI.h"
#include "core/Buff.h"
#include "core/EventUtil.h"
#include "core/GameDataConfig.h"
#include "core/GameEvent.h"
#include "core/WeaponDataScriptAble.h"
#include "data/GameDataBase.h"
#include "engine/assets/Resources.h"
#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ObjectPool.h"
#include "engine/ui/RectTransform.h"
#include "features/BuffManager.h"
#include "game/ContentFixture.h"
#include "player/UserDataManager.h"
#include "scene/Content.h"
#include "scene/MonsterPiece.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using engine::LogLevel;
namespace ui = engine::ui;

namespace {

// The payload of one MONSTER_KILL event, in the order of its arguments. A grade of -1 means that
// the kill dropped no item.
struct Death {
    bool isBoss;
    BigInteger gold;
    int grade;
};

// Listens like the stage flow: records every kill and every fever payment.
struct BusRecorder {
    std::vector<Death> deaths;
    std::vector<BigInteger> money;
    // Arguments are read by position and type: 0 is the boss flag, 1 the gold, 2 the grade. A
    // change to the event's payload has to be made here too.
    void OnDie(const EventArgs& e) { deaths.push_back({e.Get<bool>(0), e.Get<BigInteger>(1), e.Get<int>(2)}); }
    void OnMoney(const EventArgs& e) { money.push_back(e.Get<BigInteger>(0)); }
};

// Builds the scene in its constructor, so each test starts with the monster, its panels and a
// listening recorder. The test then installs a data row through Spawn and hits the monster
// directly.
class MonsterTest : public ::testing::Test, protected gametest::ShippedContent {
protected:
    MonsterTest() {
        game->LoadScene([this](engine::Scene& scene) {
            FillGameDataBase(scene.CreateGameObject("GameDataBase").AddComponent<GameDataBase>());
            engine::GameObject& canvas = ui::MakeCanvas(scene, "Canvas");
            engine::GameObject& hud = ui::MakeRect(canvas, "Hud", {.anchor = engine::Anchor::Stretch, .size = {0, 0}});
            UIManager& uiManager = scene.CreateGameObject("UIManager").AddComponent<UIManager>();
            scene.CreateGameObject("BuffManager").AddComponent<BuffManager>();
            bossBtn = &ui::MakeButton(hud, "BossButton", {}, "");
            killLabel = &ui::MakeLabel(hud, "KillCounter");
            uiManager.bossBtn = bossBtn;
            uiManager.killmobCountLabel = killLabel;
            piece = BuildMonster(scene, hud, uiManager);
            // Behind the hero, at chest height, looking down the battlefield (+Z).
            engine::GameObject& eye = scene.CreateGameObject("Main Camera");
            eye.transform().SetPosition({0.0f, 1.0f, -3.0f});
            eye.AddComponent<engine::Camera>().isMainCamera = true;
        });
        // The listeners are added only after this first frame, so an event sent during start-up
        // would not appear in `bus`.
        game->RunFrames(1);
        EventUtil::AddListener(GameEvent::MONSTER_KILL, EventHandler::Of<&BusRecorder::OnDie>(&bus));
        EventUtil::AddListener(GameEvent::ADD_MONEY, EventHandler::Of<&BusRecorder::OnMoney>(&bus));
    }
    // The handlers point at `bus`, a member of this fixture, so they come off before it dies. The
    // engine is reset here because `game` is declared first and would otherwise be destroyed last,
    // after the members its scene was used with.
    ~MonsterTest() override {
        EventUtil::RemoveListener(GameEvent::MONSTER_KILL, EventHandler::Of<&BusRecorder::OnDie>(&bus));
        EventUtil::RemoveListener(GameEvent::ADD_MONEY, EventHandler::Of<&BusRecorder::OnMoney>(&bus));
        game.reset();
    }

    Monster& monster() { return *piece.monster; }
    // Dereferences the lookup without a check, so `level` must have a row in the shipped content.
    static const MonsterDB& Row(int level) { return *GameDataBase::instance().GetMonsterAtStage(level); }

    // Installs the row of `level` and spawns; runs the frames of the spawn animation.
    void Spawn(int level, bool boss) {
        monster().SetMonster(&Row(level));
        monster().SpawnMonster(boss);
        // Half a second is 30 frames at this engine's step, enough for the spawn animation to end
        // and the monster to accept hits.
        game->RunFor(0.5);
        // On failure ASSERT_TRUE leaves this helper only; the calling test carries on.
        ASSERT_TRUE(monster().isMonsterReady);
    }

    // The gold multiplier in force: record items plus the summed gold buffs, truncated.
    static BigInteger Multiplier() {
        // Percent, with 100 as the base: 100 plus a gold buff of 10 gives 110. The cast drops any
        // fraction of the summed buff before the addition.
        return UserDataManager::instance().GetAddGoldMul() +
               BigInteger(static_cast<long>(BuffManager::instance().allBuffResult.goldBuff));
    }

    static engine::SpawnPool& pool() { return *engine::PoolManager::Pools("EffectPool"); }

    std::unique_ptr<engine::Engine> game = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 11));
    MonsterPiece piece;
    engine::Button* bossBtn = nullptr;
    engine::Label* killLabel = nullptr;
    BusRecorder bus;
};

}  // namespace

TEST_F(MonsterTest, AKillingHitAnnouncesTheKillOnceAndLaterHitsAreIgnored) {
    Spawn(1, false);
    const MonsterDB& row = Row(1);
    ASSERT_EQ(Multiplier(), BigInteger(110));  // no gold item, the permanent gold buff of 10

    // One point short of the row's hit points, so the monster is left with exactly 1 and nothing
    // may be announced yet.
    monster().ApplyDemage(row.GetHP() - BigInteger(1), false);
    EXPECT_EQ(monster().curHP, BigInteger(1));
    EXPECT_TRUE(bus.deaths.empty());
    EXPECT_TRUE(bus.money.empty());  // no fever, no gold per hit

    // 1 - 5 leaves -4: the hit points are not clamped at zero, and any value of zero or less
    // counts as dead.
    monster().ApplyDemage(BigInteger(5), true);
    EXPECT_EQ(monster().curHP, BigInteger(-4));
    ASSERT_EQ(bus.deaths.size(), 1u);
    EXPECT_FALSE(bus.deaths[0].isBoss);
    // Multiplies first and divides last, because the integer division truncates and the other
    // order could lose gold.
    EXPECT_EQ(bus.deaths[0].gold, row.GetGold() * BigInteger(110) / BigInteger(100));
    // The drop is rolled at random. The row offers grade 1 at a rate of 22, so either that grade
    // or -1 is a right answer.
    EXPECT_TRUE(bus.deaths[0].grade == -1 || bus.deaths[0].grade == 1) << bus.deaths[0].grade;  // "1:22"
    EXPECT_FALSE(monster().isMonsterReady);
    EXPECT_FALSE(monster().gameObject().activeSelf());

    // The dead monster is no longer ready, so this hit changes neither the hit points nor the
    // number of kills, even after two more frames.
    monster().ApplyDemage(BigInteger(5), false);
    game->RunFrames(2);
    EXPECT_EQ(bus.deaths.size(), 1u);
    EXPECT_EQ(monster().curHP, BigInteger(-4));
}

// The boss factor is 30 per stage up to a ceiling of 100: stage 3 gives 90, stage 4 gives 100 and
// not 120, and stage 80 still gives 100.
TEST_F(MonsterTest, TheBossHasItsStagesHpFactorAndPaysEightyFiveTimesTheGold) {
    struct Case {
        int level;
        int hpFactor;
    };
    for (const Case c : {Case{1, 30}, Case{2, 60}, Case{3, 90}, Case{4, 100}, Case{80, 100}}) {
        SCOPED_TRACE(c.level);
        // One recorder serves all the cases, so it is emptied for the single kill each one
        // expects.
        bus.deaths.clear();
        Spawn(c.level, true);
        const MonsterDB& row = Row(c.level);
        EXPECT_TRUE(monster().isBossMob);
        EXPECT_EQ(monster().maxHP, row.GetHP() * BigInteger(c.hpFactor));
        EXPECT_EQ(monster().curHP, monster().maxHP);
        EXPECT_FLOAT_EQ(monster().monsterModel->transform().localScale().x, row.monsterScale * 3);

        // Damage equal to the full hit points leaves exactly 0, which already is a kill.
        monster().ApplyDemage(monster().maxHP, false);
        ASSERT_EQ(bus.deaths.size(), 1u);
        EXPECT_TRUE(bus.deaths[0].isBoss);
        EXPECT_EQ(bus.deaths[0].gold, row.GetGold() * BigInteger(85) * BigInteger(110) / BigInteger(100));
    }
    // Stage 2 in numbers: 158 gold × 85 × 110 ÷ 100.
    EXPECT_EQ(Row(2).GetGold(), BigInteger(158));
    Spawn(2, true);
    monster().ApplyDemage(monster().maxHP, false);
    // 158 × 85 is 13430, × 110 is 1477300, and ÷ 100 is 14773 with no remainder.
    EXPECT_EQ(bus.deaths.back().gold, BigInteger(14773));

    // An ordinary spawn after the boss is back to the row's hit points and scale.
    Spawn(2, false);
    EXPECT_EQ(monster().maxHP, Row(2).GetHP());
    EXPECT_FLOAT_EQ(monster().monsterModel->transform().localScale().x, Row(2).monsterScale);
}

TEST_F(MonsterTest, TheBossTimeAtExactlyZeroSurvivesTheFrameAndFailsOnTheNext) {
    // Twelve kills are past the ten that the counter asks for, so the label changes to the
    // challenge text and the button opens.
    UIManager::instance().SetKillMonsterCount(12);
    EXPECT_EQ(killLabel->text(), "보스도전");
    EXPECT_TRUE(bossBtn->interactable());
    Spawn(3, true);

    engine::LogCapture log;
    // The frame takes off the same delta that is set here, so the time ends at exactly 0.0. The
    // boss fails only below zero, which takes one frame more.
    monster().bossCurTime = engine::Time::deltaTime();  // one frame left
    game->RunFrames(1);
    EXPECT_EQ(monster().bossCurTime, 0.0f);
    EXPECT_TRUE(monster().isBossMob);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "Boss Fail.."));

    game->RunFrames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Boss Fail.."));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "보스 처치 실패."));
    EXPECT_FALSE(monster().isBossMob);
    EXPECT_FALSE(monster().isMonsterReady);  // spawning again
    EXPECT_EQ(monster().bossCurTime, monster().bossMaxTime);
    // The failed boss is replaced by an ordinary spawn of the same row, so its hit points lose the
    // factor of 90.
    EXPECT_EQ(monster().maxHP, Row(3).GetHP());
    // Failing also costs the collected kills: the count starts again from 0 and the button stays
    // shut until it is filled.
    EXPECT_EQ(UIManager::instance().killMonsterCount(), 0);
    EXPECT_EQ(killLabel->text(), "<color=red>0</color> / 10");
    EXPECT_FALSE(bossBtn->interactable());
    EXPECT_TRUE(bus.deaths.empty());  // a failed boss gives nothing
}

TEST_F(MonsterTest, DuringTheFeverEveryNonKillingHitPaysTheRowsGoldWithoutTheBossFactor) {
    // The fever is started before the spawn, and its 50 then counts in the multiplier of every
    // payment below.
    BuffManager::instance().GetBuff(Buff::FEVER)->Init();
    Spawn(2, true);
    ASSERT_TRUE(BuffManager::instance().isActiveBuff(Buff::FEVER));
    ASSERT_EQ(Multiplier(), BigInteger(160));  // 100 + gold buff 10 + fever 50

    monster().ApplyDemage(BigInteger(1), false);
    monster().ApplyDemage(BigInteger(1), true);
    ASSERT_EQ(bus.money.size(), 2u);
    // 158 × 160 ÷ 100 is 252.8, truncated to 252. The factor of 85 is left out although the target
    // is a boss.
    EXPECT_EQ(bus.money[0], BigInteger(252));  // 158 × 160 ÷ 100
    EXPECT_TRUE(bus.deaths.empty());

    // Takes exactly what is left, so the hit kills. The count of fever payments must stay at two
    // while one death is recorded.
    monster().ApplyDemage(monster().curHP, false);
    EXPECT_EQ(bus.money.size(), 2u);  // the killing hit pays the kill gold only
    ASSERT_EQ(bus.deaths.size(), 1u);
    EXPECT_EQ(bus.deaths[0].gold, BigInteger(21488));  // 158 × 85 × 160 ÷ 100
}

TEST_F(MonsterTest, DamageNumbersComeFromThePoolUnderTheDamageArea) {
    Spawn(80, false);
    engine::Transform* area = UIManager::instance().deamgeUIArea.get();
    ASSERT_NE(area, nullptr);

    monster().ApplyDemage(BigInteger(12345), false);
    ASSERT_EQ(area->childCount(), 1);
    engine::Transform* number = area->GetChild(0);
    // The number is written in groups of ten thousand: 12345 is one 만 and 2345.
    EXPECT_EQ(number->gameObject().GetComponent<engine::Label>()->text(), "1만 2345");
    EXPECT_LE(std::abs(number->localPosition().x), 50.0f);
    game->RunFor(1.0);
    EXPECT_EQ(area->childCount(), 0);  // risen, faded and back in the pool
    // The count after one ordinary number has been made and returned, the baseline for the growth
    // allowed below.
    const int warm = pool().createdCount();

    // Even rounds show a critical and an ordinary number together, odd rounds two ordinary ones.
    // The second between rounds lets both go back, so at most two are out at a time.
    for (int i = 0; i < 6; ++i) {
        monster().ApplyDemage(BigInteger(1), i % 2 == 0);
        monster().ApplyDemage(BigInteger(1), false);
        game->RunFor(1.0);
    }
    EXPECT_LE(pool().createdCount(), warm + 2);  // the critical template and a second ordinary one
    const int afterWarmUp = pool().createdCount();
    for (int i = 0; i < 6; ++i) {
        monster().ApplyDemage(BigInteger(1), i % 2 == 0);
        monster().ApplyDemage(BigInteger(1), false);
        game->RunFor(1.0);
    }
    // The same six rounds again must create nothing: every number is one that the first rounds
    // left in the pool.
    EXPECT_EQ(pool().createdCount(), afterWarmUp);
    EXPECT_EQ(area->childCount(), 0);
}

TEST_F(MonsterTest, HitsWhileSpawningOrWithoutAModelAreIgnored) {
    monster().SetMonster(&Row(5));
    monster().SpawnMonster(false);
    // One frame is too short for the spawn animation, so the monster has its hit points but is not
    // ready to be hit.
    game->RunFrames(1);
    ASSERT_FALSE(monster().isMonsterReady);
    const BigInteger full = monster().curHP;
    monster().ApplyDemage(full, true);
    EXPECT_EQ(monster().curHP, full);
    EXPECT_EQ(UIManager::instance().deamgeUIArea->childCount(), 0);
    EXPECT_TRUE(bus.deaths.empty());

    // Works on a copy, so the shipped row keeps its model path for everyone else who reads it.
    MonsterDB broken = Row(5);
    broken.monsterModel = "Monsters/NoSuchMonster";
    engine::LogCapture log;
    monster().SetMonster(&broken);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Monsters/NoSuchMonster"));
    monster().SpawnMonster(false);
    game->RunFor(0.5);
    monster().ApplyDemage(full, false);
    // The second spawn gives the same row's hit points, so `full` still is the right value. Half a
    // second was enough for a normal spawn, but without a model the hit is still ignored.
    EXPECT_EQ(monster().curHP, full);
    EXPECT_TRUE(bus.deaths.empty());
}

TEST_F(MonsterTest, AHitPlaysItsEffectWhereTheCamerasViewMeetsTheModel) {
    engine::ParticleEffect& normal = *monster().normalAtkEffect;
    engine::ParticleEffect& critical = *monster().criticalAtkEffect;
    EXPECT_FALSE(normal.gameObject().activeSelf());
    EXPECT_FALSE(critical.gameObject().activeSelf());
    Spawn(1, false);
    EXPECT_FLOAT_EQ(critical.transform().localScale().x, 2);

    monster().ApplyDemage(BigInteger(1), true);
    EXPECT_TRUE(critical.gameObject().activeSelf());
    EXPECT_TRUE(critical.isPlaying());
    EXPECT_FALSE(normal.gameObject().activeSelf());
    // The fixture's camera stands at x 0 and y 1 and looks along +Z, so the point where its view
    // meets the model shares that x and y. Only the depth depends on the model.
    const glm::vec3 at = critical.transform().position();
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(at.y, 1);
    EXPECT_GT(at.z, 2.5f);  // on the front of the model, which stands at z = 3.5
    EXPECT_LT(at.z, 3.5f);

    monster().ApplyDemage(BigInteger(1), false);
    EXPECT_TRUE(normal.isPlaying());
    // The ordinary effect must land at the same depth as the critical one, since camera and model
    // have not moved.
    EXPECT_FLOAT_EQ(normal.transform().position().z, at.z);
}

TEST(MonsterLoot, TheRatesAreTakenOffTheRollInOrder) {
    const std::vector<RootingRate> rates{RootingRate("3:5"), RootingRate("4:2")};
    struct Case {
        float roll;
        int grade;
    };
    // Each rate is subtracted from the roll in turn, and the first result of zero or less wins.
    // Roll 5 gives 5 - 5 = 0, so grade 3; roll 6.5 leaves 1.5, then -0.5, so grade 4; roll 7.5
    // leaves 2.5, then 0.5, so nothing.
    for (const Case c : {Case{0, 3}, Case{4, 3}, Case{5, 3}, Case{6.5f, 4}, Case{7, 4}, Case{7.5f, -1}, Case{100, -1}}) {
        EXPECT_EQ(Monster::PickRootItem(rates, c.roll), c.grade) << c.roll;
    }
    EXPECT_EQ(Monster::PickRootItem({}, 0), -1);
}

TEST_F(MonsterTest, TheHpPanelsShowWholePercentsAndTheBossTimer) {
    MonsterHPUI& boss = *piece.bossHPUI;
    // The gauge steps in whole percents, rounded down: 1 of 300 is 0.33 percent and shows empty,
    // while 299 of 300 is 99.67 percent and shows 0.99, so a hurt boss never looks full.
    boss.SetHp(BigInteger(1), BigInteger(300));
    EXPECT_EQ(boss.hpGauge->fillAmount(), 0.0f);
    EXPECT_EQ(boss.hpLabel->text(), "1 / 300");
    boss.SetHp(BigInteger(299), BigInteger(300));
    EXPECT_FLOAT_EQ(boss.hpGauge->fillAmount(), 0.99f);
    // A maximum of zero must give an empty gauge instead of a division by zero.
    boss.SetHp(BigInteger(5), BigInteger(0));
    EXPECT_EQ(boss.hpGauge->fillAmount(), 0.0f);

    boss.SetTime(7.25f, 30);
    EXPECT_EQ(boss.timeLabel->text(), "07.25 sec");
    const glm::vec2 size = engine::RectTransform::Of(boss.timeGauge->gameObject())->sizeDelta();
    // The time gauge shrinks by its width and not by a fill amount: 7.25 of 30 seconds on a full
    // width of 450 is 108.75, with the height kept at 25.
    EXPECT_FLOAT_EQ(size.x, 7.25f / 30 * 450);
    EXPECT_FLOAT_EQ(size.y, 25);

    // The ordinary panel has no timer: feeding it one changes nothing.
    MonsterHPUI& ordinary = *piece.monsterHPUI;
    EXPECT_FALSE(ordinary.timeGauge);
    ordinary.SetTime(1, 30);
    ordinary.SetHp(BigInteger(150), BigInteger(300));
    EXPECT_FLOAT_EQ(ordinary.hpGauge->fillAmount(), 0.5f);

    ordinary.Hide();
    EXPECT_FALSE(ordinary.gameObject().activeSelf());
    boss.Show();
    EXPECT_TRUE(boss.gameObject().activeSelf());
}
