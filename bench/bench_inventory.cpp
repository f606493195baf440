// The inventory's held controls in the main scene, headless at fixed 1/60 s frames: a finger held on
// a row's level-up or merge control repeats its step every 0.02 s once the hold has taken (1 s).
// The battle is paused (no hits, no kills), so what a frame allocates is what the held control does.
//
//   BM_HeldRepeat/0   level-up held while the gold is short: every step looks and does nothing
//                     (the routine keeps running so that levelling resumes when gold arrives)
//   BM_HeldRepeat/1   level-up held with gold to spare: every step pays, rolls, saves the record
//                     and refills the rows (the save writes the whole record as JSON: it allocates)
//   BM_HeldRepeat/2   no finger at all: the same frames with the inventory open (the baseline)
// One iteration is one second of game time: 60 frames, in which a 0.02 s wait ends every second
// frame (a wait ends on the first frame that reaches its time), so 30 steps. Counters:
// allocs_per_step (heap allocations of the second / 30), levels_per_s (levels gained in case 1;
// from level 40 on some rolls fail).
#include "features/item/InvenItemCellView.h"
#include "features/item/InvenPopup.h"
#include "battle/GameManager.h"
#include "player/UserDataManager.h"
#include "player/UserInfo.h"
#include "scene/Content.h"
#include "scene/MainScene.h"
#include "ui/UIManager.h"

#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiDriver.h"

#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr char LEVEL_UP[] = "InventoryPopup/Panel/List/Content/Cell 0/LevelUpButton";

struct Inventory {
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::InMemory();
    PlatformServices services;   // the offline defaults; outlives the engine
    std::unique_ptr<engine::Engine> engine;

    Inventory() {
        engine::Log::SetConsole(false);
        engine::Prefs::Use(store.get());
        const ContentResult content = LoadContent();
        if (!content.ok()) {
            std::fprintf(stderr, "bench_inventory: %s\n", content.error.c_str());
            std::abort();
        }
        engine = std::make_unique<engine::Engine>(engine::EngineOptions::Headless(1.0 / 60.0, 1));
        engine->LoadScene([this](engine::Scene& scene) { BuildMainScene(scene, services, {.isAutoSave = false}); });
        engine->RunFor(2.0);
        GameManager::instance().isGamePause = true;   // no hits: the frames are the inventory's
        UserDataManager& user = UserDataManager::instance();
        for (int id = 2; id <= 15; ++id) user.AddItemCount(id, 3);
        engine::ui::Click("Hud/InventoryButton");
        engine->RunFor(1.0);
    }
    ~Inventory() {
        engine.reset();
        engine::Prefs::Use(nullptr);
    }
};

void BM_HeldRepeat(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    Inventory inv;
    UserDataManager& user = UserDataManager::instance();
    InvenItem& entry = *user.GetInvenItem(2);
    user.SetGold(mode == 1 ? *BigInteger::TryParse("1" + std::string(60, '0')) : BigInteger(10));
    UIManager::instance().UpdateUI();
    engine::GameObject* button = engine::ui::FindObject(LEVEL_UP);
    if (!button) {
        state.SkipWithError("no level-up control on the first row");
        return;
    }
    if (mode != 2) engine::ui::PointerDown(*button);
    inv.engine->RunFor(2.0);   // the hold has taken and run a while: warm
    std::size_t allocations = 0, steps = 0;
    for (auto _ : state) {
        if (mode == 1 && entry.enchatCount >= 90) entry.enchatCount = 1;   // keep it below the top
        const int level = entry.enchatCount;
        const std::size_t before = bench::HeapAllocations();
        inv.engine->RunFrames(60);
        allocations += bench::HeapAllocations() - before;
        steps += static_cast<std::size_t>(entry.enchatCount - level);
    }
    if (mode != 2) engine::ui::PointerUp(*button);
    const double seconds = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / (seconds * 30.0);
    state.counters["levels_per_s"] = static_cast<double>(steps) / seconds;
}

}  // namespace

BENCHMARK(BM_HeldRepeat)->Arg(0)->Arg(1)->Arg(2)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
