// Models and physics, per use:
//   BM_InstantiateModel/<name>   building a shipped model from its loaded recipe (a monster spawn,
//                                a weapon or wing change), then destroying it at the frame's end
//   BM_Raycast/N                 one ray against N boxes (the monster's hit point; the camera casts four
//                                per physics step)
//   BM_SphereCast/N              one swept sphere against N boxes (the camera's ceiling check)
//   BM_HeroAnimatorFrame         one 1/60 s animator step of the hero (sampling its bones, events)
#include "engine/assets/Resources.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/scene3d/Physics.h"
#include "engine/runtime/Engine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// Found from the source path, not the working directory: root/bench/bench_models.cpp gives
// root/assets. If the compiler was given a relative path, the result is relative too and depends
// on where the program is started.
const std::filesystem::path kAssets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";

void BM_InstantiateModel(benchmark::State& state, const char* path) {
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 1)};
    engine::Resources::SetRoot(kAssets);
    // Acquired once before the loop and held through it, so loading the recipe is not part of the
    // measured time.
    auto recipe = engine::Resources::Acquire<engine::ModelRecipe>(path);
    if (!recipe) {
        state.SkipWithError("model did not load");
        return;
    }
    engine::Scene& scene = engine.scenes().activeScene();
    for (auto _ : state) {
        engine::GameObject& go = recipe->Instantiate(scene, nullptr);
        benchmark::DoNotOptimize(&go);
        engine::Object::Destroy(go);
        // Destroy takes effect at the frame's end, so this frame removes the model before the next
        // one is built; without it the models would pile up in the scene. The measured time
        // therefore includes one whole headless frame.
        engine.RunFrames(1);
    }
    engine::Resources::Reset();
}
BENCHMARK_CAPTURE(BM_InstantiateModel, Slime, "Monsters/Slime");
BENCHMARK_CAPTURE(BM_InstantiateModel, Dragon, "Monsters/Dragon");
BENCHMARK_CAPTURE(BM_InstantiateModel, Hero, "Characters/Hero");

// Lays the boxes out in walls of ten columns by ten rows facing the casts: x runs from -9 to 9 in
// steps of 2, y from 0 to 9, and each further hundred stands 2 deeper. Box 37 lands at (5, 3, 5).
// Ten boxes make just the bottom row, a hundred fill the wall at z = 5.
void Boxes(engine::Engine& engine, int n) {
    engine::Scene& scene = engine.scenes().activeScene();
    for (int i = 0; i < n; ++i) {
        auto& go = scene.CreateGameObject("box");
        go.transform().SetPosition({static_cast<float>(i % 10) * 2.0f - 9.0f, static_cast<float>(i / 10 % 10), 5.0f + static_cast<float>(i / 100) * 2.0f});
        go.AddComponent<engine::BoxCollider>();
    }
}

void BM_Raycast(benchmark::State& state) {
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 1)};
    Boxes(engine, static_cast<int>(state.range(0)));
    engine::RaycastHit hit;
    // No frame runs in the loop and the boxes stand still, so the time is that of the query alone,
    // with the same ray each time.
    for (auto _ : state) {
        bool found = engine::Physics::Raycast({{0.1f, 0.2f, 0.0f}, {0.0f, 0.0f, 1.0f}}, 100.0f, engine::LayerMask::Everything(), hit);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Raycast)->Arg(10)->Arg(100);

void BM_SphereCast(benchmark::State& state) {
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 1)};
    Boxes(engine, static_cast<int>(state.range(0)));
    engine::RaycastHit hit;
    for (auto _ : state) {
        // Same start, direction and length as the ray in BM_Raycast, so the two results differ by
        // the cost of the 0.3 radius.
        bool found = engine::Physics::SphereCast({0.1f, 0.2f, 0.0f}, 0.3f, {0.0f, 0.0f, 1.0f}, 100.0f, engine::LayerMask::Everything(), hit);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SphereCast)->Arg(10)->Arg(100);

void BM_HeroAnimatorFrame(benchmark::State& state) {
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 1)};
    engine::Resources::SetRoot(kAssets);
    auto recipe = engine::Resources::Acquire<engine::ModelRecipe>("Characters/Hero");
    if (!recipe) {
        state.SkipWithError("hero did not load");
        return;
    }
    auto* animator = recipe->Instantiate(engine.scenes().activeScene(), nullptr).GetComponent<engine::Animator>();
    // Empty handlers, so an event raised while stepping costs its dispatch and no game work.
    animator->AddEventHandler("EnableEffect", [](const std::string&) {});
    animator->AddEventHandler("ApplyDemageToMonster", [](const std::string&) {});
    animator->AddEventHandler("DisableEffect", [](const std::string&) {});
    int frame = 0;
    for (auto _ : state) {
        // One attack per 60 steps, that is per simulated second, the first on step 60. The
        // reported time is thus an average over steps with and without an attack under way.
        if (++frame % 60 == 0) animator->SetTrigger("AttackTriger");
        // The animator is stepped directly rather than through engine frames, which keeps the rest
        // of the player loop out of the time.
        animator->Advance(1.0f / 60.0f);
    }
    engine::Resources::Reset();
}
BENCHMARK(BM_HeroAnimatorFrame);

}  // namespace
BENCHMARK_MAIN();
