// The floating number of a gold gain: a label under the HUD's gold area that rises and fades, then
// goes back to the object pool "EffectPool" and brings the gold label up to date. Instances come
// from that pool (UIManager::AddMoney); a template's root carries a Label and this component.
//
//   SetText(msg)   the label's text
//   Destroy()      returns the instance to "EffectPool" and calls UIManager::UpdateUI(); the end of
//                  the rise-and-fade calls it
//
// Each time an instance comes out of the pool (OnEnable) its animation starts afresh: over
// `duration` seconds it rises `rise` units from where it was put, fading out over the last `fadeTime`.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

#include <glm/vec3.hpp>

#include <string_view>

namespace engine {
class Label;
}

class AddMoneyText : public engine::Behaviour {
public:
    engine::Ref<engine::Label> text;   // taken from its own object when it is created

    float duration = 1.0f;
    float rise = 70.0f;
    float fadeTime = 0.4f;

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
