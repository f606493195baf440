/*
 * Reads and sets the running engine's time record through static functions, and measures real time
 * for RealClock. The accessors look up the current context on each call and fall back to fixed
 * defaults when there is none; the setters then do nothing. Inside a fixed step, deltaTime and
 * time switch to the fixed step's values.
 */
#include "engine/time/Time.h"

namespace engine {

namespace {
TimeState* MutableT() {
    EngineContext* e = EngineContext::current();
    return e ? e->time : nullptr;
}
const TimeState* T() { return MutableT(); }
}  // namespace

float Time::deltaTime() {
    const TimeState* t = T();
    return t ? static_cast<float>(t->inFixedStep ? t->fixedDeltaTime : t->deltaTime) : 0.0f;
}
float Time::unscaledDeltaTime() {
    const TimeState* t = T();
    return t ? static_cast<float>(t->unscaledDeltaTime) : 0.0f;
}
// Narrowing the double version keeps the fixed-step choice in one place.
float Time::time() { return static_cast<float>(timeAsDouble()); }
float Time::unscaledTime() { return static_cast<float>(unscaledTimeAsDouble()); }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
float Time::fixedDeltaTime() {
    const TimeState* t = T();
    return t ? static_cast<float>(t->fixedDeltaTime) : 0.02f;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Zero, negative and NaN values are ignored and the previous step stays.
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
    // Negative and NaN scales become 0, which pauses scaled time instead of reversing it.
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

// Leaves last_ alone, so reading the time between frames does not shorten the next Advance.
double RealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Returns the seconds since the previous call, or since construction on the first. One clock
// reading serves both dt and last_, so no time is lost between frames.
double RealClock::Advance() {
    const auto now = std::chrono::steady_clock::now();
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
}

}  // namespace engine
