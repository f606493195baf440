// LongPressEventTrigger: the press-and-hold detector of held buttons. Put it on the control's object
// (next to its Button) and bind its two events in the scene:
//
//   auto& hold = upgradeButton.gameObject().AddComponent<LongPressEventTrigger>();
//   hold.onLongPress += [cell] { cell->OnUpgradeAbility(true); };
//   hold.onLongRelese += [cell] { cell->OnUpgradeAbility(false); };
//
//   pointer down   timePressStarted = the game time now, isPointerDown, longPressTriggered cleared
//   every frame    pressed, not yet triggered, and held strictly longer than durationThreshold:
//                  longPressTriggered, then onLongPress (once per press)
//   pointer up     isPointerDown cleared, then onLongRelese, on every release (also one before the
//                  threshold)
//   pointer exit   nothing: sliding off the control neither cancels the press nor stops what the
//                  long press started; the release does
// A trigger that is disabled or hidden while pressed forgets the press (the release cannot reach it
// any more), so showing it again never fires a long press that no finger holds.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

class LongPressEventTrigger : public engine::Behaviour,
                              public engine::IPointerDownHandler,
                              public engine::IPointerUpHandler,
                              public engine::IPointerExitHandler {
public:
    float durationThreshold = 1.0f;  // seconds
    engine::UIEvent<> onLongPress;
    engine::UIEvent<> onLongRelese;

    bool isPointerDown = false;
    bool longPressTriggered = false;
    float timePressStarted = 0.0f;  // game time, seconds

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    void OnPointerExit(const engine::PointerEventData& e) override;

protected:
    void Update() override;
    void OnDisable() override;
};
