// FillBtn: a HUD button with a gauge. The gauge image's fill shows a progress from 0 to 1, and the
// button takes presses only once the progress is full.
//
//   fillImage      the gauge (an Image, usually of type Filled), set in the scene
//   btn            the button; taken from the button's own object before the first frame unless
//                  the scene set one
//   SetProgress(f) fill amount = f (the image keeps it within 0..1); the button is interactable
//                  exactly when f >= 1 (a NaN counts as not full)
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

class FillBtn : public engine::Behaviour {
public:
    engine::Ref<engine::Image> fillImage;   // set in the scene
    engine::Ref<engine::Button> btn;        // the button of this object

    void SetProgress(float f);

protected:
    void Awake() override;
};
