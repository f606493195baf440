// Component: a part attached to one GameObject (created only by GameObject::AddComponent, or by the
// scene for the Transform). Its name is its object's name.
//
//   gameObject(), transform()          the object it belongs to and that object's Transform
//   GetComponent<T>() and friends       shortcuts to the same calls on gameObject() (GameObject.h)
//
// gameObject() is already valid inside the component's constructor.
#pragma once

#include "engine/core/Object.h"

#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Behaviour;

class Component : public Object {
public:
    ~Component() override;

    // This component as a Behaviour, or nullptr: the scene asks it on every activation change, where
    // a dynamic_cast per component cost more than the change itself.
    virtual Behaviour* AsBehaviour() { return nullptr; }

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;

    const std::string& name() const override;
    void SetName(std::string name) override;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

protected:
    Component();

private:
    GameObject* gameObject_;
};

namespace detail {

// The object whose component is being constructed right now (read once by Component's constructor).
class ComponentOwnerScope {
public:
    explicit ComponentOwnerScope(GameObject& owner);
    ~ComponentOwnerScope();
    ComponentOwnerScope(const ComponentOwnerScope&) = delete;
    ComponentOwnerScope& operator=(const ComponentOwnerScope&) = delete;
    static GameObject* Take();

private:
    GameObject* previous_;
};

template <class T, class... Args>
std::unique_ptr<T> ConstructComponent(GameObject& owner, Args&&... args) {
    ComponentOwnerScope scope(owner);
    return std::unique_ptr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace detail
}  // namespace engine
