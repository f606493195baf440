// The battle camera rig of the main scene: the camera that looks over the character's shoulder at
// the monster, the pivot it orbits on the character, and the touch panel that turns drags and
// pinches into orbit and zoom.
//
//   CameraPiece rig = BuildCamera(scene, hud, player.transform());
//   EffectManager's mainCam = rig.camera (its fever look swaps the camera's mask and clear).
//
// Objects:
//   Main Camera      a root, tagged as the main camera: Camera (clears with the sky, draws every
//                    layer but "FEVER_EFFECT", 45 degrees of vertical field of view) and the
//                    ThirdPersonCamera, tuned for the battle (below). It starts where its first
//                    physics step puts it, so the first frame already shows the resting view.
//   CameraTarget     under `target` at its origin, turned 20 degrees down and 16 degrees to the
//                    left: the ThirdPersonCameraController. The camera follows this object and
//                    starts at its turn (pitch 20, yaw -16); a turn of `target` itself turns the
//                    camera with it.
// Under `hud`, as its first child (so every HUD control is drawn over it and takes its own
// touches first):
//   TouchArea        a clear full-screen image with the TouchArea
//
// The resting view, with the character at the origin facing +Z and the monster at (0, 0, 3.5): the
// orbit centre 2 units above the character's feet (at the top of its head), the camera 4.2 units
// away, shifted to the right (rightOffset 0.22) and turned a little left, so it looks from behind and
// above the character's right shoulder: at 16:9 the character stands in the lower left-centre third
// (its feet at the bottom edge, its head at mid-height, about x = 0.36 of the width), the monster
// past its shoulder in the middle of the screen, with room above for a boss three times the size.
// The player may zoom between 2 (close behind the head, never inside it) and 7 units, and tilt
// between level (0: the camera never sinks below the orbit centre, so never under the ground,
// which has no collider) and 80 degrees down. View-blocking geometry: the "Default" layer.
#pragma once

namespace engine {
class Camera;
class GameObject;
class Scene;
class Transform;
}  // namespace engine
class ThirdPersonCamera;
class ThirdPersonCameraController;
class TouchArea;

struct CameraPiece {
    engine::Camera* camera = nullptr;
    ThirdPersonCamera* tpCamera = nullptr;
    ThirdPersonCameraController* controller = nullptr;
    TouchArea* touchArea = nullptr;
};

CameraPiece BuildCamera(engine::Scene& scene, engine::GameObject& hud, engine::Transform& target);
