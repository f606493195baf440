// What the spending costs the sim, side by side in one run, and what a held upgrade control does per
// repeat.
//
//   BM_SimSpeed/0   the main scene as `myriad sim` plays it (boss policy, autosave on, seed 1) for 30
//                   game minutes from a new save, the autoplay only fighting (no upgrades, gacha or
//                   inventory): the battle-only sim of before
//   BM_SimSpeed/1   the same with the autoplay spending (upgrade list, gacha, inventory rounds)
//     counters: game_s_per_wall_s (the sim's "speed"), stage (the stage index reached)
//   BM_HeldUpgrade/0   a finger held on the attack's upgrade control with gold to spare: a level every
//                      0.05 s, each paid, saved and shown (the battle paused, so only the purchase
//                      runs); one iteration is one second of game time, 20 purchases
//   BM_HeldUpgrade/1   the same popup open, no finger: the baseline
//     counters: allocs_per_repeat (heap allocations of the second / 20)
#include "app/Autoplay.h"

#include "battle/GameManager.h"
#include "player/UserDataManager.h"
#include "scene/Content.h"
#include "scene/MainScene.h"
#include "ui/UIManager.h"

#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiDriver.h"

#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr char UPGRADE_CONTROL[] = "UpgradePopup/Panel/List/Content/Cell 0/UpgradeButton";

struct Game {
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::InMemory();
    PlatformServices services;
    std::unique_ptr<engine::Engine> engine;

    explicit Game(bool autosave) {
        engine::Log::SetConsole(false);
        engine::Prefs::Use(store.get());
        static const ContentResult content = LoadContent();
        if (!content.ok()) {
            std::fprintf(stderr, "bench_spending: %s\n", content.error.c_str());
            std::abort();
        }
        engine = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 1));
        engine->LoadScene([this, autosave](engine::Scene& scene) {
            BuildMainScene(scene, services, {.isAutoSave = autosave});
        });
    }
    ~Game() {
        engine.reset();
        engine::Prefs::Use(nullptr);
    }
};

void BM_SimSpeed(benchmark::State& state) {
    const bool spending = state.range(0) == 1;
    constexpr int FRAMES = 30 * 60 * 60;
    double wall = 0.0;
    int stage = 0;
    for (auto _ : state) {
        Game game(true);
        Autoplay player({.policy = AutoplayPolicy::Boss, .buyUpgrades = spending, .useInventory = spending});
        const auto start = std::chrono::steady_clock::now();
        for (int f = 0; f < FRAMES; ++f) {
            game.engine->Frame();
            player.Look();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        stage = UserDataManager::instance().currentStageIndex();
    }
    const double game = static_cast<double>(state.iterations()) * FRAMES / 60.0;
    state.counters["game_s_per_wall_s"] = wall > 0.0 ? game / wall : 0.0;
    state.counters["stage"] = stage;
}
BENCHMARK(BM_SimSpeed)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HeldUpgrade(benchmark::State& state) {
    const bool held = state.range(0) == 0;
    Game game(false);
    game.engine->RunFrames(60);
    GameManager::instance().isGamePause = true;
    UserDataManager::instance().SetGold(BigInteger::Pow(10, 300));
    UIManager::instance().ShowUpgradePopup();
    game.engine->RunFrames(60);
    engine::GameObject* control = engine::ui::FindObject(UPGRADE_CONTROL);
    if (!control) {
        state.SkipWithError("no upgrade control");
        return;
    }
    if (held) engine::ui::PointerDown(*control);
    game.engine->RunFrames(120);   // the hold has taken and the purchases have their working size
    std::size_t allocations = 0;
    const int before = UserDataManager::instance().atkLv();
    for (auto _ : state) {
        const std::size_t at = bench::HeapAllocations();
        game.engine->RunFrames(60);
        allocations += bench::HeapAllocations() - at;
    }
    if (held) engine::ui::PointerUp(*control);
    const double repeats = static_cast<double>(state.iterations()) * 20.0;
    state.counters["allocs_per_repeat"] = static_cast<double>(allocations) / repeats;
    state.counters["levels_per_s"] =
        static_cast<double>(UserDataManager::instance().atkLv() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeldUpgrade)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
