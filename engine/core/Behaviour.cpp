/*
 * Keeps a behaviour's hooks and routines in step with whether it is enabled, active and alive.
 * Sync compares that wanted state with what has already run and calls the hooks that are due;
 * SetEnabled ends in it. Routines live in the scene system's scheduler, and the calls here check
 * state and ownership before passing on to it.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Routine.h"
#include "engine/core/detail/SceneAccess.h"

namespace engine {

using detail::LifeState;
using detail::SceneAccess;

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Sync();
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

// Does nothing while a build is still open (inBatch_), so a later call has to catch up.
void Behaviour::Sync() {
    if (inBatch_) return;
    GameObject& go = gameObject();
    // A lambda, because the answer can change between its uses: Awake may destroy the object.
    const auto dying = [&] {
        return SceneAccess::life(*this) == LifeState::Dying || SceneAccess::life(go) == LifeState::Dying;
    };
    if (!awoken_) {
        if (dying() || !go.activeInHierarchy()) return;
        // Set before the hook, so an Awake that calls SetEnabled re-enters Sync without waking
        // twice.
        awoken_ = true;
        detail::Guarded("Awake", *this, [this] { Awake(); });
    }
    SceneSystem& system = go.scene().system();
    // Worked out after Awake: if that called SetEnabled(false), OnEnable does not run.
    const bool shouldRun = enabled_ && go.activeInHierarchy() && !dying();
    if (shouldRun && !running_) {
        system.SetRunning(*this, true);
        detail::Guarded("OnEnable", *this, [this] { OnEnable(); });
    } else if (!shouldRun && running_) {
        system.SetRunning(*this, false);
        // Stopped before the hook, so OnDisable finds none of its routines still going.
        StopAllCoroutines();
        detail::Guarded("OnDisable", *this, [this] { OnDisable(); });
    } else if (!shouldRun && routineCount_ > 0) {
        StopAllCoroutines();  // started before Awake/OnEnable, e.g. inside a build
    }
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    if (!routine) return {};
    // An object being destroyed can still be active and enabled, so both lives are checked as
    // well.
    if (!isActiveAndEnabled() || SceneAccess::life(*this) == LifeState::Dying ||
        SceneAccess::life(gameObject()) == LifeState::Dying) {
        Log::Error("StartCoroutine on \"{}\": the behaviour is inactive, disabled or being destroyed, so the "
                   "routine does not run",
                   name());
        return {};
    }
    return gameObject().scene().system().routines().Start(std::move(routine), this);
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
    if (!handle) return;
    RoutineScheduler& routines = gameObject().scene().system().routines();
    const Behaviour* owner = routines.OwnerOf(handle);
    if (!owner) return;  // finished or stopped already
    if (owner != this) {
        Log::Warning("StopCoroutine on \"{}\": the routine belongs to \"{}\" and keeps running", name(), owner->name());
        return;
    }
    routines.Stop(handle);
}

void Behaviour::StopAllCoroutines() {
    // With no routines there is no need to reach the scheduler.
    if (routineCount_ == 0) return;
    gameObject().scene().system().routines().StopAll(this);
}

}  // namespace engine
