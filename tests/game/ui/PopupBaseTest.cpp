// The popup base: every popup starts hidden, Show and Hide only switch the object, and hiding ends
// the popup's routines for good.
#include "ui/PopupBase.h"

#include "engine/runtime/Engine.h"
#include "engine/ui/Build.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

// A popup that counts what reaches it, with a routine that notes when its wait ends.
class CountingPopup : public PopupBase {
public:
    int enables = 0, disables = 0, updates = 0, waitsEnded = 0;

    void StartWait(float seconds) { StartCoroutine(WaitThenNote(seconds)); }

protected:
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void Update() override { ++updates; }

private:
    engine::Routine WaitThenNote(float seconds) {
        co_await engine::WaitForSeconds(seconds);
        ++waitsEnded;
    }
};

class PopupBaseTest : public ::testing::Test {
protected:
    CountingPopup& Build(bool activeInScene) {
        CountingPopup* made = nullptr;
        engine.LoadScene([&](engine::Scene& scene) {
            engine::GameObject& canvas = engine::ui::MakeCanvas(scene, "Canvas");
            engine::GameObject& panel = engine::ui::MakeRect(canvas, "Popup");
            made = &panel.AddComponent<CountingPopup>();
            panel.SetActive(activeInScene);
        });
        return *made;
    }

    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 3)};
};

TEST_F(PopupBaseTest, StartsHiddenAndSwitchesOnlyWhenItChanges) {
    CountingPopup& popup = Build(true);
    engine.RunFrames(3);
    EXPECT_FALSE(popup.isShown());
    EXPECT_EQ(popup.updates, 0);
    EXPECT_EQ(popup.enables, 0);

    popup.Show();
    popup.Show();
    engine.RunFrames(2);
    EXPECT_TRUE(popup.isShown());
    EXPECT_EQ(popup.enables, 1);
    EXPECT_GT(popup.updates, 0);

    popup.Refreash();  // nothing to refresh in the base
    popup.Hide();
    popup.Hide();
    const int updates = popup.updates;
    engine.RunFrames(2);
    EXPECT_EQ(popup.disables, 1);
    EXPECT_EQ(popup.updates, updates);
}

TEST_F(PopupBaseTest, PopupBuiltInactiveWakesShownOnItsFirstShow) {
    CountingPopup& popup = Build(false);
    engine.RunFrames(1);
    popup.Show();
    engine.RunFrames(1);
    EXPECT_TRUE(popup.isShown());
    EXPECT_EQ(popup.enables, 1);
}

TEST_F(PopupBaseTest, HidingCancelsAPendingWaitForGood) {
    CountingPopup& popup = Build(true);
    popup.Show();
    popup.StartWait(1.0f);
    engine.RunFor(0.5);
    popup.Hide();
    popup.Show();
    engine.RunFor(2.0);
    EXPECT_EQ(popup.waitsEnded, 0);

    popup.StartWait(1.0f);  // a wait started after showing again runs as usual
    engine.RunFor(1.1);
    EXPECT_EQ(popup.waitsEnded, 1);
}

}  // namespace
}  // namespace gametest
