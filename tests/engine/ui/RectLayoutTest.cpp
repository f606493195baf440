#include "UiFixture.h"

#include "engine/time/Tween.h"

using engine::Rect;
using engine::RectTransform;
using uitest::UiTest;

namespace {

RectTransform& RectOf(engine::GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

TEST_F(UiTest, AnchorsPivotSizeAndPositionPlaceTheRectInItsParent) {
    // A 1000x600 panel centred on the 1920x1080 canvas: its rect is (460, 240)..(1460, 840).
    auto& panel = engine::ui::MakeRect(root(), "Panel", {.anchor = Anchor::Center, .size = {1000, 600}});
    ExpectRect(RectOf(panel).GetWorldRect(), 460, 240, 1000, 600, "panel");

    struct Case {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect expected;  // in canvas units
    };
    const Case cases[] = {
        {"centre, pivot centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}, {860, 490, 200, 100}},
        {"top-right corner, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {220, 90}, {-120, -220}, {1120, 530, 220, 90}},
        {"bottom-left, pivot centre", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {420, 235, 100, 50}},
        {"stretch with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {480, 250, 960, 580}},
        {"full width along the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, -10}, {460, 750, 1000, 80}},
        {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {460, 240, 500, 600}},
    };
    for (const Case& c : cases) {
        auto& child = scene().CreateGameObject<RectTransform>(c.what, &panel.transform());
        auto& rt = RectOf(child);
        rt.SetAnchors(c.anchorMin, c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetSizeDelta(c.sizeDelta);
        rt.SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(rt.GetWorldRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.what);
    }

    // Helpers: SetSize with stretch anchors, Stretch with insets, and the parent's scale.
    auto& bar = engine::ui::MakeRect(panel, "Bar", {.anchor = Anchor::StretchBottom, .size = {0, 40}});
    RectOf(bar).SetSize(500, 60);
    ExpectRect(RectOf(bar).GetWorldRect(), 710, 240, 500, 60, "SetSize keeps the anchors");
    EXPECT_EQ(RectOf(bar).sizeDelta(), glm::vec2(-500, 60));
    auto& inset = engine::ui::MakeRect(panel, "Inset");
    RectOf(inset).Stretch(10, 20, 30, 40);
    ExpectRect(RectOf(inset).GetWorldRect(), 470, 260, 960, 540, "Stretch insets");
    panel.transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    ExpectRect(RectOf(inset).GetWorldRect(), 715, 400, 480, 270, "under a half-scaled parent");
}

TEST_F(UiTest, TheLocalPositionAndTheAnchoredPositionAreOnePosition) {
    auto& box = engine::ui::MakeRect(root(), "Box", {.anchor = Anchor::TopLeft, .pos = {100, -50}, .size = {200, 100}});
    auto& rt = RectOf(box);
    // The Transform's world space is canvas units: position() is the pivot (the top-left corner).
    EXPECT_EQ(rt.position(), glm::vec3(100, 1030, 0));

    // A local position set from outside (a tween, a pool reset) moves the rect and the anchored position.
    rt.SetLocalPosition({300, 900, 0});
    ExpectRect(rt.GetWorldRect(), 300, 800, 200, 100, "after SetLocalPosition");
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(300, -180));

    // Changing the parent's size moves the local position, and the anchored position stays.
    backend().SetResolution(2400, 1080, false);  // Expand: 2400x1080 canvas units
    Frames(1);
    EXPECT_EQ(canvas->size(), glm::vec2(2400, 1080));
    EXPECT_EQ(rt.anchoredPosition(), glm::vec2(300, -180));
    ExpectRect(rt.GetWorldRect(), 300, 800, 200, 100, "top-left anchored after the resize");
    auto& corner = engine::ui::MakeRect(root(), "Corner", {.anchor = Anchor::TopRight, .pos = {-10, -10}, .size = {50, 50}});
    ExpectRect(RectOf(corner).GetWorldRect(), 2340, 1020, 50, 50, "top-right anchored on the wide canvas");

    // A shake of the local position comes back to where it was.
    engine::Tween::ShakePosition(rt, 0.5f, 10.0f);
    Frames(40);
    ExpectRect(rt.GetWorldRect(), 300, 800, 200, 100, "after a shake");
}

TEST_F(UiTest, TheCanvasScalesTheDesignToTheScreen) {
    struct Case {
        int width, height;
        engine::CanvasScaleMode mode;
        glm::vec2 size;  // canvas units
        float scale;
    };
    using M = engine::CanvasScaleMode;
    const Case cases[] = {
        {1920, 1080, M::Expand, {1920, 1080}, 1.0f},
        {960, 540, M::Expand, {1920, 1080}, 0.5f},
        {2400, 1080, M::Expand, {2400, 1080}, 1.0f},       // a wide phone: more room sideways
        {1440, 1080, M::Expand, {1920, 1440}, 0.75f},      // a 4:3 window: more room upwards
        {3840, 1080, M::MatchWidthOrHeight, {1920 * 2 / 1.41421356f, 1080 / 1.41421356f}, 1.41421356f},
        {800, 600, M::ConstantPixelSize, {800, 600}, 1.0f},
    };
    for (const Case& c : cases) {
        backend().SetResolution(c.width, c.height, false);
        canvas->scaleMode = c.mode;
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.width << "x" << c.height;
        EXPECT_NEAR(canvas->size().x, c.size.x, 0.05f) << c.width << "x" << c.height;
        EXPECT_NEAR(canvas->size().y, c.size.y, 0.05f) << c.width << "x" << c.height;
    }
    // Window pixels (top-left origin) to canvas units and back.
    backend().SetResolution(960, 540, false);
    canvas->scaleMode = M::Expand;
    EXPECT_EQ(canvas->WindowToCanvas({0, 0}), glm::vec2(0, 1080));
    EXPECT_EQ(canvas->WindowToCanvas({480, 540}), glm::vec2(960, 0));
    EXPECT_EQ(canvas->CanvasToWindow({960, 540}), glm::vec2(480, 270));

    // On the half-size screen a click at the button's centre still reaches it.
    auto& button = engine::ui::MakeButton(root(), "Button", {.anchor = Anchor::BottomLeft, .pos = {100, 100}, .size = {200, 80}});
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    Frames(1);
    ASSERT_TRUE(engine::ui::Click(button.gameObject()));
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, LayoutIsRecomputedOnlyAfterAChange) {
    auto& label = engine::ui::MakeLabel(root(), "Label", {.size = {400, 100}}, "STAGE 1-1");
    label.layout();
    const auto before = label.layoutCount();
    for (int i = 0; i < 10; ++i) {
        label.SetText("STAGE 1-1");  // the same text: no work
        label.layout();
    }
    Frames(3);
    EXPECT_EQ(label.layoutCount(), before);
    label.SetText("STAGE 1-2");
    label.layout();
    EXPECT_EQ(label.layoutCount(), before + 1);
    static_cast<RectTransform&>(label.transform()).SetSize(300, 100);  // a new rect size lays out again
    label.layout();
    EXPECT_EQ(label.layoutCount(), before + 2);
}

}  // namespace
