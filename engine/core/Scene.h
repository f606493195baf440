// Scenes, scene loading, destruction and searches.
//
// Scene: owns every GameObject in it (roots and their children).
//   CreateGameObject(name, parent = nullptr) -> GameObject&   (with a parent, the object goes to the
//       parent's scene). CreateGameObject<RectLike>(...) picks a Transform subclass for the object.
//   Find("Canvas/Hud/BossButton")   path from a root, every object on it active; a single name
//       ("BossButton") matches the first active object of that name anywhere, depth-first from the
//       roots. FindIncludingInactive: the same over inactive objects too.
//   Instantiate(template, parent)   runs the template under build batching (below), returns its root
//   GetRootGameObjects(), rootTransforms(), objectCount(), name()
//
// Two scenes are loaded at any time: the active scene, rebuilt by every load, and the persistent
// scene "DontDestroyOnLoad", holding the roots marked to survive loads.
//
// SceneManager (static front over the current engine):
//   LoadScene(build, name = "Main")  requests a load: at the end of the frame every object of the
//       active scene is destroyed (OnDisable, then OnDestroy, then freed), then `build` runs to create
//       the new scene's objects. Outside a frame (before the loop starts) the load happens at once.
//   ReloadScene()                    the same with the last build function
//   GetActiveScene(), persistentScene()
//
// Build batching: while a scene build or a template runs, Awake and OnEnable of the components it
// adds wait until the build returns; then they run in the order the components were added. So a
// build may add a component and then set its fields, and Awake sees them. Builds nest: a template
// instantiated inside a build wakes with the outer build. Start always comes later, in the loop.
//
// Object statics (usable unqualified inside components):
//   Destroy(GameObject&) / Destroy(Component&)   deferred to the end of the frame. Until then the
//       object is alive in every respect (it still updates this frame). At the end of the frame the
//       whole subtree goes: OnDisable of every running behaviour (parents before children), then
//       OnDestroy of every behaviour that woke, then Refs die and memory is freed. Destroy twice is
//       harmless; a Transform cannot be destroyed on its own (logged). Objects destroyed by a callback
//       of the destruction step go in a further round of the same step.
//   Instantiate(template, parent)  in the parent's scene, or the active scene without a parent
//   DontDestroyOnLoad(root)        moves a root object (and its subtree) to the persistent scene;
//       refused with a warning for an object that has a parent
//   FindObjectOfType<T>(includeInactive = false)   first component that is a T in the active scene,
//       then in the persistent scene (roots in order, depth-first); inactive objects only on request
//   FindObjectsOfType<T>(includeInactive = false)  all of them in the same order
#pragma once

#include "engine/core/GameObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;             // engine/runtime/Engine.h
struct EngineContext;     // engine/core/EngineContext.h
class RoutineScheduler;   // engine/core/Routine.h
class SceneSystem;

using SceneBuild = std::function<void(Scene&)>;

class Scene {
public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    bool isPersistent() const { return persistent_; }
    SceneSystem& system() const { return *system_; }
    // How many times a build has filled this scene (1 after the first load).
    int loadCount() const { return loadCount_; }

    template <class TTransform = Transform>
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr) {
        static_assert(std::is_base_of_v<Transform, TTransform>, "the transform type must derive from Transform");
        return CreateImpl(std::move(name), parent, [](GameObject& owner) -> std::unique_ptr<Transform> {
            return detail::ConstructComponent<TTransform>(owner);
        });
    }

    GameObject* Find(std::string_view path) const;
    GameObject* FindIncludingInactive(std::string_view path) const;
    GameObject& Instantiate(const Template& templ, Transform* parent = nullptr);

    const std::vector<Transform*>& rootTransforms() const { return roots_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    std::size_t objectCount() const { return objects_.size(); }

private:
    friend class SceneSystem;
    friend class detail::SceneAccess;
    using MakeTransform = std::unique_ptr<Transform> (*)(GameObject&);

    Scene(SceneSystem& system, std::string name, bool persistent);
    GameObject& CreateImpl(std::string name, Transform* parent, MakeTransform make);
    GameObject* FindImpl(std::string_view path, bool includeInactive) const;

    SceneSystem* system_;
    std::string name_;
    bool persistent_;
    int loadCount_ = 0;
    std::vector<std::unique_ptr<GameObject>> objects_;  // ownership, in no particular order
    std::vector<Transform*> roots_;                     // root objects in sibling order
};

// The engine's scene state and lifecycle driver. Game code uses it through the fronts above; the
// engine loop calls the phase functions.
class SceneSystem {
public:
    explicit SceneSystem(EngineContext& context);
    ~SceneSystem();
    SceneSystem(const SceneSystem&) = delete;
    SceneSystem& operator=(const SceneSystem&) = delete;

    // The engine that runs this scene system (engine/runtime/Engine.h), and what the parts below
    // runtime/ see of it.
    Engine& engine() const;
    EngineContext& context() const { return *context_; }
    RoutineScheduler& routines() const;
    Scene& activeScene() const { return *active_; }
    Scene& persistentScene() const { return *persistent_; }

    void LoadScene(SceneBuild build, std::string name = "Main");
    void ReloadScene();
    bool loadRequested() const { return loadRequested_; }

    GameObject& Instantiate(const Template& templ, Transform* parent, Scene* scene = nullptr);
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DontDestroyOnLoad(GameObject& root);
    GameObject* Find(std::string_view path) const;

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        VisitObjects(includeInactive, [&](GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        VisitObjects(includeInactive, [&](GameObject& go) {
            go.GetComponents(out);
            return true;
        });
    }

    // Calls f(GameObject&) over the active scene, then the persistent one, depth-first; stops when f
    // returns false.
    template <class F>
    void VisitObjects(bool includeInactive, F&& f) const {
        for (const Scene* scene : {active_.get(), persistent_.get()})
            for (std::size_t i = 0; i < scene->roots_.size(); ++i)
                if (!Visit(*scene->roots_[i], includeInactive, f)) return;
    }

    std::size_t runningBehaviourCount() const { return live_.size() - liveHoles_; }
    bool inBuild() const { return !batchStarts_.empty(); }

    // Batches Awake/OnEnable of the components added while it lives (see above).
    class BuildScope {
    public:
        explicit BuildScope(SceneSystem& system);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        SceneSystem& system_;
    };

    // Phases of the player loop.
    void StartPhase();
    void FixedUpdatePhase();
    void UpdatePhase();
    void LateUpdatePhase();
    void EndOfFrame();
    // Destroys every object of both scenes (OnDisable, OnDestroy); the engine calls it when it stops.
    void Shutdown();

private:
    friend class detail::SceneAccess;
    friend class Behaviour;
    friend class GameObject;

    template <class F>
    static bool Visit(Transform& t, bool includeInactive, F& f) {
        GameObject& go = t.gameObject();
        if (!includeInactive && !go.activeInHierarchy()) return true;
        if (!f(go)) return false;
        for (std::size_t i = 0; i < t.children().size(); ++i)
            if (!Visit(*t.children()[i], includeInactive, f)) return false;
        return true;
    }

    void BeginBatch();
    void EndBatch();
    void OnBehaviourAdded(Behaviour& b);
    void SetRunning(Behaviour& b, bool running);
    void QueueStart(Behaviour& b);
    void Forget(Behaviour& b);  // drops every reference the loop holds to it
    void RequestDestroy(Object& object);
    void ProcessDestroyQueue();
    void DestroyRound(std::vector<detail::LifeToken*>& batch);
    void FreeObject(GameObject& go);
    void DoLoad(SceneBuild build, std::string name);
    void CompactLive();
    // The behaviours of one phase (holes are null), in the order they started running.
    struct PhaseList {
        std::vector<Behaviour*> items;
        std::size_t holes = 0;
    };
    void Link(int phase, Behaviour& b);
    void Unlink(int phase, Behaviour& b);
    void UnlinkAll(Behaviour& b);
    void RunPhase(int phase, const char* what, void (Behaviour::*hook)());

    EngineContext* context_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;

    std::vector<Behaviour*> live_;  // running behaviours (holes are null)
    std::size_t liveHoles_ = 0;
    PhaseList phases_[3];  // FixedUpdate, Update, LateUpdate
    std::vector<Behaviour*> startQueue_;
    std::vector<Behaviour*> pendingAwake_;
    std::vector<std::size_t> batchStarts_;
    std::vector<Behaviour*> activationScratch_;

    std::vector<detail::LifeToken*> destroyQueue_;
    std::vector<detail::LifeToken*> destroyBatch_;
    std::vector<GameObject*> dyingObjects_;
    std::vector<Component*> dyingComponents_;
    std::vector<Behaviour*> dyingBehaviours_;
    bool destroying_ = false;

    SceneBuild currentBuild_;
    SceneBuild pendingBuild_;
    std::string pendingName_;
    bool loadRequested_ = false;
};

struct SceneManager {
    static void LoadScene(SceneBuild build, std::string name = "Main");
    static void ReloadScene();
    static Scene& GetActiveScene();
    static Scene& persistentScene();
};

namespace detail {
// The scene system of the running engine (aborts with a message when no engine runs).
SceneSystem& CurrentSceneSystem();
}  // namespace detail

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    return detail::CurrentSceneSystem().FindObjectOfType<T>(includeInactive);
}

template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    detail::CurrentSceneSystem().FindObjectsOfType<T>(out, includeInactive);
    return out;
}

}  // namespace engine
