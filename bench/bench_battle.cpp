// The real battle drawn by the real renderer offscreen (SDL_VIDEODRIVER=offscreen; Mesa llvmpipe on
// the machines this runs on): the main scene of the game, its HUD and a monster under attack.
//
//   BM_BattleFrame/W/H/view   one whole frame of the player loop (update and drawing, ended by
//                        glFinish so the GL work is inside it) at 1280x720 and 1920x1080, after 3 s
//                        of play. view 0: the game as it is; 1: without the interface (the canvas
//                        off); 2: without the meshes (the sky, the particles and the interface).
//                        Counters: median_ms, worst_ms, allocs_per_frame (global operator new calls
//                        per frame, counted by support/HeapCount), allocating_frames (the share of
//                        frames that allocate at all: the frames of a hit or a kill, whose numbers
//                        are arbitrary-precision and whose damage labels are new text; a frame in
//                        which nothing happens allocates nothing), label_textures_per_frame,
//                        draw_calls, meshes, triangles; submit_ms (the median frame without the
//                        wait for the GL: the update, the drawing calls and software GL's vertex
//                        work on this thread) and all_threads_cpu_ms (the median CPU time of the
//                        whole process per frame, the rasterising threads included: steadier than
//                        the wall clock on a loaded machine).
//   BM_StartToFirstFrame from nothing to the first drawn frame in one process: the content loaded
//                        and checked, the window backend (GL, fonts), the main scene built and its
//                        first frame drawn. Counter: first_frame_ms.
//   BM_ShotProcess       `myriad shot --seconds 0` as a whole process, from the command to its exit
//                        (the cost of a picture, including process start and GL driver load).
//                        Counter: wall_ms.
#include "app/OffscreenGame.h"
#include "scene/Content.h"

#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "engine/assets/Resources.h"
#include "engine/log/Log.h"
#include "engine/core/GameObject.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"

#include "support/HeapCount.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The content, an in-memory save and the offscreen game, as `myriad shot` makes them.
struct Battle {
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::InMemory();
    std::unique_ptr<OffscreenGame> game;
    std::string error;

    Battle(int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Prefs::Use(store.get());
        const ContentResult content = LoadContent();
        if (!content.ok()) {
            error = content.error;
            return;
        }
        game = OffscreenGame::Start({.width = width, .height = height, .playerName = "용사"}, error);
    }
    ~Battle() {
        game.reset();
        engine::Prefs::Use(nullptr);
        GameDataConfig::Dispose();
        WeaponDataScriptAble::Dispose();
        engine::Resources::Reset();
    }
};

void BM_BattleFrame(benchmark::State& state) {
    engine::Log::SetConsole(false);
    Battle battle(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!battle.game) {
        state.SkipWithError(battle.error.c_str());
        return;
    }
    engine::Engine& engine = battle.game->engine();
    engine::SdlBackend& sdl = battle.game->backend();
    battle.game->RunFor(3.0);   // the stage started, the monster under attack, textures made
    const int view = static_cast<int>(state.range(2));
    if (view == 1) {
        if (engine::GameObject* canvas = engine::GameObject::Find("Canvas")) canvas->GetComponent<engine::Canvas>()->SetEnabled(false);
    } else if (view == 2) {
        for (engine::MeshRenderer* mesh : engine::Object::FindObjectsOfType<engine::MeshRenderer>()) mesh->enabled = false;
    }
    battle.game->RunFor(0.2);
    glFinish();

    std::vector<double> ms, submitMs, cpuMs;
    ms.reserve(1 << 16);
    submitMs.reserve(1 << 16);
    cpuMs.reserve(1 << 16);
    std::size_t frames = 0, news = 0, labelTextures = 0, allocating = 0;
    for (auto _ : state) {
        const std::size_t before = bench::HeapAllocations();
        timespec c0{}, c1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
        const auto t0 = Clock::now();
        engine.Frame();
        const auto tm = Clock::now();
        glFinish();
        const auto t1 = Clock::now();
        submitMs.push_back(Ms(t0, tm));
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
        cpuMs.push_back(static_cast<double>(c1.tv_sec - c0.tv_sec) * 1e3 + static_cast<double>(c1.tv_nsec - c0.tv_nsec) * 1e-6);
        news += bench::HeapAllocations() - before;
        allocating += bench::HeapAllocations() != before ? 1 : 0;
        ms.push_back(Ms(t0, t1));
        labelTextures += static_cast<std::size_t>(sdl.renderer().stats().labelTexturesMade);
        ++frames;
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["submit_ms"] = Median(submitMs);
    state.counters["all_threads_cpu_ms"] = Median(cpuMs);
    state.counters["worst_ms"] = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(news) / frames : 0.0;
    state.counters["allocating_frames"] = frames ? static_cast<double>(allocating) / frames : 0.0;
    state.counters["label_textures_per_frame"] = frames ? static_cast<double>(labelTextures) / frames : 0.0;
    state.counters["draw_calls"] = sdl.renderer().stats().drawCalls;
    state.counters["meshes"] = sdl.renderer().stats().meshes;
    state.counters["triangles"] = sdl.renderer().stats().triangles;
    state.counters["particles"] = sdl.renderer().stats().particles;
    state.counters["ui_items"] = sdl.renderer().stats().uiItems;
    engine::Log::SetConsole(true);
}

void BM_StartToFirstFrame(benchmark::State& state) {
    engine::Log::SetConsole(false);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Battle battle(1280, 720);
        if (!battle.game) {
            state.SkipWithError(battle.error.c_str());
            break;
        }
        battle.game->RunFor(0.0);   // the first frame, drawn
        glFinish();
        ms.push_back(Ms(t0, Clock::now()));
    }
    state.counters["first_frame_ms"] = Median(ms);
    engine::Log::SetConsole(true);
}

void BM_ShotProcess(benchmark::State& state) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "myriad-bench-shot.png";
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + MYRIAD_EXECUTABLE +
                                "' shot --seconds 0 --width 1280 --height 720 --out '" + out.string() + "' >/dev/null 2>&1";
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("myriad shot failed");
            break;
        }
        ms.push_back(Ms(t0, Clock::now()));
    }
    std::error_code ec;
    std::filesystem::remove(out, ec);
    state.counters["wall_ms"] = Median(ms);
}

}  // namespace

BENCHMARK(BM_BattleFrame)
    ->ArgsProduct({{1280}, {720}, {0, 1, 2}})
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2}})
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstFrame)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShotProcess)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
