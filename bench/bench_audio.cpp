// Audio and particles, per frame and per load:
//   BM_MixVoices/N          one 1024-frame stereo buffer (23 ms of sound) with N voices playing;
//                           the device callback's cost. frames_per_second: how far ahead of real time.
//   BM_RenderBattleMusic    synthesising the 27 s battle music from its recipe (paid once per load)
//   BM_RenderSwing          one swing sound
//   BM_ParticleStep/N       one simulation step of an effect with N live particles
#include "engine/audio/SoftwareMixer.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/runtime/Engine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The shipped recipes, next to this source's folder.
std::string Recipe(const char* name) {
    const std::filesystem::path file = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets" / "Sounds" /
                                       (std::string(name) + ".json");
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_MixVoices(benchmark::State& state) {
    engine::SoftwareMixer mixer(44100, 2);
    std::vector<float> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 100) / 100.0f - 0.5f;
    const engine::AudioClipPtr clip = engine::AudioClip::Create("tone", 44100, 1, samples);
    for (int i = 0; i < state.range(0); ++i) mixer.Start({clip, static_cast<std::uint64_t>(i), "bench", 0.1f, 1.0f, true});
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frames_per_second"] = benchmark::Counter(1024.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(8)->Arg(32)->Arg(64);

void BM_RenderBattleMusic(benchmark::State& state) {
    const std::string text = Recipe("BGM_Battle");
    for (auto _ : state) {
        std::string error;
        auto clip = engine::LoadSoundRecipe(text, "BGM_Battle", &error);
        if (!clip) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(clip.get());
    }
    state.SetLabel("27.4 s stereo");
}
BENCHMARK(BM_RenderBattleMusic)->Unit(benchmark::kMillisecond);

void BM_RenderSwing(benchmark::State& state) {
    const std::string text = Recipe("Swing01");
    for (auto _ : state) {
        std::string error;
        auto clip = engine::LoadSoundRecipe(text, "Swing01", &error);
        benchmark::DoNotOptimize(clip.get());
    }
}
BENCHMARK(BM_RenderSwing)->Unit(benchmark::kMicrosecond);

void BM_ParticleStep(benchmark::State& state) {
    engine::Engine engine{engine::EngineOptions::Headless()};
    auto& effect = engine.scenes().activeScene().CreateGameObject("Effect").AddComponent<engine::ParticleEffect>();
    effect.emitter.maxParticles = static_cast<int>(state.range(0));
    effect.emitter.rateOverTime = 0.0f;
    effect.emitter.startLifetime = 1e9f;
    effect.emitter.gravityModifier = 1.0f;
    effect.emitter.colorOverLifetime = {{0.0f, glm::vec4(1.0f)}, {1.0f, glm::vec4(0.0f)}};
    effect.Play();
    effect.Emit(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        effect.Simulate(1.0f / 60.0f);
        benchmark::DoNotOptimize(effect.particles().data());
    }
}
BENCHMARK(BM_ParticleStep)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
