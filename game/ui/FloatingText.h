// A floating number of the HUD: a label that rises and fades, then goes back to the object pool
// "EffectPool". The damage numbers (battle/DemageText.h) and the gold gains (ui/AddMoneyText.h) are
// floating texts; instances come from that pool, and a template's root carries a Label and the
// component.
//
//   SetText(msg)   the label's text
//   Destroy()      returns the instance to "EffectPool"; the end of the rise-and-fade calls it
//
// Each time an instance comes out of the pool (OnEnable) its animation starts afresh: over
// `duration` seconds it rises by `rise` units from where it was put in its first frame, and over the
// last `fadeTime` seconds its label fades out. The tweens aim at the instance, so a despawn kills them.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/time/Tween.h"

#include <glm/vec3.hpp>

#include <string_view>

namespace engine {
class Label;
}

class FloatingText : public engine::Behaviour {
public:
    engine::Ref<engine::Label> text;   // taken from its own object when it is created

    float duration = 0.8f;   // seconds from spawn to despawn
    float rise = 90.0f;      // interface units risen over `duration`
    float fadeTime = 0.35f;  // the last seconds, in which the label fades out

    void SetText(std::string_view msg);
    virtual void Destroy();

protected:
    FloatingText() = default;
    void Awake() override;
    void OnEnable() override;
    engine::Ease riseEase = engine::Ease::OutCubic;

private:
    float startAlpha_ = 1.0f;
    bool placed_ = false;
    glm::vec3 start_{0.0f};
};
