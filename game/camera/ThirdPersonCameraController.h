// The camera controller: sits on the object the orbit camera should follow. Before its first frame
// it makes the scene's ThirdPersonCamera follow its own object (SetMainTarget, so the camera starts
// at this object's turn: its Euler x is the pitch, its Euler y the yaw) and finds the scene's
// TouchArea. Every physics step, in this order:
//   OnZoomInOut   the camera's zoom = its defaultDistance + (touchArea.deltaDistance + the wheel's
//                 pinch taken from the panel) / 100, through
//                 the clamping cameraDistance (so spreading two fingers brings the camera closer and
//                 a zoom set beyond the limits comes back inside them at the next step)
//   CameraInput   x, y = touchArea.deltaPos (zero without a panel); when the object's parent turned
//                 about the vertical axis since the last step, x gains that turn / xMouseSensitivity
//                 so the yaw follows it one to one (a new parent is only taken note of: no jump; a
//                 turn across north counts the short way round); then the camera's RotateCamera(x, y)
// Without a ThirdPersonCamera nothing happens; without a TouchArea both inputs are zero and the
// parent-following still works.
//
// Direct setters for scene events (each does nothing while there is no camera):
//   SetTarget(t)      follow t for now (nullptr: back to this object)
//   SetAngle(x, y)    yaw x and pitch y degrees, within the camera's limits
//   RotateAngle(x, y) AbsRotateCamera(x, y)
//   SetZoom(d)        defaultDistance = d, unclamped until the next step
//   SetHeight(h)      the camera's height
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}
class ThirdPersonCamera;
class TouchArea;

class ThirdPersonCameraController : public engine::Behaviour {
public:
    // It turns and zooms the camera, nothing else.
    ThirdPersonCameraController() { ServesPresentationOnly(); }
    engine::Ref<TouchArea> touchArea;            // found once before the first frame
    engine::Ref<ThirdPersonCamera> tpCamera;     // found at set-up
    engine::Ref<engine::Transform> cachedParent; // the parent of this object as last seen
    float prevYAngle = 0;                        // that parent's Euler y as last seen, degrees

    void Init();
    void CameraSetting();
    void OnZoomInOut();
    void CameraInput();

    void SetTarget(engine::Transform* targetTransform);
    void SetAngle(float x, float y);
    void RotateAngle(float x, float y);
    void SetZoom(float inout);
    void SetHeight(float value);

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
};
