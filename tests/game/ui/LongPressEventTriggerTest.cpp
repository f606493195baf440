// Press-and-hold on a button, pressed and released the way a finger does.
#include "ui/LongPressEventTrigger.h"

#include "engine/runtime/Engine.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiDriver.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

// Puts one button with the trigger on a headless canvas and counts the button's own clicks apart
// from the trigger's two events, so a test can tell a plain click from a hold or from a release
// that clicks nothing.
class LongPressTest : public ::testing::Test {
protected:
    LongPressTest() {
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& canvas = engine::ui::MakeCanvas(scene, "Canvas");
            engine::Button& button = engine::ui::MakeButton(canvas, "Hold", {.size = {300.0f, 120.0f}}, "Hold");
            button.onClick = [this] { ++taps; };
            trigger = &button.gameObject().AddComponent<LongPressEventTrigger>();
            trigger->onLongPress += [this] { ++presses; };
            trigger->onLongRelese += [this] { ++releases; };
        });
        engine.RunFrames(1);
        hold = engine::GameObject::Find("Canvas/Hold");
    }

    // The frame after the pointer event gives the trigger a chance to see it before the test
    // looks. A failed ASSERT here leaves only this helper, not the calling test.
    void Down() {
        ASSERT_TRUE(engine::ui::PointerDown(*hold));
        engine.RunFrames(1);
    }
    void Up() {
        ASSERT_TRUE(engine::ui::PointerUp(*hold));
        engine.RunFrames(1);
    }

    // Built before the constructor body runs, which already needs it to load the scene.
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 5)};
    LongPressEventTrigger* trigger = nullptr;
    engine::GameObject* hold = nullptr;
    int taps = 0, presses = 0, releases = 0;
};

TEST_F(LongPressTest, ReleaseBeforeTheThresholdOnlyReleases) {
    EXPECT_FLOAT_EQ(trigger->durationThreshold, 1.0f);
    Down();
    EXPECT_TRUE(trigger->isPointerDown);
    // With the frame from Down() this is about 0.82 s, short of the 1 s threshold. The release
    // event still fires without a long press, and the button counts its click too.
    engine.RunFor(0.8);
    Up();
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(trigger->isPointerDown);
}

TEST_F(LongPressTest, HoldingPastTheThresholdFiresOnceThenReleases) {
    Down();
    // About 0.97 s held including Down()'s frame, so still silent; the next 0.1 s crosses 1 s.
    engine.RunFor(0.95);
    EXPECT_EQ(presses, 0);
    engine.RunFor(0.1);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(trigger->longPressTriggered);
    // Two more seconds would fit further presses if the trigger re-armed while held.
    engine.RunFor(2.0);
    EXPECT_EQ(presses, 1);
    Up();
    EXPECT_EQ(releases, 1);

    // The next press starts afresh.
    Down();
    EXPECT_FALSE(trigger->longPressTriggered);
    engine.RunFor(1.1);
    Up();
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(releases, 2);
}

TEST_F(LongPressTest, SlidingOffKeepsThePressUntilTheRelease) {
    trigger->durationThreshold = 0.5f;
    Down();
    // The pointer leaves the button while still down. The hold goes on counting, and letting go
    // out there raises the release event but no click.
    engine::ui::PointerMove({100.0f, 100.0f});
    engine.RunFrames(1);
    engine.RunFor(0.6);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);
    engine::ui::PointerUp({100.0f, 100.0f});
    engine.RunFrames(1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(taps, 0);
}

TEST_F(LongPressTest, HiddenWhilePressedForgetsThePress) {
    Down();
    engine.RunFor(0.5);
    // Hiding must drop the press, not pause it: the pointer is never released, and the 2 s after
    // showing again would pass the threshold if the hold were still counted.
    hold->SetActive(false);
    engine.RunFrames(1);
    hold->SetActive(true);
    engine.RunFor(2.0);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(trigger->isPointerDown);
}

}  // namespace
}  // namespace gametest
