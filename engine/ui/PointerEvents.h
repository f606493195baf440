// Pointer and keyboard events of the interface, and the handler interfaces that components
// implement to receive them (see EventSystem.h for when each is sent).
//
//   class HoldButton : public engine::Behaviour, public engine::IPointerDownHandler,
//                      public engine::IPointerUpHandler {
//       void OnPointerDown(const engine::PointerEventData& e) override { ... }
//       void OnPointerUp(const engine::PointerEventData& e) override { ... }
//   };
//
// An event goes to the handlers on the nearest object, from the object hit upwards through its
// ancestors, that has an enabled handler of that kind; every such handler on that object gets it.
#pragma once

#include <glm/vec2.hpp>

#include <string_view>

namespace engine {

class GameObject;
class Canvas;

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};        // canvas units
    glm::vec2 delta{0.0f};           // canvas units since this pointer's previous event
    glm::vec2 pressPosition{0.0f};   // canvas units, where the press began
    glm::vec2 screenPosition{0.0f};  // screen pixels, origin bottom-left, y up
    glm::vec2 screenDelta{0.0f};     // screen pixels since this pointer's previous event
    glm::vec2 scrollDelta{0.0f};     // wheel steps (scroll events): y > 0 towards the top
    GameObject* hit = nullptr;          // the raycast target under the pointer now (may be null)
    GameObject* pressTarget = nullptr;  // the object that took the press (down handlers)
    GameObject* dragTarget = nullptr;   // the object being dragged
    Canvas* canvas = nullptr;           // the canvas whose units `position` is in
    bool pressed = false;               // the pointer is down
    bool dragging = false;
    int clickCount = 0;                 // clicks in a row (double click = 2)
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(const PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& e) = 0;
};
// The selected object (see EventSystem::SetSelected) gets the keyboard.
struct ISelectHandler {
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};
struct IDeselectHandler {
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};
struct IKeyboardHandler {
    virtual ~IKeyboardHandler() = default;
    virtual void OnKeyDown(int key) = 0;                       // an engine key code (Backend.h Key)
    virtual void OnTextInput(std::string_view utf8) = 0;       // committed text
    virtual void OnTextComposition(std::string_view utf8) = 0; // text being composed ("" = ended)
};

}  // namespace engine
