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

// Engines alive, oldest first; the newest is current, except that a frame or a shutdown in progress
// makes its own engine current while it runs.
std::vector<Engine*>& Alive() {
    static std::vector<Engine*> alive;
    return alive;
}
Engine* g_running = nullptr;

class RunningScope {
public:
    explicit RunningScope(Engine* e) : outer_(std::exchange(g_running, e)) {}
    ~RunningScope() { g_running = outer_; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    Engine* outer_;
};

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

Engine::Engine(EngineOptions options)
    : clock_(options.clock ? std::move(options.clock) : std::make_unique<RealClock>()),
      backend_(options.backend ? std::move(options.backend) : std::make_unique<HeadlessBackend>()),
      random_(options.seed ? *options.seed : EntropySeed()),
      maxFixedSteps_(std::max(1, options.maxFixedStepsPerFrame)) {
    simulateParticles_ = options.simulateParticles;
    time_.fixedDeltaTime = options.fixedDeltaTime > 0.0 ? options.fixedDeltaTime : 0.02;
    time_.maximumDeltaTime = options.maximumDeltaTime > 0.0 ? options.maximumDeltaTime : 1.0 / 3.0;
    time_.clock = clock_.get();
    Alive().push_back(this);
    mainThread_ = std::make_unique<MainThreadQueue>();
    routines_ = std::make_unique<RoutineScheduler>(time_);
    tweens_ = std::make_unique<TweenManager>(time_);
    scenes_ = std::make_unique<SceneSystem>(*this);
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
    RunningScope running(this);  // objects' OnDestroy may use the static fronts
    detail::RemoveMainThreadQueue(mainThread_.get());
    scenes_->Shutdown();
    routines_->StopEverything();
    tweens_->KillAll();
    mainThread_->Clear();
    scenes_.reset();
    tweens_.reset();
    routines_.reset();
    mainThread_.reset();
    std::erase(Alive(), this);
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
    if (g_running) return g_running;
    return Alive().empty() ? nullptr : Alive().back();
}

int Engine::AddInputHandler(std::function<void(const InputEvent&)> handler) {
    const int id = nextInputHandler_++;
    inputHandlers_.push_back({id, std::make_unique<std::function<void(const InputEvent&)>>(std::move(handler))});
    return id;
}

void Engine::RemoveInputHandler(int id) {
    for (auto& entry : inputHandlers_)
        if (entry.id == id) entry.id = 0;  // dropped from the list after the input phase
}

void Engine::AdvanceTime() {
    const double raw = clock_->Advance();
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
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + kTimeEpsilon * (1.0 + time_.time)) {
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
    if (inFrame_) {
        Log::Error("Engine::Frame called from inside a frame; ignored");
        return;
    }
    RunningScope running(this);
    inFrame_ = true;

    AdvanceTime();
    backend_->audio().OnFrame(time_.unscaledDeltaTime);

    inputEvents_.clear();
    backend_->PollEvents(inputEvents_);
    if (!postedInput_.empty()) {
        for (InputEvent& e : postedInput_) inputEvents_.push_back(std::move(e));
        postedInput_.clear();
    }
    if (!inputEvents_.empty()) {
        for (const InputEvent& event : inputEvents_) {
            const std::size_t handlers = inputHandlers_.size();  // ones added now get the next event
            for (std::size_t i = 0; i < handlers; ++i) {
                if (inputHandlers_[i].id == 0) continue;
                std::function<void(const InputEvent&)>& fn = *inputHandlers_[i].fn;
                try {
                    fn(event);
                } catch (const std::exception& e) {
                    Log::Error("An input handler failed: {}", e.what());
                }
            }
        }
    }
    std::erase_if(inputHandlers_, [](const InputHandler& entry) { return entry.id == 0; });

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
    inFrame_ = false;
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Frame();
}

void Engine::RunFor(double seconds) {
    const double end = time_.unscaledTime + seconds;
    while (!quitRequested_ && time_.unscaledTime + 1e-7 < end) Frame();
}

void Engine::Run() {
    while (!quitRequested_) Frame();
}

// ---------------------------------------------------------------- Time front

namespace {
const TimeState* T() {
    Engine* e = Engine::currentOrNull();
    return e ? &e->time() : nullptr;
}
TimeState* MutableT() {
    Engine* e = Engine::currentOrNull();
    return e ? &e->time() : nullptr;
}
}  // namespace

float Time::deltaTime() {
    const TimeState* t = T();
    return t ? static_cast<float>(t->inFixedStep ? t->fixedDeltaTime : t->deltaTime) : 0.0f;
}
float Time::unscaledDeltaTime() {
    const TimeState* t = T();
    return t ? static_cast<float>(t->unscaledDeltaTime) : 0.0f;
}
float Time::time() { return static_cast<float>(timeAsDouble()); }
float Time::unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
float Time::fixedDeltaTime() {
    const TimeState* t = T();
    return t ? static_cast<float>(t->fixedDeltaTime) : 0.02f;
}
void Time::SetFixedDeltaTime(float seconds) {
    if (TimeState* t = MutableT(); t && seconds > 0.0f) t->fixedDeltaTime = seconds;
}
float Time::fixedTime() {
    const TimeState* t = T();
    return t ? static_cast<float>(t->fixedTime) : 0.0f;
}
std::int64_t Time::frameCount() {
    const TimeState* t = T();
    return t ? static_cast<std::int64_t>(t->frameCount) : 0;
}
float Time::timeScale() {
    const TimeState* t = T();
    return t ? static_cast<float>(t->timeScale) : 1.0f;
}
void Time::SetTimeScale(float scale) {
    if (TimeState* t = MutableT()) t->timeScale = scale > 0.0f ? scale : 0.0f;
}
float Time::maximumDeltaTime() {
    const TimeState* t = T();
    return t ? static_cast<float>(t->maximumDeltaTime) : 1.0f / 3.0f;
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (TimeState* t = MutableT(); t && seconds > 0.0f) t->maximumDeltaTime = seconds;
}
double Time::timeAsDouble() {
    const TimeState* t = T();
    return t ? (t->inFixedStep ? t->fixedTime : t->time) : 0.0;
}
double Time::unscaledTimeAsDouble() {
    const TimeState* t = T();
    return t ? t->unscaledTime : 0.0;
}
double Time::realtimeSinceStartupAsDouble() {
    const TimeState* t = T();
    return t ? t->realtime() : 0.0;
}

double RealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double RealClock::Advance() {
    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
}

// ---------------------------------------------------------------- current scene system

SceneSystem& detail::CurrentSceneSystem() { return Engine::current().scenes(); }

}  // namespace engine
