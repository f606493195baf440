// The fever look of the battlefield (SingletonMono): while the fever runs, the camera clears to its
// solid background colour, draws the layer "FEVER_EFFECT" in place of the background layer "BG",
// and the fever's particle effect is shown; otherwise the camera clears with the sky, uses its
// ordinary mask and the effect is hidden.
//
//   feverEffect      the object of the fever's particle effect (set in the scene)
//   mainCam          the battlefield camera (set in the scene); without one nothing happens
//   defultCullLayer  the camera's mask as the scene set it (taken by Init)
//   feverCullLayer   that mask without "BG" and with "FEVER_EFFECT"
//   Init()           before the first frame: takes the masks, then hides the fever look
//   ShowFeverEffect(), HideFeverEffect()   switch the look (nothing without mainCam)
// Every frame the look follows BuffManager::isActiveBuff("Fever").
//
// The fever mask clears the "BG" bit and sets the "FEVER_EFFECT" bit. For the usual camera mask
// (BG drawn, FEVER_EFFECT not) that is the same number as mask - (1 << BG) + (1 << FEVER_EFFECT);
// unlike that sum it stays right for any other mask: a camera that draws every layer (-1) keeps
// every layer but BG, where the sum would come out as 5 and draw almost nothing.
#pragma once

#include "core/SingletonMono.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class EffectManager : public SingletonMono<EffectManager> {
public:
    engine::Ref<engine::GameObject> feverEffect;
    engine::Ref<engine::Camera> mainCam;
    int defultCullLayer = 0;
    int feverCullLayer = 0;

    void Init();
    void ShowFeverEffect();
    void HideFeverEffect();

protected:
    void Start() override;
    void Update() override;
};
