// Selectable: the base of the controls (Button, Toggle, InputField): whether it takes the pointer,
// and the tint of its graphic by state.
//
//   interactable(), SetInteractable(bool)   false: no clicks, no presses, the disabled tint
//   IsInteractable()   interactable, enabled and active, and every CanvasGroup above allows it
//   targetGraphic      the graphic tinted by state (the Graphic on the same object when not set)
//   colors             tints by state: normal, highlighted (pointer over), pressed, disabled; the
//                      tint multiplies the graphic's colour (Graphic::stateTint)
//   isPressed()        pressed and the pointer still over it; isHighlighted()
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

struct ColorBlock {
    Color normal{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    bool IsInteractable() const;
    bool isPressed() const { return pointerDown_ && pointerInside_; }
    bool isHighlighted() const { return pointerInside_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

    // Applies the tint of the current state (done on every state change).
    void UpdateTint();

protected:
    Selectable() = default;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool interactable_ = true;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
};

}  // namespace engine
