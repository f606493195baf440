// The running engine as the folders below engine/runtime see it.
//
// engine::Engine (engine/runtime/Engine.h) builds and owns everything; the objects, the clock, the
// routines, the tweens, the audio, the 3D parts and the interface only need a few of its parts, and
// reach them here instead of through Engine.h, so no folder below runtime/ includes it:
//
//   EngineContext::current()   the running engine's context, or nullptr when no engine runs: the
//                              newest engine alive, except that a frame or a shutdown in progress makes
//                              its own engine current while it runs
//   EngineContext::Of(engine)  the context of that engine (nullptr once it is gone)
//
// The Engine fills the pointers in when it is made and they stay valid for its whole life:
//   time        the time record (below), which Time, the routines and the tweens read
//   random      the seeded generator behind Random
//   scenes      the scene system: objects, lifecycle phases, scene loads
//   routines    the routine scheduler behind Behaviour::StartCoroutine
//   tweens      the tweens behind Tween
//   mainThread  the queue behind MainThread::Post
//   backend     the platform backend (screen size, text input, audio output)
//   input       the input handlers and the input made by code
//   inFrame     a frame is running (a scene load then waits for the end of the frame)
//   present     false when nothing is shown or heard (EngineOptions::present): the picture and sound
//               work is left out
//   simulateParticles   false when a run that draws nothing leaves particle effects still
//   sceneUnloading      called when the active scene has been emptied for a load
//   registries  registries that belong to this engine alone (the colliders the physics queries see,
//               the enabled cameras): made on first use, gone with the engine
//
// Clock and TimeState live here because the routines (engine/core/Routine.h) wait on the time record;
// the Time front and the two clocks are in engine/time/Time.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Backend;           // engine/platform/Backend.h
class Engine;            // engine/runtime/Engine.h
class InputHandlers;     // engine/platform/InputHandlers.h
class MainThreadQueue;   // engine/time/MainThread.h
class RandomGenerator;   // engine/core/Random.h
class RoutineScheduler;  // engine/core/Routine.h
class SceneSystem;       // engine/core/Scene.h
class TweenManager;      // engine/time/Tween.h

// Where frame times come from (engine/time/Time.h has FixedStepClock and RealClock).
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock was made.
    virtual double Now() const = 0;
    // Starts a new frame; returns the seconds since the previous frame began.
    virtual double Advance() = 0;
};

// The engine's time record (one per Engine; Time reads the current one).
struct TimeState {
    double time = 0.0;
    double unscaledTime = 0.0;
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double fixedTime = 0.0;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    double timeScale = 1.0;
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
    const Clock* clock = nullptr;

    double realtime() const { return clock ? clock->Now() : 0.0; }
};

// One object of each registry type per engine, made on first use, destroyed with the engine (the
// newest first, after every object of the engine's scenes is gone).
class EngineRegistries {
public:
    EngineRegistries() = default;
    ~EngineRegistries();
    EngineRegistries(const EngineRegistries&) = delete;
    EngineRegistries& operator=(const EngineRegistries&) = delete;

    template <class T>
    T& Get() {
        const std::size_t slot = SlotOf<T>();
        if (slot >= slots_.size()) slots_.resize(slot + 1);
        if (!slots_[slot]) {
            slots_[slot] = std::make_unique<Holder<T>>();
            made_.push_back(slot);
        }
        return static_cast<Holder<T>&>(*slots_[slot]).value;
    }
    // The registry when it was made already, else nullptr.
    template <class T>
    T* Find() {
        const std::size_t slot = SlotOf<T>();
        if (slot >= slots_.size() || !slots_[slot]) return nullptr;
        return &static_cast<Holder<T>&>(*slots_[slot]).value;
    }

private:
    struct Base {
        virtual ~Base() = default;
    };
    template <class T>
    struct Holder final : Base {
        T value{};
    };
    // A number per registry type (the same in every engine of the process).
    static std::size_t NextSlot();
    template <class T>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }

    std::vector<std::unique_ptr<Base>> slots_;
    std::vector<std::size_t> made_;  // slots in the order they were made
};

struct EngineContext {
    Engine* engine = nullptr;
    TimeState* time = nullptr;
    RandomGenerator* random = nullptr;
    SceneSystem* scenes = nullptr;
    RoutineScheduler* routines = nullptr;
    TweenManager* tweens = nullptr;
    MainThreadQueue* mainThread = nullptr;
    Backend* backend = nullptr;
    InputHandlers* input = nullptr;
    bool inFrame = false;
    bool present = true;
    bool simulateParticles = true;
    std::function<void()> sceneUnloading;
    EngineRegistries registries;

    static EngineContext* current();
    static EngineContext* Of(const Engine& engine);
};

namespace detail {
// The Engine announces its context when it is made and withdraws it when it goes.
void AddEngineContext(EngineContext& context);
void RemoveEngineContext(EngineContext& context);

// Makes `context` the current one while it lives (a frame, a shutdown).
class RunningContextScope {
public:
    explicit RunningContextScope(EngineContext* context);
    ~RunningContextScope();
    RunningContextScope(const RunningContextScope&) = delete;
    RunningContextScope& operator=(const RunningContextScope&) = delete;

private:
    EngineContext* outer_;
};
}  // namespace detail

}  // namespace engine
