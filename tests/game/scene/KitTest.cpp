// The popup frame of the interface kit, as a feature popup uses it: a titled window over a dim
// backdrop, closed by its "×" and by Escape, with its list area under the title row.
#include "scene/kit/Kit.h"
#include "ui/PopupBase.h"
#include "ui/PopupEscape.h"

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ui = engine::ui;

class ListPopup : public PopupBase {};

class KitTest : public ::testing::Test {
protected:
    KitTest() {
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& canvas = ui::MakeCanvas(scene, "Canvas");
            engine::Button& under = ui::MakeButton(canvas, "Under", {.size = {400.0f, 160.0f}}, "Under");
            under.onClick = [this] { ++underClicks; };
            kit::PopupFrame frame = kit::MakePopupFrame(canvas, "ListPopup", {.title = "목록", .size = {1200.0f, 800.0f}});
            popup = &frame.root.gameObject().AddComponent<ListPopup>();   // after the frame, as the kit allows
            title = &frame.title;
            list = &ui::MakeRect(frame.panel, "List", frame.body);
            canvas.AddComponent<PopupEscape>();
        });
        engine.RunFrames(1);
    }

    void Click(const char* path) {
        ASSERT_TRUE(ui::Click(path)) << path;
        engine.RunFrames(1);
    }

    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 3)};
    ListPopup* popup = nullptr;
    engine::Label* title = nullptr;
    engine::GameObject* list = nullptr;
    int underClicks = 0;
};

TEST_F(KitTest, APopupFrameIsHiddenUntilShownAndItsCloseButtonHidesIt) {
    EXPECT_FALSE(popup->isShown());
    popup->Show();
    engine.RunFrames(1);
    EXPECT_EQ(title->text(), "목록");
    Click("ListPopup/Panel/CloseButton");
    EXPECT_FALSE(popup->isShown());
    Click("Under");   // the backdrop is gone: the game under it takes presses again
    EXPECT_EQ(underClicks, 1);
}

TEST_F(KitTest, TheBackdropTakesEveryTouchAndEscapeClosesTheWindow) {
    popup->Show();
    engine.RunFrames(1);
    EXPECT_TRUE(ui::Click("Under"));   // lands on the backdrop over it
    engine.RunFrames(1);
    EXPECT_EQ(underClicks, 0);
    EXPECT_TRUE(popup->isShown());
    ui::PressKey(engine::Key::Escape);
    engine.RunFrames(1);
    EXPECT_FALSE(popup->isShown());
}

TEST_F(KitTest, TheListAreaLiesUnderTheTitleRowInsideThePanel) {
    popup->Show();
    engine.RunFrames(1);
    const engine::RectTransform& area = *engine::RectTransform::Of(*list);
    EXPECT_EQ(area.size(), glm::vec2(1200.0f - 80.0f, 800.0f - 152.0f));
    EXPECT_EQ(area.anchoredPosition(), glm::vec2(0.0f, -48.0f));   // 124 from the top, 28 from the bottom
}

// A disabled button of any colour shows the one plain grey of the kit, not a darker shade of its own
// colour (a dark blue "구매" looked like one that works); enabled again it shows its colour.
TEST_F(KitTest, DisabledButtonsOfEveryColourLookTheSameGrey) {
    engine::GameObject& canvas = *ui::FindObject("Canvas");
    const engine::Color faces[] = {kit::palette::Go, kit::palette::Reward, kit::palette::Neutral, kit::palette::Danger,
                                   kit::palette::Draw};
    int n = 0;
    for (const engine::Color face : faces) {
        SCOPED_TRACE(n);
        engine::Button& button = kit::ColouredButton(canvas, "B" + std::to_string(n++), {.size = {200.0f, 80.0f}}, "구매",
                                                     {.face = face});
        engine.RunFrames(1);
        const engine::Image& image = *button.gameObject().GetComponent<engine::Image>();
        auto drawn = [&] { return image.color * image.stateTint(); };
        EXPECT_EQ(drawn(), face);
        button.SetInteractable(false);
        EXPECT_EQ(drawn(), kit::palette::Disabled);
        button.SetInteractable(true);
        EXPECT_EQ(drawn(), face);
    }
}

}  // namespace
