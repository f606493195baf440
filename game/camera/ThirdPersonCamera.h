// The battlefield's orbit camera (on the scene's camera object, next to its engine Camera). It
// follows a target from behind and above, orbits it by a yaw angle (mouseX) and a pitch angle
// (mouseY), eases its distance toward the wanted zoom (defaultDistance) and pulls in when geometry
// on `cullingLayer` lies between the orbit centre and the camera. All of it happens in the physics
// step, with the step length as the time delta; nothing happens until the controller sets a target
// (SetMainTarget), which also creates the orbit object "targetLookAt".
//
// One physics step (CameraMovementTPS, with the target and the orbit object set), dt = the step:
//   distance eases toward defaultDistance (lerp by smoothFollow x dt), cullingDistance toward the
//   new distance (lerp by dt); the viewing direction is forward x (orbit forward) + rightOffset x
//   (orbit right), normalised, from the orbit object's rotation of the previous step; the pivot is
//   the followed transform raised by offSetPlayerPivot, the orbit centre current_cPos the pivot
//   raised by currentHeight. When cullEnabled, four rays from the orbit centre toward the corners of
//   the near plane at the wanted camera position, limited to `distance`, pull `distance` in to the
//   nearest hit (never beyond defaultDistance). The orbit object moves to the orbit centre and
//   turns toward Euler (mouseY, mouseX, 0) by smoothCameraRotation x dt; the camera stands at the
//   orbit centre + direction x distance and looks at a point 2 units ahead of the orbit centre,
//   shifted sideways by as much as the camera is (so rightOffset moves the view, not its aim).
//   Ceiling check: a sphere of checkHeightRadius cast up from the pivot over cullingHeight + 0.2
//   refines cullingHeight, which is only reported: the orbit centre always stays at `height`, so a
//   low ceiling never changes the framing of the fighters.
//
// Input: RotateCamera(x, y) adds xMouseSensitivity x x degrees of yaw and takes yMouseSensitivity
// x y degrees of pitch (y up is positive: dragging up lowers the camera); AbsRotateCamera without
// the sensitivities. Pitch stops at [yMinLimit, yMaxLimit]; yaw wraps past +-360 (ClampAngle).
// cameraDistance() reads the zoom; SetCameraDistance stores it clamped to [minDistance, maxDistance].
//
// The orbit object reuses itself: Init called again (the camera's own start-up after the controller
// set the target, or a new main target) keeps the one object, and it goes with the camera.
#pragma once

#include "camera/ClipPlanePoints.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Object.h"
#include "engine/scene3d/Physics.h"
#include "engine/scene3d/Ray.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {
class Camera;
class Transform;
}  // namespace engine

class ThirdPersonCamera : public engine::Behaviour {
public:
    // The camera's motion and its culling rays only serve the picture.
    ThirdPersonCamera() { ServesPresentationOnly(); }
    // The rendering camera: the Camera on the same object unless set otherwise.
    engine::Camera* cameraComponent() const;
    void SetCameraComponent(engine::Camera* camera);
    // The one orbit camera of the scene, found on first use (nullptr without one).
    static ThirdPersonCamera* instance();

    engine::Ref<engine::Transform> target;          // the main target; set by the controller
    float smoothCameraRotation = 12;                // per second
    engine::LayerMask cullingLayer{1};              // layers that block the view ("Default")
    float rightOffset = 0;
    float maxDistance = 7;
    float minDistance = 0.5f;
    float defaultDistance = 2.5f;                   // the wanted distance (the zoom)
    float height = 1.4f;                            // orbit centre above the pivot
    float smoothFollow = 10;                        // per second
    float xMouseSensitivity = 3;                    // yaw degrees per input unit
    float yMouseSensitivity = 3;                    // pitch degrees per input unit
    float yMinLimit = -40, yMaxLimit = 80;
    float xMinLimit = -360, xMaxLimit = 360;
    float viewDistance = 2.5f;                      // the distance of the last step (output)
    float offSetPlayerPivot = 0;                    // pivot above the target's origin
    engine::Ref<engine::Transform> currentTarget;   // the transform followed now
    glm::vec2 movementSpeed{0.0f};                  // last rotation input (x, -y); cleared every step
    engine::Ref<engine::Transform> targetLookAt;    // the orbit object, made by Init
    glm::vec3 currentTargetPos{0.0f};               // the pivot of the last step
    glm::vec3 current_cPos{0.0f};                   // the orbit centre of the last step
    float distance = 5;                             // current camera distance
    float mouseY = 0;                               // pitch, degrees
    float mouseX = 0;                               // yaw, degrees
    float currentHeight = 0;
    float cullingDistance = 0;
    float checkHeightRadius = 0.4f;
    float clipPlaneMargin = 0;                      // 0.1 = corners 10 % further out
    float forward = -1;                             // -1: the camera behind the orbit centre
    float cullingHeight = 0.2f;
    bool cullEnabled = true;

    float cameraDistance() const { return defaultDistance; }
    void SetCameraDistance(float value);
    float rotateX() const { return mouseX; }
    float rotateY() const { return mouseY; }

    void Init();
    void SetTarget(engine::Transform* newTarget);
    void SetMainTarget(engine::Transform* newTarget);
    void RotateCamera(float x, float y);
    void AbsRotateCamera(float x, float y);
    // Wraps into [-360, 360], then clamps to [min, max].
    static float ClampAngle(float angle, float min, float max);
    // The near-plane corners of `camera` as if it stood at `pos`, using its field of view, aspect,
    // near distance and its current axes; clipPlaneMargin 0.1 pushes them 10 % further out.
    static ClipPlanePoints NearClipPlanePoints(const engine::Camera& camera, const glm::vec3& pos, float clipPlaneMargin);
    // Rays from `from` toward the four corners (LowerLeft, LowerRight, UpperLeft, UpperRight), each up
    // to `distance` on `cullingLayer`; sets cullingDistance to the nearest hit as described above.
    // True when any ray hit; `hit` holds the last ray's hit. `color` is for debug drawing (unused).
    bool CullingRayCast(const glm::vec3& from, const ClipPlanePoints& _to, engine::RaycastHit& hit, float distance,
                        engine::LayerMask cullingLayer, engine::Color color);
    void CameraMovementTPS();

    // Adds or removes the layer "Default" from the drawn layers of the camera.
    void ShowDefaultLayer(bool show);
    engine::Ray ScreenPointToRay(const glm::vec3& Point) const;
    // The rotation by mouseX degrees about the vertical axis.
    glm::quat GetCameraDirection() const;
    void SetClipPlaneCulling(bool value) { cullEnabled = value; }

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Camera> cameraComponent_;
    static inline engine::Ref<ThirdPersonCamera> _instance;
};
