// The rewarded video screen: a presentation drawn with the interface over a game's canvas, ending
// by itself (finished), by its skip control (skipped) or not at all when asked twice (failed).
#include "UiFixture.h"

#include "engine/services/ScreenRewardedVideo.h"
#include "engine/ui/EventSystem.h"

#include <optional>

namespace {

using engine::VideoResult;
namespace ui = engine::ui;

// Runs the service on simulated time and gathers its answers in results, so a test shows a video,
// advances frames or seconds, then looks at both the answers and the objects on screen.
class VideoScreenTest : public uitest::UiTest {
protected:
    VideoScreenTest() {
        // The game's own button under the screen: a press that reaches it would be a fault.
        engine::Button& under = ui::MakeButton(root(), "GameButton", {.anchor = Anchor::Stretch, .size = {0, 0}});
        under.onClick = [this] { ++gameClicks; };
        engine::ScreenVideoOptions o;
        o.placements = {"stageClear"};
        o.durationSeconds = 5.0f;
        o.skipAfterSeconds = 2.0f;
        // The service puts the remaining whole seconds in place of {0}.
        o.texts = {.tag = "광고", .headline = "보상형 광고", .tagline = "", .countdown = "보상까지 {0}초", .skip = "건너뛰기"};
        service = std::make_unique<engine::ScreenRewardedVideo>(std::move(o));
        video = service.get();
        Frames(1);
    }

    // Answers are appended, not overwritten, so a video that reported twice would show as two
    // entries.
    void Show() {
        video->Show("stageClear", [this](VideoResult r) { results.push_back(r); });
    }
    void Seconds(double s) { engine.RunFor(s); }
    // Presses at a screen point, so whatever lies on top there takes the click, unlike ui::Click,
    // which is given the path of its target.
    static void ClickAt(glm::vec2 point) {
        ui::PointerDown(point);
        ui::PointerUp(point);
    }
    // The placeholder turns a missing label into a readable mismatch instead of a null
    // dereference.
    static std::string Countdown() {
        const engine::Label* label = ui::FindLabel("RewardedVideo/Backdrop/Countdown");
        return label ? label->text() : "<none>";
    }

    // Members are destroyed in reverse order, so without this reset results would go before the
    // service, whose pending callback refers to it.
    ~VideoScreenTest() override { service.reset(); }   // before the engine goes

    std::unique_ptr<engine::ScreenRewardedVideo> service;   // the game holds it among its platform services
    // Does not own the service, and must not be used once service has been reset.
    engine::ScreenRewardedVideo* video = nullptr;
    std::vector<VideoResult> results;
    int gameClicks = 0;
};

TEST_F(VideoScreenTest, RunsItsCountdownOverTheGameAndFinishes) {
    ASSERT_TRUE(video->IsReady("stageClear"));
    EXPECT_FALSE(video->IsReady("other"));
    Show();
    EXPECT_TRUE(video->isShowing());
    EXPECT_FALSE(video->IsReady("stageClear"));
    Frames(1);
    ASSERT_NE(ui::FindObject("RewardedVideo"), nullptr);
    EXPECT_EQ(Countdown(), "보상까지 5초");
    EXPECT_EQ(ui::FindLabel("RewardedVideo/Backdrop/Tag")->text(), "광고");
    EXPECT_EQ(ui::FindObject("RewardedVideo/Backdrop/SkipButton"), nullptr) << "no skip at first";

    // It lies over the game: a click on the game's button hits the screen instead.
    ClickAt(ui::CenterOf(*ui::FindObject("GameButton")));
    Frames(1);
    EXPECT_EQ(gameClicks, 0);

    // Slightly more than 2.5 of the 5 seconds have now passed. Less than 2.5 remain and the text
    // still says 3, so the countdown rounds up.
    Seconds(2.5);
    EXPECT_EQ(Countdown(), "보상까지 3초");
    const engine::Image* bar = ui::FindImage("RewardedVideo/Backdrop/Progress/Fill");
    ASSERT_NE(bar, nullptr);
    // The bar fills with elapsed time: 2.55 / 5 is 0.51, and the tolerance of 0.02 allows a tenth
    // of a second either way.
    EXPECT_NEAR(bar->fillAmount(), 2.55f / 5.0f, 0.02f);
    EXPECT_NE(ui::FindObject("RewardedVideo/Backdrop/SkipButton"), nullptr) << "skip after two seconds";
    EXPECT_TRUE(results.empty());

    // Together with the 2.5 seconds above this makes 5.1, just past the full duration.
    Seconds(2.6);
    ASSERT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});
    EXPECT_FALSE(video->isShowing());
    EXPECT_EQ(ui::FindObject("RewardedVideo"), nullptr) << "the screen is gone";
    EXPECT_TRUE(video->IsReady("stageClear"));

    ClickAt(ui::CenterOf(*ui::FindObject("GameButton")));
    Frames(1);
    EXPECT_EQ(gameClicks, 1) << "the game takes the pointer again";
}

TEST_F(VideoScreenTest, TheSkipControlAndEscapeSkip) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "click");
        results.clear();
        Show();
        Frames(1);
        ui::PressKey(engine::Key::Escape);  // before the skip control shows: nothing
        // Passes the two-second mark by a little. The check after it also shows that the early
        // Escape was dropped, not remembered until skipping became possible.
        Seconds(2.1);
        ASSERT_TRUE(results.empty());
        ASSERT_NE(ui::FindObject("RewardedVideo/Backdrop/SkipButton"), nullptr);
        if (byKey)
            ui::PressKey(engine::Key::Escape);
        else
            EXPECT_TRUE(ui::Click("RewardedVideo/Backdrop/SkipButton"));
        Frames(1);
        EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Skipped});
        EXPECT_FALSE(video->isShowing());
        Frames(1);
        EXPECT_EQ(ui::FindObject("RewardedVideo"), nullptr);
        // Brings the total past 6 seconds, beyond the full 5, so a skipped video whose clock kept
        // running would add a Finished here.
        Seconds(4);
        EXPECT_EQ(results.size(), 1u) << "reported once";
    }
    EXPECT_EQ(video->shown(), 2);
}

TEST_F(VideoScreenTest, OnlyOneAtATimeAndUnknownPlacementsFail) {
    Show();
    std::optional<VideoResult> second, unknown;
    // Both callbacks write to locals by reference, so they have to arrive before the test returns;
    // the single frame below delivers them.
    video->Show("stageClear", [&](VideoResult r) { second = r; });
    video->Show("other", [&](VideoResult r) { unknown = r; });
    EXPECT_FALSE(second.has_value()) << "reported later, on the main thread";
    Frames(1);
    EXPECT_EQ(second, VideoResult::Failed);
    EXPECT_EQ(unknown, VideoResult::Failed);
    // Refused requests do not count as shown, nor do they disturb the video already running, which
    // still finishes below.
    EXPECT_EQ(video->shown(), 1);
    EXPECT_EQ(engine::Object::FindObjectsOfType<engine::Canvas>().size(), 2u) << "the game's and one screen";
    Seconds(5.1);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});
}

TEST_F(VideoScreenTest, ASceneLoadDoesNotCutItShortAndReplacingTheServiceEndsItSilently) {
    Show();
    Seconds(1);
    engine.LoadScene([](engine::Scene& s) { ui::MakeCanvas(s, "Canvas"); });
    Frames(1);
    EXPECT_NE(ui::FindObject("RewardedVideo"), nullptr);
    // 1 + 4.2 seconds passes the 5-second duration, while 4.2 alone would not: the clock carried
    // on across the load and did not restart.
    Seconds(4.2);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});

    results.clear();
    Show();
    Frames(1);
    service.reset();   // the service replaced
    // Longer than a whole video, so a late answer from the destroyed service would have had time
    // to appear.
    Seconds(6);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ui::FindObject("RewardedVideo"), nullptr);
}

}  // namespace
