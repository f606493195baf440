// The main scene as `myriad sim` runs it: the shipped content, headless, fixed 1/60 s frames,
// autosave on, the character fighting the ordinary monsters of the first stage. One iteration is one
// frame. A counting operator new reports:
//   allocs_per_frame       heap allocations per frame, kills and saves included
//   allocating_frames      the share of frames that allocate at all (a kill, a save, a floating
//                          number); a steady frame in between should allocate nothing
//   allocs_per_game_s      the same per game second (60 frames)
//   game_s_per_wall_s      game seconds per wall second (the sim's "speed"; the goal is 3600)
// BM_MainSceneFrame/present:0 is the engine as `myriad sim` makes it (no pictures, particles still);
// present:1 as `myriad sim --present` makes it.
#include "scene/Content.h"
#include "scene/MainScene.h"

#include "engine/log/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"

#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

struct MainScene {
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::InMemory();
    PlatformServices services;   // the offline defaults; outlives the engine
    std::unique_ptr<engine::Engine> engine;

    explicit MainScene(bool present) {
        engine::Log::SetConsole(false);
        engine::Prefs::Use(store.get());
        const ContentResult content = LoadContent();
        if (!content.ok()) {
            std::fprintf(stderr, "bench_sim: %s\n", content.error.c_str());
            std::abort();
        }
        engine::EngineOptions options = engine::EngineOptions::Headless(1.0 / 60.0, 1);
        options.present = present;
        options.simulateParticles = false;
        engine = std::make_unique<engine::Engine>(std::move(options));
        engine->LoadScene([this](engine::Scene& scene) { BuildMainScene(scene, services); });
        engine->RunFrames(60 * 60);   // a minute of play: the pools and buffers have their working size
    }
    ~MainScene() {
        engine.reset();
        engine::Prefs::Use(nullptr);
    }
};

void BM_MainSceneFrame(benchmark::State& state) {
    MainScene scene(state.range(0) != 0);
    std::size_t allocations = 0;
    std::size_t allocating = 0;
    for (auto _ : state) {
        const std::size_t before = bench::HeapAllocations();
        scene.engine->Frame();
        const std::size_t made = bench::HeapAllocations() - before;
        allocations += made;
        allocating += made > 0 ? 1 : 0;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / frames);
    state.counters["allocs_per_game_s"] = benchmark::Counter(static_cast<double>(allocations) / frames * 60.0);
    state.counters["allocating_frames"] = benchmark::Counter(static_cast<double>(allocating) / frames);
    state.counters["game_s_per_wall_s"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_MainSceneFrame)->ArgName("present")->Arg(0)->Arg(1)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
