/*
 * Keeps three state flags, picks one tint from them and hands it to the target graphic after a
 * change. A press needs IsInteractable(), while release, enter and exit are recorded regardless.
 * The disabled tint wins over pressed, which needs the pointer still inside, and pressed wins over
 * highlighted.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"

namespace engine {

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // The press is forgotten but pointerInside_ stays, so switching back on under the pointer
    // shows the highlight at once.
    if (!on) pointerDown_ = false;
    UpdateTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Selectable::UpdateTint() {
    if (!targetGraphic) return;
    Color tint = colors.normal;
    if (!interactable_) tint = colors.disabled;
    else if (pointerDown_ && pointerInside_) tint = colors.pressed;
    else if (pointerInside_) tint = colors.highlighted;
    targetGraphic->SetStateTint(tint);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() { UpdateTint(); }

void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
    UpdateTint();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    UpdateTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pointerDown_ = false;
    UpdateTint();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
    UpdateTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
    pointerInside_ = false;
    UpdateTint();
}

}  // namespace engine
