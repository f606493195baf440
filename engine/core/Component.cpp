/*
 * Gives a component its owning object before any derived constructor body runs. ConstructComponent
 * opens a scope that puts the owner in a thread-local slot, and the Component base constructor
 * takes it from there.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

#include <cstdlib>

namespace engine {
namespace detail {
namespace {
thread_local GameObject* t_constructingOwner = nullptr;
}  // namespace

ComponentOwnerScope::ComponentOwnerScope(GameObject& owner) : previous_(t_constructingOwner) {
    t_constructingOwner = &owner;
}

ComponentOwnerScope::~ComponentOwnerScope() { t_constructingOwner = previous_; }

GameObject* ComponentOwnerScope::Take() {
    GameObject* owner = t_constructingOwner;
    // Emptying the slot makes one scope serve one component: a second one constructed inside the
    // first without its own scope gets null and aborts.
    t_constructingOwner = nullptr;
    return owner;
}

}  // namespace detail

Component::Component() : gameObject_(detail::ComponentOwnerScope::Take()) {
    if (!gameObject_) {
        Log::Error("A component was constructed outside GameObject::AddComponent; components live on objects");
        std::abort();
    }
}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::name() const { return gameObject_->name(); }

void Component::SetName(std::string name) { gameObject_->SetName(std::move(name)); }

}  // namespace engine
