// The four corners of a camera's near clipping plane (slightly enlarged) for a camera standing at a
// given point, in world space. The orbit camera casts its view-blocking rays toward them.
#pragma once

#include <glm/vec3.hpp>

struct ClipPlanePoints {
    glm::vec3 UpperLeft{0.0f};
    glm::vec3 UpperRight{0.0f};
    glm::vec3 LowerLeft{0.0f};
    glm::vec3 LowerRight{0.0f};
};
