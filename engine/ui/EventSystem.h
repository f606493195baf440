// EventSystem: turns the input phase's pointer and key events into interface events.
// One per engine, made when the first Canvas is enabled and fed by the engine's input phase (the
// backend's events and those posted with Engine::PostInput, ui/UiDriver.h); it lives as long as its
// engine. Main thread only.
//
// Hit test: the canvases from the top (Canvas.h), each through Canvas::Raycast — the graphic drawn
// last at the point among raycast targets. So a panel with a raycast-target image lying over a
// button takes the pointer: the button under it gets nothing.
//
// Events (handler interfaces in PointerEvents.h; each goes to the nearest object, from the hit
// object upwards, that has an enabled handler of its kind):
//   enter / exit   the pointer came onto / left an object (or one of its children), pressed or not;
//                  so pressing a button and sliding off it sends exit, and back on, enter
//   down           pointer down on a hit
//   up             at release, to the object that the press found (even when released elsewhere)
//   click          at release, when the release hits the same click handler as the press did and no
//                  drag began
//   begin drag / drag / end drag   once the pointer has moved dragThreshold canvas units from
//                  where it was pressed, to the nearest drag handler found at the press; from then
//                  on every move is a drag and the release ends it. A drag that begins on another
//                  object than the one pressed releases the press first (it gets up, and no click)
//   scroll         the wheel, to the scroll handler under the pointer
//   select / deselect   a press selects the nearest select handler at the hit (an input field),
//                  or nothing; the selected object gets the keyboard (IKeyboardHandler)
// Releasing a pointer that was never seen pressed does nothing; a press or release at a new
// position first moves the pointer there.
//
//   EventSystem::Of(engine), EventSystem::current(), EventSystem::Find(engine) (no making)
//   Raycast(screenPoint, &canvas)   the object hit (Canvas.h), or nullptr
//   selected(), SetSelected(object)
//   pressedPointerCount()   pointers down now (fingers touching the screen)
//   IsPointerOverInterface(pointerId)   the pointer's last position hit an interface graphic
//   topCanvas()             the canvas on top (canvas units of the drivers' positions)
//   canvases()              the enabled canvases, top first (a renderer draws them in reverse)
//   dragThreshold           canvas units, 10 by default
#pragma once

#include "engine/core/Object.h"
#include "engine/platform/Backend.h"
#include "engine/ui/PointerEvents.h"

#include <memory>
#include <vector>

namespace engine {

class Engine;          // engine/runtime/Engine.h
struct EngineContext;  // engine/core/EngineContext.h
class Canvas;

class EventSystem {
public:
    // The event system of that engine: made on first use (it then takes the engine's input), gone
    // with the engine.
    static EventSystem& Of(Engine& engine);
    static EventSystem* Find(Engine& engine);
    static EventSystem& Of(EngineContext& engine);
    static EventSystem* Find(EngineContext& engine);
    static EventSystem& current();

    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    float dragThreshold = 10.0f;

    // One event of the input phase.
    void Process(const InputEvent& event);

    GameObject* Raycast(glm::vec2 screenPoint, Canvas** canvasOut = nullptr);
    GameObject* selected() const { return selected_.get(); }
    void SetSelected(GameObject* object);
    int pressedPointerCount() const;
    bool IsPointerOverInterface(int pointerId = 0) const;
    Canvas* topCanvas();

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    const std::vector<Canvas*>& canvases();

private:
    explicit EventSystem(EngineContext& engine);

    struct Pointer {
        int id = 0;
        bool pressed = false;
        bool dragging = false;
        bool eligibleForClick = false;
        glm::vec2 window{0.0f};     // last position, window pixels
        glm::vec2 pressCanvas{0.0f};
        Ref<GameObject> hover;      // the last hit
        Ref<GameObject> press;      // down handlers
        Ref<GameObject> up;         // up handlers found at the press
        Ref<GameObject> click;      // click handlers found at the press
        Ref<GameObject> drag;       // drag handlers found at the press
        Ref<Canvas> canvas;         // the canvas of the press
        int clickCount = 0;
        double lastClickTime = -1.0;
        bool overInterface = false;
    };

    Pointer& PointerFor(int id);
    void SortCanvases();
    // Fills the positions of `data` for a pointer at window pixel `window`, in the units of `canvas`.
    void Fill(PointerEventData& data, const Pointer& p, glm::vec2 window, glm::vec2 previousWindow, Canvas* canvas,
              GameObject* hit);
    void MoveTo(Pointer& p, glm::vec2 window);
    void Down(Pointer& p, glm::vec2 window);
    void Up(Pointer& p, glm::vec2 window);
    void ScrollAt(glm::vec2 window, glm::vec2 steps);
    void UpdateHover(Pointer& p, GameObject* hit, const PointerEventData& data);

    EngineContext* engine_;
    std::vector<Canvas*> canvases_;
    bool canvasesSorted_ = true;
    std::vector<Pointer> pointers_;
    Ref<GameObject> selected_;
};

}  // namespace engine
