// One frame of the headless player loop with a scene of ~300 behaviours, with and without running
// routines and tweens. A counting operator new reports the allocations of a steady frame
// ("allocs_per_frame"), which should be zero.
#include "engine/core/Behaviour.h"
#include "engine/runtime/Engine.h"

#include "support/HeapCount.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The load of the benchmark: Update does cheap work on every spinner, while the three routines
// stand for different kinds of wait. They share the ticks counter, and the fixture starts at most
// one of them on a spinner.
class Spinner : public engine::Behaviour {
public:
    float angle = 0;
    int index = 0;

    // A wait of 0.05 s spans about three frames of 1/60 s, so in most frames this routine is only
    // checked, not resumed.
    engine::Routine Repeat() {
        for (;;) {
            ++ticks;
            co_await engine::WaitForSeconds(0.05f);
        }
    }
    engine::Routine EveryFrame() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame();
        }
    }
    // The first test passes at once, since ticks starts at 0; ticks then becomes 1. With no other
    // routine on the same spinner, 1 % 7 stays nonzero, so after the 0.1 s wait the routine
    // remains in WaitUntil and its steady cost is the predicate.
    engine::Routine Waiting() {
        for (;;) {
            co_await engine::WaitUntil([this] { return ticks % 7 == 0; });
            ++ticks;
            co_await engine::WaitForSecondsRealtime(0.1f);
        }
    }
    int ticks = 0;

protected:
    void Update() override {
        angle += engine::Time::deltaTime();
        // Only 30 of the 300 cells move in a frame, so most transforms stay unchanged.
        if (index % 10 == 0) transform().SetLocalPosition({angle, 0, 0});
    }
};

struct Fixture {
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 1)};
    // Borrowed pointers: the scene owns the components, so they hold only while the engine's scene
    // lives.
    std::vector<Spinner*> spinners;
    float sink = 0;

    explicit Fixture(bool busy) {
        engine.LoadScene([&](engine::Scene& s) {
            engine::GameObject& root = s.CreateGameObject("Canvas");
            for (int i = 0; i < 300; ++i) {
                engine::GameObject& go = s.CreateGameObject("Cell " + std::to_string(i), &root.transform());
                Spinner& sp = go.AddComponent<Spinner>();
                sp.index = i;
                spinners.push_back(&sp);
            }
        });
        // The scene callback must have filled spinners before the loops below index it.
        engine.RunFrames(2);
        if (!busy) return;
        // Every third spinner gets a routine, 100 in all: i % 9 is 0 for 34 of them, 3 for 33 and
        // 6 for 33.
        for (int i = 0; i < 300; i += 3) {
            Spinner& sp = *spinners[static_cast<std::size_t>(i)];
            if (i % 9 == 0)
                sp.StartCoroutine(sp.Repeat());
            else if (i % 9 == 3)
                sp.StartCoroutine(sp.EveryFrame());
            else
                sp.StartCoroutine(sp.Waiting());
        }
        for (int i = 0; i < 300; i += 3) {
            engine::Transform& t = spinners[static_cast<std::size_t>(i)]->transform();
            // The callback captures this, so the fixture must stay at its address while the tween
            // runs. The 1e6 durations keep the tweens from finishing during a run, which holds
            // their count steady.
            if (i % 9 == 0)
                engine::Tween::Float(0, 1, 1e6f, [this](float v) { sink += v; }).SetEase(engine::Ease::InOutQuad);
            else if (i % 9 == 3)
                engine::Tween::PunchScale(t, {0, 0, -1}, 1e6f);
            else
                engine::Tween::ShakePosition(t, 1e6f, 5.0f);
        }
        engine.RunFrames(120);  // storage reaches its working size
    }
};

void RunFrames(benchmark::State& state, bool busy) {
    Fixture f(busy);
    // Read after the fixture is built and warmed up, so setup allocations stay out of the count.
    const std::size_t before = bench::HeapAllocations();
    for (auto _ : state) f.engine.Frame();
    const std::size_t allocations = bench::HeapAllocations() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    state.counters["routines"] = static_cast<double>(f.engine.routines().count());
    state.counters["tweens"] = static_cast<double>(f.engine.tweens().count());
    benchmark::DoNotOptimize(f.sink);
}

void BM_Frame300Behaviours(benchmark::State& state) { RunFrames(state, false); }
void BM_Frame300BehavioursRoutinesTweens(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_Frame300Behaviours)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame300BehavioursRoutinesTweens)->Repetitions(7)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
