/*
 * Moves an orbiting third-person camera once per physics step. Input calls only change the wanted
 * angles mouseX and mouseY; CameraMovementTPS then turns a separate orbit object towards them and
 * places the camera from that object's axes. Init must have run with a target first, because it
 * creates the orbit object and sets the starting angles and distance. When something blocks the
 * view, the distance is shortened for that step and eases back out in later ones.
 */
#include "camera/ThirdPersonCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/time/Time.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr char ORBIT_OBJECT[] = "targetLookAt";
constexpr float DEG_TO_RAD = 0.017453292f;

// The clamp on t stops a large rate or a long step from overshooting b.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : glm::vec3(0.0f);
}

}  // namespace

// ---------------------------------------------------------------- the camera and the instance

engine::Camera* ThirdPersonCamera::cameraComponent() const { return cameraComponent_.get(); }

void ThirdPersonCamera::SetCameraComponent(engine::Camera* camera) { cameraComponent_ = camera; }

ThirdPersonCamera* ThirdPersonCamera::instance() {
    // The search runs again whenever the stored reference is empty, and the result is null if the
    // scene has no such camera.
    if (!_instance) _instance = engine::Object::FindObjectOfType<ThirdPersonCamera>();
    return _instance.get();
}

void ThirdPersonCamera::Awake() { cameraComponent_ = GetComponent<engine::Camera>(); }

void ThirdPersonCamera::Start() { Init(); }

void ThirdPersonCamera::FixedUpdate() {
    if (target && targetLookAt) CameraMovementTPS();
}

void ThirdPersonCamera::OnDestroy() {
    // The orbit object belongs to this camera.
    if (engine::Transform* orbit = targetLookAt.get()) Destroy(orbit->gameObject());
    targetLookAt = nullptr;
}

// ---------------------------------------------------------------- set-up

void ThirdPersonCamera::Init() {
    // Can be called again: an existing orbit object is reused and only moved back to the target.
    // Without a target nothing changes.
    engine::Transform* main = target.get();
    if (main == nullptr) return;
    currentTarget = main;
    currentTargetPos = main->position() + glm::vec3(0.0f, offSetPlayerPivot, 0.0f);

    engine::Transform* orbit = targetLookAt.get();
    if (orbit == nullptr) {
        orbit = &gameObject().scene().CreateGameObject(ORBIT_OBJECT).transform();
        targetLookAt = orbit;
    }
    orbit->SetPosition(main->position());
    orbit->SetRotation(main->rotation());

    const glm::vec3 euler = main->eulerAngles();
    // Rotation about the x axis (pitch) goes to mouseY and rotation about the y axis (yaw) to
    // mouseX, matching the order in which CameraMovementTPS passes them to Euler.
    mouseY = euler.x;
    mouseX = euler.y;
    distance = defaultDistance;
    currentHeight = height;
}

// Changes only what is followed; the main target and the view angles stay, and null goes back to
// the main target.
void ThirdPersonCamera::SetTarget(engine::Transform* newTarget) { currentTarget = newTarget ? newTarget : target.get(); }

void ThirdPersonCamera::SetMainTarget(engine::Transform* newTarget) {
    target = newTarget;
    currentTarget = newTarget;
    if (newTarget) {
        const glm::vec3 euler = newTarget->eulerAngles();
        mouseY = euler.x;
        mouseX = euler.y;
    }
    // With null, Init returns early and FixedUpdate stops moving the camera, which stays where it
    // is.
    Init();
}

// Sets only the goal; the actual distance eases towards it in CameraMovementTPS.
void ThirdPersonCamera::SetCameraDistance(float value) { defaultDistance = std::clamp(value, minDistance, maxDistance); }

// ---------------------------------------------------------------- input

void ThirdPersonCamera::RotateCamera(float x, float y) {
    mouseY -= yMouseSensitivity * y;
    mouseX += xMouseSensitivity * x;
    movementSpeed = {x, -y};
    mouseY = ClampAngle(mouseY, yMinLimit, yMaxLimit);
    mouseX = ClampAngle(mouseX, xMinLimit, xMaxLimit);
}

// Like RotateCamera but without the sensitivity factors, so x and y are taken directly as degrees.
void ThirdPersonCamera::AbsRotateCamera(float x, float y) {
    mouseY -= y;
    mouseX += x;
    movementSpeed = {x, -y};
    mouseY = ClampAngle(mouseY, yMinLimit, yMaxLimit);
    mouseX = ClampAngle(mouseX, xMinLimit, xMaxLimit);
}

// Brings the angle within one full turn before clamping: 725 becomes 365, then 5, while exactly
// 360 stays as it is.
float ThirdPersonCamera::ClampAngle(float angle, float min, float max) {
    if (!std::isfinite(angle)) return std::clamp(0.0f, min, max);  // never loop on a broken value
    do {
        if (angle < -360.0f) angle += 360.0f;
        if (angle > 360.0f) angle -= 360.0f;
    } while (angle < -360.0f || angle > 360.0f);
    return std::clamp(angle, min, max);
}

// ---------------------------------------------------------------- the view

ClipPlanePoints ThirdPersonCamera::NearClipPlanePoints(const engine::Camera& camera, const glm::vec3& pos,
                                                       float clipPlaneMargin) {
    const float halfFov = camera.fieldOfView * 0.5f * DEG_TO_RAD;
    const float nearPlane = camera.nearClipPlane;
    // Half the height is the near distance times the tangent of half the view angle: 0.3 at 60
    // degrees gives about 0.173 before the margin. The width is this times the aspect.
    const float halfHeight = nearPlane * std::tan(halfFov) * (1.0f + clipPlaneMargin);
    const float halfWidth = nearPlane * std::tan(halfFov) * camera.aspect() * (1.0f + clipPlaneMargin);
    // The axes come from the camera as it is turned now, while pos is where it is about to stand.
    const engine::Transform& t = camera.transform();
    const glm::vec3 right = t.right() * halfWidth;
    const glm::vec3 up = t.up() * halfHeight;
    const glm::vec3 ahead = t.forward() * nearPlane;

    ClipPlanePoints points;
    points.UpperLeft = pos - right + up + ahead;
    points.UpperRight = pos + right + up + ahead;
    points.LowerLeft = pos - right - up + ahead;
    points.LowerRight = pos + right - up + ahead;
    return points;
}

bool ThirdPersonCamera::CullingRayCast(const glm::vec3& from, const ClipPlanePoints& _to, engine::RaycastHit& hit,
                                       float distance, engine::LayerMask cullingLayer, engine::Color /*color*/) {
    bool value = false;
    // A hit on this first corner overwrites cullingDistance, and the other three can only shorten
    // it. If this one misses, they compare with the value eased in CameraMovementTPS.
    if (engine::Physics::Raycast({from, _to.LowerLeft - from}, distance, cullingLayer, hit)) {
        value = true;
        cullingDistance = hit.distance;
    }
    for (const glm::vec3* corner : {&_to.LowerRight, &_to.UpperLeft, &_to.UpperRight}) {
        if (engine::Physics::Raycast({from, *corner - from}, distance, cullingLayer, hit)) {
            value = true;
            if (cullingDistance > hit.distance) cullingDistance = hit.distance;
        }
    }
    return value;
}

void ThirdPersonCamera::CameraMovementTPS() {
    engine::Transform* followed = currentTarget.get();
    engine::Transform* orbit = targetLookAt.get();
    if (followed == nullptr || orbit == nullptr) return;
    const float dt = engine::Time::fixedDeltaTime();

    distance = Lerp(distance, defaultDistance, smoothFollow * dt);
    cullingDistance = Lerp(cullingDistance, distance, dt);
    // Normalised so that distance alone sets how far away the camera stands, whatever the sizes of
    // forward and rightOffset.
    const glm::vec3 camDir = NormalizedOrZero(forward * orbit->forward() + rightOffset * orbit->right());

    const glm::vec3 pivot = followed->position() + glm::vec3(0.0f, offSetPlayerPivot, 0.0f);
    currentTargetPos = pivot;
    current_cPos = pivot + glm::vec3(0.0f, currentHeight, 0.0f);

    const glm::vec3 wanted = current_cPos + camDir * distance;
    // Without a camera component all four corners are the wanted position itself, so the blocking
    // test still works along a single line.
    ClipPlanePoints planePoints{wanted, wanted, wanted, wanted};
    if (const engine::Camera* camera = cameraComponent()) planePoints = NearClipPlanePoints(*camera, wanted, clipPlaneMargin);
    currentHeight = height;

    if (cullEnabled) {
        // Ceiling check: how much room there is above the pivot (the orbit centre stays at `height`).
        engine::RaycastHit above;
        if (engine::Physics::SphereCast(pivot, checkHeightRadius, {0.0f, 1.0f, 0.0f}, cullingHeight + 0.2f, cullingLayer, above)) {
            const float span = cullingHeight - height;
            // When cullingHeight already equals height the span is zero; t = 1 then avoids the
            // division and keeps cullingHeight.
            const float t = std::abs(span) > 1e-6f ? (above.distance - 0.2f - height) / span : 1.0f;
            cullingHeight = Lerp(height, cullingHeight, t);
        }
        engine::RaycastHit hit;
        // The shorter distance is applied at once, not eased, because the camera is placed with it
        // below in this same step.
        if (CullingRayCast(current_cPos, planePoints, hit, distance, cullingLayer, engine::Color::cyan))
            distance = std::clamp(cullingDistance, 0.0f, std::max(defaultDistance, 0.0f));
    }

    const glm::vec3 orbitRight = orbit->right();
    // The look point is shifted sideways by as much as the camera is, so the line between them
    // runs along the orbit's forward axis and a side offset does not turn the view.
    const glm::vec3 lookPoint =
        current_cPos + orbit->forward() * 2.0f + orbitRight * glm::dot(camDir * distance, orbitRight);

    orbit->SetPosition(current_cPos);
    const glm::quat wantedRotation = engine::Euler(mouseY, mouseX, 0.0f);
    // Covers a share of the remaining turn each step: a smoothing of 10 at a 0.02 s step gives a
    // fifth. camDir was taken before this, so the camera's position follows the new turn one step
    // later.
    orbit->SetRotation(glm::slerp(orbit->rotation(), wantedRotation, std::clamp(smoothCameraRotation * dt, 0.0f, 1.0f)));

    transform().SetPosition(current_cPos + camDir * distance);
    transform().LookAt(lookPoint, {0.0f, 1.0f, 0.0f});

    // The input has been used for this step; clearing it keeps an old movement from lasting when
    // no new input arrives.
    movementSpeed = {0.0f, 0.0f};
    viewDistance = distance;
}

// ---------------------------------------------------------------- small operations

void ThirdPersonCamera::ShowDefaultLayer(bool show) {
    if (engine::Camera* camera = cameraComponent()) camera->SetDrawsLayer(engine::LayerMask::NameToLayer("Default"), show);
}

engine::Ray ThirdPersonCamera::ScreenPointToRay(const glm::vec3& Point) const {
    if (const engine::Camera* camera = cameraComponent()) return camera->ScreenPointToRay(Point);
    // Without a camera component the screen point is ignored and the ray runs straight ahead from
    // this object.
    return {transform().position(), transform().forward()};
}

// Uses the yaw alone, so the direction stays level however far the view is pitched. It is the
// wanted yaw, which the smoothed orbit may not have reached yet.
glm::quat ThirdPersonCamera::GetCameraDirection() const { return engine::Euler(0.0f, mouseX, 0.0f); }
