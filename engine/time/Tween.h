// Tweens: values that move over time, run by the player loop after the routines.
//
//   Tween::Float(from, to, duration, setter)           setter(float) every frame, eased
//   Tween::To(getter, setter, to, duration)            like Float, from the value the getter reads when
//                                                      the tween starts (after its delay)
//   Tween::Fade(getAlpha, setAlpha, to, duration)      To() for an alpha
//   Tween::Punch(get, set, punch, duration, vibrato = 10, elasticity = 1)
//       a vector value springs towards value + punch and back, `vibrato` times over the duration,
//       swinging past the start by `elasticity` (0..1) of the punch, dying out, and ends exactly
//       where it started
//   Tween::PunchScale(transform, punch, duration, vibrato, elasticity), PunchPosition (local)
//   Tween::Shake(get, set, duration, strength, ShakeOptions)   random jolts (engine Random) of up to
//       `strength` per axis (an axis of strength 0 stays still), `vibrato` per second, each turning
//       back by at most `randomness` degrees, optionally snapped to whole units and fading out; ends
//       exactly where it started
//   Tween::ShakePosition(transform, duration, strength, ...)   on the local position
//
// Every factory returns a TweenHandle; its setters chain:
//   SetDelay(s), SetEase(Ease::...), OnComplete(fn), SetTarget(object), SetUnscaled(bool)
//   SetPresentationOnly()   the setter only moves pixels (a floating number's rise and fade): an
//                           engine that presents nothing (EngineOptions::present false) skips the
//                           in-between values; the tween still starts, ends with its end value and
//                           calls back on the same frame. Ignored on shakes, which draw the engine's
//                           random numbers as they go.
//   Kill(complete = false)  complete: jump to the end value and run OnComplete; otherwise stop where
//                           it is, without the callback
//   IsActive()              still waiting or moving
// Handles are safe to use after the tween ended (every call then does nothing).
//
// Tween::KillAll(target, complete = false), Tween::CompleteAll(target, withCallbacks = false) act on
// every tween whose target is that object; Tween::KillAll() on every tween.
//
// Timing: a tween made during frame F moves from frame F + 1 on, by each frame's delta (scaled unless
// SetUnscaled(true); timeScale 0 freezes scaled tweens). In frame F itself, after the routines, it
// shows its start value (when it has no delay). It ends, with OnComplete, on the first frame where
// delay + duration have passed, so its end falls on the first frame whose time reaches its start
// time + delay + duration. The default ease is OutQuad.
//
// Targets: a tween with a target dies silently with it (no setter call, no callback). PunchScale,
// PunchPosition and ShakePosition target their transform. A load of the active scene kills the
// tweens without a target, since their setters may reach objects of the old scene.
//
// Storage is reused: running tweens allocate nothing per frame.
#pragma once

#include "engine/core/Object.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace engine {

struct TimeState;

enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
};

// Eased progress for t in [0, 1]; 0 and 1 map to themselves.
float Evaluate(Ease ease, float t);

struct ShakeOptions {
    int vibrato = 10;          // jolts per second
    float randomness = 90.0f;  // degrees a jolt may turn away from straight back
    bool snapping = false;     // whole units only
    bool fadeOut = true;       // the jolts shrink towards the end
};

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetEase(Ease ease);
    TweenHandle& OnComplete(std::function<void()> callback);
    TweenHandle& SetTarget(const Object& target);
    TweenHandle& SetUnscaled(bool unscaled);
    TweenHandle& SetPresentationOnly();
    void Kill(bool complete = false);
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    std::uint32_t slot() const { return slot_; }
    std::uint64_t id() const { return id_; }

private:
    friend class TweenManager;
    TweenHandle(std::uint32_t slot, std::uint64_t id) : slot_(slot), id_(id) {}
    std::uint32_t slot_ = 0;
    std::uint64_t id_ = 0;
};

struct Tween {
    static TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter);
    static TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    static TweenHandle Fade(std::function<float()> getAlpha, std::function<void(float)> setAlpha, float to,
                            float duration);
    static TweenHandle Punch(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                             glm::vec3 punch, float duration, int vibrato = 10, float elasticity = 1.0f);
    static TweenHandle PunchScale(Transform& transform, glm::vec3 punch, float duration, int vibrato = 10,
                                  float elasticity = 1.0f);
    static TweenHandle PunchPosition(Transform& transform, glm::vec3 punch, float duration, int vibrato = 10,
                                     float elasticity = 1.0f);
    static TweenHandle Shake(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, float duration,
                             glm::vec3 strength, ShakeOptions options = {});
    static TweenHandle ShakePosition(Transform& transform, float duration, glm::vec3 strength, ShakeOptions options = {});
    static TweenHandle ShakePosition(Transform& transform, float duration, float strength, ShakeOptions options = {});

    static int KillAll(const Object& target, bool complete = false);
    static int CompleteAll(const Object& target, bool withCallbacks = false);
    static int KillAll();
};

// Owned by the Engine; the Tween front reaches the current one.
class TweenManager {
public:
    explicit TweenManager(const TimeState& time);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter);
    TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
    TweenHandle Punch(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 punch,
                      float duration, int vibrato, float elasticity);
    TweenHandle Shake(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, float duration,
                      glm::vec3 strength, ShakeOptions options);

    void SetDelay(TweenHandle h, float seconds);
    void SetEase(TweenHandle h, Ease ease);
    void SetOnComplete(TweenHandle h, std::function<void()> callback);
    void SetTarget(TweenHandle h, const Object& target);
    void SetUnscaled(TweenHandle h, bool unscaled);
    void SetPresentationOnly(TweenHandle h);
    void Kill(TweenHandle h, bool complete);
    bool IsActive(TweenHandle h) const;

    int KillAll(const Object& target, bool complete);
    int CompleteAll(const Object& target, bool withCallbacks);
    int KillAll();
    // Kills (silently) every tween that has no target.
    int KillUntargeted();

    // The tweens phase of the loop.
    void Tick();
    // False in an engine that presents nothing: presentation-only tweens skip their in-between values.
    void SetPresenting(bool presenting) { presenting_ = presenting; }
    std::size_t count() const { return live_; }

private:
    enum class Kind : std::uint8_t { Float, Punch, Shake };
    enum class Pending : std::uint8_t { None, Kill, Complete, CompleteSilently };

    struct Record {
        std::uint64_t id = 0;  // 0: free
        Kind kind = Kind::Float;
        Ease ease = Ease::OutQuad;
        bool started = false;
        bool unscaled = false;
        bool busy = false;  // inside one of its own callbacks
        bool presentationOnly = false;
        Pending pending = Pending::None;
        std::uint64_t createdFrame = 0;
        float delay = 0.0f;
        float duration = 0.0f;
        double delayElapsed = 0.0;
        double elapsed = 0.0;
        detail::LifeToken* target = nullptr;
        std::function<void()> onComplete;
        // Float
        float from = 0.0f, to = 0.0f;
        std::function<float()> getter;
        std::function<void(float)> setter;
        // Punch and Shake
        std::function<glm::vec3()> vgetter;
        std::function<void(glm::vec3)> vsetter;
        glm::vec3 start{0.0f};
        glm::vec3 amount{0.0f};  // punch, or shake strength
        int vibrato = 10;
        float elasticity = 1.0f;  // punch
        ShakeOptions shake;
        int segment = 0;  // shake: index of the jolt under way
        glm::vec3 fromOffset{0.0f}, toOffset{0.0f}, direction{0.0f};
    };

    Record* Find(TweenHandle h);
    const Record* Find(TweenHandle h) const;
    TweenHandle Allocate(Kind kind, float duration);
    bool TargetDead(const Record& r) const { return r.target && !r.target->target; }
    bool SkipsValues(const Record& r) const { return r.presentationOnly && !presenting_; }
    // Each returns false when the record was ended or reused by a callback.
    bool Begin(std::uint32_t slot);
    bool Apply(std::uint32_t slot, float progress);
    void End(std::uint32_t slot, bool applyEnd, bool callback);
    void Free(std::uint32_t slot);
    void Request(std::uint32_t slot, Pending what);
    bool Settle(std::uint32_t slot, std::uint64_t id);
    glm::vec3 ShakeWaypoint(Record& r, int index);

    const TimeState& time_;
    // A deque: records never move, so a callback running from a record may create tweens.
    std::deque<Record> records_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
    bool presenting_ = true;
};

}  // namespace engine
