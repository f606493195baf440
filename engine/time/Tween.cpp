/*
 * Animates float and vector values over time through getters and setters supplied by the caller.
 * The Tween functions create records in slots of the running engine's TweenManager, and the
 * returned handles find them again by slot and id. Tick counts down delays, lets Begin read the
 * start value and Apply write the current one, and calls End when the duration is over. Callbacks
 * may kill or create tweens, so a record is busy while its getter or setter runs; an end requested
 * meanwhile is kept in `pending` until Settle carries it out.
 */
#include "engine/time/Tween.h"

#include "engine/core/EngineContext.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {

// Absorbs rounding in summed frame times: ten steps of 0.1 add up to 0.9999999999999999 in double,
// and a 1 s tween must still end on the tenth.
constexpr double kTimeEpsilon = 1e-5;
// Starts at 1 because id 0 marks a free slot. The counter is shared by all managers, so a handle
// kept from one does not match a record of another.
std::atomic<std::uint64_t> g_nextTweenId{1};

// Runs user code and turns an exception into a log entry and a false result, so one failing
// callback cannot stop the other tweens in the same Tick.
template <class F>
bool Call(const char* what, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Log::Error("A tween's {} failed: {}", what, e.what());
    } catch (...) {
        Log::Error("A tween's {} failed", what);
    }
    return false;
}

// Four parabolas with the same curvature. Since n1 equals d1 squared, each arc meets the next at
// exactly 1, so the curve has no jumps; t = 0.5 falls in the second arc and gives 0.765625.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

TweenManager* CurrentManager() {
    EngineContext* engine = EngineContext::current();
    return engine ? engine->tweens : nullptr;
}

// The tweens of the running engine (aborts with a message when no engine runs, as Engine::current).
TweenManager& Running() {
    if (TweenManager* m = CurrentManager()) return *m;
    Log::Error("No engine is running: make an engine::Engine before using the scene, time or tweens");
    std::abort();
}

}  // namespace

// Both ends are returned exactly, free of rounding from the formulas. In between, the Back eases
// leave the 0..1 range on purpose: InBack at 0.5 is about -0.088, so setters must accept values
// outside from..to.
float Evaluate(Ease ease, float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float pi = glm::pi<float>();
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * pi / 2.0f);
        case Ease::OutSine: return std::sin(t * pi / 2.0f);
        case Ease::InOutSine: return -(std::cos(pi * t) - 1.0f) / 2.0f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                            : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
        case Ease::OutBounce: return OutBounce(t);
    }
    return t;
}

// ---------------------------------------------------------------- handle and front

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // The handle's methods do nothing when no engine runs, so a handle may outlive its engine.
    // Creating a tween through Tween goes through Running() instead and aborts in that case.
    if (TweenManager* m = CurrentManager()) m->SetDelay(*this, seconds);
    return *this;
}
TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (TweenManager* m = CurrentManager()) m->SetEase(*this, ease);
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (TweenManager* m = CurrentManager()) m->SetOnComplete(*this, std::move(callback));
    return *this;
}
TweenHandle& TweenHandle::SetTarget(const Object& target) {
    if (TweenManager* m = CurrentManager()) m->SetTarget(*this, target);
    return *this;
}
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
    if (TweenManager* m = CurrentManager()) m->SetUnscaled(*this, unscaled);
    return *this;
}
TweenHandle& TweenHandle::SetPresentationOnly() {
    if (TweenManager* m = CurrentManager()) m->SetPresentationOnly(*this);
    return *this;
}
void TweenHandle::Kill(bool complete) {
    if (TweenManager* m = CurrentManager()) m->Kill(*this, complete);
}
bool TweenHandle::IsActive() const {
    const TweenManager* m = CurrentManager();
    return m && m->IsActive(*this);
}

TweenHandle Tween::Float(float from, float to, float duration, std::function<void(float)> setter) {
    return Running().Float(from, to, duration, std::move(setter));
}
TweenHandle Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    // The getter is not called here; Begin calls it when the delay is over, so the tween starts
    // from the value at that moment.
    return Running().To(std::move(getter), std::move(setter), to, duration);
}
TweenHandle Tween::Fade(std::function<float()> getAlpha, std::function<void(float)> setAlpha, float to, float duration) {
    return Running().To(std::move(getAlpha), std::move(setAlpha), to, duration);
}
TweenHandle Tween::Punch(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, glm::vec3 punch,
                         float duration, int vibrato, float elasticity) {
    return Running().Punch(std::move(getter), std::move(setter), punch, duration, vibrato, elasticity);
}
TweenHandle Tween::PunchScale(Transform& t, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    // The lambdas hold a plain reference to the transform. Setting it as the target is what
    // protects them: Tick frees a record whose target is dead before calling its getter or setter.
    TweenHandle h = Punch([&t] { return t.localScale(); }, [&t](glm::vec3 v) { t.SetLocalScale(v); }, punch, duration,
                          vibrato, elasticity);
    return h.SetTarget(t);
}
TweenHandle Tween::PunchPosition(Transform& t, glm::vec3 punch, float duration, int vibrato, float elasticity) {
    TweenHandle h = Punch([&t] { return t.localPosition(); }, [&t](glm::vec3 v) { t.SetLocalPosition(v); }, punch,
                          duration, vibrato, elasticity);
    return h.SetTarget(t);
}
TweenHandle Tween::Shake(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter, float duration,
                         glm::vec3 strength, ShakeOptions options) {
    return Running().Shake(std::move(getter), std::move(setter), duration, strength, options);
}
TweenHandle Tween::ShakePosition(Transform& t, float duration, glm::vec3 strength, ShakeOptions options) {
    TweenHandle h = Shake([&t] { return t.localPosition(); }, [&t](glm::vec3 v) { t.SetLocalPosition(v); }, duration,
                          strength, options);
    return h.SetTarget(t);
}
TweenHandle Tween::ShakePosition(Transform& t, float duration, float strength, ShakeOptions options) {
    // The same strength on all three axes, depth included.
    return ShakePosition(t, duration, glm::vec3(strength), options);
}
int Tween::KillAll(const Object& target, bool complete) {
    TweenManager* m = CurrentManager();
    return m ? m->KillAll(target, complete) : 0;
}
int Tween::CompleteAll(const Object& target, bool withCallbacks) {
    TweenManager* m = CurrentManager();
    return m ? m->CompleteAll(target, withCallbacks) : 0;
}
int Tween::KillAll() {
    TweenManager* m = CurrentManager();
    return m ? m->KillAll() : 0;
}

// ---------------------------------------------------------------- manager

TweenManager::TweenManager(const TimeState& time) : time_(time) {}

// Frees the remaining records and gives back their target references; no final values are written
// and no completions run.
TweenManager::~TweenManager() { KillAll(); }

// The id comparison makes old handles harmless. If slot 3 held id 7 and is reused with id 12, the
// handle with id 7 finds nothing.
TweenManager::Record* TweenManager::Find(TweenHandle h) {
    if (h.id_ == 0 || h.slot_ >= records_.size()) return nullptr;
    Record& r = records_[h.slot_];
    return r.id == h.id_ ? &r : nullptr;
}

const TweenManager::Record* TweenManager::Find(TweenHandle h) const {
    return const_cast<TweenManager*>(this)->Find(h);
}

// Takes the most recently freed slot, or appends one. The creation frame is stored so that Tick
// can show the start value first and begin moving in the next frame. A negative duration becomes
// 0.
TweenHandle TweenManager::Allocate(Kind kind, float duration) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(records_.size());
        records_.emplace_back();
    }
    Record& r = records_[slot];
    r.id = g_nextTweenId.fetch_add(1, std::memory_order_relaxed);
    r.kind = kind;
    r.createdFrame = time_.frameCount;
    r.duration = std::max(0.0f, duration);
    ++live_;
    return TweenHandle(slot, r.id);
}

TweenHandle TweenManager::Float(float from, float to, float duration, std::function<void(float)> setter) {
    TweenHandle h = Allocate(Kind::Float, duration);
    Record& r = records_[h.slot_];
    r.from = from;
    r.to = to;
    r.setter = std::move(setter);
    return h;
}

TweenHandle TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    // The 0 is a placeholder that Begin replaces with the getter's result.
    TweenHandle h = Float(0.0f, to, duration, std::move(setter));
    records_[h.slot_].getter = std::move(getter);
    return h;
}

TweenHandle TweenManager::Punch(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                                glm::vec3 punch, float duration, int vibrato, float elasticity) {
    TweenHandle h = Allocate(Kind::Punch, duration);
    Record& r = records_[h.slot_];
    r.vgetter = std::move(getter);
    r.vsetter = std::move(setter);
    r.amount = punch;
    // At least one swing per second; elasticity is the share of a swing that goes past the start,
    // from 0 (none) to 1 (full).
    r.vibrato = std::max(1, vibrato);
    r.elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return h;
}

TweenHandle TweenManager::Shake(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                                float duration, glm::vec3 strength, ShakeOptions options) {
    TweenHandle h = Allocate(Kind::Shake, duration);
    Record& r = records_[h.slot_];
    r.vgetter = std::move(getter);
    r.vsetter = std::move(setter);
    r.amount = strength;
    options.vibrato = std::max(1, options.vibrato);
    // Degrees: 0 sends the shake straight back each time, 180 allows a turn of up to half a
    // circle.
    options.randomness = std::clamp(options.randomness, 0.0f, 180.0f);
    r.shake = options;
    return h;
}

void TweenManager::SetDelay(TweenHandle h, float seconds) {
    // Ignored once started, because the start value has been read by then and the delay is no
    // longer looked at.
    if (Record* r = Find(h); r && !r->started) r->delay = std::max(0.0f, seconds);
}
void TweenManager::SetEase(TweenHandle h, Ease ease) {
    // Takes effect at the next applied value. Apply uses the ease for Float tweens; punches and
    // shakes follow their own curves.
    if (Record* r = Find(h)) r->ease = ease;
}
void TweenManager::SetOnComplete(TweenHandle h, std::function<void()> callback) {
    if (Record* r = Find(h)) r->onComplete = std::move(callback);
}
void TweenManager::SetTarget(TweenHandle h, const Object& target) {
    Record* r = Find(h);
    if (!r) return;
    detail::LifeToken* token = target.lifeToken();
    // The new reference is taken before the old one is released, so setting the same target again
    // cannot drop its count to zero in between.
    token->AddRef();
    if (r->target) r->target->Release();
    r->target = token;
}
void TweenManager::SetUnscaled(TweenHandle h, bool unscaled) {
    if (Record* r = Find(h)) r->unscaled = unscaled;
}
void TweenManager::SetPresentationOnly(TweenHandle h) {
    // Shakes are refused because applying them draws from Random::generator(); leaving out values
    // could change the numbers that other users of the generator receive.
    if (Record* r = Find(h); r && r->kind != Kind::Shake) r->presentationOnly = true;
}
// Turns false as soon as an end is requested or the target dies, even though the record may keep
// its slot a little longer.
bool TweenManager::IsActive(TweenHandle h) const {
    const Record* r = Find(h);
    return r && r->pending == Pending::None && !TargetDead(*r);
}

void TweenManager::Kill(TweenHandle h, bool complete) {
    if (!Find(h)) return;
    Request(h.slot_, complete ? Pending::Complete : Pending::Kill);
}

// Ends the record now, or once its running callback returns.
void TweenManager::Request(std::uint32_t slot, Pending what) {
    Record& r = records_[slot];
    if (r.busy) {
        // The first request wins: a Kill followed by a Complete within the same setter stays a
        // Kill.
        if (r.pending == Pending::None) r.pending = what;
        return;
    }
    switch (what) {
        case Pending::Kill: Free(slot); break;
        // With a dead target there is nothing left to write to, so completing shrinks to freeing
        // the record without setter or callback.
        case Pending::Complete: End(slot, !TargetDead(r), !TargetDead(r)); break;
        case Pending::CompleteSilently: End(slot, !TargetDead(r), false); break;
        case Pending::None: break;
    }
}

// Must follow each getter or setter call. It returns true when the same record is still there and
// may go on; on false the record has been ended or replaced, and the caller must leave the slot
// alone.
bool TweenManager::Settle(std::uint32_t slot, std::uint64_t id) {
    Record& r = records_[slot];
    if (r.id != id) return false;
    // Both busy and pending are cleared before Request runs. With busy still set, Request would
    // just store the end again; with pending still set, the Settle inside End's last Apply would
    // start it a second time.
    r.busy = false;
    const Pending pending = std::exchange(r.pending, Pending::None);
    if (pending != Pending::None) {
        Request(slot, pending);
        return false;
    }
    if (TargetDead(r)) {
        Free(slot);
        return false;
    }
    return true;
}

void TweenManager::Free(std::uint32_t slot) {
    Record& r = records_[slot];
    // Captured state may run code when destroyed; let it go only after the record is consistent.
    std::function<void()> onComplete = std::move(r.onComplete);
    std::function<float()> getter = std::move(r.getter);
    std::function<void(float)> setter = std::move(r.setter);
    std::function<glm::vec3()> vgetter = std::move(r.vgetter);
    std::function<void(glm::vec3)> vsetter = std::move(r.vsetter);
    detail::LifeToken* target = r.target;
    // Resetting sets the id back to 0, which invalidates handles and makes the loops skip the
    // slot.
    r = Record{};
    free_.push_back(slot);
    --live_;
    // Gives back the reference taken in SetTarget, last, once the slot is empty and listed as
    // free.
    if (target) target->Release();
}

// Marks the record started and reads its start value. A Float tween without a getter keeps the
// `from` it was given. Like Settle, it returns false when the tween must not go on.
bool TweenManager::Begin(std::uint32_t slot) {
    Record& r = records_[slot];
    const std::uint64_t id = r.id;
    r.started = true;
    r.busy = true;
    bool ok = true;
    if (r.kind == Kind::Float) {
        if (r.getter) {
            float v = 0.0f;
            ok = Call("getter", [&] { v = records_[slot].getter(); });
            if (records_[slot].id == id) records_[slot].from = v;
        }
    } else {
        glm::vec3 v{0.0f};
        ok = Call("getter", [&] { v = records_[slot].vgetter(); });
        if (records_[slot].id == id) {
            Record& q = records_[slot];
            q.start = v;
            q.segment = 0;
            q.fromOffset = glm::vec3(0.0f);
            // The first shake segment runs from the start value (offset 0) to waypoint 1.
            q.toOffset = q.kind == Kind::Shake ? ShakeWaypoint(q, 1) : glm::vec3(0.0f);
        }
    }
    // Overrides an end requested by the getter itself: without a start value there is nothing to
    // complete, so even a Complete becomes a Kill.
    if (!ok) records_[slot].pending = Pending::Kill;
    return Settle(slot, id);
}

// Picks the offset that segment index - 1 moves to, and stores its direction for the next pick.
// Waypoints must therefore be asked for in rising order.
glm::vec3 TweenManager::ShakeWaypoint(Record& r, int index) {
    // Apply computes the same count and the two must match. A vibrato of 10 over 0.5 s gives 5
    // segments.
    const int count = std::max(1, static_cast<int>(std::lround(r.shake.vibrato * r.duration)));
    // The last waypoint is the start itself, so the shake comes to rest without a jump. With a
    // single segment there is no movement at all.
    if (index >= count) return glm::vec3(0.0f);
    // Axes without strength are masked out before normalizing, so the whole unit length goes to
    // the axes that do move.
    const glm::vec3 mask(r.amount.x != 0.0f ? 1.0f : 0.0f, r.amount.y != 0.0f ? 1.0f : 0.0f,
                         r.amount.z != 0.0f ? 1.0f : 0.0f);
    if (mask == glm::vec3(0.0f)) return glm::vec3(0.0f);
    RandomGenerator& random = Random::generator();
    const auto maskedUnit = [&] {
        glm::vec3 v = random.onUnitSphere() * mask;
        // A random direction almost perpendicular to the allowed axes vanishes under the mask and
        // cannot be normalized, so the first allowed axis is used.
        if (glm::length(v) < 1e-4f) v = mask.x != 0.0f ? kRight : (mask.y != 0.0f ? kUp : kForward);
        return glm::normalize(v);
    };
    glm::vec3 dir;
    if (index == 1 || glm::length(r.direction) < 1e-4f) {
        dir = maskedUnit();
    } else {
        // Straight back, turned by up to `randomness` degrees towards a random side.
        const glm::vec3 back = -r.direction;
        const glm::vec3 side = maskedUnit();
        // Removing the part of `side` along `back` leaves a right angle between them, so the
        // cosine and sine mix below keeps unit length. With one allowed axis nothing is left over
        // and the shake simply flips its sign.
        const glm::vec3 perpendicular = side - glm::dot(side, back) * back;
        const float angle = glm::radians(random.Range(0.0f, r.shake.randomness));
        dir = back;
        if (glm::length(perpendicular) > 1e-4f)
            dir = glm::normalize(back * std::cos(angle) + glm::normalize(perpendicular) * std::sin(angle));
    }
    r.direction = dir;
    // Fades linearly: with 5 segments, waypoints 1 to 4 have 0.8, 0.6, 0.4 and 0.2 of the
    // strength.
    const float magnitude = r.shake.fadeOut ? static_cast<float>(count - index) / static_cast<float>(count) : 1.0f;
    return dir * r.amount * magnitude;
}

// Writes the value for a progress of 0 to 1 through the setter, then settles the record. At 1 a
// Float lands exactly on `to`, and punches and shakes return exactly to their start.
bool TweenManager::Apply(std::uint32_t slot, float progress) {
    Record& r = records_[slot];
    const std::uint64_t id = r.id;
    r.busy = true;
    bool ok = true;
    switch (r.kind) {
        case Kind::Float: {
            const float value = progress >= 1.0f ? r.to : r.from + (r.to - r.from) * Evaluate(r.ease, progress);
            ok = Call("setter", [&] { records_[slot].setter(value); });
            break;
        }
        case Kind::Punch: {
            glm::vec3 value = r.start;
            if (progress < 1.0f) {
                // `vibrato` swings per second, alternating towards the punch and (by elasticity) past the
                // start, dying out linearly.
                const float swings = static_cast<float>(r.vibrato) * r.duration;
                // One swing is half a sine wave. With vibrato 10 and 0.5 s there are 5: at
                // progress 0.1 the sine is 1 and the offset 0.9 of the punch; at 0.3 it is -1,
                // which with elasticity 0.5 gives -0.35.
                const float s = std::sin(glm::pi<float>() * swings * progress);
                value += r.amount * (1.0f - progress) * (s >= 0.0f ? s : s * r.elasticity);
            }
            ok = Call("setter", [&] { records_[slot].vsetter(value); });
            break;
        }
        case Kind::Shake: {
            glm::vec3 value = r.start;
            if (progress < 1.0f) {
                const int count = std::max(1, static_cast<int>(std::lround(r.shake.vibrato * r.duration)));
                const float segmentLength = 1.0f / static_cast<float>(count);
                // The min guards against the division rounding up to `count` when progress is just
                // below 1.
                const int segment = std::min(count - 1, static_cast<int>(progress / segmentLength));
                // Goes through each skipped waypoint after a long frame, because each direction is
                // built from the one before.
                while (r.segment < segment) {
                    ++r.segment;
                    r.fromOffset = r.toOffset;
                    r.toOffset = ShakeWaypoint(r, r.segment + 1);
                }
                // With 5 segments, progress 0.5 lies in segment 2 with local 0.5, halfway between
                // waypoints 2 and 3.
                const float local = std::clamp((progress - r.segment * segmentLength) / segmentLength, 0.0f, 1.0f);
                value += r.fromOffset + (r.toOffset - r.fromOffset) * local;
                // Rounds the final value rather than the offset, so the written positions are
                // whole numbers even if the start is not.
                if (r.shake.snapping) value = glm::vec3(std::round(value.x), std::round(value.y), std::round(value.z));
            }
            ok = Call("setter", [&] { records_[slot].vsetter(value); });
            break;
        }
    }
    // A failing setter ends the tween without completion, but an end that was already requested
    // stands.
    if (!ok && records_[slot].id == id && records_[slot].pending == Pending::None) records_[slot].pending = Pending::Kill;
    return Settle(slot, id);
}

// Ends a record: writes the final value if asked, frees the slot, then runs the completion if
// asked. If Begin or Apply returns false, the record has been dealt with and the completion is not
// run from here.
void TweenManager::End(std::uint32_t slot, bool applyEnd, bool callback) {
    if (applyEnd) {
        // A tween completed during its delay has not read its start yet, and a punch or shake
        // needs that value to return to.
        if (!records_[slot].started && !Begin(slot)) return;
        if (!Apply(slot, 1.0f)) return;
    }
    std::function<void()> onComplete;
    // Moved out first because Free clears the record. Running it after Free means the callback
    // sees its own tween as ended and may start a new one in the same slot.
    if (callback) onComplete = std::move(records_[slot].onComplete);
    Free(slot);
    if (onComplete) Call("completion", onComplete);
}

// Advances each record once, in slot order. Begin, Apply and End may run user code that ends the
// tween, so their results are checked before the slot is used again.
void TweenManager::Tick() {
    const std::uint64_t frame = time_.frameCount;
    // Fixed before the loop, so slots that callbacks append wait for the next Tick. A new tween in
    // a reused slot further on may be visited now, but the creation-frame branch keeps it from
    // moving.
    const std::size_t n = records_.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        Record& r = records_[i];
        if (r.id == 0 || r.busy) continue;
        if (TargetDead(r)) {
            Free(i);
            continue;
        }
        if (r.createdFrame == frame) {  // made this frame: show the start value, move from the next
            if (!r.started && r.delay <= 0.0f) {
                if (!Begin(i)) continue;
                if (!SkipsValues(records_[i]) && !Apply(i, 0.0f)) continue;
                // A tween of zero duration finishes in the frame that made it.
                if (records_[i].duration <= 0.0f) End(i, true, true);
            }
            continue;
        }
        // Delay and movement use the same time source, so an unscaled tween also waits through a
        // pause.
        const double dt = r.unscaled ? time_.unscaledDeltaTime : time_.deltaTime;
        if (!r.started) {
            r.delayElapsed += dt;
            if (r.delayElapsed + kTimeEpsilon < r.delay) continue;
            // Time past the delay counts as movement: with a delay of 0.1 and steps of 0.04, the
            // third step reaches 0.12 and the tween starts 0.02 s in. The max covers a delay that
            // ends early through the tolerance.
            const double leftover = std::max(0.0, r.delayElapsed - r.delay);
            if (!Begin(i)) continue;
            records_[i].elapsed = leftover;
        } else {
            r.elapsed += dt;
        }
        Record& q = records_[i];
        // Counting zero duration as done also keeps the division below away from zero.
        const bool done = q.duration <= 0.0f || q.elapsed + kTimeEpsilon >= q.duration;
        // End does not ask SkipsValues, so a tween whose running values are skipped still writes
        // its last one.
        if (done)
            End(i, true, true);
        else if (!SkipsValues(q))
            Apply(i, static_cast<float>(q.elapsed / q.duration));
    }
}

// Matches by life token, so tweens without a target are left alone. The count includes busy
// records, whose end is carried out once their callback returns.
int TweenManager::KillAll(const Object& target, bool complete) {
    const detail::LifeToken* token = target.lifeToken();
    int count = 0;
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        if (records_[i].id == 0 || records_[i].target != token) continue;
        ++count;
        Request(i, complete ? Pending::Complete : Pending::Kill);
    }
    return count;
}

int TweenManager::CompleteAll(const Object& target, bool withCallbacks) {
    const detail::LifeToken* token = target.lifeToken();
    int count = 0;
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        if (records_[i].id == 0 || records_[i].target != token) continue;
        ++count;
        // Both choices write the final value; the silent one drops the completion callback.
        Request(i, withCallbacks ? Pending::Complete : Pending::CompleteSilently);
    }
    return count;
}

// Ends the tweens where they are, with neither final values nor completions.
int TweenManager::KillAll() {
    int count = 0;
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        if (records_[i].id == 0) continue;
        ++count;
        Request(i, Pending::Kill);
    }
    return count;
}

int TweenManager::KillUntargeted() {
    int count = 0;
    for (std::uint32_t i = 0; i < records_.size(); ++i) {
        // Tweens with a target stay; Tick frees them once that target is dead.
        if (records_[i].id == 0 || records_[i].target) continue;
        ++count;
        Request(i, Pending::Kill);
    }
    return count;
}

}  // namespace engine
