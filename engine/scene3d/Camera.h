// Camera: a view of the 3D scene, drawn by the renderer and used for screen conversions.
//
// Settings (public, as a scene sets them):
//   clearFlags         Skybox (the sky behind everything) or SolidColor (backgroundColor)
//   backgroundColor    RGBA, 0..1
//   skyTopColor, skyHorizonColor, skyGroundColor   the sky of a Skybox clear: a vertical gradient
//                      from the horizon up to the zenith and down to the nadir (RGB, alpha unused)
//   fog                distance fog on what the camera draws (meshes and particles; not the sky):
//                      nothing before fogStartDistance, all fogColor from fogEndDistance on (world
//                      units from the camera, linear in between). Off by default.
//   cullingMask        int bit mask over the layers (LayerMask.h); bit n draws layer n. -1 (every
//                      bit) by default. Plain int arithmetic on it is fine: (1 << 31) is bit 31.
//   fieldOfView        vertical, degrees (60)
//   nearClipPlane, farClipPlane   0.3 and 1000 world units
//   isMainCamera       tagged as the scene's main camera
//   depth              cameras draw in rising depth
//
//   Camera::main()     the first enabled, active camera tagged isMainCamera; else the first enabled,
//                      active camera; nullptr without one (cameras of the running engine, in the order
//                      they were enabled). allCameras(): every enabled, active camera in that order.
//   DrawsLayer(layer)  whether cullingMask has the layer's bit
//   SetDrawsLayer(layer, draw)   sets or clears that bit, leaving the others; an index outside 0..31
//                      changes nothing
//   pixelWidth(), pixelHeight(), aspect()   the backend's screen size (headless: 1920x1080 unless
//                      set), width / height
//
// Frames: the engine is left-handed and y-up: +X right, +Y up, +Z forward (Transform.h); the camera
// looks along its transform's forward with its up as the screen's up.
//   worldToCameraMatrix()   world -> camera space, in the same left-handed frame (+Z into the screen;
//                           a point's z there is its depth in front of the camera). No mirror.
//   projectionMatrix()      camera space -> clip space, left-handed, depth mapped to [-1, 1] as GL
//                           expects (glm::perspectiveLH_NO); clip w = depth.
//   viewProjectionMatrix()  both
// Screen points are pixels with the origin at the bottom-left corner of the screen, x right, y up;
// z is the depth in world units in front of the camera. Viewport points are the same with the
// screen mapped to 0..1. Window pointer positions (Backend input: top-left origin, y down) turn into
// screen points with PointerToScreenPoint. A point behind the camera gets a negative z (and mirrored
// x and y), as the projection gives.
//   WorldToScreenPoint(p), WorldToViewportPoint(p)
//   ScreenToWorldPoint(s), ViewportToWorldPoint(v)     the point at depth s.z / v.z
//   ScreenToViewportPoint(s), ViewportToScreenPoint(v)
//   ScreenPointToRay(s), ViewportPointToRay(v)         from the near plane through the point,
//                                                      direction of unit length
//   PointerToScreenPoint(windowPos)                    (x, height - y, 0)
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/scene3d/Ray.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class Camera : public Behaviour {
public:
    enum class ClearFlags : std::uint8_t { Skybox, SolidColor };

    ClearFlags clearFlags = ClearFlags::Skybox;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    glm::vec4 skyTopColor{0.27f, 0.50f, 0.86f, 1.0f};
    glm::vec4 skyHorizonColor{0.80f, 0.89f, 0.97f, 1.0f};
    glm::vec4 skyGroundColor{0.58f, 0.62f, 0.64f, 1.0f};
    bool fog = false;
    glm::vec4 fogColor{0.80f, 0.89f, 0.97f, 1.0f};
    float fogStartDistance = 20.0f;
    float fogEndDistance = 60.0f;
    int cullingMask = -1;
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool isMainCamera = false;
    int depth = 0;

    static Camera* main();
    static std::vector<Camera*> allCameras();

    bool DrawsLayer(int layer) const {
        return layer >= 0 && layer < 32 && (static_cast<std::uint32_t>(cullingMask) & (1u << layer)) != 0;
    }
    void SetDrawsLayer(int layer, bool draw) {
        if (layer < 0 || layer >= 32) return;
        const std::uint32_t bit = 1u << layer;
        const std::uint32_t mask = static_cast<std::uint32_t>(cullingMask);
        cullingMask = static_cast<int>(draw ? (mask | bit) : (mask & ~bit));
    }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    Ray ViewportPointToRay(const glm::vec3& viewport) const;
    Ray ScreenPointToRay(const glm::vec3& screen) const;
    glm::vec3 PointerToScreenPoint(const glm::vec2& windowPosition) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float TanHalfFov() const;
};

}  // namespace engine
