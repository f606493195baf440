// The HUD's buttons at the window sizes players use: none lies over another, none leaves the screen.
#include "MainSceneFixture.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Backend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <string>
#include <vector>

namespace {

struct WindowSize {
    int width, height;
};

std::string Describe(const engine::Button& b) {
    // The cast relies on a button's object carrying a RectTransform, as interface objects here do.
    const engine::Rect r = static_cast<const engine::RectTransform&>(b.gameObject().transform()).GetWorldRect();
    return b.gameObject().name() + " (" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
           std::to_string(r.width) + "x" + std::to_string(r.height) + ")";
}

class HudLayoutTest : public gametest::MainSceneTest, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(HudLayoutTest, NoTwoButtonsOverlapAndAllAreOnScreen) {
    Play();
    // The size is changed after the scene is running, so the test also covers a layout that must
    // follow a resize. The frames after it let the new size reach the controls before they are
    // measured.
    ASSERT_TRUE(game->backend().SetResolution(GetParam().width, GetParam().height, false));
    Frames(2);

    engine::GameObject* hudObject = engine::ui::FindObject("Canvas/Hud");
    ASSERT_NE(hudObject, nullptr);
    const engine::Canvas* canvas = hudObject->transform().root().gameObject().GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    // Button rectangles are compared with the canvas's own size and not with the window's pixels,
    // since the two may differ in scale.
    const glm::vec2 size = canvas->size();
    const engine::Rect screen{0.0f, 0.0f, size.x, size.y};

    const std::vector<engine::Button*> buttons = hudObject->GetComponentsInChildren<engine::Button>();
    // The menu row, the side column, the buff corner and the bottom-left button at least.
    ASSERT_GE(buttons.size(), 14u);
    // The inner loop starts after i, so each pair is compared once: 14 buttons make 91 pairs.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& a = static_cast<const engine::RectTransform&>(buttons[i]->gameObject().transform());
        const engine::Rect ra = a.GetWorldRect();
        // Two opposite corners are enough, because both rectangles are axis-aligned.
        EXPECT_TRUE(screen.Contains({ra.xMin(), ra.y}) && screen.Contains({ra.x + ra.width, ra.y + ra.height}))
            << Describe(*buttons[i]) << " leaves the " << size.x << "x" << size.y << " canvas";
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            const auto& b = static_cast<const engine::RectTransform&>(buttons[j]->gameObject().transform());
            if (a.IsChildOf(b) || b.IsChildOf(a)) continue;  // a control inside a control
            EXPECT_FALSE(ra.Overlaps(b.GetWorldRect())) << Describe(*buttons[i]) << " overlaps " << Describe(*buttons[j]);
        }
    }
}

// The sizes range from 4:3 through 16:9 to a very wide window, and end with a portrait one, where
// width is scarcest relative to height.
INSTANTIATE_TEST_SUITE_P(WindowSizes, HudLayoutTest,
                         ::testing::Values(WindowSize{1920, 1080}, WindowSize{1280, 720}, WindowSize{1024, 768},
                                           WindowSize{800, 600}, WindowSize{2560, 1080}, WindowSize{1080, 1920}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique, hence forms such as 1920x1080.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
