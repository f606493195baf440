// The main scene, headless: the shipped content, an in-memory store behind engine::Prefs, fixed
// 1/60 s frames and a fixed seed. Tests drive it by frames and by clicks on its controls.
#pragma once

#include "game/ContentFixture.h"
#include "battle/BossResultPopup.h"
#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "battle/PlayerControl.h"
#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "player/UserDataManager.h"
#include "scene/Content.h"
#include "scene/MainScene.h"
#include "ui/UIManager.h"

#include "engine/assets/Resources.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"
#include "engine/services/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace gametest {

class MainSceneTest : public ::testing::Test, protected gametest::ShippedContent {
protected:
    MainSceneTest() { services.wallClock = clock_; }
    ~MainSceneTest() override { game.reset(); }

    // Starts the game on the store (again, when called twice: a fresh run of the application), with
    // the platform services in `services`.
    void Play(MainSceneOptions options = {.isAutoSave = false}) {
        game.reset();
        game = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 1234));
        game->LoadScene([this, options](engine::Scene& scene) { BuildMainScene(scene, services, options); });
        game->RunFrames(1);
    }
    // The rewarded video of the run: serves nothing until a test says what it serves (its
    // placements, readiness and outcome may change while the game runs).
    engine::ScriptedRewardedVideo& videos() { return *videos_; }

    void Frames(int n) { game->RunFrames(n); }
    void Seconds(double s) { game->RunFor(s); }

    static GameManager& gm() { return GameManager::instance(); }
    static UIManager& hud() { return UIManager::instance(); }
    static Monster& monster() { return *GameManager::instance().monster; }
    static UserDataManager& user() { return UserDataManager::instance(); }
    static BossResultPopup& result() { return *dynamic_cast<BossResultPopup*>(UIManager::instance().bossResultPopup.get()); }

    static std::string Label(std::string_view path) {
        const engine::Label* label = engine::ui::FindLabel(path);
        return label ? std::string(label->text()) : std::string("<no label at ") + std::string(path) + ">";
    }
    // Clicks a control and lets the click arrive.
    void Click(std::string_view path) {
        EXPECT_TRUE(engine::ui::Click(path)) << path;
        Frames(1);
    }

    // Waits until the monster takes hits (at most `seconds`).
    bool WaitReady(double seconds = 5.0) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !(monster().isMonsterReady && monster().gameObject().activeSelf()); ++i) Frames(1);
        return monster().isMonsterReady;
    }
    // Kills the monster standing now with one blow of all its hit points.
    void KillNow() {
        ASSERT_TRUE(WaitReady());
        monster().ApplyDemage(monster().curHP, false);
    }
    void KillOrdinaryMonsters(int n) {
        for (int i = 0; i < n; ++i) KillNow();
    }

    // The calendar clock of the run: it stands still unless a test moves it (a day in 2026).
    static constexpr std::int64_t START_TIME = 1798200000;
    engine::FixedWallClock& clock() { return *clock_; }

    std::shared_ptr<engine::ScriptedRewardedVideo> videos_ = std::make_shared<engine::ScriptedRewardedVideo>();
    std::shared_ptr<engine::FixedWallClock> clock_ = std::make_shared<engine::FixedWallClock>(START_TIME);
    PlatformServices services{.rewardedVideo = videos_};   // declared before the engine: outlives it
    std::unique_ptr<engine::Engine> game;
};

}  // namespace gametest
