/*
 * Works out where a primitive sits: the matrix that takes the unit primitive to its offset, turn
 * and size, and the axis-aligned box around it in object space.
 */
#include "engine/scene3d/MeshRenderer.h"

#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace engine {

glm::mat4 MeshRenderer::primitiveMatrix() const {
    glm::vec3 s = size;
    if (primitive == PrimitiveKind::Plane) s.y = 1.0f;  // flat: its thickness is not a size
    return glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), s);
}

glm::mat4 MeshRenderer::localToWorld() const { return transform().localToWorldMatrix() * primitiveMatrix(); }

Bounds MeshRenderer::localBounds() const {
    glm::vec3 half = size * 0.5f;
    if (primitive == PrimitiveKind::Plane) half.y = 0.0f;
    const glm::mat3 r = glm::mat3_cast(glm::normalize(rotation));
    glm::vec3 extent{0.0f};
    // Column-major: r[col][row]. Half sizes (1, 0.5, 0.5) turned 90 degrees about z give (0.5, 1,
    // 0.5).
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) extent[row] += std::abs(r[col][row]) * half[col];
    return {offset, extent * 2.0f};
}

}  // namespace engine
