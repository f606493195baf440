/*
 * Tests the coroutines that behaviours run: when waits end, how nested routines hand control back,
 * and what stops a routine. StartCoroutine runs the body at once up to its first wait, and each
 * later step happens inside Frames, so the tests count frames to place events exactly. The
 * coroutines write to a journal or to counters passed by reference, which must outlive them.
 * Several tests end by checking that the engine holds no routines, which shows that stopped and
 * finished ones are removed.
 */
#include "EngineFixture.h"

#include "engine/log/Log.h"

#include <gmock/gmock.h>

using enginetest::EngineTest;
using enginetest::Journal;
using enginetest::Probe;
using ::testing::ElementsAre;

namespace {

// Coroutines below are free functions taking what they touch by reference: a lambda's captures would
// not live in the coroutine frame.
engine::Routine WaitThenCount(float seconds, int& done) {
    co_await engine::WaitForSeconds(seconds);
    ++done;
}

// Counts before it waits, so the first count falls in the call that starts it. The loop has no
// end; the routine runs until it is stopped.
engine::Routine Repeat(float every, int& count) {
    for (;;) {
        ++count;
        co_await engine::WaitForSeconds(every);
    }
}

engine::Routine RealtimeWait(float seconds, int& done) {
    co_await engine::WaitForSecondsRealtime(seconds);
    ++done;
}

// A coroutine's locals live in its frame, so this destructor runs both when the body finishes and
// when a suspended routine is stopped.
struct Sentinel {  // notes when the frame that holds it is destroyed
    Journal& j;
    const char* name;
    ~Sentinel() { j.Add(std::string(name) + " frame gone"); }
};

engine::Routine Child(Journal& j) {
    Sentinel s{j, "child"};
    j.Add("child begins");
    co_await engine::NextFrame();
    j.Add("child ends");
}

engine::Routine Parent(Journal& j) {
    j.Add("parent begins");
    co_await Child(j);
    j.Add("parent goes on");
    co_await engine::NextFrame();
    j.Add("parent ends");
}

engine::Routine Outer(Journal& j) {
    Sentinel s{j, "outer"};
    co_await Child(j);
    j.Add("outer must not go on");
}

// Waits a frame before throwing, so the error arises when the routine is resumed and not inside
// StartCoroutine.
engine::Routine Failing(Journal& j) {
    co_await engine::NextFrame();
    j.Add("about to fail");
    throw std::runtime_error("reveal broke");
}

engine::Routine CatchesChild(Journal& j) {
    try {
        co_await Failing(j);
    } catch (const std::exception& e) {
        j.Add(std::string("caught ") + e.what());
    }
}

// Ends its own routine by hiding its object, as an alert's auto-close does.
class AutoClose : public engine::Behaviour {
public:
    Journal* journal = nullptr;
    engine::RoutineHandle handle;
    engine::Routine Close(float seconds) {
        co_await engine::WaitForSeconds(seconds);
        journal->Add("closing");
        // Stopping the routine that is now running cannot cut it off mid-step: the next line still
        // runs, and the following co_await is where it ends for good.
        gameObject().SetActive(false);  // stops this very routine
        journal->Add("after hide");
        co_await engine::NextFrame();
        journal->Add("must not run");
    }
    engine::Routine StopSelf() {
        co_await engine::NextFrame();  // by now StartCoroutine has returned the handle
        journal->Add("stop self");
        StopCoroutine(handle);
        co_await engine::NextFrame();
        journal->Add("must not run");
    }
};

// A behaviour to own routines, writing nothing to the journal itself.
Probe& Host(engine::Scene& scene, const std::string& name) { return scene.CreateGameObject(name).AddComponent<Probe>(); }

TEST_F(EngineTest, WaitsEndOnTheFirstFrameThatReachesTheirTime) {
    struct Case {
        float seconds;
        int frames;  // frames after the start until it ends
    };
    // A frame lasts 1/60 s. 0.05 s is three frames; 0.02 s is more than one frame (0.0167 s), so
    // it ends on the second. A wait of zero still takes one frame.
    const Case cases[] = {{0.05f, 3}, {0.0f, 1}, {1.0f / 60.0f, 1}, {0.02f, 2}, {1.0f, 60}, {0.5f, 30}};
    Probe& p = MakeProbe("Timer");
    Frames(1);
    for (const Case& c : cases) {
        int done = 0;
        p.StartCoroutine(WaitThenCount(c.seconds, done));
        // Stops one frame short to show that the wait does not end early. For the one-frame cases
        // this runs no frame at all.
        Frames(c.frames - 1);
        EXPECT_EQ(done, 0) << c.seconds;
        Frames(1);
        EXPECT_EQ(done, 1) << c.seconds;
    }
}

TEST_F(EngineTest, HeldButtonRepeatRunsAtOnceThenEveryWait) {
    Probe& cell = MakeProbe("UpgradeCellView");
    int purchases = 0;
    const engine::RoutineHandle h = cell.StartCoroutine(Repeat(0.05f, purchases));
    EXPECT_EQ(purchases, 1);  // the first one in the same frame as the start
    // Each wait of 0.05 s takes three frames, so 30 frames add ten to the one made at the start.
    Frames(30);               // half a second: ten more
    EXPECT_EQ(purchases, 11);
    cell.StopCoroutine(h);
    cell.StopCoroutine(h);  // twice is harmless
    EXPECT_FALSE(h.IsRunning());
    Frames(10);
    EXPECT_EQ(purchases, 11);
}

TEST_F(EngineTest, TimeScaleZeroHoldsScaledWaitsOnly) {
    Probe& p = MakeProbe("P");
    int scaled = 0, real = 0;
    p.StartCoroutine(WaitThenCount(0.1f, scaled));
    p.StartCoroutine(RealtimeWait(0.1f, real));
    engine::Time::SetTimeScale(0.0f);
    // Twelve frames are 0.2 s of real time, enough for the realtime wait of 0.1 s. The scaled wait
    // makes no progress and needs its full six frames once the scale is back at 1.
    Frames(12);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    engine::Time::SetTimeScale(1.0f);
    Frames(6);
    EXPECT_EQ(scaled, 1);
}

TEST_F(EngineTest, RoutinesStopForGoodWhenTheirOwnerStopsRunning) {
    struct Case {
        const char* how;
        std::function<void(Probe&)> stop;
        // Null where there is nothing to restore; in the destroyed case this also keeps the loop
        // from touching the owner again.
        std::function<void(Probe&)> restore;
    };
    const Case cases[] = {
        {"disabled", [](Probe& p) { p.SetEnabled(false); }, [](Probe& p) { p.SetEnabled(true); }},
        {"deactivated", [](Probe& p) { p.gameObject().SetActive(false); },
         [](Probe& p) { p.gameObject().SetActive(true); }},
        {"parent deactivated", [](Probe& p) { p.transform().parent()->gameObject().SetActive(false); },
         [](Probe& p) { p.transform().parent()->gameObject().SetActive(true); }},
        {"destroyed", [](Probe& p) { engine::Object::Destroy(p.gameObject()); }, nullptr},
        {"StopAllCoroutines", [](Probe& p) { p.StopAllCoroutines(); }, nullptr},
    };
    for (const Case& c : cases) {
        // A new holder for each case, since one of them deactivates the parent.
        engine::Transform& holder = scene().CreateGameObject("Holder").transform();
        Probe& p = MakeProbe("Popup", &holder);
        int done = 0;
        const engine::RoutineHandle h = p.StartCoroutine(WaitThenCount(0.1f, done));
        // Two of the six frames that 0.1 s needs, so the wait is still pending when the owner
        // stops.
        Frames(2);
        c.stop(p);
        Frames(1);  // a destroyed owner goes at the end of the frame
        EXPECT_FALSE(h.IsRunning()) << c.how;
        if (c.restore) c.restore(p);
        // Far more than the wait had left, so a routine that had merely been paused would show up
        // in done.
        Frames(10);
        EXPECT_EQ(done, 0) << c.how;  // showing the popup again does not resume the wait
        EXPECT_EQ(engine.routines().count(), 0u) << c.how;
    }
}

TEST_F(EngineTest, NestedRoutineResumesItsCallerWhenItEnds) {
    Probe& p = Host(scene(), "P");
    p.StartCoroutine(Parent(journal));
    // Starting the parent also starts the child within the same call; both have run up to the
    // child's wait before any frame passes.
    EXPECT_THAT(journal.lines, ElementsAre("parent begins", "child begins"));
    Frames(1);
    // When the child ends, its frame is destroyed first and the parent then goes on in the same
    // engine frame, without waiting for another.
    EXPECT_THAT(journal.lines, ElementsAre("parent begins", "child begins", "child ends", "child frame gone",
                                           "parent goes on"));
    Frames(1);
    EXPECT_EQ(journal.lines.back(), "parent ends");
    EXPECT_EQ(engine.routines().count(), 0u);

    // Stopping the caller while the child waits destroys both frames, child first.
    journal.Clear();
    const engine::RoutineHandle h = p.StartCoroutine(Outer(journal));
    p.StopCoroutine(h);
    Frames(2);
    EXPECT_THAT(journal.lines, ElementsAre("child begins", "child frame gone", "outer frame gone"));
}

TEST_F(EngineTest, ARoutineCanStopItselfAndEndsAtItsNextWait) {
    engine::GameObject& popupObject = scene().CreateGameObject("AlertPopup");
    AutoClose& popup = popupObject.AddComponent<AutoClose>();
    popup.journal = &journal;
    popup.StartCoroutine(popup.Close(0.05f));
    Frames(3);
    EXPECT_THAT(journal.lines, ElementsAre("closing", "after hide"));
    EXPECT_EQ(engine.routines().count(), 0u);

    journal.Clear();
    popupObject.SetActive(true);
    // The handle is stored only after StartCoroutine returns, which is why StopSelf waits a frame
    // before using it.
    popup.handle = popup.StartCoroutine(popup.StopSelf());
    Frames(3);
    EXPECT_THAT(journal.lines, ElementsAre("stop self"));
    EXPECT_EQ(engine.routines().count(), 0u);
}

TEST_F(EngineTest, RoutinesAreRefusedOnInactiveOwnersAndFailuresAreLogged) {
    engine::LogCapture log;
    Probe& p = Host(scene(), "Sleeping");
    p.gameObject().SetActive(false);
    int done = 0;
    // A refused start gives a handle that tests false, and the error line names the owner.
    EXPECT_FALSE(p.StartCoroutine(WaitThenCount(0.0f, done)));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "StartCoroutine on \"Sleeping\""));

    p.gameObject().SetActive(true);
    p.StartCoroutine(CatchesChild(journal));  // the child's error comes out of its co_await
    p.StartCoroutine(Failing(journal));
    Frames(2);
    // Routines resume in the order they were started, so the caught failure comes before the
    // uncaught one.
    EXPECT_THAT(journal.lines, ElementsAre("about to fail", "caught reveal broke", "about to fail"));
    // Only the uncaught failure is logged; the one handled in CatchesChild never leaves that
    // routine.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "A routine of \"Sleeping\" failed: reveal broke"), 1);
    EXPECT_EQ(engine.routines().count(), 0u);

    // Another behaviour's handle is left alone.
    Probe& other = MakeProbe("Other");
    const engine::RoutineHandle h = other.StartCoroutine(WaitThenCount(1.0f, done));
    // Stopping through the wrong behaviour only warns, and the routine keeps running for its real
    // owner.
    p.StopCoroutine(h);
    EXPECT_TRUE(h.IsRunning());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "belongs to \"Other\""));
}

TEST_F(EngineTest, WaitUntilChecksOncePerFrame) {
    Probe& p = MakeProbe("P");
    bool signedIn = false;
    int done = 0, checks = 0;
    // The lambda captures nothing and takes references as parameters, which are kept in the
    // coroutine frame. Captures would belong to the temporary lambda, which is gone after this
    // statement.
    p.StartCoroutine([](bool& flag, int& d, int& c) -> engine::Routine {
        co_await engine::WaitUntil([&] {
            ++c;
            return flag;
        });
        ++d;
    }(signedIn, done, checks));
    Frames(3);
    // Three frames give three checks, so the condition is not tested during StartCoroutine itself.
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(done, 0);
    signedIn = true;
    Frames(1);
    EXPECT_EQ(done, 1);
}

}  // namespace
