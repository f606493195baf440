// Groups over a subtree of the interface.
//
// CanvasGroup: on an interface object, acts on it and everything under it.
//   alpha(), SetAlpha(a)   multiplies the drawn alpha of every graphic below (fades of whole panels:
//                          Tween::Fade with these, or ui::Fade(group, to, seconds))
//   interactable           false: the controls below ignore the pointer (they still block it)
//   blocksRaycasts         false: the graphics below are not hit at all (the pointer goes through)
//   CanvasGroup::AllowsInteraction(object)   whether every enabled group above the object (itself
//                          included) is interactable
// A disabled CanvasGroup has no effect.
//
// RectMask: clips the drawing and the pointer hits of everything under its object to the object's
//   rect (the viewport of a scroll list). Masks nest: the clip is the intersection.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/time/Tween.h"

namespace engine {

class RectTransform;

class CanvasGroup : public Behaviour {
public:
    CanvasGroup();
    ~CanvasGroup() override;

    bool interactable = true;
    bool blocksRaycasts = true;

    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a); }

    static bool AllowsInteraction(const GameObject& object);

private:
    RectTransform* rect_ = nullptr;
    float alpha_ = 1.0f;
};

class RectMask : public Behaviour {
public:
    RectMask();
    ~RectMask() override;

private:
    RectTransform* rect_ = nullptr;
};

namespace ui {
TweenHandle Fade(CanvasGroup& group, float to, float seconds);
}  // namespace ui

}  // namespace engine
