// MeshRenderer: one solid primitive drawn at its object (models are built from several, each on
// its own child object or as several renderers on one).
//
//   primitive   Box, Sphere, Cylinder, Capsule, Cone, Plane, Pyramid, Octahedron or Icosahedron
//   color       RGBA, 0..1
//   offset      the primitive's centre in the object's local space
//   rotation    the primitive's turn in the object's local space
//   size        the primitive's bounding box before the turn, in local units: a Box fills it; a
//               Sphere is the ellipsoid inside it; Cylinder, Capsule and Cone stand along local y
//               (height size.y, width size.x, depth size.z; the Cone's tip is at +y, the Capsule's
//               ends are rounded with half its width); a Plane lies in the local xz plane, facing +y;
//               the faceted ones have flat faces: a Pyramid stands on a square base with its apex
//               at +y, an Octahedron has its six points at the centres of the box's faces (a
//               diamond, a crystal), an Icosahedron is a twenty-faced ball (a rough stone)
//   emission    0..1: how much the colour shines by itself. 0 is lit by the scene's lights; 1 shows
//               the colour as it is whatever the light (lava, crystals, lamps, magic)
//   enabled     drawn or not (the object must also be active, and its layer in the camera's mask)
//
//   primitiveMatrix()   object space from the unit primitive (centred, fitting the unit cube)
//   localToWorld()      world space from the unit primitive
//   localBounds()       the axis-aligned box around the turned primitive, in object space
#pragma once

#include "engine/core/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace engine {

enum class PrimitiveKind : std::uint8_t { Box, Sphere, Cylinder, Capsule, Cone, Plane, Pyramid, Octahedron, Icosahedron };

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    glm::vec3 min() const { return center - size * 0.5f; }
    glm::vec3 max() const { return center + size * 0.5f; }
};

class MeshRenderer : public Component {
public:
    PrimitiveKind primitive = PrimitiveKind::Box;
    glm::vec4 color{1.0f};
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 size{1.0f};
    float emission = 0.0f;
    bool enabled = true;

    glm::mat4 primitiveMatrix() const;
    glm::mat4 localToWorld() const;
    Bounds localBounds() const;
};

}  // namespace engine
