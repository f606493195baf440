// The floating damage number of one hit: a label under the HUD's damage area that rises and fades,
// then goes back to the object pool "EffectPool". Instances come from that pool (Monster spawns them
// from its templates); a template's root carries a Label and this component.
//
//   SetText(msg)   the label's text
//   Destroy()      returns the instance to "EffectPool"; the end of the rise-and-fade calls it
//
// Each time an instance comes out of the pool (OnEnable) it starts its animation afresh: over
// `duration` seconds it rises by `rise` units from where it was put in its first frame, and over the
// last `fadeTime` seconds its label fades out. The tweens aim at the instance, so a despawn kills them.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

#include <glm/vec3.hpp>

#include <string_view>

namespace engine {
class Label;
}

class DemageText : public engine::Behaviour {
public:
    engine::Ref<engine::Label> text;   // taken from its own object when it is created

    float duration = 0.8f;   // seconds from spawn to despawn
    float rise = 90.0f;      // interface units risen over `duration`
    float fadeTime = 0.35f;  // the last seconds, in which the label fades out

    void SetText(std::string_view msg);
    void Destroy();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    float startAlpha_ = 1.0f;
    bool placed_ = false;
    glm::vec3 start_{0.0f};
};
