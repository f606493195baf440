// Behaviour: a component with a lifecycle and routines. Game components derive from it and override
// the hooks they need (all protected and empty by default):
//
//   Awake        once, when the object is first active in the hierarchy (even if this behaviour is
//                disabled). In a scene build or a template it waits until the build returns, so the
//                fields the build sets are in place; all Awakes of one build run before any Start.
//   OnEnable     each time it becomes enabled and active in the hierarchy (right after Awake)
//   Start        once, before its first FixedUpdate or Update, in the first frame it is enabled at
//                the Start phase. A behaviour enabled during Update starts in the next frame.
//   FixedUpdate  every physics step (Time::fixedDeltaTime() apart) while enabled and active
//   Update       every frame while enabled and active (after it started)
//   LateUpdate   every frame after every Update
//   OnDisable    each time it stops being enabled and active, and before OnDestroy
//   OnDestroy    once, at the end of the frame it was destroyed in (only if it ever woke)
//
//   enabled(), SetEnabled(bool)   toggling runs OnEnable / OnDisable when the object is active
//   isActiveAndEnabled()
//   StartCoroutine(Routine) -> RoutineHandle   see Routine.h. Refused (logged, empty handle) when the
//                behaviour is not enabled and active, or is being destroyed.
//   StopCoroutine(handle), StopAllCoroutines()
//
// Disabling or deactivating a behaviour stops all its routines for good; they do not come back when
// it is enabled again. An exception escaping a hook is logged as an error and the loop goes on.
//
// Each phase calls only the behaviours that have it: a behaviour that does not override FixedUpdate,
// Update or LateUpdate is called once (the empty hook notes that it has none) and never again.
//
// Presentation only: a behaviour whose FixedUpdate, Update and LateUpdate only serve pictures or
// sound (camera motion, decor, label placement, effects) says so by calling ServesPresentationOnly()
// in its constructor or Awake. An engine that presents nothing (EngineOptions::present false, the
// headless sim) then never calls those three; its other hooks and its routines run as always. Only
// declare it when nothing the game's state reads (a value, a position, a random draw, an event, an
// activation) comes out of those hooks: a seed must play the same game either way, and the sim test
// compares the two.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

#include <cstdint>

namespace engine {

class Behaviour : public Component {
public:
    Behaviour* AsBehaviour() final { return this; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

protected:
    Behaviour() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Not overridden: the loop drops the behaviour from the phase after this first call.
    virtual void FixedUpdate() { lacksPhase_ |= 1u << 0; }
    virtual void Update() { lacksPhase_ |= 1u << 1; }
    virtual void LateUpdate() { lacksPhase_ |= 1u << 2; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // See "Presentation only" above.
    void ServesPresentationOnly() { presentationOnly_ = true; }
    bool servesPresentationOnly() const { return presentationOnly_; }

private:
    friend class detail::SceneAccess;
    friend class SceneSystem;
    friend class RoutineScheduler;

    // Brings the hooks in line with the current state (Awake, OnEnable or OnDisable as due).
    void Sync();

    std::int32_t liveIndex_ = -1;   // slot in the scene system's list of running behaviours
    std::int32_t phaseIndex_[3] = {-1, -1, -1};  // slots in the lists of FixedUpdate, Update, LateUpdate
    std::int32_t startIndex_ = -1;  // slot in the queue of pending Starts
    std::int32_t routineCount_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool running_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool inBatch_ = false;  // created inside a build that has not returned yet
    bool presentationOnly_ = false;
    std::uint8_t lacksPhase_ = 0;  // bit p: the hook of phase p is the empty one
};

}  // namespace engine
