// Rotation helpers in the engine's frame: +X right, +Y up, +Z forward (left-handed, as the game's
// data is written). A positive turn about +Y turns forward (+Z) towards right (+X).
//
//   Euler(degrees)         quaternion of Euler angles in degrees, applied Z first, then X, then Y
//                          (roll, pitch, yaw), so Euler({0, 180, 0}) faces backwards.
//   EulerAngles(q)         the same angles back, each in [0, 360).
//   LookRotation(fwd, up)  rotation whose forward is `fwd` and whose up leans towards `up`.
//   NormalizeAngle(deg)    degrees in [0, 360).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine {

inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};

glm::quat Euler(glm::vec3 degrees);
inline glm::quat Euler(float x, float y, float z) { return Euler(glm::vec3(x, y, z)); }
glm::vec3 EulerAngles(const glm::quat& rotation);
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = kUp);
float NormalizeAngle(float degrees);

}  // namespace engine
