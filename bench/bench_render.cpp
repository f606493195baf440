// The desktop renderer, offscreen (SDL_VIDEODRIVER=offscreen, Mesa llvmpipe here): one full frame of
// the player loop with 200 lit boxes turning on a ground plane, a burst of particles, and a canvas
// of 100 widgets (panels, bars with fill amounts, labels with colour tags, a few of them counting up
// every frame the way damage numbers and gold do).
//
//   BM_Frame/W/H/mode   at 1280x720 and 1920x1080; mode 0: the whole scene, nothing in the
//                       interface changes; 1: the same with four labels counting up every frame
//                       (one new label texture a frame: the four show the same text and share it);
//                       2: the 3D part alone; 3: the interface alone (solid colour clear)
// Counters: median_ms and worst_ms over the measured frames (each frame ends with glFinish, so the
// GL work is inside it), allocs_per_frame (global operator new calls per frame after warm-up, from the
// counter of support/HeapCount), label_textures_per_frame (labels re-rasterised), draw_calls.
//
//   BM_InventoryFrame/W/H/mode   the real game offscreen (as `myriad shot` runs it) with the
//                       inventory open on a full sword tab (all fourteen swords held); mode 0: the
//                       list still; 1: the list scrolled every frame, down and up again over its
//                       whole length (rows recycled and refilled as they enter). Same counters,
//                       and all_threads_cpu_ms (the median CPU time of the whole process per
//                       frame, the rasterising threads included: steadier on a loaded machine).
//
//   BM_StageFrame/W/H/mode   the same with stage select open on stage 2-3 (area 2: three stages
//                       open, seven locked); mode 0 still, 1 scrolled every frame over its length.
//   BM_OptionFrame/W/H       the same with the options open (no list).
//   BM_MissionFrame/W/H/mode the same with the mission list open (a player some way in, as `myriad
//                       shot --open mission` shows it: some rows claimable, some under way); mode 0
//                       still, 1 scrolled every frame over its length, 2 opened anew every frame
//                       (hidden and shown: the list filled from its start, every visible row set).
//   BM_ArtifactFrame/W/H/mode   the same with the artifact popup open (after a rebirth: two wings
//                       owned and one worn, a pet worn, coins for some of the rest); mode 0 still,
//                       1 its list scrolled every frame over its length, 2 closed and opened again
//                       by the HUD's button before every frame (the list filled anew).
#include "engine/core/GameObject.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Build.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include "app/OffscreenGame.h"
#include "battle/GameManager.h"
#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "features/artifact/ArtifactPopup.h"
#include "features/item/InvenPopup.h"
#include "features/mission/MissionPopup.h"
#include "ui/StagePopup.h"
#include "player/UserDataManager.h"
#include "scene/Content.h"
#include "ui/UIManager.h"
#include "engine/assets/Resources.h"
#include "engine/log/Log.h"
#include "engine/store/KeyValueStore.h"

#include "support/HeapCount.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Turns its object a little every frame (the transforms change, the draw list does not).
class Spin : public Behaviour {
public:
    float speed = 30.0f;

protected:
    void Update() override {
        angle_ += speed * (1.0f / 60.0f);
        transform().SetEulerAngles({0.0f, angle_, 0.0f});
    }

private:
    float angle_ = 0.0f;
};

// Counts up every frame into its label (a steady allocation-free SetText: the text fits the string).
class Counter : public Behaviour {
public:
    Label* label = nullptr;

protected:
    void Update() override {
        ++value_;
        text_.clear();
        fmt::format_to(std::back_inserter(text_), "<color=#ffd54a>{}</color> 골드", value_);
        label->SetText(text_);
    }

private:
    std::string text_ = std::string(64, ' ');
    long value_ = 1000;
};

void BuildScene(Scene& s, int mode) {
    const bool world = mode != 3, hud = mode != 2;
    GameObject& cam = s.CreateGameObject("Camera");
    cam.transform().SetPosition({0, 14, -30});
    cam.transform().LookAt({0, 0, 4}, {0, 1, 0});
    auto& camera = cam.AddComponent<Camera>();
    camera.isMainCamera = true;
    if (!world) {
        camera.clearFlags = Camera::ClearFlags::SolidColor;
        camera.cullingMask = 0;
    }

    GameObject& ground = s.CreateGameObject("Ground");
    auto& g = ground.AddComponent<MeshRenderer>();
    g.primitive = PrimitiveKind::Plane;
    g.size = {80, 1, 80};
    g.color = {0.70f, 0.66f, 0.58f, 1};

    for (int i = 0; i < 200; ++i) {
        GameObject& box = s.CreateGameObject("Box " + std::to_string(i));
        box.transform().SetPosition({(i % 20 - 9.5f) * 2.2f, 0.6f, (i / 20 - 4.5f) * 2.6f});
        auto& r = box.AddComponent<MeshRenderer>();
        r.size = glm::vec3(1.2f);
        r.color = {0.3f + 0.7f * ((i * 37) % 11) / 10.0f, 0.3f + 0.6f * ((i * 53) % 7) / 6.0f,
                   0.3f + 0.6f * ((i * 17) % 5) / 4.0f, 1};
        box.AddComponent<Spin>().speed = 10.0f + i % 40;
    }

    GameObject& sparks = s.CreateGameObject("Sparks");
    sparks.transform().SetPosition({0, 2, 0});
    auto& fx = sparks.AddComponent<ParticleEffect>();
    fx.emitter.maxParticles = 200;
    fx.emitter.rateOverTime = 120;
    fx.emitter.startLifetime = {0.8f, 1.5f};
    fx.emitter.startSize = {0.3f, 0.6f};
    fx.emitter.startColor = {1.0f, 0.8f, 0.3f, 0.9f};

    if (!hud) return;
    GameObject& canvas = ui::MakeCanvas(s);
    for (int i = 0; i < 50; ++i) {
        const float x = 40.0f + (i % 5) * 370.0f, y = -40.0f - (i / 5) * 100.0f;
        auto& panel = ui::MakeImage(canvas, "Panel " + std::to_string(i),
                                    {.anchor = Anchor::TopLeft, .pos = {x, y}, .size = {350, 80}, .pivot = glm::vec2(0, 1)},
                                    Color{0.08f, 0.08f, 0.12f, 0.75f});
        if (i % 2 == 0) {
            panel.type = ImageType::Filled;
            panel.SetFillAmount(0.3f + 0.01f * i);
        }
        auto& label = ui::MakeLabel(canvas, "Label " + std::to_string(i),
                                    {.anchor = Anchor::TopLeft, .pos = {x, y}, .size = {350, 80}, .pivot = glm::vec2(0, 1)},
                                    i % 3 == 0 ? "<color=#ff6060>공격력</color> Lv." + std::to_string(i) : "보스도전",
                                    36);
        if (mode == 1 && i < 4) label.gameObject().AddComponent<Counter>().label = &label;
    }
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_Frame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlOptions o;
    o.offscreen = true;
    o.width = static_cast<int>(state.range(0));
    o.height = static_cast<int>(state.range(1));
    std::string error;
    auto backend = SdlBackend::Create(o, error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    SdlBackend* sdl = backend.get();
    EngineOptions eo = EngineOptions::Headless();
    eo.backend = std::move(backend);
    Engine engine(std::move(eo));
    const int mode = static_cast<int>(state.range(2));
    engine.LoadScene([mode](Scene& s) { BuildScene(s, mode); });
    for (int i = 0; i < 120; ++i) engine.Frame();  // textures made, buffers grown, particles at their steady count
    glFinish();

    std::vector<double> ms;
    ms.reserve(1 << 16);
    std::size_t frames = 0, news = 0, labelTextures = 0;
    for (auto _ : state) {
        const std::size_t before = bench::HeapAllocations();
        const auto t0 = std::chrono::steady_clock::now();
        engine.Frame();
        glFinish();
        const auto t1 = std::chrono::steady_clock::now();
        news += bench::HeapAllocations() - before;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        labelTextures += static_cast<std::size_t>(sdl->renderer().stats().labelTexturesMade);
        ++frames;
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["worst_ms"] = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(news) / frames : 0.0;
    state.counters["label_textures_per_frame"] = frames ? static_cast<double>(labelTextures) / frames : 0.0;
    state.counters["draw_calls"] = sdl->renderer().stats().drawCalls;
    state.counters["meshes"] = sdl->renderer().stats().meshes;
}

void BM_InventoryFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::SetConsole(false);
    auto store = KeyValueStore::InMemory();
    Prefs::Use(store.get());
    struct Undo {
        ~Undo() {
            Prefs::Use(nullptr);
            GameDataConfig::Dispose();
            WeaponDataScriptAble::Dispose();
            Resources::Reset();
        }
    } undo;
    const ContentResult content = LoadContent();
    if (!content.ok()) {
        state.SkipWithError(content.error.c_str());
        return;
    }
    std::string error;
    auto game = OffscreenGame::Start({.width = static_cast<int>(state.range(0)), .height = static_cast<int>(state.range(1)),
                                      .playerName = "용사"},
                                     error);
    if (!game) {
        state.SkipWithError(error.c_str());
        return;
    }
    game->RunFor(2.0);
    UserDataManager& user = UserDataManager::instance();
    for (int id = 2; id <= 15; ++id) user.AddItemCount(id, 1 + id % 7);
    UIManager::instance().UpdateUI();
    if (!game->Open("inventory", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* popup = dynamic_cast<InvenPopup*>(UIManager::instance().inventoryPopup.get());
    ScrollList& list = *popup->scroller;
    const bool scrolling = state.range(2) == 1;
    SdlBackend& sdl = game->backend();
    Engine& engine = game->engine();
    // Once over the whole list first: every row's textures made.
    for (int i = 0; i <= 120; ++i) {
        list.SetNormalizedScrollPosition(static_cast<float>(i) / 120.0f);
        engine.Frame();
    }
    list.SetScrollPosition(0.0f);
    engine.Frame();
    glFinish();

    std::vector<double> ms, cpuMs;
    ms.reserve(1 << 16);
    cpuMs.reserve(1 << 16);
    std::size_t frames = 0, news = 0, labelTextures = 0;
    for (auto _ : state) {
        if (scrolling) {
            const int phase = static_cast<int>(frames % 240);
            list.SetNormalizedScrollPosition(static_cast<float>(phase < 120 ? phase : 240 - phase) / 120.0f);
        }
        const std::size_t before = bench::HeapAllocations();
        timespec c0{}, c1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
        const auto t0 = std::chrono::steady_clock::now();
        engine.Frame();
        glFinish();
        const auto t1 = std::chrono::steady_clock::now();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
        news += bench::HeapAllocations() - before;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cpuMs.push_back((c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6);
        labelTextures += static_cast<std::size_t>(sdl.renderer().stats().labelTexturesMade);
        ++frames;
    }
    state.counters["all_threads_cpu_ms"] = Median(cpuMs);
    state.counters["median_ms"] = Median(ms);
    state.counters["worst_ms"] = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(news) / frames : 0.0;
    state.counters["label_textures_per_frame"] = frames ? static_cast<double>(labelTextures) / frames : 0.0;
    state.counters["draw_calls"] = sdl.renderer().stats().drawCalls;
}

// The real game offscreen with the HUD's popup `name` open, one frame measured per iteration; with
// `list` set and scrolling, the list moves down and up over its whole length, a step a frame.
void PopupFrame(benchmark::State& state, const char* name, std::optional<int> stage,
                ScrollList* (*listOf)(), bool scrolling, void (*beforeFrame)() = nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log::SetConsole(false);
    auto store = KeyValueStore::InMemory();
    Prefs::Use(store.get());
    struct Undo {
        ~Undo() {
            Prefs::Use(nullptr);
            GameDataConfig::Dispose();
            WeaponDataScriptAble::Dispose();
            Resources::Reset();
        }
    } undo;
    const ContentResult content = LoadContent();
    if (!content.ok()) {
        state.SkipWithError(content.error.c_str());
        return;
    }
    std::string error;
    auto game = OffscreenGame::Start({.width = static_cast<int>(state.range(0)), .height = static_cast<int>(state.range(1)),
                                      .stage = stage, .playerName = "용사"},
                                     error);
    if (!game) {
        state.SkipWithError(error.c_str());
        return;
    }
    game->RunFor(2.0);
    if (!game->Open(name, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ScrollList* list = listOf ? listOf() : nullptr;
    SdlBackend& sdl = game->backend();
    Engine& engine = game->engine();
    if (list) {
        for (int i = 0; i <= 120; ++i) {
            list->SetNormalizedScrollPosition(static_cast<float>(i) / 120.0f);
            engine.Frame();
        }
        list->SetScrollPosition(0.0f);
    }
    engine.Frame();
    glFinish();

    std::vector<double> ms, cpuMs;
    ms.reserve(1 << 16);
    cpuMs.reserve(1 << 16);
    std::size_t frames = 0, news = 0, labelTextures = 0;
    for (auto _ : state) {
        if (list && scrolling) {
            const int phase = static_cast<int>(frames % 240);
            list->SetNormalizedScrollPosition(static_cast<float>(phase < 120 ? phase : 240 - phase) / 120.0f);
        }
        const std::size_t before = bench::HeapAllocations();
        timespec c0{}, c1{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
        const auto t0 = std::chrono::steady_clock::now();
        if (beforeFrame) beforeFrame();   // an opening belongs to the frame it is drawn in
        engine.Frame();
        glFinish();
        const auto t1 = std::chrono::steady_clock::now();
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
        news += bench::HeapAllocations() - before;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cpuMs.push_back((c1.tv_sec - c0.tv_sec) * 1e3 + (c1.tv_nsec - c0.tv_nsec) / 1e6);
        labelTextures += static_cast<std::size_t>(sdl.renderer().stats().labelTexturesMade);
        ++frames;
    }
    state.counters["all_threads_cpu_ms"] = Median(cpuMs);
    state.counters["median_ms"] = Median(ms);
    state.counters["worst_ms"] = ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(news) / frames : 0.0;
    state.counters["label_textures_per_frame"] = frames ? static_cast<double>(labelTextures) / frames : 0.0;
    state.counters["draw_calls"] = sdl.renderer().stats().drawCalls;
}

ScrollList* MissionList() {
    auto* popup = dynamic_cast<MissionPopup*>(UIManager::instance().missionPopup.get());
    return popup ? popup->scroller.get() : nullptr;
}

void ReopenMissions() {
    UIManager& ui = UIManager::instance();
    ui.missionPopup->Hide();
    ui.ShowMissionPopup();
}

void BM_MissionFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(2));
    PopupFrame(state, "mission", std::nullopt, &MissionList, mode == 1, mode == 2 ? &ReopenMissions : nullptr);
}

ScrollList* StageList() {
    auto* popup = dynamic_cast<StagePopup*>(UIManager::instance().stageSelectPopup.get());
    return popup ? popup->scroller.get() : nullptr;
}

void BM_StageFrame(benchmark::State& state) { PopupFrame(state, "stage", 12, &StageList, state.range(2) == 1); }
void BM_OptionFrame(benchmark::State& state) { PopupFrame(state, "option", std::nullopt, nullptr, false); }

ScrollList* ArtifactList() {
    auto* popup = dynamic_cast<ArtifactPopup*>(UIManager::instance().artifactPopup.get());
    return popup ? popup->scroller.get() : nullptr;
}
// Closed and opened again by the HUD's button, as a tap does: the frame draws a freshly filled list.
void ReopenArtifacts() {
    UIManager::instance().artifactPopup->Hide();
    GameManager::instance().TryShowAtifactor();
}
void BM_ArtifactFrame(benchmark::State& state) {
    PopupFrame(state, "artifact", std::nullopt, &ArtifactList, state.range(2) == 1,
               state.range(2) == 2 ? &ReopenArtifacts : nullptr);
}

}  // namespace

BENCHMARK(BM_InventoryFrame)
    ->ArgsProduct({{1280}, {720}, {0, 1}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFrame)
    ->ArgsProduct({{1280}, {720}, {0, 1}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionFrame)
    ->ArgsProduct({{1280}, {720}, {0, 1, 2}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArtifactFrame)
    ->ArgsProduct({{1280}, {720}, {0, 1, 2}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionFrame)
    ->Args({1280, 720})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)
    ->ArgsProduct({{1280}, {720}, {0, 1, 2, 3}})
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2, 3}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
