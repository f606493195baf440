/*
 * Keeps the transform tree and turns local position, rotation and scale into world values on
 * demand. Setters store a local value and call Invalidate, which marks the subtree dirty; world
 * getters go through UpdateWorld, which refreshes stale ancestors first and then caches. World
 * setters convert their argument through the parent's world values and hand it to the local
 * setters, so local values remain the source of truth.
 */
#include "engine/core/Transform.h"

#include "engine/core/MathUtil.h"
#include "engine/core/detail/SceneAccess.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

Transform::Transform() = default;
Transform::~Transform() = default;

// ---- hierarchy ----

std::vector<Transform*>& Transform::Siblings() const {
    // Roots have no parent list, so their order lives in the scene. The choice follows parent_, so
    // fetch the list again after changing it.
    return parent_ ? parent_->children_ : detail::SceneAccess::roots(gameObject().scene());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts the transform itself, so this one test also refuses self-parenting.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("SetParent: \"{}\" cannot become a child of itself or of its own descendant \"{}\"", name(),
                   newParent->name());
        return;
    }
    // Read before parent_ changes; afterwards these would be computed from the new parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    // Must run while parent_ still names the old parent, or the search would look in the wrong
    // list.
    std::vector<Transform*>& oldSiblings = Siblings();
    oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
    parent_ = newParent;
    GameObject& go = gameObject();
    // A null parent keeps the object's current scene, so detaching never moves it to another.
    Scene& target = newParent ? newParent->gameObject().scene() : go.scene();
    if (&target != &go.scene()) detail::SceneAccess::MoveSubtree(go, target);
    Siblings().push_back(this);
    Invalidate();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        glm::vec3 local = worldScale;
        if (parent_) {
            const glm::vec3 ps = parent_->lossyScale();
            // Parent scale 2 and world scale 3 give local 1.5. An axis where the parent's scale is
            // 0 cannot be divided and keeps its local value.
            for (int i = 0; i < 3; ++i) local[i] = ps[i] != 0.0f ? worldScale[i] / ps[i] : localScale_[i];
        }
        SetLocalScale(local);
    }
    detail::SceneAccess::RefreshActivation(go);
    OnHierarchyChanged();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>& siblings = Siblings();
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>& siblings = Siblings();
    const int count = static_cast<int>(siblings.size());
    // The list holds at least this transform, so the upper bound is never below 0. An index out of
    // range lands on the nearest end.
    const int target = std::clamp(index, 0, count - 1);
    const int current = GetSiblingIndex();
    if (current == target) return;
    auto from = siblings.begin() + current;
    auto to = siblings.begin() + target;
    // Both rotations shift only the siblings in between. In [A, B, C, D], moving A to 2 gives [B,
    // C, A, D]; moving D to 1 gives [A, D, B, C].
    if (current < target)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(Siblings().size()) - 1); }

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    bool any = false;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/A//B/" equals "A/B".
        if (part.empty()) continue;
        any = true;
        const Transform* next = nullptr;
        // The first child with the name wins, with no backtracking: if two children are named A
        // and only the second holds B, "A/B" yields null.
        for (const Transform* child : current->children_) {
            if (child->gameObject().name() == part) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    // A path with no names, such as "" or "/", gives null rather than this transform.
    return any ? const_cast<Transform*>(current) : nullptr;
}

// ---- local values ----

void Transform::Invalidate() {
    // Called ahead of the dirty check so that every local set notifies, even several in a row.
    // World values read in an override may still be the cached ones from before the change.
    OnTransformChanged();
    // Holds because UpdateWorld cleans the parent before the child, so a clean transform never
    // sits below a dirty one.
    if (dirty_) return;  // a dirty transform's descendants are dirty already
    dirty_ = true;
    for (Transform* child : children_) child->Invalidate();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    Invalidate();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    // Normalized because mat4_cast expects a unit quaternion.
    localRotation_ = glm::normalize(q);
    Invalidate();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    Invalidate();
}

glm::vec3 Transform::localEulerAngles() const { return EulerAngles(localRotation_); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Euler(degrees)); }

// Sets both with a single Invalidate, so OnTransformChanged runs once instead of twice.
void Transform::SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    Invalidate();
}

// ---- world values ----

void Transform::UpdateWorld() const {
    if (!dirty_) return;
    // Scale applies first, then rotation, then translation: with scale 2 and position 5 on an
    // unrotated axis, local 1 maps to 7.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_);
    local = glm::scale(local, localScale_);
    if (parent_) {
        parent_->UpdateWorld();
        world_ = parent_->world_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    dirty_ = false;
}

// The reference points at the cache, which a later update overwrites; copy it to keep the value.
const glm::mat4& Transform::localToWorldMatrix() const {
    UpdateWorld();
    return world_;
}

// Inverted anew on each call. It needs a nonzero scale on every axis up the chain.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    UpdateWorld();
    return glm::vec3(world_[3]);
}

void Transform::SetPosition(const glm::vec3& p) {
    if (parent_)
        SetLocalPosition(glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.0f)));
    else
        SetLocalPosition(p);
}

glm::quat Transform::rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    if (parent_)
        SetLocalRotation(glm::inverse(parent_->rotation()) * q);
    else
        SetLocalRotation(q);
}

glm::vec3 Transform::eulerAngles() const { return EulerAngles(rotation()); }

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }

glm::vec3 Transform::lossyScale() const {
    UpdateWorld();
    return worldScale_;
}

glm::vec3 Transform::forward() const { return rotation() * kForward; }
glm::vec3 Transform::right() const { return rotation() * kRight; }
glm::vec3 Transform::up() const { return rotation() * kUp; }

void Transform::SetForward(const glm::vec3& direction) { SetRotation(LookRotation(direction, kUp)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }

// With w = 0 the translation drops out but scale stays, unlike TransformDirection. For an
// unrotated transform at x = 5 with scale 2, (1, 0, 0) becomes 7 along x as a point, 2 as a vector
// and 1 as a direction.
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool relativeToWorld) {
    const glm::quat q = Euler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the transform's own.
    if (relativeToWorld)
        SetRotation(q * rotation());
    else
        SetLocalRotation(localRotation_ * q);
}

void Transform::Translate(const glm::vec3& offset, bool relativeToWorld) {
    // The own-axes offset is rotated but not scaled, so its length is in world units whatever the
    // scale.
    SetPosition(position() + (relativeToWorld ? offset : TransformDirection(offset)));
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    SetRotation(LookRotation(worldPoint - position(), worldUp));
}

}  // namespace engine
