// The buffs and the fever, played through the HUD's buff corner on a headless engine: the fever
// button is clicked as a player clicks it, the state lives in an in-memory store that survives a
// restart of the engine.
#include "core/Buff.h"
#include "game/ContentFixture.h"
#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "data/GameDataBase.h"
#include "engine/assets/Resources.h"
#include "engine/core/LayerMask.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Build.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiDriver.h"
#include "features/BuffManager.h"
#include "features/EffectManager.h"
#include "scene/BuffButtons.h"
#include "scene/Content.h"
#include "ui/BuffBtn.h"
#include "ui/CoolTimeBtn.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using engine::LogLevel;
namespace ui = engine::ui;

namespace {

// The charge of the fever button is stored under this key, as cooltime and coolCount inside a
// "Fever" object.
constexpr char TIME_KEY[] = "BuffTimeKey";
// The four buff records Atk, Speed, Gold and Fever are stored together under this key, apart from
// the charge, so one text can be damaged while the other still loads.
constexpr char BUFF_KEY[] = "ActiveBuffKey";
constexpr char FEVER_BUTTON[] = "Canvas/Hud/BuffButtons/FeverButton";

// The shipped buffs (assets/config/GameDataConfig.json): the three that are always in force.
constexpr float PERMANENT_ATTACK = 0.1f, PERMANENT_SPEED = 1, PERMANENT_GOLD = 10;

// A stored buff state with a fever running with `count` of `duration` seconds left.
std::string RunningFever(float count, float duration = 10) {
    // The permanent values differ from the shipped ones (0.5, 2 and 20 against 0.1, 1 and 10), so
    // a sum shows whether it came from the store or from the configuration. With the fever they
    // add up to attack 1.5, speed 12, gold 70 and critical attack 100.
    return R"({"Atk":{"attackBuff":0.5},"Speed":{"speedBuff":2},"Gold":{"goldBuff":20},)"
           R"("Fever":{"isActive":true,"duration":)" +
           std::to_string(duration) + R"(,"count":)" + std::to_string(count) +
           R"(,"attackBuff":1,"speedBuff":10,"criticalRateBuff":20,"criticalAtkBuff":100,"goldBuff":50}})";
}

// A test puts text into the store if it needs an earlier state, calls Play to start the game on
// it, advances time with Frames and then reads the managers. The store is not part of the engine,
// so calling Play again acts as a restart: objects in the scene are new, stored text remains.
class BuffTest : public ::testing::Test, protected gametest::ShippedContent {
protected:
    BuffTest() {
    }
    // The engine is destroyed here, while the ShippedContent base still exists; the base's
    // destructor runs only after this body.
    ~BuffTest() override { game.reset(); }

    // Starts the game (again) on the store: a new engine with the HUD's buff corner, the buff
    // manager and the fever look on a camera that draws "Default", "BG" and "Monster".
    void Play(double frameSeconds = 1.0 / 60.0, bool autoSave = false) {
        // The old engine has to go first. make_unique builds the new one before the assignment
        // releases the old one, so without this line two engines would exist at once during a
        // restart.
        game.reset();
        game = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(frameSeconds, 7));
        game->LoadScene([autoSave](engine::Scene& scene) {
            FillGameDataBase(scene.CreateGameObject("GameDataBase").AddComponent<GameDataBase>());
            engine::GameObject& canvas = ui::MakeCanvas(scene, "Canvas");
            engine::GameObject& hud = ui::MakeRect(canvas, "Hud", {.anchor = engine::Anchor::Stretch, .size = {0, 0}});
            UIManager& uiManager = scene.CreateGameObject("UIManager").AddComponent<UIManager>();
            BuffManager& buffs = scene.CreateGameObject("BuffManager").AddComponent<BuffManager>();
            // Set while the scene is being built, before a test runs its first frame, so a test
            // with the autosave off can rely on the store keeping the text it put there.
            buffs.isAutoSave = autoSave;
            BuildBuffButtons(hud, uiManager);

            engine::Camera& camera = scene.CreateGameObject("Main Camera").AddComponent<engine::Camera>();
            // FEVER_EFFECT is left out and BG is included, so the fever look has one layer to add
            // and one to remove.
            camera.cullingMask = static_cast<int>(engine::LayerMask::GetMask({"Default", "BG", "Monster"}).value);
            engine::GameObject& effect = scene.CreateGameObject("FeverEffect");
            effect.AddComponent<engine::ParticleEffect>();
            EffectManager& look = scene.CreateGameObject("EffectManager").AddComponent<EffectManager>();
            look.mainCam = &camera;
            look.feverEffect = &effect;
        });
    }
    void Frames(int n) { game->RunFrames(n); }

    // These helpers look their object up at each call because Play replaces the engine. They
    // dereference without a check, so Play must have run, and a reference to a scene object must
    // not be kept across another Play.
    static BuffManager& buffs() { return BuffManager::instance(); }
    static CoolTimeBtn& feverButton() { return *UIManager::instance().feverBtn; }
    static CoolTimeInfo& charge() { return *feverButton().buffInfo; }
    static GameDataConfig& config() { return *GameDataConfig::instance(); }
    static bool FeverClickable() { return ui::IsClickable(*engine::GameObject::Find(FEVER_BUTTON)); }
    void ClickFever() {
        // A true result does not mean that the fever started: the tests also click while the
        // button is still charging or the fever is running. Callers check isActiveBuff or the
        // count afterwards.
        ASSERT_TRUE(ui::Click(FEVER_BUTTON));
        // The click costs one frame of game time, which the frame counts and tolerances in the
        // tests include.
        Frames(1);
    }

    std::unique_ptr<engine::Engine> game;
};

TEST_F(BuffTest, AFirstStartChargesFromZeroWithThePermanentBuffsInTheSum) {
    Play();
    Frames(1);
    EXPECT_FLOAT_EQ(charge().cooltime, 60);
    // One frame has run, so the charge may already hold 1/60 s; the small extra term absorbs float
    // rounding.
    EXPECT_LE(charge().coolCount, 1.0f / 60.0f + 1e-6f);
    EXPECT_FALSE(FeverClickable());

    const BuffResult& sum = buffs().GetBuffResult();
    EXPECT_FLOAT_EQ(sum.attackBuff, PERMANENT_ATTACK);
    EXPECT_FLOAT_EQ(sum.speedBuff, PERMANENT_SPEED);
    EXPECT_FLOAT_EQ(sum.goldBuff, PERMANENT_GOLD);
    EXPECT_FLOAT_EQ(sum.criticalRateBuff, 0);
    EXPECT_FLOAT_EQ(sum.criticalAtkBuff, 0);

    // The badges show the configuration's records, full and without a time.
    for (const char* name : {"AtkBuff", "SpeedBuff", "GoldBuff"}) {
        engine::GameObject* badge = engine::GameObject::Find(std::string("Canvas/Hud/BuffButtons/") + name);
        // Stops the test when the badge is missing, since the pointer is dereferenced right below.
        ASSERT_NE(badge, nullptr) << name;
        BuffBtn* buff = badge->GetComponent<BuffBtn>();
        EXPECT_EQ(buff->info.get(), buffs().GetBuff(buff->buffKey));
        // Needed beside the comparison above: GetBuff returns null for an unknown key, so two null
        // pointers would also compare equal.
        EXPECT_NE(buff->info, nullptr);
        EXPECT_FLOAT_EQ(buff->icon->fillAmount(), 1);
        EXPECT_FALSE(ui::IsClickable(*badge)) << name;
    }
    // Compares addresses, not values. On a first start the manager hands out the configuration's
    // own record, and other tests use the same comparison to tell where a record came from.
    EXPECT_EQ(buffs().GetBuff(Buff::ATK), &config().Buff_ATK);
    EXPECT_EQ(buffs().GetBuff("Wind"), nullptr);
    EXPECT_FALSE(buffs().isActiveBuff("Wind"));
}

// The whole fever cycle of a first start, with the autosave off: charge, press, run, charge again.
TEST_F(BuffTest, TheFeverChargesForAMinuteRunsAndChargesAgainAfterwards) {
    Play();
    // 3597 frames are 59.95 s. The refused click adds one frame and the next step three, which
    // makes 3601: just over a minute, with a frame to spare for rounding.
    Frames(60 * 60 - 3);
    EXPECT_FALSE(FeverClickable());
    ClickFever();  // refused: not full yet
    EXPECT_FALSE(buffs().isActiveBuff(Buff::FEVER));

    Frames(3);
    // Exactly 60 although slightly more time has passed, so the charge stops at cooltime.
    EXPECT_FLOAT_EQ(charge().coolCount, 60);
    EXPECT_FLOAT_EQ(engine::ui::FindImage(std::string(FEVER_BUTTON) + "/Fill")->fillAmount(), 1);
    ASSERT_TRUE(FeverClickable());
    ClickFever();
    ASSERT_TRUE(buffs().isActiveBuff(Buff::FEVER));
    // The press empties the charge; at most the click's own frame has been added since.
    EXPECT_LE(charge().coolCount, 1.0f / 60.0f + 1e-6f);

    // A first start's fever is the configuration's own record (15 s with the shipped values).
    const ActiveBuffInfo& configFever = config().Buff_Fever;
    EXPECT_EQ(buffs().GetBuff(Buff::FEVER), &configFever);
    EXPECT_TRUE(configFever.isActive);
    // The click's frame already counts against the 15 s.
    EXPECT_NEAR(configFever.count, 15 - 1.0f / 60.0f, 1e-4f);
    const BuffResult& sum = buffs().GetBuffResult();
    EXPECT_FLOAT_EQ(sum.attackBuff, PERMANENT_ATTACK + configFever.attackBuff);
    EXPECT_FLOAT_EQ(sum.goldBuff, PERMANENT_GOLD + configFever.goldBuff);
    EXPECT_FLOAT_EQ(sum.criticalRateBuff, configFever.criticalRateBuff);

    // Pressing again while it runs changes nothing; the charge stays frozen.
    Frames(5 * 60);
    // Copied as a plain float because configFever.count keeps falling. A second press that
    // restarted the fever would put the count back near 15 instead of one frame below this value.
    const float left = configFever.count;
    ClickFever();
    EXPECT_NEAR(configFever.count, left - 1.0f / 60.0f, 1e-4f);
    const float frozen = charge().coolCount;
    // With both clicks this makes 1 + 300 + 1 + 540 = 842 frames, about 14.03 s, so the fever of
    // 15 s is still running.
    Frames(9 * 60);
    EXPECT_TRUE(configFever.isActive);
    EXPECT_FLOAT_EQ(charge().coolCount, frozen);

    // Now 1022 frames, about 17.03 s, have passed since the press. The fever ended at about 15 s
    // and the charge has grown for the remaining 2 s, hence the tolerance of 0.1 below.
    Frames(60 + 2 * 60);
    EXPECT_FALSE(configFever.isActive);
    EXPECT_FALSE(buffs().isActiveBuff(Buff::FEVER));
    EXPECT_NEAR(charge().coolCount, 2, 0.1f);
    EXPECT_FLOAT_EQ(buffs().GetBuffResult().attackBuff, PERMANENT_ATTACK);
    EXPECT_FALSE(FeverClickable());

    // With the autosave off nothing was ever written.
    EXPECT_FALSE(store->HasKey(TIME_KEY));
    EXPECT_FALSE(store->HasKey(BUFF_KEY));
}

// Frames of exactly 1/8 s: frame 80 ends at 10 s, frame 81 is the first past it.
TEST_F(BuffTest, AFeverOfTenSecondsEndsOnTheFirstFramePastTenAndThatFrameStillCounts) {
    store->SetString(BUFF_KEY, RunningFever(10, 10));
    // 0.125 is exact in binary, so 80 frames add up to 10 s without rounding and the count can be
    // compared with 0 at the boundary.
    Play(0.125);
    Frames(80);
    // A count of 0 does not end the fever yet; only the frame that goes past it does.
    EXPECT_TRUE(buffs().isActiveBuff(Buff::FEVER));
    EXPECT_FLOAT_EQ(buffs().GetBuff(Buff::FEVER)->count, 0);
    EXPECT_FLOAT_EQ(buffs().GetBuffResult().attackBuff, 1.5f);

    Frames(1);
    EXPECT_FALSE(buffs().isActiveBuff(Buff::FEVER));
    const BuffResult& last = buffs().GetBuffResult();
    // The fever is already inactive, but the sum of this frame still contains it: 0.5 + 1 for
    // attack, 2 + 10 for speed, 20 + 50 for gold. It drops out one frame later.
    EXPECT_FLOAT_EQ(last.attackBuff, 1.5f);
    EXPECT_FLOAT_EQ(last.speedBuff, 12);
    EXPECT_FLOAT_EQ(last.goldBuff, 70);
    EXPECT_FLOAT_EQ(last.criticalAtkBuff, 100);

    Frames(1);
    const BuffResult& after = buffs().GetBuffResult();
    EXPECT_FLOAT_EQ(after.attackBuff, 0.5f);
    EXPECT_FLOAT_EQ(after.speedBuff, 2);
    EXPECT_FLOAT_EQ(after.goldBuff, 20);
    EXPECT_FLOAT_EQ(after.criticalAtkBuff, 0);
    // The saved records, not the configuration, hold this run's buffs.
    EXPECT_NE(buffs().GetBuff(Buff::FEVER), &config().Buff_Fever);
    // A fever loaded from the store runs on its own record and must leave the configuration's
    // record untouched.
    EXPECT_FALSE(config().Buff_Fever.isActive);
}

TEST_F(BuffTest, TheAutosaveWritesBothRecordsInBuffOrderAndARestartResumesFromThem) {
    Play(1.0 / 60.0, true);
    // Eleven seconds, while the saved charge below is about 10: the text comes from a save at
    // about 10 s, not from the current frame.
    Frames(11 * 60);
    const std::string buffText = store->GetString(BUFF_KEY);
    const std::string timeText = store->GetString(TIME_KEY);
    ASSERT_FALSE(buffText.empty());
    // Position 0 makes this a prefix check, so it also fixes the order of the fields within the
    // record.
    EXPECT_EQ(buffText.find(R"({"Atk":{"isActive":false,"duration":10,"count":0,"speedBuff":0,"attackBuff":0.1,)"), 0u)
        << buffText;
    const auto speed = buffText.find(R"("Speed":)"), gold = buffText.find(R"("Gold":)"),
               fever = buffText.find(R"("Fever":{"isActive":false,"duration":15,)");
    // A missing "Speed" or "Gold" gives npos, the largest value, and fails one of these two
    // comparisons. A missing "Fever" would pass them, which is why it is checked separately.
    EXPECT_LT(speed, gold);
    EXPECT_LT(gold, fever);
    EXPECT_NE(fever, std::string::npos);
    ASSERT_EQ(timeText.find(R"({"Fever":{"cooltime":60,"coolCount":)"), 0u) << timeText;
    // Takes what follows the last colon, the coolCount value; stof stops at the closing brace.
    const float saved = std::stof(timeText.substr(timeText.rfind(':') + 1));
    EXPECT_NEAR(saved, 10, 0.05f);

    Play();
    Frames(1);
    // The restarted game has run one frame, about 0.017 s, on top of the saved charge, which fits
    // within 0.02.
    EXPECT_NEAR(charge().coolCount, saved, 0.02f);
    // The saved values equal the shipped ones, so only the address shows that the record was
    // loaded.
    EXPECT_NE(buffs().GetBuff(Buff::ATK), &config().Buff_ATK);
    EXPECT_FLOAT_EQ(buffs().GetBuffResult().attackBuff, PERMANENT_ATTACK);
}

TEST_F(BuffTest, StoredNullInAnyCaseWithSpacesAroundIsAFirstStart) {
    store->SetString(TIME_KEY, "  NULL  ");
    store->SetString(BUFF_KEY, "\tnull\n");
    // Created before Play so that errors logged during the start are captured too.
    engine::LogCapture log;
    Play();
    Frames(1);
    EXPECT_FLOAT_EQ(charge().cooltime, 60);
    EXPECT_LE(charge().coolCount, 1.0f / 60.0f + 1e-6f);
    EXPECT_EQ(buffs().GetBuff(Buff::GOLD), &config().Buff_GOLD);
    EXPECT_EQ(log.Count(LogLevel::Error, "BuffManager"), 0);
    EXPECT_FALSE(store->HasKey(std::string(TIME_KEY) + ".damaged.1"));
    EXPECT_EQ(store->GetString(TIME_KEY), "  NULL  ");
}

// One damaged text, the key it is stored under, and a fragment that the logged error must contain.
struct Damaged {
    const char* key;
    std::string text;
    const char* why;
};

TEST_F(BuffTest, DamagedStatesStartFromTheDefaultsAndAreKeptAside) {
    const std::string goodCharge = R"({"Fever":{"cooltime":60,"coolCount":30}})";
    const std::string goodBuffs = RunningFever(5);
    // The texts fail at different stages: broken JSON, wrong shape, wrong type, then wrong value.
    // 1e999 is too large even for a double, while -1e39 fits a double but not a float, hence the
    // different messages. Empty records such as "Atk":{} are not the fault in these cases; omitted
    // fields are accepted.
    const Damaged cases[] = {
        {TIME_KEY, R"({"Fever":{"cooltime":60,"coolCount":)", "not valid JSON"},
        {TIME_KEY, R"([{"cooltime":60,"coolCount":5}])", "expected a JSON object"},
        {TIME_KEY, R"({"Atk":{"cooltime":60,"coolCount":5}})", R"("Fever" is missing)"},
        {TIME_KEY, R"({"Fever":7})", "expected a JSON object"},
        {TIME_KEY, R"({"Fever":{"cooltime":"60","coolCount":5}})", "expected a number"},
        {TIME_KEY, R"({"Fever":{"cooltime":1e999,"coolCount":5}})", "number overflow"},
        {TIME_KEY, R"({"Fever":{"cooltime":60,"coolCount":-3}})", "negative"},
        {TIME_KEY, R"({"Fever":{"cooltime":-60,"coolCount":0}})", "negative"},
        {BUFF_KEY, R"({"Atk":{},"Speed":{},"Fever":{}})", R"("Gold" is missing)"},
        {BUFF_KEY, R"({"Atk":{},"Speed":{},"Gold":{"isActive":"yes"},"Fever":{}})", "expected true or false"},
        {BUFF_KEY, R"({"Atk":{},"Speed":{},"Gold":{},"Fever":{"duration":-1e39}})", "out of range"},
        {BUFF_KEY, R"({"Atk":{},"Speed":{},"Gold":{},"Fever":{"duration":-1}})", "negative"},
        {BUFF_KEY, R"({"Atk":{},"Speed":{},"Gold":{},"Fever":{"isActive":true,"count":-2}})", "negative"},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.text);
        // The store outlives the loop's engines, so the copies of the previous case have to be
        // removed first.
        store->DeleteAll();
        // Converted to std::string to compare the text; two char pointers would compare addresses.
        const bool timeDamaged = std::string(c.key) == TIME_KEY;
        store->SetString(TIME_KEY, timeDamaged ? c.text : goodCharge);
        store->SetString(BUFF_KEY, timeDamaged ? goodBuffs : c.text);
        const std::string older = std::string(c.key) + ".damaged.1", copy = std::string(c.key) + ".damaged.2";
        // The first copy name is already taken, so the new copy must go to number 2 and leave this
        // one alone.
        store->SetString(older, "an earlier copy");

        engine::LogCapture log;
        Play();
        Frames(1);
        EXPECT_EQ(log.Count(LogLevel::Error, c.key), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, c.why), 1);
        EXPECT_EQ(store->GetString(copy), c.text);
        EXPECT_EQ(store->GetString(older), "an earlier copy");
        EXPECT_EQ(store->GetString(c.key), c.text);  // nothing wrote over it
        if (timeDamaged) {
            EXPECT_FLOAT_EQ(charge().cooltime, 60);
            EXPECT_LE(charge().coolCount, 1.0f / 60.0f + 1e-6f);
            EXPECT_TRUE(buffs().isActiveBuff(Buff::FEVER));  // the good buff state is kept
        } else {
            // The 30 s from the good charge plus one frame; the charge grows because the default
            // fever is not running.
            EXPECT_NEAR(charge().coolCount, 30, 0.02f);          // the good charge is kept
            EXPECT_EQ(buffs().GetBuff(Buff::FEVER), &config().Buff_Fever);
            EXPECT_FLOAT_EQ(buffs().GetBuffResult().attackBuff, PERMANENT_ATTACK);
        }

        // A restart before any save finds the text kept already: no second copy.
        Play();
        // The damaged text is still under its key and is read again, but it matches the copy
        // already kept.
        Frames(1);
        EXPECT_FALSE(store->HasKey(std::string(c.key) + ".damaged.3"));

        // Saving now replaces the damaged text; the copy stays.
        EXPECT_TRUE(buffs().SaveData());
        EXPECT_NE(store->GetString(c.key), c.text);
        EXPECT_EQ(store->GetString(copy), c.text);
    }
}

TEST_F(BuffTest, TheFeverLookSwapsTheBackgroundLayerForTheFeverLayerWhileTheFeverRuns) {
    // One second left: the fever is on in the first frame and over after the 70 that follow, about
    // 1.18 s in total.
    store->SetString(BUFF_KEY, RunningFever(1));
    Play();
    EffectManager& look = EffectManager::instance();
    engine::Camera& camera = *look.mainCam;
    const int bg = engine::LayerMask::NameToLayer("BG"), feverLayer = engine::LayerMask::NameToLayer("FEVER_EFFECT");
    Frames(1);
    EXPECT_EQ(look.defultCullLayer, static_cast<int>(engine::LayerMask::GetMask({"Default", "BG", "Monster"}).value));
    // Plain subtraction and addition are right here only because the camera's mask contains BG and
    // lacks the fever layer; the test of the masks below covers the other combinations.
    EXPECT_EQ(look.feverCullLayer, look.defultCullLayer - (1 << bg) + (1 << feverLayer));
    EXPECT_EQ(camera.cullingMask, look.feverCullLayer);
    EXPECT_TRUE(camera.DrawsLayer(feverLayer));
    EXPECT_FALSE(camera.DrawsLayer(bg));
    EXPECT_TRUE(camera.DrawsLayer(engine::LayerMask::NameToLayer("Monster")));
    EXPECT_EQ(camera.clearFlags, engine::Camera::ClearFlags::SolidColor);
    EXPECT_TRUE(look.feverEffect->activeSelf());

    Frames(70);
    EXPECT_FALSE(buffs().isActiveBuff(Buff::FEVER));
    EXPECT_EQ(camera.cullingMask, look.defultCullLayer);
    EXPECT_EQ(camera.clearFlags, engine::Camera::ClearFlags::Skybox);
    EXPECT_FALSE(look.feverEffect->activeSelf());
}

// Runs without the fixture, a buff manager or any frames, so the mask changes only through the
// direct calls below.
TEST(EffectManagerMask, TheFeverMaskIsRightForAnyCameraMaskAndNothingHappensWithoutACamera) {
    engine::Engine game{engine::EngineOptions::Headless()};
    engine::Scene& scene = game.scenes().activeScene();
    engine::Camera& camera = scene.CreateGameObject("Camera").AddComponent<engine::Camera>();
    EffectManager& look = scene.CreateGameObject("EffectManager").AddComponent<EffectManager>();
    look.mainCam = &camera;
    const auto mask = [](std::initializer_list<std::string_view> names) {
        return static_cast<int>(engine::LayerMask::GetMask(names).value);
    };
    // The last three cases would break simple arithmetic on the mask: subtracting an absent BG
    // borrows from other bits, and adding a fever layer that is already set carries into the next.
    // -1 has all bits set.
    const struct {
        int camera, fever;
    } cases[] = {
        {mask({"Default", "BG"}), mask({"Default", "FEVER_EFFECT"})},
        {-1, ~mask({"BG"})},                                          // every layer: all but BG
        {mask({"Default"}), mask({"Default", "FEVER_EFFECT"})},       // no BG to take away
        {mask({"BG", "FEVER_EFFECT"}), mask({"FEVER_EFFECT"})},       // the fever layer already drawn
    };
    for (const auto& c : cases) {
        camera.cullingMask = c.camera;
        // Init takes the camera's current mask as the default, so the mask must be set before it
        // and must not be the fever mask at that moment.
        look.Init();
        EXPECT_EQ(look.defultCullLayer, c.camera);
        EXPECT_EQ(look.feverCullLayer, c.fever) << c.camera;
        look.ShowFeverEffect();
        EXPECT_EQ(camera.cullingMask, c.fever);
        look.HideFeverEffect();
        EXPECT_EQ(camera.cullingMask, c.camera);
    }

    engine::GameObject& effect = scene.CreateGameObject("FeverEffect");
    // This manager gets no camera. Its effect starts active, so a HideFeverEffect that still did
    // its work would be noticed by the check below.
    EffectManager& blind = scene.CreateGameObject("Blind").AddComponent<EffectManager>();
    blind.feverEffect = &effect;
    blind.Init();
    blind.HideFeverEffect();
    EXPECT_TRUE(effect.activeSelf());
    EXPECT_EQ(blind.defultCullLayer, 0);
}

}  // namespace
