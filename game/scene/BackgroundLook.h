// The sky and the haze of a battlefield background, carried by the background's root object: while
// the object is active, the main camera (engine::Camera::main()) clears to this sky and fades far
// things into this fog. When it becomes active it remembers the camera's sky and fog and puts its own;
// when it goes inactive it puts the remembered ones back, so two looks can stack (the fever look over
// an environment: the environment's sky returns when the fever ends).
//
//   skyTopColor, skyHorizonColor, skyGroundColor   the camera's sky gradient (Camera.h)
//   fog, fogColor, fogStartDistance, fogEndDistance the camera's fog
//
// A look that becomes active before the scene has a camera takes the first main camera that shows up.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/scene3d/Camera.h"

#include <glm/vec4.hpp>

class BackgroundLook : public engine::Behaviour {
public:
    glm::vec4 skyTopColor{0.27f, 0.50f, 0.86f, 1.0f};
    glm::vec4 skyHorizonColor{0.80f, 0.89f, 0.97f, 1.0f};
    glm::vec4 skyGroundColor{0.58f, 0.62f, 0.64f, 1.0f};
    bool fog = false;
    glm::vec4 fogColor{0.80f, 0.89f, 0.97f, 1.0f};
    float fogStartDistance = 20.0f;
    float fogEndDistance = 60.0f;

    // The camera this look is on, while it is on one.
    engine::Camera* appliedTo() const { return camera_.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;  // only while waiting for a camera

private:
    struct Saved {
        glm::vec4 top, horizon, ground;
        bool fog = false;
        glm::vec4 fogColor;
        float fogStart = 0.0f, fogEnd = 0.0f;
    };
    bool TryApply();

    engine::Ref<engine::Camera> camera_;
    Saved saved_{};
    bool waiting_ = false;
};
