/*
 * Steers the orbit camera from touch input and from the turning of the object's parent. Start runs
 * Init, which records the parent's heading before binding the camera. Each physics step handles
 * zoom and then rotation; the setters act on the same camera, so the next step's input adds to
 * what they set.
 */
#include "camera/ThirdPersonCameraController.h"

#include "camera/ThirdPersonCamera.h"
#include "camera/TouchArea.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <glm/vec2.hpp>

#include <cmath>

namespace {

// The turn from `from` to `to` degrees, the short way round: (-180, 180].
float TurnBetween(float from, float to) {
    // The remainder keeps the sign of to - from and stays within one turn, so a single correction
    // is enough: 350 to 10 gives -340, then 20.
    float turn = std::fmod(to - from, 360.0f);
    if (turn > 180.0f) turn -= 360.0f;
    if (turn <= -180.0f) turn += 360.0f;
    return turn;
}

}  // namespace

void ThirdPersonCameraController::Start() {
    Init();
    touchArea = FindObjectOfType<TouchArea>();
}

void ThirdPersonCameraController::Init() {
    cachedParent = transform().parent();
    // Without this starting angle the first step would take the parent's whole heading for a turn.
    if (engine::Transform* parent = cachedParent.get()) prevYAngle = parent->eulerAngles().y;
    CameraSetting();
}

void ThirdPersonCameraController::CameraSetting() {
    tpCamera = ThirdPersonCamera::instance();
    if (ThirdPersonCamera* camera = tpCamera.get()) camera->SetMainTarget(&transform());
}

void ThirdPersonCameraController::FixedUpdate() {
    OnZoomInOut();
    CameraInput();
}

void ThirdPersonCameraController::OnDestroy() {
    cachedParent = nullptr;
    tpCamera = nullptr;
    touchArea = nullptr;
}

void ThirdPersonCameraController::OnZoomInOut() {
    ThirdPersonCamera* camera = tpCamera.get();
    if (camera == nullptr) return;
    TouchArea* touch = touchArea.get();
    const float pinch = touch ? touch->deltaDistance + touch->TakeWheel() : 0.0f;
    // One wheel step away from the user is a pinch of -60, so the distance falls by 0.6. The call
    // also runs with no pinch, which brings a value stored by SetZoom back within the limits.
    camera->SetCameraDistance(camera->defaultDistance + pinch / 100.0f);
}

void ThirdPersonCameraController::CameraInput() {
    ThirdPersonCamera* camera = tpCamera.get();
    if (camera == nullptr) return;
    const TouchArea* touch = touchArea.get();
    const glm::vec2 input = touch ? touch->deltaPos : glm::vec2(0.0f);
    float x = input.x;
    const float y = input.y;

    engine::Transform* parent = transform().parent();
    if (parent != cachedParent.get()) {
        cachedParent = parent;
        if (parent) prevYAngle = parent->eulerAngles().y;
    } else if (parent) {
        const float yAngle = parent->eulerAngles().y;
        if (yAngle != prevYAngle) {
            const float turn = TurnBetween(prevYAngle, yAngle);
            if (camera->xMouseSensitivity != 0.0f) {
                // RotateCamera multiplies by the sensitivity, so a 30 degree turn at sensitivity 3
                // adds 10 here and comes out as 30.
                x += turn / camera->xMouseSensitivity;
            } else {
                camera->AbsRotateCamera(turn, 0.0f);  // no sensitivity to divide by: turn it directly
            }
            prevYAngle = yAngle;
        }
    }
    camera->RotateCamera(x, y);
}

void ThirdPersonCameraController::SetTarget(engine::Transform* targetTransform) {
    if (ThirdPersonCamera* camera = tpCamera.get()) camera->SetTarget(targetTransform);
}

void ThirdPersonCameraController::SetAngle(float x, float y) {
    // AbsRotateCamera takes its y away from the pitch, hence the minus sign: going from pitch 20
    // to 35 passes -15.
    if (ThirdPersonCamera* camera = tpCamera.get()) camera->AbsRotateCamera(x - camera->mouseX, -(y - camera->mouseY));
}

void ThirdPersonCameraController::RotateAngle(float x, float y) {
    if (ThirdPersonCamera* camera = tpCamera.get()) camera->AbsRotateCamera(x, y);
}

void ThirdPersonCameraController::SetZoom(float inout) {
    if (ThirdPersonCamera* camera = tpCamera.get()) camera->defaultDistance = inout;
}

void ThirdPersonCameraController::SetHeight(float value) {
    if (ThirdPersonCamera* camera = tpCamera.get()) camera->height = value;
}
