/*
 * Puts this look's sky and fog on the main camera while enabled, trying again each frame until
 * there is one, and writes the saved values back on disable. Stacked looks must go off in reverse
 * order, since each restores what it found.
 */
#include "scene/BackgroundLook.h"

#include "engine/scene3d/Camera.h"

void BackgroundLook::OnEnable() { waiting_ = !TryApply(); }

void BackgroundLook::Update() {
    if (waiting_) waiting_ = !TryApply();
}

bool BackgroundLook::TryApply() {
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return false;
    // Must be read before the writes below, or the look would later restore its own values.
    saved_ = {camera->skyTopColor, camera->skyHorizonColor, camera->skyGroundColor, camera->fog,
              camera->fogColor,    camera->fogStartDistance, camera->fogEndDistance};
    camera->skyTopColor = skyTopColor;
    camera->skyHorizonColor = skyHorizonColor;
    camera->skyGroundColor = skyGroundColor;
    camera->fog = fog;
    camera->fogColor = fogColor;
    camera->fogStartDistance = fogStartDistance;
    camera->fogEndDistance = fogEndDistance;
    camera_ = camera;
    return true;
}

void BackgroundLook::OnDisable() {
    waiting_ = false;
    engine::Camera* camera = camera_.get();
    camera_ = nullptr;
    // A look disabled while still waiting saved nothing, so saved_ must not be written back.
    if (camera == nullptr) return;
    camera->skyTopColor = saved_.top;
    camera->skyHorizonColor = saved_.horizon;
    camera->skyGroundColor = saved_.ground;
    camera->fog = saved_.fog;
    camera->fogColor = saved_.fogColor;
    camera->fogStartDistance = saved_.fogStart;
    camera->fogEndDistance = saved_.fogEnd;
}
