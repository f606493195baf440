/*
 * Keeps an object's components, active flag and layer, and passes lifecycle work on to the scene
 * system. Attach reports new behaviours there, and a changed active flag goes through SceneAccess.
 */
#include "engine/core/GameObject.h"

#include "engine/core/LayerMask.h"
#include "engine/core/detail/SceneAccess.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : Object(std::move(name)), scene_(&scene) {}

GameObject::~GameObject() {
    // Newest first, so the Transform (the first component) goes last.
    while (!components_.empty()) components_.pop_back();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Stored before the scene is told, so the component can already be found on its object while
    // OnBehaviourAdded runs.
    components_.push_back(std::move(component));
    if (auto* behaviour = raw->AsBehaviour()) scene_->system().OnBehaviourAdded(*behaviour);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    detail::SceneAccess::RefreshActivation(*this);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= LayerMask::kMaxLayers) {
        Log::Error("SetLayer: {} is not a layer (0..31); \"{}\" keeps layer {}", layer, name(), layer_);
        return;
    }
    layer_ = layer;
}

void GameObject::SetLayerRecursively(int layer) {
    // Checked before the walk starts, so a bad layer is logged once and the whole subtree keeps
    // its layers.
    if (layer < 0 || layer >= LayerMask::kMaxLayers) {
        SetLayer(layer);  // logs
        return;
    }
    layer_ = layer;
    for (Transform* child : transform_->children()) child->gameObject().SetLayerRecursively(layer);
}

GameObject* GameObject::Find(std::string_view path) { return detail::CurrentSceneSystem().Find(path); }

}  // namespace engine
