/*
 * Turns input events into calls on interface handlers. For a press, move or release, Process finds
 * or makes the Pointer record of that id; Down, MoveTo and Up then raycast through the sorted
 * canvases, fill a PointerEventData and run the handlers found up the tree. The press stores its
 * handler objects in the record, and later moves and the release read them from there. Key and
 * text events skip the raycast and go to the selected object. Handlers may change the tree, so the
 * record holds objects as Refs.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/EngineContext.h"
#include "engine/core/detail/SceneAccess.h"
#include "engine/log/Log.h"
#include "engine/platform/InputHandlers.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <glm/geometric.hpp>

namespace engine {
namespace {

// The engine's event system, kept in the engine's registries.
struct EngineEventSystem {
    std::unique_ptr<EventSystem> system;
};

bool Eligible(Component& c) {
    if (auto* b = c.AsBehaviour()) return b->isActiveAndEnabled();
    return c.gameObject().activeInHierarchy();
}

template <class I>
bool HasHandler(const GameObject& go) {
    for (const auto& c : go.components())
        if (dynamic_cast<I*>(c.get()) && Eligible(*c)) return true;
    return false;
}

// The nearest object, from `start` upwards, with an enabled handler of kind I.
template <class I>
GameObject* FindHandler(GameObject* start) {
    for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent())
        if (HasHandler<I>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Calls f on every enabled handler of kind I on `go` (components added meanwhile included).
template <class I, class F>
void Execute(GameObject* go, const char* what, F&& f) {
    if (!go) return;
    const auto& components = go->components();
    // By index, with the size read again each round, because a handler may add components and make
    // the vector reallocate under an iterator.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        auto* handler = dynamic_cast<I*>(c);
        if (!handler || !Eligible(*c)) continue;
        detail::Guarded(what, *c, [&] { f(*handler); });
    }
}

constexpr double kDoubleClickSeconds = 0.3;

}  // namespace

// ---------------------------------------------------------------- one per engine

EventSystem& EventSystem::Of(EngineContext& engine) {
    EngineEventSystem& slot = engine.registries.Get<EngineEventSystem>();
    if (!slot.system) {
        // The constructor is private, so make_unique cannot be used here. The system sits on the
        // heap, so the address captured by the input handler stays the same for its whole life.
        slot.system.reset(new EventSystem(engine));
        // The engine's input handlers go before its registries, so the handler never outlives it.
        EventSystem* made = slot.system.get();
        engine.input->Add([made](const InputEvent& e) { made->Process(e); });
    }
    return *slot.system;
}

EventSystem* EventSystem::Find(EngineContext& engine) {
    EngineEventSystem* slot = engine.registries.Find<EngineEventSystem>();
    return slot ? slot->system.get() : nullptr;
}

EventSystem& EventSystem::Of(Engine& engine) { return Of(*EngineContext::Of(engine)); }

EventSystem* EventSystem::Find(Engine& engine) {
    EngineContext* context = EngineContext::Of(engine);
    return context ? Find(*context) : nullptr;
}

EventSystem& EventSystem::current() {
    EngineContext* context = EngineContext::current();
    if (!context) {
        Log::Error("No engine is running: make an engine::Engine before using the interface");
        std::abort();
    }
    return Of(*context);
}

EventSystem::EventSystem(EngineContext& engine) : engine_(&engine) {}

EventSystem::~EventSystem() = default;

// ---------------------------------------------------------------- canvases

void EventSystem::AddCanvas(Canvas& canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
    canvasesSorted_ = false;
}

void EventSystem::RemoveCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

// Puts the highest sortingOrder first and, among equals, the canvas with the larger enableSerial.
// The flag alone is not enough, since sortingOrder is a plain field that can change while the
// canvas is listed. Orders 0, 0 and 10 with serials 5, 7 and 2 come out as serials 2, 7, 5.
void EventSystem::SortCanvases() {
    const auto above = [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
        return a->enableSerial() > b->enableSerial();
    };
    if (!canvasesSorted_ || !std::is_sorted(canvases_.begin(), canvases_.end(), above))
        std::sort(canvases_.begin(), canvases_.end(), above);
    canvasesSorted_ = true;
}

const std::vector<Canvas*>& EventSystem::canvases() {
    SortCanvases();
    return canvases_;
}

Canvas* EventSystem::topCanvas() {
    SortCanvases();
    return canvases_.empty() ? nullptr : canvases_.front();
}

// The first canvas from the top with a hit wins, and lower ones are not asked. On a miss canvasOut
// gets the top canvas, so callers still have canvas units to report in, or null when there are no
// canvases.
GameObject* EventSystem::Raycast(glm::vec2 screenPoint, Canvas** canvasOut) {
    SortCanvases();
    for (Canvas* canvas : canvases_) {
        if (GameObject* hit = canvas->Raycast(canvas->ScreenToCanvas(screenPoint))) {
            if (canvasOut) *canvasOut = canvas;
            return hit;
        }
    }
    if (canvasOut) *canvasOut = canvases_.empty() ? nullptr : canvases_.front();
    return nullptr;
}

// ---------------------------------------------------------------- state

EventSystem::Pointer& EventSystem::PointerFor(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return p;
    pointers_.emplace_back();
    pointers_.back().id = id;
    return pointers_.back();
}

int EventSystem::pressedPointerCount() const {
    int n = 0;
    for (const Pointer& p : pointers_) n += p.pressed ? 1 : 0;
    return n;
}

bool EventSystem::IsPointerOverInterface(int pointerId) const {
    for (const Pointer& p : pointers_)
        if (p.id == pointerId) return p.overInterface;
    return false;
}

void EventSystem::SetSelected(GameObject* object) {
    if (selected_.get() == object) return;
    GameObject* old = selected_.get();
    // Stored before the handlers run, so one that asks for selected() already sees the new object.
    // The old object hears OnDeselect first.
    selected_ = object;
    Execute<IDeselectHandler>(old, "OnDeselect", [](IDeselectHandler& h) { h.OnDeselect(); });
    Execute<ISelectHandler>(object, "OnSelect", [](ISelectHandler& h) { h.OnSelect(); });
}

// ---------------------------------------------------------------- events

void EventSystem::Process(const InputEvent& event) {
    switch (event.type) {
        case InputEventType::PointerDown: Down(PointerFor(event.pointerId), event.position); break;
        case InputEventType::PointerUp: Up(PointerFor(event.pointerId), event.position); break;
        case InputEventType::PointerMove: MoveTo(PointerFor(event.pointerId), event.position); break;
        case InputEventType::Scroll: ScrollAt(event.position, event.delta); break;
        case InputEventType::KeyDown: {
            const int key = event.key;
            Execute<IKeyboardHandler>(selected_.get(), "OnKeyDown", [key](IKeyboardHandler& h) { h.OnKeyDown(key); });
            break;
        }
        case InputEventType::Text: {
            const std::string_view text = event.text;
            Execute<IKeyboardHandler>(selected_.get(), "OnTextInput", [text](IKeyboardHandler& h) { h.OnTextInput(text); });
            break;
        }
        case InputEventType::TextEditing: {
            const std::string_view text = event.text;
            Execute<IKeyboardHandler>(selected_.get(), "OnTextComposition",
                                      [text](IKeyboardHandler& h) { h.OnTextComposition(text); });
            break;
        }
        case InputEventType::KeyUp: break;
    }
}

void EventSystem::Fill(PointerEventData& data, const Pointer& p, glm::vec2 window, glm::vec2 previousWindow,
                       Canvas* canvas, GameObject* hit) {
    const float height = static_cast<float>(engine_->backend->screenSize().y);
    // Window y runs down from the top and screen y up from the bottom: at height 1080, window y
    // 200 becomes 880, and a move down gives a negative screenDelta.y.
    const glm::vec2 screen{window.x, height - window.y};
    const glm::vec2 previous{previousWindow.x, height - previousWindow.y};
    data.pointerId = p.id;
    data.screenPosition = screen;
    data.screenDelta = screen - previous;
    data.position = canvas ? canvas->ScreenToCanvas(screen) : screen;
    data.delta = canvas ? canvas->ScreenToCanvas(screen) - canvas->ScreenToCanvas(previous) : data.screenDelta;
    data.pressPosition = p.pressCanvas;
    data.hit = hit;
    data.pressTarget = p.press.get();
    data.dragTarget = p.drag.get();
    data.canvas = canvas;
    data.pressed = p.pressed;
    data.dragging = p.dragging;
    data.clickCount = p.clickCount;
}

// Sends exits from the old hit up to, but not including, the nearest ancestor shared with the new
// hit, then enters from the new hit up to the same point. Going from one button to another on the
// same panel, the panel hears nothing. With no old or no new hit, common stays null and the walk
// runs to the root.
void EventSystem::UpdateHover(Pointer& p, GameObject* hit, const PointerEventData& data) {
    GameObject* old = p.hover.get();
    if (old == hit) return;
    Transform* common = nullptr;
    if (old && hit)
        for (Transform* a = &old->transform(); a; a = a->parent())
            if (hit->transform().IsChildOf(*a)) {
                common = a;
                break;
            }
    // Held as Refs: an exit handler may deactivate or destroy what comes next.
    Ref<GameObject> entering = hit;
    if (old)
        for (Transform* t = &old->transform(); t && t != common; t = t->parent())
            Execute<IPointerExitHandler>(&t->gameObject(), "OnPointerExit",
                                         [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    // Set between the exits and the enters: if an exit handler destroyed the entering object,
    // hover is empty and no enter is sent.
    p.hover = entering;
    if (GameObject* now = entering.get())
        for (Transform* t = &now->transform(); t && t != common; t = t->parent())
            Execute<IPointerEnterHandler>(&t->gameObject(), "OnPointerEnter",
                                          [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::MoveTo(Pointer& p, glm::vec2 window) {
    // A repeated position is skipped only while the hovered object lives; once it is gone the ray
    // is cast again, so that what lies there now gets its enter.
    if (window == p.window && p.hover.IsAlive()) return;
    const float height = static_cast<float>(engine_->backend->screenSize().y);
    Canvas* hitCanvas = nullptr;
    GameObject* hit = Raycast({window.x, height - window.y}, &hitCanvas);
    // While pressed, positions stay in the units of the press canvas, even over another canvas, so
    // the distance to pressCanvas compares like with like.
    Canvas* units = p.pressed && p.canvas ? p.canvas.get() : hitCanvas;
    PointerEventData data;
    // Must run before p.window is overwritten, since the old value gives the delta.
    Fill(data, p, window, p.window, units, hit);
    p.window = window;
    p.overInterface = hit != nullptr;
    UpdateHover(p, hit, data);
    if (!p.pressed) return;

    // With the default threshold of 10, a press at (100, 100) moved to (106, 108) is exactly 10
    // units away and starts the drag; (105, 108) is about 9.4 away and does not.
    if (!p.dragging && p.drag && glm::distance(data.position, p.pressCanvas) >= dragThreshold) {
        p.dragging = true;
        p.eligibleForClick = false;
        // When drag and press are the same object the press is kept, and OnPointerUp waits for the
        // release.
        if (p.drag != p.press && p.up) {
            // The drag takes over the press: the pressed object lets go without a click.
            Ref<GameObject> released = p.up;
            p.up = nullptr;
            p.press = nullptr;
            p.click = nullptr;
            Execute<IPointerUpHandler>(released.get(), "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        }
        // The data was filled before the drag began, so the changed fields are brought up to date
        // by hand.
        data.dragging = true;
        data.pressTarget = p.press.get();
        data.dragTarget = p.drag.get();
        Execute<IBeginDragHandler>(p.drag.get(), "OnBeginDrag", [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    }
    if (p.dragging)
        Execute<IDragHandler>(p.drag.get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Down(Pointer& p, glm::vec2 window) {
    if (p.pressed) Up(p, p.window);  // the release got lost: end that press first
    // Done while pressed is still false, so this move only updates the hover and cannot begin a
    // drag.
    if (window != p.window || !p.hover.IsAlive()) MoveTo(p, window);
    const float height = static_cast<float>(engine_->backend->screenSize().y);
    Canvas* hitCanvas = nullptr;
    GameObject* hit = Raycast({window.x, height - window.y}, &hitCanvas);
    p.window = window;
    p.overInterface = hit != nullptr;
    p.pressed = true;
    p.dragging = false;
    p.eligibleForClick = true;
    p.canvas = hitCanvas;
    p.pressCanvas = hitCanvas ? hitCanvas->WindowToCanvas(window) : glm::vec2(window.x, height - window.y);
    Ref<GameObject> hitRef = hit;

    SetSelected(FindHandler<ISelectHandler>(hit));
    hit = hitRef.get();  // selection handlers may have changed the tree
    p.press = FindHandler<IPointerDownHandler>(hit);
    p.up = FindHandler<IPointerUpHandler>(hit);
    p.click = FindHandler<IPointerClickHandler>(hit);
    p.drag = FindHandler<IDragHandler>(hit);

    PointerEventData data;
    Fill(data, p, window, window, hitCanvas, hit);
    UpdateHover(p, hit, data);
    Execute<IPointerDownHandler>(p.press.get(), "OnPointerDown", [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Up(Pointer& p, glm::vec2 window) {
    // The pointer still counts as pressed here, so the last stretch of a drag is delivered, or a
    // drag can begin, before the release is handled.
    if (window != p.window) MoveTo(p, window);
    if (!p.pressed) return;
    const float height = static_cast<float>(engine_->backend->screenSize().y);
    Canvas* hitCanvas = nullptr;
    GameObject* hit = Raycast({window.x, height - window.y}, &hitCanvas);
    p.pressed = false;

    Ref<GameObject> up = p.up, click = p.click, drag = p.drag;
    // Without the test of click, a press and a release that both found no handler would compare
    // equal as null and count as a click.
    const bool clicks = p.eligibleForClick && click && FindHandler<IPointerClickHandler>(hit) == click.get();
    const bool dragged = p.dragging;
    if (clicks) {
        const double now = engine_->time->unscaledTime;
        // Clicks at 1.0, 1.25 and 2.0 seconds get counts 1, 2 and 1: the first gap is within 0.3,
        // the second is not. A negative lastClickTime means there was no click yet.
        p.clickCount = p.lastClickTime >= 0.0 && now - p.lastClickTime <= kDoubleClickSeconds ? p.clickCount + 1 : 1;
        p.lastClickTime = now;
    }
    PointerEventData data;
    Fill(data, p, window, window, p.canvas ? p.canvas.get() : hitCanvas, hit);
    // Cleared after Fill, which copies the targets into data, and before the handlers, so a
    // handler finds the pointer already released; the calls below use the local Refs.
    p.press = p.up = p.click = p.drag = nullptr;
    p.dragging = false;
    p.eligibleForClick = false;

    Execute<IPointerUpHandler>(up.get(), "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (clicks)
        Execute<IPointerClickHandler>(click.get(), "OnPointerClick", [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (dragged) Execute<IEndDragHandler>(drag.get(), "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(data); });
}

void EventSystem::ScrollAt(glm::vec2 window, glm::vec2 steps) {
    const float height = static_cast<float>(engine_->backend->screenSize().y);
    Canvas* hitCanvas = nullptr;
    GameObject* hit = Raycast({window.x, height - window.y}, &hitCanvas);
    // A throwaway record, so the event carries no press or drag state and pointers_ gains no entry
    // for the wheel.
    Pointer scroll;
    scroll.id = -1;
    PointerEventData data;
    Fill(data, scroll, window, window, hitCanvas, hit);
    data.scrollDelta = steps;
    Execute<IScrollHandler>(FindHandler<IScrollHandler>(hit), "OnScroll", [&](IScrollHandler& h) { h.OnScroll(data); });
}

}  // namespace engine
