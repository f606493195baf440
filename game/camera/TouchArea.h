// The touch panel of the battlefield: an interface panel (a clear raycast-target image) that turns
// the pointers pressed on it into per-frame camera input. One finger dragging gives deltaPos (its
// last movement in screen pixels / 100); two fingers give deltaDistance (how much the distance
// between the first two pressed fingers shrank at the last movement: spreading them gives a
// negative value). The controller (ThirdPersonCameraController) applies both every physics step.
//
// Only touches that land on the panel count: a button drawn over it takes its own touches.
//
//   pointer down  the pointer joins pressedPointerIDDic (once); with two or more pressed,
//                 pointDistance = screen distance between the first two
//   drag          (a pressed pointer moved) with more than one pressed: deltaDistance = pointDistance
//                 - the new distance, pointDistance = the new distance; then deltaPos = the pointer's
//                 movement / 100 with exactly one pressed, else (0, 0)
//   pointer up    the pointer leaves; deltaDistance = 0, deltaPos = (0, 0)
//   wheel         (the desktop's stand-in for a pinch) each wheel step adds WHEEL_STEP_PIXELS of
//                 pinch, away from the user zooming in; TakeWheel() hands the sum to the controller
//                 once and clears it, so a turn of the wheel zooms by its steps and no more
// The values are not cleared between events: a finger held still after a drag keeps its last
// deltaPos until it moves again or is lifted. A panel that is disabled or hidden while fingers are
// on it forgets them and both values (their releases would never reach it).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEvents.h"

#include <glm/vec2.hpp>

#include <utility>
#include <vector>

class TouchArea : public engine::Behaviour,
                  public engine::IPointerDownHandler,
                  public engine::IPointerUpHandler,
                  public engine::IDragHandler,
                  public engine::IScrollHandler {
public:
    float pointDistance = 0;         // pixels between the first two pressed pointers
    float deltaDistance = 0;         // previous minus new distance, at the last pinch movement
    glm::vec2 deltaPos{0.0f};        // the last one-finger movement in pixels / 100
    // Pointer id -> the pointer's latest event data, in order of pressing.
    std::vector<std::pair<int, engine::PointerEventData>> pressedPointerIDDic;

    void OnPointerDown(const engine::PointerEventData& eventData) override;
    void OnDrag(const engine::PointerEventData& eventData) override;
    void OnPointerUp(const engine::PointerEventData& eventData) override;
    void OnScroll(const engine::PointerEventData& eventData) override;

    static constexpr float WHEEL_STEP_PIXELS = 60.0f;   // one wheel step = a pinch of this many pixels
    // The wheel's pinch since the last call (previous minus new distance, like deltaDistance).
    float TakeWheel();

protected:
    void OnDisable() override;

private:
    engine::PointerEventData* Find(int pointerId);
    float FirstTwoDistance() const;
    float wheel_ = 0.0f;
};
