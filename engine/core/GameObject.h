// GameObject: a named thing in a scene. It owns its Transform and its components; its scene owns it.
// Create one with Scene::CreateGameObject(name, parent), never directly.
//
//   transform(), scene()
//   AddComponent<T>(args...) -> T&   constructs T(args...) on this object. Inside a scene build or a
//       template (see Scene.h) its Awake/OnEnable wait until the build returns; otherwise they run at
//       once when the object is active in the hierarchy (later, on first activation, when it is not).
//   GetComponent<T>()                the first component that is a T, or nullptr
//   GetComponents<T>()               all of them, in the order they were added
//   GetComponentInChildren<T>(includeInactive = false)   this object first, then its descendants
//       depth-first; inactive objects are skipped unless includeInactive
//   GetComponentsInChildren<T>(includeInactive = false)  same order, all of them
//   GetComponentInParent<T>()        this object, then its ancestors
//   SetActive(bool), activeSelf(), activeInHierarchy()   activeInHierarchy = active itself and every
//       ancestor; changes run Awake (first time), OnEnable and OnDisable on the behaviours below
//   layer(), SetLayer(int), SetLayerRecursively(int)     layers are named in LayerMask.h
//   GameObject::Find(path)           the active object at that path in any loaded scene (Scene.h)
//
// Destroying: Object::Destroy(go) — deferred to the end of the frame, children go with it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Behaviour;

class GameObject final : public Object {
public:
    ~GameObject() override;

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
        static_assert(!std::is_base_of_v<Transform, T>,
                      "a GameObject has exactly one Transform; pick its type in Scene::CreateGameObject<T>");
        std::unique_ptr<T> component = detail::ConstructComponent<T>(*this, std::forward<Args>(args)...);
        T& result = *component;
        Attach(std::move(component));
        return result;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        GetComponents(out);
        for (Transform* child : transform_->children())
            child->gameObject().GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    int layer() const { return layer_; }
    void SetLayer(int layer);
    void SetLayerRecursively(int layer);

    static GameObject* Find(std::string_view path);

private:
    friend class detail::SceneAccess;
    GameObject(Scene& scene, std::string name);
    void Attach(std::unique_ptr<Component> component);

    Scene* scene_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::size_t sceneSlot_ = 0;  // index in the scene's object list
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
};

// Component shortcuts (declared in Component.h).
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
