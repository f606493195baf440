/*
 * Builds the battle camera, a turned pivot that rides on the target, and a full-screen touch layer
 * in the HUD, and hands back pointers to their components. The order matters: the camera is tuned
 * and the pivot turned before PlaceAtRest, which computes the first view from both.
 */
#include "scene/CameraPiece.h"

#include "camera/ThirdPersonCamera.h"
#include "camera/ThirdPersonCameraController.h"
#include "camera/TouchArea.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Build.h"
#include "engine/ui/Image.h"

#include <glm/geometric.hpp>

namespace ui = engine::ui;

namespace {

constexpr float FIELD_OF_VIEW = 45.0f;
constexpr glm::vec3 PIVOT_TURN{20.0f, -16.0f, 0.0f};  // pitch down, yaw left (degrees)

// The starting values must lie inside the limits set here: distance 4.2 between 2 and 7, and the
// pivot's pitch of 20 between 0 and 80.
void TuneForBattle(ThirdPersonCamera& camera) {
    camera.height = 2.0f;
    camera.defaultDistance = 4.2f;
    camera.minDistance = 2.0f;
    camera.maxDistance = 7.0f;
    camera.rightOffset = 0.22f;
    camera.yMinLimit = 0.0f;
    camera.yMaxLimit = 80.0f;
    camera.cullingLayer = engine::LayerMask::GetMask({"Default"});
}

// Where the camera's first physics step puts it: the orbit at the pivot's turn, at the wanted
// distance (the same construction as ThirdPersonCamera's step).
void PlaceAtRest(engine::Transform& eye, const ThirdPersonCamera& camera, const engine::Transform& pivot) {
    const glm::vec3 ahead = pivot.forward();
    const glm::vec3 right = pivot.right();
    // Normalised, so rightOffset swings the eye sideways without changing its distance from the
    // centre.
    const glm::vec3 dir = glm::normalize(camera.forward * ahead + camera.rightOffset * right);
    const glm::vec3 centre = pivot.position() + glm::vec3(0.0f, camera.offSetPlayerPivot + camera.height, 0.0f);
    const glm::vec3 position = centre + dir * camera.defaultDistance;
    eye.SetPosition(position);
    // The aim point is shifted sideways by as much as the eye is, which keeps the line of sight
    // parallel to `ahead` instead of turning in towards the target.
    eye.LookAt(centre + ahead * 2.0f + right * glm::dot(dir * camera.defaultDistance, right));
}

}  // namespace

CameraPiece BuildCamera(engine::Scene& scene, engine::GameObject& hud, engine::Transform& target) {
    CameraPiece made;

    engine::GameObject& eye = scene.CreateGameObject("Main Camera");
    engine::Camera& camera = eye.AddComponent<engine::Camera>();
    camera.clearFlags = engine::Camera::ClearFlags::Skybox;
    // Every layer is on first and the fever's is then taken out; the other way round, -1 would
    // bring it back.
    camera.cullingMask = -1;
    camera.SetDrawsLayer(engine::LayerMask::NameToLayer("FEVER_EFFECT"), false);
    camera.fieldOfView = FIELD_OF_VIEW;
    camera.isMainCamera = true;
    ThirdPersonCamera& tpCamera = eye.AddComponent<ThirdPersonCamera>();
    TuneForBattle(tpCamera);

    // As a child of the target the pivot follows it; the height above it is added by the camera's
    // own settings.
    engine::GameObject& pivot = scene.CreateGameObject("CameraTarget", &target);
    pivot.transform().SetLocalPosition(glm::vec3(0.0f));
    pivot.transform().SetLocalEulerAngles(PIVOT_TURN);
    ThirdPersonCameraController& controller = pivot.AddComponent<ThirdPersonCameraController>();
    PlaceAtRest(eye.transform(), tpCamera, pivot.transform());

    engine::Image& panel = ui::MakeImage(hud, "TouchArea", {.anchor = engine::Anchor::Stretch, .size = {0, 0}}, engine::Color::clear);
    // First among its siblings, the clear panel lies beneath the other HUD elements, so buttons
    // get their presses before it does.
    panel.transform().SetAsFirstSibling();
    TouchArea& touch = panel.gameObject().AddComponent<TouchArea>();

    made.camera = &camera;
    made.tpCamera = &tpCamera;
    made.controller = &controller;
    made.touchArea = &touch;
    return made;
}
