// Button: a control that runs its onClick handlers when clicked (pressed and released on it,
// without dragging) while interactable. The scene binds onClick:
//
//   button.onClick = [] { GameManager::instance().TryBossMob(); };
//   button.SetInteractable(false);     // greys out (disabled tint) and ignores the pointer
//
// A deactivated or disabled button, or one under a non-interactable CanvasGroup, gets no clicks;
// one covered by another raycast target is not reached at all (EventSystem.h).
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;

    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace engine
