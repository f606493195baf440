// A headless engine with one canvas at the design size (1920x1080 screen), and a behaviour that
// writes every interface event it receives into the journal.
#pragma once

#include "../EngineFixture.h"

#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiDriver.h"

#include <string>

// Short names for the interface tests.
using engine::Anchor;
using engine::GameObject;

namespace uitest {

// Records "<object>:<Event>" for each event it gets (only those its flags ask for).
class EventProbe : public engine::Behaviour,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerClickHandler,
                   public engine::IPointerEnterHandler,
                   public engine::IPointerExitHandler,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler,
                   public engine::IScrollHandler {
public:
    explicit EventProbe(enginetest::Journal* j) : journal(j) {}
    enginetest::Journal* journal;
    bool hover = true;  // enter and exit
    bool drags = true;
    glm::vec2 lastDelta{0.0f};
    glm::vec2 lastScroll{0.0f};

    void OnPointerDown(const engine::PointerEventData&) override { Note("Down"); }
    void OnPointerUp(const engine::PointerEventData&) override { Note("Up"); }
    void OnPointerClick(const engine::PointerEventData&) override { Note("Click"); }
    void OnPointerEnter(const engine::PointerEventData&) override {
        if (hover) Note("Enter");
    }
    void OnPointerExit(const engine::PointerEventData&) override {
        if (hover) Note("Exit");
    }
    void OnBeginDrag(const engine::PointerEventData&) override {
        if (drags) Note("BeginDrag");
    }
    void OnDrag(const engine::PointerEventData& e) override {
        lastDelta = e.delta;
        if (drags) Note("Drag");
    }
    void OnEndDrag(const engine::PointerEventData&) override {
        if (drags) Note("EndDrag");
    }
    void OnScroll(const engine::PointerEventData& e) override {
        lastScroll = e.scrollDelta;
        Note("Scroll");
    }

private:
    void Note(const char* what) { journal->Add(name() + ":" + what); }
};

class UiTest : public enginetest::EngineTest {
protected:
    UiTest() {
        canvasObject = &engine::ui::MakeCanvas(scene(), "Canvas");
        canvas = canvasObject->GetComponent<engine::Canvas>();
    }

    engine::HeadlessBackend& backend() { return static_cast<engine::HeadlessBackend&>(engine.backend()); }
    GameObject& root() { return *canvasObject; }

    // An image at canvas rect (x, y, w, h) (bottom-left corner) with an event probe.
    EventProbe& ProbeAt(const std::string& name, float x, float y, float w, float h, GameObject* parent = nullptr) {
        engine::Image& image = engine::ui::MakeImage(parent ? *parent : root(), name,
                                                     {.anchor = Anchor::BottomLeft, .pos = {x, y}, .size = {w, h}});
        return image.gameObject().AddComponent<EventProbe>(&journal);
    }

    GameObject* canvasObject = nullptr;
    engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
