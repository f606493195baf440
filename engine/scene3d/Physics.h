// Colliders and physics queries: boxes that rays and swept spheres hit, by layer.
//
// BoxCollider (component): a box in its object's local space.
//   center, size   local centre and full size of the box (size >= 0 on each axis)
//   enabled        a disabled collider, or one on an object inactive in the hierarchy, is never hit
//   worldBox()     the box in world space: centre, three unit axes and half extents (the object's
//                  rotation and lossy scale applied; a negative scale only mirrors the box)
//
// Physics (static queries over every live collider of the running engine; none without one):
//   Raycast(ray, maxDistance, layerMask, hit&) -> bool
//       the nearest collider whose object's layer is in `layerMask` that the ray enters within
//       `maxDistance`. A ray that starts inside a box does not hit that box (as with solid bodies,
//       a query from inside sees the way out, not a wall). The ray's direction need not be unit
//       length: distances are measured along the normalised direction. A zero direction hits nothing.
//   SphereCast(origin, radius, direction, maxDistance, layerMask, hit&) -> bool
//       the nearest collider that a sphere of `radius`, swept from `origin` along `direction`, touches
//       within `maxDistance`. Boxes the sphere already overlaps at the origin are not hit.
//   RaycastHit: collider, point (world), distance (along the direction), normal (unit, world, facing
//       the caller: the box face the ray enters, or from the touched point towards the sphere's
//       centre).
//   A negative or NaN maxDistance, or a negative radius, hits nothing.
//
// Main thread only, like every component.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/scene3d/Ray.h"

#include <glm/vec3.hpp>

namespace engine {

struct WorldBox {
    glm::vec3 center{0.0f};
    glm::vec3 axis[3]{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    glm::vec3 halfExtents{0.5f};
};

class BoxCollider : public Component {
public:
    BoxCollider();
    ~BoxCollider() override;

    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    bool enabled = true;

    WorldBox worldBox() const;
    // Enabled, and its object active in the hierarchy.
    bool isLive() const;
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
    glm::vec3 normal{0.0f};
};

class Physics {
public:
    static bool Raycast(const Ray& ray, float maxDistance, LayerMask layerMask, RaycastHit& hit);
    static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                           LayerMask layerMask, RaycastHit& hit);
};

}  // namespace engine
