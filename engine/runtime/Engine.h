// The Engine: owns the clock, the backend, the scenes, the routine scheduler, the tweens, the
// main-thread queue and the random generator, and runs the player loop.
//
//   Engine engine(EngineOptions::Headless());        // fixed 1/60 s frames, seed 0, no window
//   engine.LoadScene([](engine::Scene& s) { ... });  // at once when called outside a frame
//   engine.RunFrames(60);  engine.RunFor(2.5);  engine.Run();  // Run: until Quit or the backend quits
//
// One frame, in this order:
//   1. the clock advances; Time's deltas are set (clamped to maximumDeltaTime, scaled by timeScale);
//      the audio output hears of the unscaled frame time (the headless output's voices move on)
//   2. input: the backend's events, then those posted with PostInput, go to every input handler, in
//      order
//   3. Start of every behaviour that is due
//   4. physics steps for the elapsed scaled time, Time::fixedDeltaTime() apart (at most
//      maxFixedStepsPerFrame per frame; a longer backlog is dropped): FixedUpdate of every running,
//      started behaviour
//   5. Start of behaviours enabled during the physics steps, then Update of every running behaviour
//   6. LateUpdate
//   7. routines whose waits are over
//   8. tweens
//   9. the main-thread queue
//  10. Render
//  11. end of frame: deferred destruction, then a requested scene load
//
// Engine::current() is the running engine: the newest one alive (each Engine makes itself current
// and restores the previous one when it goes). Tests make a fresh engine per test; engines may follow
// each other in one process. Static fronts (Time, Random, Tween, SceneManager, MainThread, Object
// statics) reach the engine through its context (engine/core/EngineContext.h), which the engine fills
// in: the folders below engine/runtime never include this header.
//
// The first Engine of a process registers the engine's asset kinds with Resources (sound recipes
// as AudioClips, SoundRecipe.h; model recipes, ModelRecipe.h; animator controllers, Animator.h).
// RegisterEngineAssetKinds() does it before any engine exists (content loaded ahead, on a loading
// thread say); later calls, and the engines, leave the registration as it is.
//
// When an Engine is destroyed it destroys every object of both scenes (OnDisable, OnDestroy), ends
// every routine and tween and drops queued main-thread work.
#pragma once

#include "engine/core/EngineContext.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Backend.h"
#include "engine/platform/InputHandlers.h"
#include "engine/time/MainThread.h"
#include "engine/time/Time.h"
#include "engine/time/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct EngineOptions {
    std::unique_ptr<Clock> clock;      // default: RealClock
    std::unique_ptr<Backend> backend;  // default: HeadlessBackend
    std::optional<std::uint32_t> seed; // default: from the machine's entropy
    // Pictures and sound. A run that shows and plays nothing (the headless simulation) turns this off:
    // behaviours that only serve pictures or sound (Behaviour::ServesPresentationOnly) get no
    // FixedUpdate, Update or LateUpdate, particles stay still, and the engine's own parts skip their
    // picture work (bone poses, layout, tweens marked so, mixing). Whatever the game's state reads
    // runs either way, so a seed plays the same game with it on or off.
    bool present = true;
    // Particle effects move their particles every frame. A run that draws nothing (the headless
    // simulation, with or without --present) may leave them still: effects draw from generators of
    // their own, so nothing else changes. (With `present` false they are still anyway.)
    bool simulateParticles = true;
    double fixedDeltaTime = 0.02;
    int maxFixedStepsPerFrame = 10;
    double maximumDeltaTime = 1.0 / 3.0;

    // Fixed frames of `frameSeconds`, the headless backend and a fixed seed: tests and the simulation.
    static EngineOptions Headless(double frameSeconds = 1.0 / 60.0, std::uint32_t seed = 0);
};

void RegisterEngineAssetKinds();

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();         // aborts with a message when no engine runs
    static Engine* currentOrNull();

    void Frame();
    void RunFrames(int frames);
    // Frames until the unscaled time has advanced by `seconds` (or Quit).
    void RunFor(double seconds);
    // Frames until Quit() or the backend asks to stop.
    void Run();
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    bool inFrame() const { return context_.inFrame; }

    void LoadScene(SceneBuild build, std::string name = "Main") { scenes_->LoadScene(std::move(build), std::move(name)); }

    SceneSystem& scenes() { return *scenes_; }
    RoutineScheduler& routines() { return *routines_; }
    TweenManager& tweens() { return *tweens_; }
    RandomGenerator& random() { return random_; }
    MainThreadQueue& mainThread() { return *mainThread_; }
    Backend& backend() { return *backend_; }
    // EngineOptions::present: false when nothing is shown or heard.
    bool presenting() const { return context_.present; }
    bool simulateParticles() const { return context_.simulateParticles; }
    Clock& clock() { return *clock_; }
    // What the parts below engine/runtime see of this engine (engine/core/EngineContext.h).
    EngineContext& context() { return context_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    int maxFixedStepsPerFrame() const { return maxFixedSteps_; }
    void SetMaxFixedStepsPerFrame(int steps) { maxFixedSteps_ = steps > 0 ? steps : 1; }

    // Input handlers get every event of a frame, in order, in the input phase (a handler added while an
    // event is handed out gets the events after it). Returns an id for RemoveInputHandler.
    int AddInputHandler(std::function<void(const InputEvent&)> handler) { return input_.Add(std::move(handler)); }
    void RemoveInputHandler(int id) { input_.Remove(id); }
    // The events of the current frame.
    const std::vector<InputEvent>& inputEvents() const { return input_.events(); }
    // Input made by code (test drivers, autoplay policies), in window pixels like the backend's: it
    // joins the input of the next frame's input phase, after the backend's events, in posting order.
    void PostInput(InputEvent event) { input_.Post(std::move(event)); }
    InputHandlers& input() { return input_; }

private:
    void AdvanceTime();
    void RunFixedSteps();

    // First, so it goes last: the registries in it outlive every object of the scenes.
    EngineContext context_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Backend> backend_;
    TimeState time_;
    RandomGenerator random_;
    int maxFixedSteps_;
    bool quitRequested_ = false;

    InputHandlers input_;

    std::unique_ptr<MainThreadQueue> mainThread_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<SceneSystem> scenes_;
};

}  // namespace engine
