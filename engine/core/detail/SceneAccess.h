// Private plumbing of the object layer: the scene system's access to the state of objects, and the
// guard that keeps one failing hook from stopping the loop. Not for game code.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

#include <exception>

namespace engine::detail {

// Runs f; an exception escaping it is logged with the hook's name and the object's name.
template <class F>
void Guarded(const char* what, const Object& object, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("{} of \"{}\" failed: {}", what, object.name(), e.what());
    } catch (...) {
        Log::Error("{} of \"{}\" failed", what, object.name());
    }
}

class SceneAccess {
public:
    static LifeState life(const Object& o) { return o.life_; }
    static void SetLife(Object& o, LifeState s) { o.life_ = s; }
    // Refs to the object die here.
    static void Kill(Object& o) { o.token_->target = nullptr; }

    static GameObject* NewGameObject(Scene& scene, std::string name) { return new GameObject(scene, std::move(name)); }
    static std::vector<std::unique_ptr<Component>>& components(GameObject& go) { return go.components_; }
    static void SetTransform(GameObject& go, Transform* t) { go.transform_ = t; }
    static std::size_t& sceneSlot(GameObject& go) { return go.sceneSlot_; }
    static void SetScene(GameObject& go, Scene& s) { go.scene_ = &s; }
    static void SetActiveInHierarchy(GameObject& go, bool v) { go.activeInHierarchy_ = v; }
    static bool activeSelf(const GameObject& go) { return go.activeSelf_; }

    static std::vector<std::unique_ptr<GameObject>>& objects(Scene& s) { return s.objects_; }
    static std::vector<Transform*>& roots(Scene& s) { return s.roots_; }

    static Transform*& parent(Transform& t) { return t.parent_; }
    static std::vector<Transform*>& children(Transform& t) { return t.children_; }

    // Moves go and its subtree to `target` (ownership and scene pointers; hierarchy links unchanged).
    static void MoveSubtree(GameObject& go, Scene& target);
    // Recomputes activeInHierarchy of go's subtree after its own flag or its parent changed, running
    // Awake/OnEnable/OnDisable where the change calls for them.
    static void RefreshActivation(GameObject& go);
    static void Sync(Behaviour& b) { b.Sync(); }
};

}  // namespace engine::detail
