/*
 * Turns canvas points and objects into input events for the running engine, and answers questions
 * about what is on screen. Pointer calls convert a canvas position to window pixels and hand it to
 * Post, which queues the event, so a true result means that events were posted and not that a
 * control reacted. Calls given an object use that object's own canvas, while bare points use the
 * top canvas at the moment of the call. Lookups and hit tests read the present state, so they
 * don't reflect events still waiting in the queue.
 */
#include "engine/ui/UiDriver.h"

#include "engine/core/EngineContext.h"
#include "engine/log/Log.h"
#include "engine/platform/InputHandlers.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Toggle.h"

#include <cstdlib>

namespace engine::ui {
namespace {

// The running engine (aborts with a message when none runs, as Engine::current does).
EngineContext& Running() {
    EngineContext* context = EngineContext::current();
    if (!context) {
        Log::Error("No engine is running: make an engine::Engine before driving the interface");
        std::abort();
    }
    return *context;
}

// Gives nullptr for an object with a plain transform as well as for one whose rect is on no
// canvas.
Canvas* CanvasOf(const GameObject& object) {
    const auto* rt = RectTransform::Cast(&object.transform());
    return rt ? rt->canvas() : nullptr;
}

glm::vec2 ToWindow(Canvas* canvas, glm::vec2 canvasPoint) {
    if (canvas) return canvas->CanvasToWindow(canvasPoint);
    // With no canvas the point is taken as pixels counted from the bottom, and window y counts
    // from the top: in a window 1080 high, y = 100 becomes 980.
    const float height = static_cast<float>(Running().backend->screenSize().y);
    return {canvasPoint.x, height - canvasPoint.y};
}

void Post(InputEventType type, glm::vec2 window, int pointerId) {
    InputEvent e;
    e.type = type;
    e.position = window;
    e.pointerId = pointerId;
    Running().input->Post(std::move(e));
}

Canvas* TopCanvas() { return EventSystem::current().topCanvas(); }

// The object's centre in window pixels, or false (logged) when it cannot be pressed at all.
bool WindowCenter(const GameObject& object, const char* what, glm::vec2& out) {
    if (!object.activeInHierarchy()) {
        Log::Error("ui::{}: \"{}\" is not active", what, object.name());
        return false;
    }
    Canvas* canvas = CanvasOf(object);
    if (!canvas) {
        Log::Error("ui::{}: \"{}\" is not an interface object on a canvas", what, object.name());
        return false;
    }
    out = canvas->CanvasToWindow(CenterOf(object));
    return true;
}

}  // namespace

glm::vec2 CenterOf(const GameObject& object) {
    const auto* rt = RectTransform::Cast(&object.transform());
    return rt ? rt->GetWorldRect().center() : glm::vec2(0.0f);
}

bool Click(GameObject& object, int pointerId) {
    glm::vec2 window;
    // The centre is worked out once, so press and release land on the same pixel.
    if (!WindowCenter(object, "Click", window)) return false;
    Post(InputEventType::PointerDown, window, pointerId);
    Post(InputEventType::PointerUp, window, pointerId);
    return true;
}

// Tries the scene lookup first, then walks the path below each canvas root in turn, so
// "Hud/BossButton" is found without naming the canvas. Each step takes the first active child with
// the right name and never goes back to try a namesake: with two active children called "Hud",
// only the first is searched. A missing part ends the walk for that canvas and the next one is
// tried.
GameObject* FindObject(std::string_view path) {
    if (GameObject* go = GameObject::Find(path)) return go;
    EventSystem* events = EventSystem::Find(Running());
    if (!events || path.empty()) return nullptr;
    for (Canvas* canvas : events->canvases()) {
        // Below the canvas root, every object on the way active.
        Transform* t = &canvas->transform();
        std::string_view rest = path;
        while (t && !rest.empty()) {
            const std::size_t slash = rest.find('/');
            // Without a slash, find gives npos and substr takes the whole rest, which makes this
            // the last part. "Hud/BossButton" gives "Hud" first and leaves "BossButton".
            const std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            Transform* next = nullptr;
            for (Transform* child : t->children())
                if (child->gameObject().name() == part && child->gameObject().activeInHierarchy()) {
                    next = child;
                    break;
                }
            t = next;
        }
        if (t && t != &canvas->transform()) return &t->gameObject();
    }
    return nullptr;
}

bool Click(std::string_view path, int pointerId) {
    GameObject* go = FindObject(path);
    if (!go) {
        Log::Error("ui::Click: no active object at \"{}\"", path);
        return false;
    }
    return Click(*go, pointerId);
}

void PointerDown(glm::vec2 canvasPoint, int pointerId) {
    Post(InputEventType::PointerDown, ToWindow(TopCanvas(), canvasPoint), pointerId);
}

void PointerUp(glm::vec2 canvasPoint, int pointerId) {
    Post(InputEventType::PointerUp, ToWindow(TopCanvas(), canvasPoint), pointerId);
}

void PointerMove(glm::vec2 canvasPoint, int pointerId) {
    Post(InputEventType::PointerMove, ToWindow(TopCanvas(), canvasPoint), pointerId);
}

bool PointerDown(GameObject& object, int pointerId) {
    glm::vec2 window;
    if (!WindowCenter(object, "PointerDown", window)) return false;
    Post(InputEventType::PointerDown, window, pointerId);
    return true;
}

bool PointerUp(GameObject& object, int pointerId) {
    glm::vec2 window;
    // The centre is taken anew, so an object that moved since its press is released at its new
    // place. If it has become inactive, no release is posted.
    if (!WindowCenter(object, "PointerUp", window)) return false;
    Post(InputEventType::PointerUp, window, pointerId);
    return true;
}

void Drag(glm::vec2 from, glm::vec2 to, int steps, int pointerId) {
    // Looked up once, so the whole gesture is converted through one canvas.
    Canvas* canvas = TopCanvas();
    Post(InputEventType::PointerDown, ToWindow(canvas, from), pointerId);
    // Zero or negative steps still make one move, which also keeps the division below valid.
    const int n = steps > 0 ? steps : 1;
    for (int i = 1; i <= n; ++i) {
        // Starts at 1 / n and ends at exactly 1: from x = 0 to x = 100 in 4 steps, the moves go to
        // 25, 50, 75 and 100, so the release comes where the last move ended.
        const float t = static_cast<float>(i) / static_cast<float>(n);
        Post(InputEventType::PointerMove, ToWindow(canvas, from + (to - from) * t), pointerId);
    }
    Post(InputEventType::PointerUp, ToWindow(canvas, to), pointerId);
}

void Scroll(glm::vec2 canvasPoint, glm::vec2 steps) {
    InputEvent e;
    e.type = InputEventType::Scroll;
    e.position = ToWindow(TopCanvas(), canvasPoint);
    // Wheel steps go through as given; only the position is converted.
    e.delta = steps;
    Running().input->Post(std::move(e));
}

void TypeText(std::string_view utf8) {
    InputEvent e;
    e.type = InputEventType::Text;
    e.text = std::string(utf8);
    Running().input->Post(std::move(e));
}

void Compose(std::string_view utf8) {
    InputEvent e;
    e.type = InputEventType::TextEditing;
    e.text = std::string(utf8);
    Running().input->Post(std::move(e));
}

void PressKey(int key) {
    InputEvent down;
    down.type = InputEventType::KeyDown;
    down.key = key;
    // Posted as a copy, not moved, because the release event below is built from it.
    Running().input->Post(down);
    InputEvent up = down;
    up.type = InputEventType::KeyUp;
    Running().input->Post(std::move(up));
}

GameObject* HitTest(glm::vec2 canvasPoint) {
    EventSystem& events = EventSystem::current();
    Canvas* canvas = events.topCanvas();
    // Raycast takes screen coordinates, not the window pixels that posted events carry, hence
    // CanvasToScreen here instead of ToWindow. Without a canvas the point is used unchanged.
    const glm::vec2 screen = canvas ? canvas->CanvasToScreen(canvasPoint) : canvasPoint;
    return events.Raycast(screen);
}

bool IsClickable(const GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    Canvas* canvas = CanvasOf(object);
    if (!canvas) return false;
    GameObject* hit = EventSystem::current().Raycast(canvas->CanvasToScreen(CenterOf(object)));
    // A hit on a child counts, such as a label lying over its button; a hit on a parent or an
    // unrelated object means the centre is covered.
    if (!hit || !hit->transform().IsChildOf(object.transform())) return false;
    // Looks for any Selectable, so toggles are covered as well as buttons. An object without one
    // passes on the hit test alone.
    if (const auto* button = object.GetComponent<Selectable>()) return button->IsInteractable();
    return true;
}

// These lookups use GameObject::Find alone, without FindObject's second search below the canvases,
// so a path that Click accepts can still give nullptr here.
Button* FindButton(std::string_view path) { return Find<Button>(path); }
Label* FindLabel(std::string_view path) { return Find<Label>(path); }
Image* FindImage(std::string_view path) { return Find<Image>(path); }
Toggle* FindToggle(std::string_view path) { return Find<Toggle>(path); }
InputField* FindInputField(std::string_view path) { return Find<InputField>(path); }
ScrollList* FindScrollList(std::string_view path) { return Find<ScrollList>(path); }

}  // namespace engine::ui
