// Transform: position, rotation and scale of a GameObject, and its place in the hierarchy.
// Every GameObject has exactly one, created with it (it cannot be added or destroyed on its own).
//
// Axes: +X right, +Y up, +Z forward (left-handed); rotations are glm quaternions, Euler angles are in
// degrees (see MathUtil.h). A renderer maps this frame to its clip space (for GL: a left-handed view).
//
// Hierarchy
//   parent(), SetParent(parent, worldPositionStays = true)   null parent = root of the object's scene;
//       a parent in another scene moves the child (and its subtree) to that scene. Parenting to
//       itself or to a descendant is refused with a logged error.
//   root(), childCount(), GetChild(i), IsChildOf(t)
//   GetSiblingIndex(), SetSiblingIndex(i), SetAsFirstSibling(), SetAsLastSibling()  (roots are ordered
//       siblings in their scene). New children go last.
//   Find("A/B")   child path relative to this transform, by name, inactive objects included.
// Local values
//   localPosition(), SetLocalPosition(v), localRotation(), SetLocalRotation(q), localScale(),
//   SetLocalScale(v), localEulerAngles(), SetLocalEulerAngles(degrees), SetLocalPositionAndRotation
// World values
//   position(), SetPosition(v), rotation(), SetRotation(q), eulerAngles(), SetEulerAngles(degrees),
//   lossyScale() (parent's lossy scale times local scale, per axis; exact without rotated non-uniform
//   scale), forward(), right(), up(), SetForward(dir)
//   localToWorldMatrix(), worldToLocalMatrix(), TransformPoint(p), InverseTransformPoint(p),
//   TransformDirection(d), InverseTransformDirection(d), TransformVector(v)
//   Rotate(eulerDegrees, relativeToWorld = false), Translate(v, relativeToWorld = false),
//   LookAt(worldPoint, worldUp)
//
// Subclasses (a UI rect, say) are created with Scene::CreateGameObject<TheirTransform>(...) and may
// override OnHierarchyChanged(), called after the parent of this transform changed, and
// OnTransformChanged(), called whenever its own local position, rotation or scale is set or its parent
// changes (an ancestor's change reaches it only when its world values were up to date).
#pragma once

#include "engine/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string_view>
#include <vector>

namespace engine {

class Transform : public Component {
public:
    Transform();
    ~Transform() override;

    // Hierarchy
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    Transform* Find(std::string_view path) const;

    // Local values
    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    void SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    // World values
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void SetForward(const glm::vec3& direction);

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    glm::vec3 TransformVector(const glm::vec3& v) const;

    void Rotate(const glm::vec3& eulerDegrees, bool relativeToWorld = false);
    void Translate(const glm::vec3& offset, bool relativeToWorld = false);
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});

    // An interface rect (ui/RectTransform.h): set by that subclass, so the layout's walks over the
    // hierarchy tell rects from plain transforms without a dynamic_cast.
    bool isRectTransform() const { return isRectTransform_; }

protected:
    virtual void OnHierarchyChanged() {}
    virtual void OnTransformChanged() {}

    bool isRectTransform_ = false;

private:
    friend class detail::SceneAccess;
    friend class GameObject;

    void Invalidate();
    void UpdateWorld() const;
    std::vector<Transform*>& Siblings() const;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};

    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    mutable bool dirty_ = true;
};

}  // namespace engine
