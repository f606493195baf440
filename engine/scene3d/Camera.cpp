/*
 * Tracks the enabled cameras of each engine and converts points between world, viewport and screen
 * space. A camera joins its engine's list in OnEnable and leaves it in OnDisable, while the static
 * lookups read the current engine's list. Conversions between world and screen pass through
 * viewport space, where 0 to 1 spans the view and z carries the depth along the camera's forward
 * axis in world units.
 */
#include "engine/scene3d/Camera.h"

#include "engine/core/EngineContext.h"
#include "engine/platform/Backend.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The enabled cameras of one engine, in the order they were enabled (kept in the engine).
struct EnabledCameras {
    std::vector<Camera*> cameras;
};

// Reached through the camera's own scene, not EngineContext::current(), so a camera is listed with
// the engine that holds it.
std::vector<Camera*>& EnabledIn(const Camera& camera) {
    return camera.gameObject().scene().system().context().registries.Get<EnabledCameras>().cameras;
}

// The running engine's, or none.
const std::vector<Camera*>& Enabled() {
    // Static, so the returned reference stays valid when there is no engine or list.
    static const std::vector<Camera*> none;
    EngineContext* engine = EngineContext::current();
    if (!engine) return none;
    const EnabledCameras* found = engine->registries.Find<EnabledCameras>();
    return found ? found->cameras : none;
}

glm::ivec2 ScreenSize() {
    EngineContext* engine = EngineContext::current();
    const glm::ivec2 size = engine ? engine->backend->screenSize() : glm::ivec2(1920, 1080);
    // At least 1 each way, because aspect() and ScreenToViewportPoint divide by these.
    return {std::max(size.x, 1), std::max(size.y, 1)};
}

}  // namespace

Camera* Camera::main() {
    Camera* first = nullptr;
    // The earliest enabled camera with the flag wins; without one, the earliest enabled camera, or
    // null if the list is empty.
    for (Camera* camera : Enabled()) {
        if (camera->isMainCamera) return camera;
        if (first == nullptr) first = camera;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() { return Enabled(); }

void Camera::OnEnable() { EnabledIn(*this).push_back(this); }

void Camera::OnDisable() { std::erase(EnabledIn(*this), this); }

int Camera::pixelWidth() const { return ScreenSize().x; }
int Camera::pixelHeight() const { return ScreenSize().y; }

float Camera::aspect() const {
    const glm::ivec2 size = ScreenSize();
    return static_cast<float>(size.x) / static_cast<float>(size.y);
}

float Camera::TanHalfFov() const {
    // Keeps the half angle above 0 and below 90 degrees, so the tangent stays finite and can be
    // divided by.
    const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    return std::tan(glm::radians(fov) * 0.5f);
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // Inverts rotation and translation only, leaving scale out. An unrotated camera at (0, 0, -10)
    // gets t = (0, 0, 10), putting the world origin at depth 10.
    const glm::mat3 r = glm::mat3_cast(glm::normalize(transform().rotation()));
    const glm::mat3 rt = glm::transpose(r);
    const glm::vec3 t = -(rt * transform().position());
    glm::mat4 view(rt);
    view[3] = glm::vec4(t, 1.0f);
    return view;
}

glm::mat4 Camera::projectionMatrix() const {
    const float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Far must exceed near, or the projection would divide by zero.
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(glm::radians(fov), aspect(), nearPlane, farPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec3 local = glm::inverse(glm::normalize(transform().rotation())) * (world - transform().position());
    const float depth = local.z;
    // Avoids dividing by zero on the camera's own plane. Behind the camera the negative depth
    // mirrors x and y, so check the returned z.
    const float w = std::abs(depth) > 1e-12f ? depth : (depth < 0.0f ? -1e-12f : 1e-12f);
    const float tanHalf = TanHalfFov();
    const float ndcX = local.x / (w * tanHalf * aspect());
    const float ndcY = local.y / (w * tanHalf);
    return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, depth};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    const float tanHalf = TanHalfFov();
    const float depth = viewport.z;
    // Inverse of WorldToViewportPoint: with a 90 degree field and aspect 2, (1, 0.5, 10) gives
    // local (20, 0, 10).
    const glm::vec3 local{(viewport.x * 2.0f - 1.0f) * depth * tanHalf * aspect(), (viewport.y * 2.0f - 1.0f) * depth * tanHalf,
                          depth};
    return transform().position() + glm::normalize(transform().rotation()) * local;
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
    const glm::ivec2 size = ScreenSize();
    return {screen.x / static_cast<float>(size.x), screen.y / static_cast<float>(size.y), screen.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
    const glm::ivec2 size = ScreenSize();
    return {viewport.x * static_cast<float>(size.x), viewport.y * static_cast<float>(size.y), viewport.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // The caller's z is ignored. A positive depth is needed, since at 0 the point is the camera
    // position and the ray has no direction.
    const glm::vec3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearPlane});
    return {onNear, glm::normalize(onNear - transform().position())};
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

glm::vec3 Camera::PointerToScreenPoint(const glm::vec2& windowPosition) const {
    // Flips y: at height 1080, 100 becomes 980.
    return {windowPosition.x, static_cast<float>(ScreenSize().y) - windowPosition.y, 0.0f};
}

}  // namespace engine
