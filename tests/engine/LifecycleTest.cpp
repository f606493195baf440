/*
 * Runs an engine without a display frame by frame and checks in which order it calls the hooks of
 * its components. Probe components write each hook call into a shared journal as "name:hook"; a
 * test builds objects, advances frames and compares the lines. The journal keeps growing until it
 * is cleared, so where Clear stands decides which calls an expectation covers. Input is pushed
 * into the headless backend and reaches handlers when the next frame runs.
 */
#include "EngineFixture.h"

#include "engine/log/Log.h"
#include "engine/platform/headless/HeadlessBackend.h"

#include <gmock/gmock.h>

using enginetest::EngineTest;
using enginetest::Probe;
using ::testing::ElementsAre;

namespace {

using Lines = std::vector<std::string>;

// Hides its own object when it wakes, as every popup does before the first frame.
class SelfHiding : public engine::Behaviour {
protected:
    void Awake() override { gameObject().SetActive(false); }
};

// Shows the popup during its own start-up; the popup must not hide itself afterwards.
class Startup : public engine::Behaviour {
public:
    // Filled in while the scene is being built, which is early enough because Start reads it only
    // in the first frame.
    engine::Ref<SelfHiding> popup;

protected:
    void Start() override { popup->gameObject().SetActive(true); }
};

TEST_F(EngineTest, BuildSetsFieldsBeforeAwakeAndAllAwakesRunBeforeAnyStart) {
    // No hook runs while the builder function does; they are held back until it returns. That is
    // why a value set after AddComponent is there for Awake, and why "build done" comes first in
    // the journal.
    engine.LoadScene([&](engine::Scene& s) {
        auto& a = s.CreateGameObject("A").AddComponent<Probe>();
        a.journal = &journal;
        a.value = 5;  // set after AddComponent, as a scene's saved field
        auto& b = s.CreateGameObject("B", &a.transform()).AddComponent<Probe>();
        b.journal = &journal;
        b.value = 7;
        auto& hidden = s.CreateGameObject("Hidden").AddComponent<Probe>();
        hidden.journal = &journal;
        // Switched off before the builder returns, so it is passed over when the others wake and
        // is missing from the list below.
        hidden.gameObject().SetActive(false);
        journal.Add("build done");
    });
    Probe* a = scene().Find("A")->GetComponent<Probe>();
    Probe* b = scene().Find("A/B")->GetComponent<Probe>();
    EXPECT_EQ(a->valueSeenInAwake, 5);
    EXPECT_EQ(b->valueSeenInAwake, 7);
    EXPECT_THAT(journal.lines, ElementsAre("build done", "A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"));

    journal.Clear();
    Frames(1);
    EXPECT_THAT(journal.With("A:"), ElementsAre("A:Start", "A:Update", "A:LateUpdate"));
    EXPECT_EQ(journal.Count("B:Start"), 1);
    EXPECT_TRUE(journal.With("Hidden:").empty());

    Frames(5);
    EXPECT_EQ(journal.Count("A:Start"), 1);
    // One frame above and five here make six updates, as the journal was last cleared before the
    // first of them.
    EXPECT_EQ(journal.Count("A:Update"), 6);

    // The inactive object wakes the first time it becomes active, and starts in the next frame.
    journal.Clear();
    engine::GameObject* hiddenObject = scene().FindIncludingInactive("Hidden");
    hiddenObject->SetActive(true);
    EXPECT_THAT(journal.lines, ElementsAre("Hidden:Awake", "Hidden:OnEnable"));
    Frames(1);
    // The journal was not cleared after activation, so the two wake-up lines from before this
    // frame lead the list.
    EXPECT_THAT(journal.With("Hidden:"), ElementsAre("Hidden:Awake", "Hidden:OnEnable", "Hidden:Start",
                                                      "Hidden:Update", "Hidden:LateUpdate"));
}

TEST_F(EngineTest, PopupsHideThemselvesBeforeAnyStartUpRuns) {
    engine.LoadScene([](engine::Scene& s) {
        // The start-up object comes first, so only batching keeps its Start after the popup's Awake.
        auto& startup = s.CreateGameObject("GameManager").AddComponent<Startup>();
        auto& popup = s.CreateGameObject("AlertPopup").AddComponent<SelfHiding>();
        startup.popup = popup;
    });
    // The first frame runs the Start that shows the popup; the second gives a hide that came too
    // late the chance to show up.
    Frames(2);
    // The plain lookup could miss a hidden popup. This one finds it either way, so a failure shows
    // in the active flag and not as a null pointer.
    engine::GameObject* popup = scene().FindIncludingInactive("AlertPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->activeSelf());
}

TEST_F(EngineTest, OutsideABuildComponentsWakeAtOnceWhenActive) {
    Probe& active = MakeProbe("Active");
    EXPECT_THAT(journal.lines, ElementsAre("Active:Awake", "Active:OnEnable"));

    journal.Clear();
    engine::GameObject& sleeper = scene().CreateGameObject("Sleeper");
    sleeper.SetActive(false);
    Probe& late = sleeper.AddComponent<Probe>(&journal);
    late.SetEnabled(false);  // Awake still comes with the object's activation; OnEnable does not
    EXPECT_TRUE(journal.lines.empty());
    sleeper.SetActive(true);
    EXPECT_THAT(journal.lines, ElementsAre("Sleeper:Awake"));
    EXPECT_FALSE(late.isActiveAndEnabled());
    EXPECT_TRUE(active.isActiveAndEnabled());
}

TEST_F(EngineTest, ActivationAndEnablingDriveOnEnableOnDisableAndUpdate) {
    Probe& parent = MakeProbe("Parent");
    Probe& child = MakeProbe("Child", &parent.transform());
    // Gets Start out of the way, so that the count of zero at the end of the test shows that
    // enabling again does not start again.
    Frames(1);
    journal.Clear();

    parent.gameObject().SetActive(false);
    EXPECT_THAT(journal.lines, ElementsAre("Parent:OnDisable", "Child:OnDisable"));
    EXPECT_FALSE(child.gameObject().activeInHierarchy());
    // Switching off the parent leaves the child's own flag set, which is why the child comes back
    // with the parent below without being switched on itself.
    EXPECT_TRUE(child.gameObject().activeSelf());
    Frames(3);
    EXPECT_EQ(journal.Count("Child:Update"), 0);

    journal.Clear();
    parent.gameObject().SetActive(true);
    EXPECT_THAT(journal.lines, ElementsAre("Parent:OnEnable", "Child:OnEnable"));
    child.SetEnabled(false);
    child.SetEnabled(false);  // no change, no call
    Frames(2);
    EXPECT_EQ(journal.Count("Child:OnDisable"), 1);
    EXPECT_EQ(journal.Count("Child:Update"), 0);
    EXPECT_EQ(journal.Count("Parent:Update"), 2);
    EXPECT_EQ(journal.Count("Parent:Start"), 0);  // Start runs once in a lifetime
}

TEST_F(EngineTest, ObjectsMadeDuringUpdateStartAndUpdateFromTheNextFrame) {
    Probe& spawner = MakeProbe("Spawner");
    bool spawned = false;
    spawner.onUpdate = [&](Probe&) {
        // The hook runs in both frames of the test; the flag limits it to a single new object.
        if (spawned) return;
        spawned = true;
        MakeProbe("Spawned");
    };
    Frames(1);
    // The object wakes at once, in the middle of the update, but its Start and Update wait for the
    // following frame.
    EXPECT_THAT(journal.With("Spawned:"), ElementsAre("Spawned:Awake", "Spawned:OnEnable"));
    Frames(1);
    EXPECT_THAT(journal.With("Spawned:"),
                ElementsAre("Spawned:Awake", "Spawned:OnEnable", "Spawned:Start", "Spawned:Update", "Spawned:LateUpdate"));
}

TEST_F(EngineTest, OneFrameRunsItsPhasesInOrder) {
    Probe& p = MakeProbe("P");
    p.noteFixedUpdate = true;
    engine.AddInputHandler([&](const engine::InputEvent&) { journal.Add("input"); });
    auto& backend = static_cast<engine::HeadlessBackend&>(engine.backend());
    Frames(5);  // past the first physics step
    journal.Clear();

    backend.Push({engine::InputEventType::PointerDown});
    // The journal is passed as a parameter because the lambda is a temporary that is gone when the
    // coroutine resumes. A capture would live in that dead object, while parameters are kept in
    // the coroutine's own frame.
    p.StartCoroutine([](enginetest::Journal& j) -> engine::Routine {
        co_await engine::NextFrame();
        j.Add("routine");
    }(journal));
    engine::Tween::Float(0, 1, 10, [&](float) { journal.Add("tween"); });
    engine::MainThread::Post([&] { journal.Add("main thread"); });
    // Destruction is only requested here: LateUpdate and the waiting routine still run in this
    // frame, and OnDisable and OnDestroy come last.
    p.onUpdate = [](Probe& self) { engine::Object::Destroy(self.gameObject()); };
    // Drops anything the set-up above has noted, so the list holds exactly one frame.
    journal.Clear();
    Frames(1);
    EXPECT_THAT(journal.lines, ElementsAre("input", "P:FixedUpdate", "P:Update", "P:LateUpdate", "routine", "tween",
                                           "main thread", "P:OnDisable", "P:OnDestroy"));
}

TEST_F(EngineTest, InputHandlersMayAddAndRemoveHandlersWhileTheyRun) {
    auto& backend = static_cast<engine::HeadlessBackend&>(engine.backend());
    int first = 0, added = 0;
    int firstId = 0;
    // The id is known only after this call returns, so the handler captures the variable by
    // reference and reads it when the first event arrives.
    firstId = engine.AddInputHandler([&first, &added, &firstId, this](const engine::InputEvent&) {
        ++first;
        // Adding this many would make a plain vector of handlers move its elements while one of
        // them is running. The handlers added here must not get the current event: the count would
        // then be 40, not 20.
        for (int i = 0; i < 20; ++i) engine.AddInputHandler([&added](const engine::InputEvent&) { ++added; });
        engine.RemoveInputHandler(firstId);
        ++first;  // its own captures are still in place
    });
    backend.Push({engine::InputEventType::PointerDown, 0, {10, 20}});
    backend.Push({engine::InputEventType::PointerUp, 0, {10, 20}});
    Frames(1);
    EXPECT_EQ(first, 2);   // removed after its first event
    EXPECT_EQ(added, 20);  // the new handlers see the second event of the same frame
    // The list holds the events of the current frame only, so the following frame without input
    // empties it.
    EXPECT_EQ(engine.inputEvents().size(), 2u);
    Frames(1);
    EXPECT_TRUE(engine.inputEvents().empty());
}

TEST(EngineFixedSteps, StepCountFollowsScaledTimeWithACapOnCatchingUp) {
    struct Case {
        double frame;
        int frames;
        float timeScale;
        int expectedSteps;
    };
    // Steps due are frames times frame length times scale, divided by 0.02. Six frames of 1/60
    // give 0.1 seconds and 5 steps; sixty at half speed give 0.5 seconds and 25.
    const Case cases[] = {
        {1.0 / 60.0, 60, 1.0f, 50},  // one second: 50 steps of 0.02
        {1.0 / 60.0, 6, 1.0f, 5},
        {0.02, 10, 1.0f, 10},
        {1.0 / 60.0, 60, 0.5f, 25},
        {1.0 / 60.0, 60, 0.0f, 0},  // paused
        {0.3, 1, 1.0f, 10},         // 15 steps due, at most 10 per frame
    };
    for (const Case& c : cases) {
        engine::EngineOptions options = engine::EngineOptions::Headless(c.frame);
        // Raised above the longest frame used, 0.3 seconds, so that a limit on the frame time does
        // not hide the limit on steps that the last case is about.
        options.maximumDeltaTime = 1.0;
        engine::Engine e(std::move(options));
        int steps = 0;
        float deltaInStep = 0;
        // A class inside a function cannot use the function's local variables, so the results
        // travel through pointers, which are set before the first frame runs.
        class Counter : public engine::Behaviour {
        public:
            int* steps = nullptr;
            float* delta = nullptr;

        protected:
            void FixedUpdate() override {
                ++*steps;
                *delta = engine::Time::deltaTime();
            }
        };
        auto& counter = e.scenes().activeScene().CreateGameObject("C").AddComponent<Counter>();
        counter.steps = &steps;
        counter.delta = &deltaInStep;
        // Set for every case, 1.0 included, because the scale is changed through a static call and
        // could otherwise carry over from the case before.
        engine::Time::SetTimeScale(c.timeScale);
        e.RunFrames(c.frames);
        EXPECT_EQ(steps, c.expectedSteps) << "frame " << c.frame << " x" << c.frames << " scale " << c.timeScale;
        // The paused case makes no step, so there is no step time to check.
        if (steps > 0) {
            // Inside a step the delta time is the fixed 0.02, even at half speed or within a frame
            // of 0.3 seconds.
            EXPECT_FLOAT_EQ(deltaInStep, 0.02f);
        }
    }
}

TEST_F(EngineTest, AFailingHookIsLoggedAndTheLoopGoesOn) {
    engine::LogCapture log;
    Probe& bad = MakeProbe("Bad");
    Probe& good = MakeProbe("Good");
    // Throws in both frames, and two errors are expected: a component that failed is neither
    // disabled nor removed, and is called again in the next frame.
    bad.onUpdate = [](Probe&) { throw std::runtime_error("broken"); };
    Frames(2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Update of \"Bad\" failed: broken"), 2);
    EXPECT_EQ(journal.Count("Good:Update"), 2);
    (void)good;
}

}  // namespace
