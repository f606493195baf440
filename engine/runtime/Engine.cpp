/*
 * Steps a game through time and ties its parts together through one shared context. The
 * constructor builds the parts and stores pointers to them in context_; the destructor takes them
 * down in reverse while that context is still current. Frame moves time once: AdvanceTime updates
 * the shared TimeState, RunFixedSteps then brings fixedTime up to it, and the later phases work
 * from the result. RunFrames, RunFor and Run repeat Frame and look at quitRequested_ between
 * frames, so a quit lets the current frame finish.
 */
#include "engine/runtime/Engine.h"

#include "engine/audio/AudioOutput.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/log/Log.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/ModelRecipe.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <random>

namespace engine {
namespace {

// Frame times are sums of doubles; an exact multiple must not lose a step to rounding.
constexpr double kTimeEpsilon = 1e-9;

std::uint32_t EntropySeed() {
    std::random_device device;
    return device();
}

}  // namespace

EngineOptions EngineOptions::Headless(double frameSeconds, std::uint32_t seed) {
    EngineOptions options;
    options.clock = std::make_unique<FixedStepClock>(frameSeconds);
    options.backend = std::make_unique<HeadlessBackend>();
    options.seed = seed;
    return options;
}

// The seed is tested for presence, not for its value, so a seed of 0 is used as given and entropy
// is drawn only when none was set.
Engine::Engine(EngineOptions options)
    : clock_(options.clock ? std::move(options.clock) : std::make_unique<RealClock>()),
      backend_(options.backend ? std::move(options.backend) : std::make_unique<HeadlessBackend>()),
      random_(options.seed ? *options.seed : EntropySeed()),
      maxFixedSteps_(std::max(1, options.maxFixedStepsPerFrame)) {
    context_.present = options.present;
    context_.simulateParticles = options.simulateParticles;
    // A step of zero or less would keep RunFixedSteps from ever catching up, so such values fall
    // back to 0.02 s.
    time_.fixedDeltaTime = options.fixedDeltaTime > 0.0 ? options.fixedDeltaTime : 0.02;
    time_.maximumDeltaTime = options.maximumDeltaTime > 0.0 ? options.maximumDeltaTime : 1.0 / 3.0;
    time_.clock = clock_.get();
    mainThread_ = std::make_unique<MainThreadQueue>();
    routines_ = std::make_unique<RoutineScheduler>(time_);
    tweens_ = std::make_unique<TweenManager>(time_);
    tweens_->SetPresenting(options.present);
    context_.engine = this;
    context_.time = &time_;
    context_.random = &random_;
    context_.routines = routines_.get();
    context_.tweens = tweens_.get();
    context_.mainThread = mainThread_.get();
    context_.backend = backend_.get();
    context_.input = &input_;
    context_.sceneUnloading = [this] { tweens_->KillUntargeted(); };
    detail::AddEngineContext(context_);
    scenes_ = std::make_unique<SceneSystem>(context_);
    context_.scenes = scenes_.get();
    detail::InstallMainThreadQueue(mainThread_.get(), std::this_thread::get_id());
    RegisterEngineAssetKinds();
}

void RegisterEngineAssetKinds() {
    // Once per process: registering again would drop the clips and models loaded meanwhile.
    static std::once_flag kinds;
    std::call_once(kinds, [] {
        RegisterAudioClipKind();
        RegisterModelRecipeKind();
        RegisterAnimatorControllerKind();
    });
}

Engine::~Engine() {
    detail::RunningContextScope running(&context_);  // objects' OnDestroy may use the static fronts
    detail::RemoveMainThreadQueue(mainThread_.get());
    // Objects go while the routines and tweens still exist for their OnDestroy to use; whatever
    // they start there is ended by the calls below.
    scenes_->Shutdown();
    routines_->StopEverything();
    tweens_->KillAll();
    mainThread_->Clear();
    scenes_.reset();
    tweens_.reset();
    routines_.reset();
    mainThread_.reset();
    detail::RemoveEngineContext(context_);
}

Engine& Engine::current() {
    Engine* e = currentOrNull();
    if (!e) {
        Log::Error("No engine is running: make an engine::Engine before using the scene, time or tweens");
        std::abort();
    }
    return *e;
}

Engine* Engine::currentOrNull() {
    EngineContext* context = EngineContext::current();
    return context ? context->engine : nullptr;
}

void Engine::AdvanceTime() {
    const double raw = clock_->Advance();
    // A clock that steps backwards counts as 0 s and a stall is cut short: with the defaults 2 s
    // becomes 1/3 s, which a timeScale of 0.5 turns into 1/6 s of game time.
    const double unscaled = std::clamp(raw, 0.0, time_.maximumDeltaTime);
    const double scaled = unscaled * time_.timeScale;
    time_.unscaledDeltaTime = unscaled;
    time_.deltaTime = scaled;
    time_.unscaledTime += unscaled;
    time_.time += scaled;
    ++time_.frameCount;
}

void Engine::RunFixedSteps() {
    int steps = 0;
    // With 1/60 s frames and 0.02 s steps the first frame runs no step and the next five run one
    // each; the sixth needs the tolerance, as both sums meet at 0.1.
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + kTimeEpsilon * (1.0 + time_.time)) {
        // Tested only when another step is due. A 1/3 s frame owes 16 steps of 0.02 s: ten run,
        // the rest are dropped.
        if (steps == maxFixedSteps_) {
            time_.fixedTime = time_.time;  // too far behind: drop the backlog instead of spiralling
            break;
        }
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        scenes_->FixedUpdatePhase();
        time_.inFixedStep = false;
        ++steps;
    }
}

void Engine::Frame() {
    if (context_.inFrame) {
        Log::Error("Engine::Frame called from inside a frame; ignored");
        return;
    }
    detail::RunningContextScope running(&context_);
    context_.inFrame = true;

    AdvanceTime();
    backend_->audio().OnFrame(time_.unscaledDeltaTime);

    input_.RunInputPhase(*backend_);

    scenes_->StartPhase();
    RunFixedSteps();
    scenes_->StartPhase();
    scenes_->UpdatePhase();
    scenes_->LateUpdatePhase();
    routines_->Tick();
    tweens_->Tick();
    mainThread_->RunPending();
    backend_->Render(*this);
    scenes_->EndOfFrame();

    if (backend_->ShouldQuit()) quitRequested_ = true;
    context_.inFrame = false;
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Frame();
}

void Engine::RunFor(double seconds) {
    // Measured in unscaled time, so a timeScale of 0 does not hold it up. The small margin below
    // keeps a sum that lands just under the end from costing an extra frame.
    const double end = time_.unscaledTime + seconds;
    while (!quitRequested_ && time_.unscaledTime + 1e-7 < end) Frame();
}

void Engine::Run() {
    while (!quitRequested_) Frame();
}

}  // namespace engine
