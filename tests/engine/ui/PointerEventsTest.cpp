/*
 * Drives simulated pointer input through the UI and checks which object receives it: stacking,
 * hover, press, drag, click, wheel and button state. The probes and the small click handler write
 * what they receive to the fixture's shared journal, so a test compares one ordered list of
 * entries; button tests count onClick calls instead. Input is followed by Frames(1) before its
 * effects are read. The journal is cleared between the phases of a test, because entries left over
 * would shift the next expected list.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

using enginetest::Journal;
using uitest::EventProbe;
using uitest::UiTest;
namespace ui = engine::ui;

namespace {

// The probes overlap from 200 to 400 on both axes. (250, 250) therefore lies in both, while (150,
// 150) lies in Lower alone.
TEST_F(UiTest, ThePointerHitsWhatIsDrawnOnTopAndABlockingPanelTakesTheClick) {
    EventProbe& lower = ProbeAt("Lower", 100, 100, 300, 300);
    EventProbe& upper = ProbeAt("Upper", 200, 200, 300, 300);  // a later sibling: drawn over Lower
    // Hover entries are switched off so that the journal holds only the press, release and click
    // order.
    lower.hover = upper.hover = false;
    Frames(1);

    // The click helper aims at a position and does not address the object, so whatever is on top
    // there takes the click.
    ui::Click(lower.gameObject());  // Lower's centre (250, 250) lies under Upper
    ui::PointerDown({150, 150});
    ui::PointerUp({150, 150});
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Upper:Down", "Upper:Up", "Upper:Click", "Lower:Down",
                                                       "Lower:Up", "Lower:Click"}));
    // Clickability is judged at the object's centre: Lower has just been clicked at (150, 150),
    // but its centre is still covered.
    EXPECT_FALSE(ui::IsClickable(lower.gameObject()));
    EXPECT_TRUE(ui::IsClickable(upper.gameObject()));

    // Reordering the siblings puts Lower on top.
    lower.transform().SetAsLastSibling();
    // No frame runs after the reorder, so the hit test has to use the current sibling order.
    EXPECT_EQ(ui::HitTest({250, 250}), &lower.gameObject());

    // A panel over a button: the button gets nothing until the panel lets the pointer through.
    auto& button = ui::MakeButton(root(), "Button", {.anchor = Anchor::BottomLeft, .pos = {1000, 100}, .size = {200, 100}});
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    auto& panel = ui::MakeImage(root(), "Panel", {.anchor = Anchor::Stretch, .size = {0, 0}}, engine::Color::clear);
    // Steps build on each other: clicks is the running total, and a change stays in force for the
    // steps after it. An unchanged total, as in the third step, means that the click was blocked.
    // The last step relies on the group added just before it, and there the caption is drawn over
    // the button without taking the click from it.
    struct Step {
        const char* what;
        std::function<void()> change;
        int clicks;
    };
    const Step steps[] = {
        {"covered by a clear full-screen image", [] {}, 0},
        {"the panel stops being a raycast target", [&] { panel.raycastTarget = false; }, 1},
        {"a raycast target again", [&] { panel.raycastTarget = true; }, 1},
        {"a group that lets the pointer through", [&] { panel.gameObject().AddComponent<engine::CanvasGroup>().blocksRaycasts = false; }, 2},
        {"the panel's label child takes no clicks", [&] { ui::MakeLabel(button.gameObject(), "Caption", {}, "OK"); }, 3},
    };
    for (const Step& s : steps) {
        s.change();
        // The helper returns true even when the panel takes the click, so only the counter tells
        // whether the button was reached.
        EXPECT_TRUE(ui::Click(button.gameObject()));
        Frames(1);
        EXPECT_EQ(clicks, s.clicks) << s.what;
    }
}

// Both probes cover (100, 100) on different canvases, so the canvas order alone decides between
// them.
TEST_F(UiTest, CanvasesStackBySortingOrder) {
    EventProbe& below = ProbeAt("Below", 0, 0, 500, 500);
    auto& overlay = ui::MakeCanvas(scene(), "Overlay");
    EventProbe& above = ProbeAt("Above", 0, 0, 500, 500, &overlay);
    Frames(1);
    EXPECT_EQ(ui::HitTest({100, 100}), &above.gameObject());  // enabled later
    overlay.GetComponent<engine::Canvas>()->sortingOrder = -1;
    EXPECT_EQ(ui::HitTest({100, 100}), &below.gameObject());
    overlay.SetActive(false);
    // With -5 against the overlay's -1, Above would win if an inactive canvas still took part in
    // the hit test.
    canvas->sortingOrder = -5;
    EXPECT_EQ(ui::HitTest({100, 100}), &below.gameObject());
}

TEST_F(UiTest, PressSlideOffAndBackDragAndReleaseElsewhere) {
    EventProbe& a = ProbeAt("A", 100, 100, 200, 200);
    EventProbe& b = ProbeAt("B", 600, 100, 200, 200);
    // A spans 100 to 300 and B 600 to 800 horizontally, with empty space between them.
    Frames(1);

    // Press, slide off and back on, release on it: the drag that began on A takes the click away.
    a.drags = false;
    // The press is the first input here, yet Enter comes before Down: arriving at a position
    // updates the hover first. With a.drags off, A still handles the drag but does not journal it.
    ui::PointerDown({150, 150});
    ui::PointerMove({155, 150});
    Frames(1);
    ui::PointerMove({350, 150});  // off A: exit (and the drag threshold is passed)
    Frames(1);
    ui::PointerMove({160, 150});  // back on
    ui::PointerUp({160, 150});
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"A:Enter", "A:Down", "A:Exit", "A:Enter", "A:Up"}))
        << "a drag began on A (it is its own drag handler), so no click";
    journal.Clear();

    // Without a drag handler, moving about and releasing on the same object clicks.
    a.hover = false;
    auto& plain = ui::MakeImage(root(), "Plain", {.anchor = Anchor::BottomLeft, .pos = {100, 500}, .size = {200, 200}});
    // Has no drag or hover interface, so moving the pointer can neither start a drag on it nor add
    // entries.
    struct Clicker : engine::Behaviour, engine::IPointerClickHandler, engine::IPointerDownHandler, engine::IPointerUpHandler {
        explicit Clicker(Journal* j) : journal(j) {}
        Journal* journal;
        void OnPointerClick(const engine::PointerEventData&) override { journal->Add("Plain:Click"); }
        void OnPointerDown(const engine::PointerEventData&) override { journal->Add("Plain:Down"); }
        void OnPointerUp(const engine::PointerEventData&) override { journal->Add("Plain:Up"); }
    };
    plain.gameObject().AddComponent<Clicker>(&journal);
    ui::PointerDown({150, 550});
    // The move is far longer than the one that starts a drag on B below, but it stays inside Plain
    // (100 to 300 by 500 to 700), so the click survives.
    ui::PointerMove({280, 690});
    ui::PointerUp({290, 690});
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Plain:Down", "Plain:Up", "Plain:Click"}));
    journal.Clear();

    // Released over another object: the pressed one gets up, nobody a click.
    ui::PointerDown({150, 550});
    // There is no move before this release. The release position itself brings the pointer onto B,
    // hence B:Enter, while Up still goes to the object that was pressed.
    ui::PointerUp({700, 200});
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Plain:Down", "B:Enter", "Plain:Up"}));
    journal.Clear();

    // A drag on B: begin once past the threshold, every move a drag, the release ends it, no click.
    b.hover = false;
    // A distance of 5 from the press starts nothing and 20 does. The move that crosses the
    // threshold gives both BeginDrag and a first Drag. The release repeats the last position, so
    // it adds no further Drag.
    ui::PointerDown({700, 200});
    ui::PointerMove({705, 200});  // under the threshold
    ui::PointerMove({720, 200});
    ui::PointerMove({740, 230});
    ui::PointerUp({740, 230});
    Frames(1);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"B:Down", "B:BeginDrag", "B:Drag", "B:Drag", "B:Up", "B:EndDrag"}));
    // The delta is measured from the previous move, not from the press: (740, 230) minus (720,
    // 200).
    EXPECT_EQ(b.lastDelta, glm::vec2(20, 30));
    journal.Clear();

    // The wheel goes to what lies under the pointer.
    ui::Scroll({700, 200}, {0, 2});
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"B:Scroll"}));
    EXPECT_EQ(b.lastScroll, glm::vec2(0, 2));
    // No press may stay registered after the releases above, including the one that landed on
    // another object.
    EXPECT_EQ(engine::EventSystem::current().pressedPointerCount(), 0);
}

// The button handles the press but not drags, so the drag goes up to the list.
TEST_F(UiTest, ADragThatBeginsOnAParentReleasesThePressedChild) {
    EventProbe& list = ProbeAt("List", 100, 100, 400, 400);
    list.hover = false;
    auto& button = ui::MakeButton(list.gameObject(), "Item", {.anchor = Anchor::BottomLeft, .pos = {50, 50}, .size = {200, 100}});
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    Frames(1);
    ui::PointerDown(button.gameObject());
    Frames(1);
    EXPECT_TRUE(button.isPressed());
    // The item is 100 high, so 40 above its centre is still on it. The press ends because the list
    // starts a drag, not because the pointer left the button.
    ui::PointerMove(ui::CenterOf(button.gameObject()) + glm::vec2(0, 40));
    Frames(1);
    EXPECT_FALSE(button.isPressed());  // the list took over the press
    // Releasing back at the centre moves the pointer by 40, which gives the second List:Drag
    // before EndDrag. Being over the button again does not restore its click.
    ui::PointerUp(ui::CenterOf(button.gameObject()));
    Frames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"List:BeginDrag", "List:Drag", "List:Drag", "List:EndDrag"}));
}

TEST_F(UiTest, ButtonsThatCannotBeUsedGetNoClicks) {
    auto& button = ui::MakeButton(root(), "Button", {.anchor = Anchor::Center, .size = {200, 100}}, "Go");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    auto* group = &root().AddComponent<engine::CanvasGroup>();
    struct Case {
        const char* what;
        std::function<void(bool)> set;  // true: unusable
    };
    const Case cases[] = {
        {"not interactable", [&](bool off) { button.SetInteractable(!off); }},
        {"the button component disabled", [&](bool off) { button.SetEnabled(!off); }},
        {"the object deactivated", [&](bool off) { button.gameObject().SetActive(!off); }},
        {"a parent deactivated", [&](bool off) { root().SetActive(!off); }},
        {"a group that is not interactable", [&](bool off) { group->interactable = !off; }},
    };
    // A case blocks the button, expects no click, then undoes its change and expects exactly one.
    // Undoing it matters because the next case has to start from a usable button.
    for (const Case& c : cases) {
        Frames(1);
        c.set(true);
        // Raw input at the centre of the 1920x1080 canvas is used because the click helper refuses
        // an inactive object and would send nothing.
        ui::PointerDown({960, 540});
        ui::PointerUp({960, 540});
        Frames(1);
        EXPECT_EQ(clicks, 0) << c.what;
        c.set(false);
        ui::Click(button.gameObject());
        Frames(1);
        EXPECT_EQ(clicks, 1) << c.what << ": usable again";
        clicks = 0;
    }
}

TEST_F(UiTest, AButtonTintsByStateAndClickHelpersFindItsPath) {
    auto& hud = ui::MakeRect(root(), "Hud", {.anchor = Anchor::Stretch, .size = {0, 0}});
    auto& button = ui::MakeButton(hud, "Button", {.anchor = Anchor::Center, .size = {200, 100}});
    auto* image = button.gameObject().GetComponent<engine::Image>();
    Frames(1);
    EXPECT_EQ(image->stateTint(), button.colors.normal);
    ui::PointerDown(button.gameObject());
    Frames(1);
    EXPECT_EQ(image->stateTint(), button.colors.pressed);
    // The pointer is still held down here, so the tint depends on being over the button as well as
    // on the press.
    ui::PointerMove({10, 10});  // slid off: no longer shown pressed
    Frames(1);
    EXPECT_EQ(image->stateTint(), button.colors.normal);
    ui::PointerUp({10, 10});
    button.SetInteractable(false);
    Frames(1);
    EXPECT_EQ(image->stateTint(), button.colors.disabled);

    // Paths from a scene root, below a canvas, or a bare name.
    EXPECT_EQ(ui::FindButton("Canvas/Hud/Button"), &button);
    EXPECT_EQ(ui::FindButton("Hud/Button"), &button);
    EXPECT_EQ(ui::FindButton("Button"), &button);
    EXPECT_EQ(ui::FindButton("Hud/Nothing"), nullptr);
    EXPECT_EQ(ui::FindButton("Hud"), nullptr);  // there, but not a button
    button.SetInteractable(true);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    EXPECT_TRUE(ui::Click("Hud/Button"));
    Frames(1);
    EXPECT_EQ(clicks, 1);
    // Capturing starts only now, so the failed lookups above cannot add to the count of errors.
    engine::LogCapture log;
    EXPECT_FALSE(ui::Click("Canvas/Nothing"));
    button.gameObject().SetActive(false);
    EXPECT_FALSE(ui::Click(button.gameObject()));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Nothing"), 1);
}

}  // namespace
