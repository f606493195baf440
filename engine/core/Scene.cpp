/*
 * Builds, searches, activates and frees the trees of game objects in two scenes: an active one
 * that each load empties and refills, and a persistent one that loads leave alone. A scene owns
 * its objects in a flat list while the transforms form the tree, so moving or freeing an object
 * updates both. Behaviours added inside a BuildScope are synced when the outermost scope ends;
 * those that run sit in lists walked by the phase methods. Destruction is queued, and callbacks
 * run before anything is freed. Hooks can change the lists during a walk, so removed entries
 * become null holes until CompactLive closes them.
 */
#include "engine/core/Scene.h"

#include "engine/core/EngineContext.h"
#include "engine/core/Routine.h"
#include "engine/core/detail/SceneAccess.h"
#include "engine/log/Log.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

using detail::LifeState;
using detail::SceneAccess;

// ---------------------------------------------------------------- SceneAccess

void SceneAccess::MoveSubtree(GameObject& go, Scene& target) {
    // Moves ownership only: the roots_ lists are left to the caller. Each object reads its own
    // sceneSlot_ when its turn comes, because the moves before it may have changed it.
    Scene& source = go.scene();
    if (&source == &target) return;
    auto& from = source.objects_;
    const std::size_t slot = go.sceneSlot_;
    std::unique_ptr<GameObject> owned = std::move(from[slot]);
    // Fills the gap with the last object, so removal costs the same at any position but does not
    // keep the order. With 5 objects and slot 1 leaving, the object from slot 4 moves to slot 1
    // and its sceneSlot_ must follow.
    if (slot + 1 != from.size()) {
        from[slot] = std::move(from.back());
        from[slot]->sceneSlot_ = slot;
    }
    from.pop_back();
    go.sceneSlot_ = target.objects_.size();
    go.scene_ = &target;
    target.objects_.push_back(std::move(owned));
    for (Transform* child : go.transform().children()) MoveSubtree(child->gameObject(), target);
}

namespace {

// Only sets flags and collects behaviours, parents before children; no hook runs here, so the
// component and child lists stay still during the walk. A child that is switched off itself gets
// false even under an active parent, so its subtree is left alone.
void Propagate(GameObject& go, bool active, std::vector<Behaviour*>& out) {
    if (go.activeInHierarchy() == active) return;  // its subtree agrees already
    SceneAccess::SetActiveInHierarchy(go, active);
    for (const auto& c : go.components())
        if (auto* b = c->AsBehaviour()) out.push_back(b);
    for (Transform* child : go.transform().children()) {
        GameObject& cg = child->gameObject();
        Propagate(cg, active && SceneAccess::activeSelf(cg), out);
    }
}

}  // namespace

void SceneAccess::RefreshActivation(GameObject& go) {
    const Transform* parent = go.transform().parent();
    const bool active = go.activeSelf() && (!parent || parent->gameObject().activeInHierarchy());
    if (active == go.activeInHierarchy()) return;
    // One vector shared by nested calls, used like a stack: a hook that changes activation again
    // appends past end, works on its own part and shrinks back to where it began. Indices are used
    // because such a call may reallocate the vector.
    std::vector<Behaviour*>& scratch = go.scene().system().activationScratch_;
    const std::size_t begin = scratch.size();
    Propagate(go, active, scratch);
    const std::size_t end = scratch.size();
    // Hooks may change the hierarchy again; each Sync looks at the state as it is by then.
    for (std::size_t i = begin; i < end; ++i) scratch[i]->Sync();
    scratch.resize(begin);
}

// ---------------------------------------------------------------- Object statics

void Object::Destroy(GameObject& object) { object.scene().system().Destroy(object); }

void Object::Destroy(Component& component) { component.gameObject().scene().system().Destroy(component); }

GameObject& Object::Instantiate(const Template& templ, Transform* parent) {
    // With a parent its own system is used, so a running engine is looked up only when there is no
    // parent.
    SceneSystem& system = parent ? parent->gameObject().scene().system() : detail::CurrentSceneSystem();
    return system.Instantiate(templ, parent);
}

void Object::DontDestroyOnLoad(GameObject& root) { root.scene().system().DontDestroyOnLoad(root); }

// ---------------------------------------------------------------- Scene

Scene::Scene(SceneSystem& system, std::string name, bool persistent)
    : system_(&system), name_(std::move(name)), persistent_(persistent) {}

Scene::~Scene() = default;

GameObject& Scene::CreateImpl(std::string name, Transform* parent, MakeTransform make) {
    // The parent decides the scene, even when the call was made on another one, so that a tree
    // never spans two scenes.
    Scene& target = parent ? parent->gameObject().scene() : *this;
    std::unique_ptr<GameObject> owned(SceneAccess::NewGameObject(target, std::move(name)));
    // The reference stays valid while objects_ grows or reorders, because the vector holds
    // pointers and not the objects.
    GameObject& go = *owned;
    SceneAccess::sceneSlot(go) = target.objects_.size();
    target.objects_.push_back(std::move(owned));

    std::unique_ptr<Transform> transform = make(go);
    Transform* t = transform.get();
    // The transform is set before anything reads it and becomes the first component in the list.
    SceneAccess::SetTransform(go, t);
    SceneAccess::components(go).push_back(std::move(transform));
    if (parent) {
        SceneAccess::parent(*t) = parent;
        SceneAccess::children(*parent).push_back(t);
        // The flag is copied from the parent directly; the object has no behaviours yet that would
        // need a Sync.
        SceneAccess::SetActiveInHierarchy(go, parent->gameObject().activeInHierarchy());
    } else {
        target.roots_.push_back(t);
    }
    return go;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (Transform* t : roots_) out.push_back(&t->gameObject());
    return out;
}

namespace {

bool Usable(const GameObject& go, bool includeInactive) { return includeInactive || go.activeInHierarchy(); }

GameObject* FindByName(Transform& t, std::string_view name, bool includeInactive) {
    GameObject& go = t.gameObject();
    // Skipping the whole subtree loses nothing: below an object that is inactive in the hierarchy,
    // everything is inactive too.
    if (!Usable(go, includeInactive)) return nullptr;
    if (go.name() == name) return &go;
    // Depth first: an object is tested before its children, and the first child's whole subtree
    // before the second child.
    for (Transform* child : t.children())
        if (GameObject* found = FindByName(*child, name, includeInactive)) return found;
    return nullptr;
}

// Matches parts[i..] below `t`, whose own name matched parts[i - 1]; tries every same-named child.
GameObject* MatchPath(Transform& t, const std::vector<std::string_view>& parts, std::size_t i, bool includeInactive) {
    if (i == parts.size()) return &t.gameObject();
    for (Transform* child : t.children()) {
        if (child->gameObject().name() != parts[i] || !Usable(child->gameObject(), includeInactive)) continue;
        if (GameObject* found = MatchPath(*child, parts, i + 1, includeInactive)) return found;
    }
    return nullptr;
}

}  // namespace

// A single name is searched at any depth, while a path with slashes must start at a root.
// "UI/Panel/Button" becomes three parts: a root UI, its child Panel, and Panel's child Button. If
// the first Panel has no Button, the next child of that name is tried.
GameObject* Scene::FindImpl(std::string_view path, bool includeInactive) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    if (path.find('/') == std::string_view::npos) {
        for (Transform* root : roots_)
            if (GameObject* found = FindByName(*root, path, includeInactive)) return found;
        return nullptr;
    }
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // An empty part, as in "A//B", matches nothing. A slash at the very end adds no part, so
        // "A/" gives the single part A and looks among the roots only.
        if (part.empty()) return nullptr;
        parts.push_back(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    for (Transform* root : roots_) {
        if (root->gameObject().name() != parts[0] || !Usable(root->gameObject(), includeInactive)) continue;
        if (GameObject* found = MatchPath(*root, parts, 1, includeInactive)) return found;
    }
    return nullptr;
}

GameObject* Scene::Find(std::string_view path) const { return FindImpl(path, false); }

GameObject* Scene::FindIncludingInactive(std::string_view path) const { return FindImpl(path, true); }

GameObject& Scene::Instantiate(const Template& templ, Transform* parent) {
    return system_->Instantiate(templ, parent, this);
}

// ---------------------------------------------------------------- SceneSystem

SceneSystem::SceneSystem(EngineContext& context)
    : context_(&context),
      active_(new Scene(*this, "Main", false)),
      persistent_(new Scene(*this, "DontDestroyOnLoad", true)) {}

Engine& SceneSystem::engine() const { return *context_->engine; }

RoutineScheduler& SceneSystem::routines() const { return *context_->routines; }

SceneSystem::~SceneSystem() {
    Shutdown();
    // Requests that Shutdown left in the queue still hold the reference taken in RequestDestroy.
    for (detail::LifeToken* t : destroyQueue_) t->Release();
}

SceneSystem::BuildScope::BuildScope(SceneSystem& system) : system_(system) { system_.BeginBatch(); }

SceneSystem::BuildScope::~BuildScope() { system_.EndBatch(); }

// Remembers where this scope's behaviours begin in pendingAwake_; the scopes nest, so the starts
// form a stack.
void SceneSystem::BeginBatch() { batchStarts_.push_back(pendingAwake_.size()); }

void SceneSystem::EndBatch() {
    const std::size_t begin = batchStarts_.back();
    // Popped before the loop, so a build made by a hook below counts as outermost again. If 5
    // entries are pending, that build starts at 5, syncs its own entries and shrinks back to 5,
    // leaving the ones still to be visited here untouched.
    batchStarts_.pop_back();
    if (!batchStarts_.empty()) return;  // the outermost build wakes everything
    const std::size_t end = pendingAwake_.size();
    for (std::size_t i = begin; i < end; ++i) {
        Behaviour* b = pendingAwake_[i];
        b->inBatch_ = false;
        b->Sync();
    }
    pendingAwake_.resize(begin);
}

void SceneSystem::OnBehaviourAdded(Behaviour& b) {
    // Inside a build the Sync waits until the whole tree is there, so hooks do not meet a
    // half-built one.
    if (inBuild()) {
        b.inBatch_ = true;
        pendingAwake_.push_back(&b);
    } else {
        b.Sync();
    }
}

void SceneSystem::SetRunning(Behaviour& b, bool running) {
    b.running_ = running;
    if (running) {
        b.liveIndex_ = static_cast<std::int32_t>(live_.size());
        live_.push_back(&b);
        // Without presentation, a presentationOnly_ behaviour is in no phase list, yet it is still
        // live and still gets its Start.
        if (!b.presentationOnly_ || context_->present) {
            for (int phase = 0; phase < 3; ++phase)
                if (!(b.lacksPhase_ & (1u << phase))) Link(phase, b);
        }
        // A behaviour enabled for the second time was started before and is not queued again.
        if (!b.started_) QueueStart(b);
    } else {
        if (b.liveIndex_ >= 0) {
            // A null hole instead of an erase keeps the indices stored in the other behaviours
            // right and lets a running loop go on. The start queue entry may stay, since
            // StartPhase checks running_.
            live_[static_cast<std::size_t>(b.liveIndex_)] = nullptr;
            b.liveIndex_ = -1;
            ++liveHoles_;
        }
        UnlinkAll(b);
    }
}

void SceneSystem::Link(int phase, Behaviour& b) {
    std::int32_t& index = b.phaseIndex_[phase];
    // A stored index of -1 means not in the list; the test keeps a behaviour from being listed
    // twice.
    if (index >= 0) return;
    std::vector<Behaviour*>& items = phases_[phase].items;
    index = static_cast<std::int32_t>(items.size());
    items.push_back(&b);
}

void SceneSystem::Unlink(int phase, Behaviour& b) {
    std::int32_t& index = b.phaseIndex_[phase];
    if (index < 0) return;
    phases_[phase].items[static_cast<std::size_t>(index)] = nullptr;
    ++phases_[phase].holes;
    index = -1;
}

void SceneSystem::UnlinkAll(Behaviour& b) {
    for (int phase = 0; phase < 3; ++phase) Unlink(phase, b);
}

void SceneSystem::QueueStart(Behaviour& b) {
    // One that was disabled and enabled again before its Start still has its entry and keeps its
    // place.
    if (b.startIndex_ >= 0) return;
    b.startIndex_ = static_cast<std::int32_t>(startQueue_.size());
    startQueue_.push_back(&b);
}

// Removes the pointers to b from the live, phase and start lists just before it is freed. Unlike a
// plain disable it also empties the start queue entry, which would dangle otherwise.
void SceneSystem::Forget(Behaviour& b) {
    if (b.liveIndex_ >= 0) {
        live_[static_cast<std::size_t>(b.liveIndex_)] = nullptr;
        b.liveIndex_ = -1;
        ++liveHoles_;
    }
    UnlinkAll(b);
    if (b.startIndex_ >= 0) {
        startQueue_[static_cast<std::size_t>(b.startIndex_)] = nullptr;
        b.startIndex_ = -1;
    }
    b.running_ = false;
    // Catches routines started late, for instance by OnDisable or OnDestroy, after the earlier
    // stop.
    if (b.routineCount_ > 0) context_->routines->StopAll(&b);
}

void SceneSystem::StartPhase() {
    // The size is read anew each time, so behaviours that a Start hook adds to the queue are
    // started in the same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i];
        if (!b) continue;
        startQueue_[i] = nullptr;
        b->startIndex_ = -1;
        // One disabled since it was queued is dropped here; SetRunning queues it again when it
        // next runs.
        if (b->running_ && !b->started_) {
            // Set before the hook, so Start is not called a second time if it disables and enables
            // its own behaviour.
            b->started_ = true;
            detail::Guarded("Start", *b, [b] { b->Start(); });
        }
    }
    startQueue_.clear();
}

// Behaviours that start running during a phase join its list at the end; they are not started yet,
// so this pass leaves them out, as it leaves out those removed (holes).
void SceneSystem::RunPhase(int phase, const char* what, void (Behaviour::*hook)()) {
    std::vector<Behaviour*>& items = phases_[phase].items;
    const std::size_t n = items.size();
    // One bit per phase: 1 for FixedUpdate, 2 for Update, 4 for LateUpdate. SetRunning reads the
    // same bits and does not link a behaviour again to a phase it lacks.
    const auto lacks = static_cast<std::uint8_t>(1u << phase);
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = items[i];
        if (!b || !b->started_) continue;
        detail::Guarded(what, *b, [b, hook] { (b->*hook)(); });
        if (b->lacksPhase_ & lacks) Unlink(phase, *b);  // the empty hook ran: none of this phase
    }
}

void SceneSystem::FixedUpdatePhase() { RunPhase(0, "FixedUpdate", &Behaviour::FixedUpdate); }

void SceneSystem::UpdatePhase() { RunPhase(1, "Update", &Behaviour::Update); }

void SceneSystem::LateUpdatePhase() { RunPhase(2, "LateUpdate", &Behaviour::LateUpdate); }

// Moves the entries down in order and rewrites their indices: A, hole, C becomes A, C, and C's
// index goes from 2 to 1. It must not run while a phase loop is walking the lists, as the
// positions shift under it.
void SceneSystem::CompactLive() {
    if (liveHoles_ != 0) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < live_.size(); ++r) {
            if (Behaviour* b = live_[r]) {
                b->liveIndex_ = static_cast<std::int32_t>(w);
                live_[w++] = b;
            }
        }
        live_.resize(w);
        liveHoles_ = 0;
    }
    for (int phase = 0; phase < 3; ++phase) {
        PhaseList& list = phases_[phase];
        if (list.holes == 0) continue;
        std::size_t w = 0;
        for (std::size_t r = 0; r < list.items.size(); ++r) {
            if (Behaviour* b = list.items[r]) {
                b->phaseIndex_[phase] = static_cast<std::int32_t>(w);
                list.items[w++] = b;
            }
        }
        list.items.resize(w);
        list.holes = 0;
    }
}

// Destroy requests of the frame are carried out before a requested load, and the holes left by
// both are closed last, when no phase loop is running.
void SceneSystem::EndOfFrame() {
    ProcessDestroyQueue();
    if (loadRequested_) {
        loadRequested_ = false;
        DoLoad(std::move(pendingBuild_), std::move(pendingName_));
        pendingBuild_ = nullptr;
    }
    CompactLive();
}

// ---- loading ----

void SceneSystem::LoadScene(SceneBuild build, std::string name) {
    if (!build) {
        Log::Error("LoadScene(\"{}\"): no build function; the scene stays as it is", name);
        return;
    }
    // Loading at once frees objects, so it is done only when no frame, destruction or build is
    // under way. Otherwise the request waits for EndOfFrame, and a later one made before then
    // replaces it.
    if (!context_->inFrame && !destroying_ && !inBuild()) {
        DoLoad(std::move(build), std::move(name));
        return;
    }
    pendingBuild_ = std::move(build);
    pendingName_ = std::move(name);
    loadRequested_ = true;
}

void SceneSystem::ReloadScene() {
    if (!currentBuild_) {
        Log::Error("ReloadScene: no scene was loaded yet");
        return;
    }
    LoadScene(currentBuild_, active_->name_);
}

void SceneSystem::DoLoad(SceneBuild build, std::string name) {
    // Unload: everything in the active scene goes, with its callbacks. Callbacks that create objects
    // in the scene being unloaded see them go too.
    for (int round = 0; round < 8 && !active_->objects_.empty(); ++round) {
        // Only roots need a request, since destroying one takes its subtree along. The rounds are
        // capped at 8, so callbacks that keep creating objects cannot hold up the load forever.
        for (Transform* root : std::vector<Transform*>(active_->roots_)) RequestDestroy(root->gameObject());
        ProcessDestroyQueue();
    }
    if (context_->sceneUnloading) context_->sceneUnloading();
    // The same Scene object is used again, so references to it stay valid across loads; loadCount_
    // tells the loads apart.
    active_->name_ = std::move(name);
    ++active_->loadCount_;
    currentBuild_ = std::move(build);
    const SceneBuild run = currentBuild_;  // the build may request another load, replacing currentBuild_ later
    // Declared outside the try, so the scope ends after the catch: whatever was built before an
    // exception is still synced.
    BuildScope scope(*this);
    try {
        run(*active_);
    } catch (const std::exception& e) {
        Log::Error("Building scene \"{}\" failed: {}", active_->name_, e.what());
    }
}

// ---- destruction ----

void SceneSystem::Destroy(GameObject& object) { RequestDestroy(object); }

void SceneSystem::Destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        Log::Error("Destroy: the Transform of \"{}\" goes only with its object; destroy the GameObject instead",
                   component.name());
        return;
    }
    RequestDestroy(component);
}

void SceneSystem::RequestDestroy(Object& object) {
    // A second request, or one for an object already being destroyed, is ignored, so an object is
    // queued at most once.
    if (SceneAccess::life(object) != LifeState::Alive) return;
    SceneAccess::SetLife(object, LifeState::DestroyRequested);
    detail::LifeToken* token = object.lifeToken();
    // The reference keeps the token alive in the queue even if the object is freed first, for
    // example a component that goes with its object.
    token->AddRef();
    destroyQueue_.push_back(token);
}

void SceneSystem::DontDestroyOnLoad(GameObject& root) {
    if (root.transform().parent()) {
        Log::Warning("DontDestroyOnLoad: \"{}\" has a parent; only root objects can survive a load", root.name());
        return;
    }
    if (&root.scene() == persistent_.get()) return;
    auto& roots = active_->roots_;
    // MoveSubtree leaves the root lists alone, so the transform changes lists here. A root outside
    // the persistent scene is in the active one, so the find succeeds.
    roots.erase(std::find(roots.begin(), roots.end(), &root.transform()));
    SceneAccess::MoveSubtree(root, *persistent_);
    persistent_->roots_.push_back(&root.transform());
}

void SceneSystem::ProcessDestroyQueue() {
    // A call made from a destruction callback returns at once; the outer loop picks up what was
    // queued in its next round.
    if (destroying_) return;
    destroying_ = true;
    for (int round = 0; !destroyQueue_.empty(); ++round) {
        if (round == 64) {
            Log::Error("Destroy: objects keep destroying others in their OnDestroy; the rest waits for the next frame");
            break;
        }
        // Callbacks add to destroyQueue_ while the batch is walked, so the two are separate
        // vectors; swapping them also keeps their storage for reuse.
        destroyBatch_.swap(destroyQueue_);
        DestroyRound(destroyBatch_);
        for (detail::LifeToken* t : destroyBatch_) t->Release();
        destroyBatch_.clear();
    }
    destroying_ = false;
}

namespace {

void CollectSubtree(GameObject& go, std::vector<GameObject*>& objects, std::vector<Behaviour*>& behaviours) {
    SceneAccess::SetLife(go, LifeState::Dying);
    objects.push_back(&go);
    for (const auto& c : go.components()) {
        // A component that was queued earlier in the same batch is already in the list of dying
        // behaviours; skipping it keeps its callbacks from running twice.
        if (SceneAccess::life(*c) == LifeState::Dying) continue;
        SceneAccess::SetLife(*c, LifeState::Dying);
        if (auto* b = c->AsBehaviour()) behaviours.push_back(b);
    }
    for (Transform* child : go.transform().children())
        if (SceneAccess::life(child->gameObject()) != LifeState::Dying)
            CollectSubtree(child->gameObject(), objects, behaviours);
}

}  // namespace

// Works in steps: mark and collect everything, run all callbacks, then free. Thus a callback can
// still reach the other members of the batch, as none of them is freed yet.
void SceneSystem::DestroyRound(std::vector<detail::LifeToken*>& batch) {
    dyingObjects_.clear();
    dyingComponents_.clear();
    dyingBehaviours_.clear();
    for (detail::LifeToken* token : batch) {
        Object* object = token->target;
        // The token outlives its object; a null target means the object went in the meantime.
        if (!object) continue;
        if (auto* go = dynamic_cast<GameObject*>(object)) {
            if (SceneAccess::life(*go) != LifeState::Dying) CollectSubtree(*go, dyingObjects_, dyingBehaviours_);
        } else if (auto* c = dynamic_cast<Component*>(object)) {
            // A component of a dying object was collected with that object, or is freed with it.
            if (SceneAccess::life(*c) == LifeState::Dying || SceneAccess::life(c->gameObject()) == LifeState::Dying)
                continue;
            SceneAccess::SetLife(*c, LifeState::Dying);
            dyingComponents_.push_back(c);
            if (auto* b = c->AsBehaviour()) dyingBehaviours_.push_back(b);
        }
    }

    // OnDisable of everything that runs, then OnDestroy of everything that woke. Callbacks may queue
    // more destruction; it goes in the next round.
    for (std::size_t i = 0; i < dyingBehaviours_.size(); ++i) {
        Behaviour* b = dyingBehaviours_[i];
        if (b->running_) {
            // Taken out of the lists before the hook, so OnDisable already sees a behaviour that
            // is not running and has no routines.
            SetRunning(*b, false);
            b->StopAllCoroutines();
            detail::Guarded("OnDisable", *b, [b] { b->OnDisable(); });
        } else if (b->routineCount_ > 0) {
            b->StopAllCoroutines();
        }
    }
    for (std::size_t i = 0; i < dyingBehaviours_.size(); ++i) {
        Behaviour* b = dyingBehaviours_[i];
        if (b->awoken_) detail::Guarded("OnDestroy", *b, [b] { b->OnDestroy(); });
    }

    for (Component* c : dyingComponents_) {
        GameObject& owner = c->gameObject();
        if (SceneAccess::life(owner) == LifeState::Dying) continue;  // freed with its object below
        SceneAccess::Kill(*c);
        if (auto* b = c->AsBehaviour()) Forget(*b);
        auto& list = SceneAccess::components(owner);
        auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
        // Moved out before the erase, so the destructor runs when the owner's list no longer holds
        // the component.
        std::unique_ptr<Component> doomed = std::move(*it);
        list.erase(it);
        doomed.reset();
    }
    // Children before parents, so every object leaves a parent that still exists.
    for (std::size_t i = dyingObjects_.size(); i-- > 0;) FreeObject(*dyingObjects_[i]);
}

// Expects an object already marked Dying whose callbacks are done. It is detached from parent or
// roots, then its behaviours leave the lists, and the memory goes last.
void SceneSystem::FreeObject(GameObject& go) {
    Transform& t = go.transform();
    // Children added while the destruction callbacks ran were not part of this round: they leave
    // for the scene root and go in the next round, with their own callbacks.
    while (!t.children().empty()) {
        Transform* orphan = t.children().back();
        orphan->SetParent(nullptr, true);
        RequestDestroy(orphan->gameObject());
    }
    // Read after the loop above; an object without a parent is listed in its scene's roots
    // instead.
    if (Transform* parent = t.parent()) {
        auto& siblings = SceneAccess::children(*parent);
        siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
    } else {
        auto& roots = SceneAccess::roots(go.scene());
        roots.erase(std::find(roots.begin(), roots.end(), &t));
    }
    for (const auto& c : go.components()) {
        SceneAccess::Kill(*c);
        if (auto* b = c->AsBehaviour()) Forget(*b);
    }
    SceneAccess::Kill(go);

    auto& objects = SceneAccess::objects(go.scene());
    const std::size_t slot = SceneAccess::sceneSlot(go);
    std::unique_ptr<GameObject> doomed = std::move(objects[slot]);
    // Same swap with the last object as in MoveSubtree; the moved object's slot must be rewritten
    // or its own removal would take out the wrong one.
    if (slot + 1 != objects.size()) {
        objects[slot] = std::move(objects.back());
        SceneAccess::sceneSlot(*objects[slot]) = slot;
    }
    objects.pop_back();
    doomed.reset();
}

void SceneSystem::Shutdown() {
    // Both scenes are emptied in the same rounds, because a callback in one may create objects in
    // the other.
    for (int round = 0; round < 8 && (!active_->objects_.empty() || !persistent_->objects_.empty()); ++round) {
        for (Scene* scene : {active_.get(), persistent_.get()})
            for (Transform* root : std::vector<Transform*>(scene->roots_)) RequestDestroy(root->gameObject());
        ProcessDestroyQueue();
    }
    if (!active_->objects_.empty() || !persistent_->objects_.empty()) {
        Log::Warning("Shutdown: objects kept creating others in OnDestroy; freeing the rest without callbacks");
        for (Scene* scene : {active_.get(), persistent_.get()}) {
            while (!scene->roots_.empty()) {
                GameObject& go = scene->roots_.back()->gameObject();
                std::vector<GameObject*> objects;
                std::vector<Behaviour*> behaviours;
                // Marks the subtree as Dying, so that FreeObject can take it apart; the collected
                // behaviours are not used, as no callbacks run here.
                CollectSubtree(go, objects, behaviours);
                for (std::size_t i = objects.size(); i-- > 0;) FreeObject(*objects[i]);
            }
        }
    }
    // The objects are gone, so entries left in these lists must not be visited again.
    pendingAwake_.clear();
    batchStarts_.clear();
    startQueue_.clear();
    CompactLive();
}

GameObject& SceneSystem::Instantiate(const Template& templ, Transform* parent, Scene* scene) {
    // The parent's scene comes first, then the scene asked for, then the active one.
    Scene& target = parent ? parent->gameObject().scene() : (scene ? *scene : *active_);
    // Lasts until the return, so behaviours are synced after the SetParent below and see the
    // object in its final place.
    BuildScope scope(*this);
    if (!templ) {
        Log::Error("Instantiate: empty template; an empty object stands in for it");
        // The function returns a reference, so an object has to be made even without a template.
        return target.CreateGameObject("Missing template", parent);
    }
    GameObject& result = templ(target, parent);
    // For templates that do not attach their object to the given parent themselves.
    if (parent && result.transform().parent() != parent) result.transform().SetParent(parent, false);
    return result;
}

GameObject* SceneSystem::Find(std::string_view path) const {
    // The active scene wins when both have a match.
    if (GameObject* found = active_->Find(path)) return found;
    return persistent_->Find(path);
}

// ---------------------------------------------------------------- SceneManager

void SceneManager::LoadScene(SceneBuild build, std::string name) {
    detail::CurrentSceneSystem().LoadScene(std::move(build), std::move(name));
}

void SceneManager::ReloadScene() { detail::CurrentSceneSystem().ReloadScene(); }

Scene& SceneManager::GetActiveScene() { return detail::CurrentSceneSystem().activeScene(); }

Scene& SceneManager::persistentScene() { return detail::CurrentSceneSystem().persistentScene(); }

SceneSystem& detail::CurrentSceneSystem() {
    EngineContext* context = EngineContext::current();
    if (!context) {
        Log::Error("No engine is running: make an engine::Engine before using the scene, time or tweens");
        // There is no scene system to refer to and the return type cannot say so, so the program
        // ends here after the log message.
        std::abort();
    }
    return *context->scenes;
}

}  // namespace engine
