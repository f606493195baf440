// Time of the running engine, and the clocks that drive it.
//
// Time (static front, main thread; every accessor reads the running engine and gives 0 without one):
//   deltaTime()            scaled seconds of this frame (inside FixedUpdate: fixedDeltaTime())
//   unscaledDeltaTime()    the same without timeScale
//   time()                 scaled seconds since the engine started, at the start of this frame
//                          (inside FixedUpdate: fixedTime())
//   unscaledTime()         unscaled seconds since start, at the start of this frame
//   realtimeSinceStartup() the clock's seconds since start, read now (wall time with RealClock)
//   fixedDeltaTime()       0.02 by default; SetFixedDeltaTime(s)
//   fixedTime()            scaled time of the latest physics step
//   frameCount()           frames begun so far: 1 during the first frame, 0 before it
//   timeScale(), SetTimeScale(s)   0 pauses scaled time: deltaTime, fixed steps, scaled waits and
//                          scaled tweens stop; unscaled ones go on
//   maximumDeltaTime()     a frame never advances time by more than this (1/3 s by default), so a
//                          stall of the machine does not turn into a jump of the game
//   ...AsDouble()          double precision versions for long runs (hours of simulation)
//
// Clock: where frame times come from. FixedStepClock(dt) advances exactly dt per frame (tests, the
// headless simulation); RealClock follows the machine's steady clock (the window).
#pragma once

#include "engine/core/EngineContext.h"

#include <chrono>
#include <cstdint>

namespace engine {

// Clock (the interface) and TimeState, the time record, are in engine/core/EngineContext.h.

class FixedStepClock final : public Clock {
public:
    explicit FixedStepClock(double step) : step_(step > 0.0 ? step : 1.0 / 60.0) {}
    double Now() const override { return now_; }
    double Advance() override {
        now_ += step_;
        return step_;
    }
    double step() const { return step_; }

private:
    double step_;
    double now_ = 0.0;
};

class RealClock final : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()), last_(start_) {}
    double Now() const override;
    double Advance() override;

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
};

struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float fixedTime();
    static std::int64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);

    static double timeAsDouble();
    static double unscaledTimeAsDouble();
    static double realtimeSinceStartupAsDouble();
};

}  // namespace engine
