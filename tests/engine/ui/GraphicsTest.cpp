/*
 * Checks what UI graphics produce for drawing, without rendering anything: the line layout of
 * labels, the polygon of partly filled images and the ordered draw list of a canvas. Expected
 * numbers follow from fixed rect sizes and from the headless text width estimate, so they can be
 * worked out by hand. Helpers turn the raw output into something easy to compare, lines into
 * strings and polygons into areas. Each test changes one object or tree step by step and reads the
 * result again after the change.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasGroup.h"

using engine::Image;
using engine::Label;
using engine::TextAlign;
using uitest::UiTest;

namespace {

// Rebuilds the visible lines as strings. A line owns a run of consecutive pieces starting at
// firstPiece, and a piece is a range in plainText, the text without its tags; cutting the ranges
// out of the tagged source would give wrong characters.
std::vector<std::string> Lines(const Label& label) {
    std::vector<std::string> out;
    const engine::TextLayout& layout = label.layout();
    for (const engine::TextLine& line : layout.lines) {
        std::string text;
        for (std::uint32_t i = 0; i < line.pieceCount; ++i) {
            const engine::TextPiece& piece = layout.pieces[line.firstPiece + i];
            text += label.plainText().substr(piece.begin, piece.length);
        }
        out.push_back(text);
    }
    return out;
}

// Widths with the headless estimate: 'a' is half the font size, a space 0.3 of it.
TEST_F(UiTest, LabelsWrapAlignAutoSizeAndTruncateInTheirRect) {
    // At size 20 a letter is 10 wide and a space 6. Two words take 40 + 6 + 40 = 86 and fit into
    // 100; a third would need 132, so it moves to the next line.
    Label& label = engine::ui::MakeLabel(root(), "Text", {.size = {100, 100}}, "aaaa aaaa aaaa", 20);
    EXPECT_EQ(Lines(label), (std::vector<std::string>{"aaaa aaaa ", "aaaa"}));
    const engine::TextLayout& layout = label.layout();
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_FLOAT_EQ(layout.lines[0].width, 86.0f);  // trailing space left out
    // The free width is 100 - 86 = 14, half of it on each side. The height works the same way:
    // (100 - 48) / 2 = 26.
    EXPECT_FLOAT_EQ(layout.lines[0].x, 7.0f);       // centred
    EXPECT_FLOAT_EQ(layout.lines[0].top, 26.0f);    // two 24-unit lines in the middle of 100
    EXPECT_FLOAT_EQ(layout.height, 48.0f);

    label.SetAlignment(TextAlign::UpperRight);
    // The second line holds one word, 40 wide, so right alignment starts it at 100 - 40 = 60.
    EXPECT_FLOAT_EQ(label.layout().lines[1].x, 60.0f);
    EXPECT_FLOAT_EQ(label.layout().lines[0].top, 0.0f);

    label.SetText("aaaaaaaaaaaa");  // one word wider than the rect breaks between characters
    // Five letters of 10 fill the new width of 50, so twelve letters split into 5, 5 and 2.
    static_cast<engine::RectTransform&>(label.transform()).SetSize(50, 100);
    EXPECT_EQ(Lines(label), (std::vector<std::string>{"aaaaa", "aaaaa", "aa"}));

    label.SetText("a\nb\nc");
    label.SetTruncate(true);
    EXPECT_EQ(Lines(label), (std::vector<std::string>{"a", "b", "c"}));
    // Two lines of 24 need 48 and fit into 50; the third would need 72 and is dropped. At a height
    // of 100 all three fitted.
    static_cast<engine::RectTransform&>(label.transform()).SetSize(50, 50);
    EXPECT_EQ(Lines(label), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(label.layout().truncated);

    // Auto-size: "aaaa" on one line in 100x50 fits up to size 41 (2 em wide, 1.2 em high).
    label.SetTruncate(false);
    label.SetWrap(false);
    label.SetText("aaaa");
    static_cast<engine::RectTransform&>(label.transform()).SetSize(100, 50);
    label.SetAutoSize(true, 10, 60);
    // The height is the limit: 41 * 1.2 = 49.2 fits into 50, while 42 * 1.2 = 50.4 does not. The
    // width would still allow it, as 2 * 42 = 84 is below 100.
    EXPECT_FLOAT_EQ(label.layout().fontSize, 41.0f);
    label.SetAutoSize(true, 50, 60);  // nothing fits: the smallest
    // Size 50 needs a height of 60 and overflows the rect, yet the lower bound wins over fitting.
    EXPECT_FLOAT_EQ(label.layout().fontSize, 50.0f);

    // Rich text keeps its runs apart on a line; without rich text the tags are characters.
    label.SetAutoSize(false);
    label.SetText("<color=red>9</color> / 10");
    EXPECT_EQ(label.plainText(), "9 / 10");
    // One piece for the coloured "9" and one for the rest, " / 10".
    EXPECT_EQ(label.layout().pieces.size(), 2u);
    label.SetRichText(false);
    EXPECT_EQ(label.plainText(), "<color=red>9</color> / 10");
}

// Shoelace formula: sums the cross products of neighbouring corners, with the last corner joined
// to the first, and halves the result. The absolute value makes the winding direction irrelevant,
// which matters because fills run both ways. A 100 by 100 square sums to 20000 and gives 10000; an
// empty polygon gives 0.
double Area(const std::vector<glm::vec2>& fan) {
    double area = 0.0;
    for (std::size_t i = 0; i < fan.size(); ++i) {
        const glm::vec2 a = fan[i], b = fan[(i + 1) % fan.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(area) / 2.0;
}

TEST_F(UiTest, FilledImagesShowTheirFillAmount) {
    Image& image = engine::ui::MakeImage(root(), "Bar", {.anchor = Anchor::BottomLeft, .size = {100, 100}});
    image.type = engine::ImageType::Filled;
    struct Case {
        engine::FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        double area;
        glm::vec2 min, max;  // bounds of the visible part
    };
    using F = engine::FillMethod;
    // Several cases share the area 2500 and differ in place alone, which is why the bounds are
    // checked too. For an eighth from the bottom the edge runs from the centre to the corner (0,
    // 0), leaving a triangle of 50 * 50 / 2 = 1250.
    const Case cases[] = {
        {F::Horizontal, 0, true, 0.25f, 2500, {0, 0}, {25, 100}},
        {F::Horizontal, 1, true, 0.25f, 2500, {75, 0}, {100, 100}},
        {F::Vertical, 1, true, 0.5f, 5000, {0, 50}, {100, 100}},
        {F::Radial360, 2, true, 0.25f, 2500, {50, 50}, {100, 100}},   // from the top, clockwise: top-right
        {F::Radial360, 2, false, 0.25f, 2500, {0, 50}, {50, 100}},    // anticlockwise: top-left
        {F::Radial360, 0, true, 0.125f, 1250, {0, 0}, {50, 50}},      // from the bottom, clockwise
        {F::Radial360, 2, true, 0.75f, 7500, {0, 0}, {100, 100}},
        {F::Radial360, 2, true, 1.0f, 10000, {0, 0}, {100, 100}},
    };
    std::vector<glm::vec2> fan;
    for (const Case& c : cases) {
        image.fillMethod = c.method;
        image.fillOrigin = c.origin;
        image.fillClockwise = c.clockwise;
        image.SetFillAmount(c.amount);
        // The vector is reused, so it is emptied first to keep corners of the previous case out of
        // the area.
        fan.clear();
        image.FillPolygon(fan);
        // Must be fatal: the bounds below start from fan[0].
        ASSERT_FALSE(fan.empty());
        EXPECT_NEAR(Area(fan), c.area, 0.5) << static_cast<int>(c.method) << " " << c.amount;
        glm::vec2 lo = fan[0], hi = fan[0];
        for (glm::vec2 p : fan) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_NEAR(lo.x, c.min.x, 1e-3f);
        EXPECT_NEAR(lo.y, c.min.y, 1e-3f);
        EXPECT_NEAR(hi.x, c.max.x, 1e-3f);
        EXPECT_NEAR(hi.y, c.max.y, 1e-3f);
    }
    // Nothing filled means no polygon at all, not one of zero area.
    image.SetFillAmount(0.0f);
    fan.clear();
    image.FillPolygon(fan);
    EXPECT_TRUE(fan.empty());
    // Amounts above 1 are clamped when set, so reading the amount back gives 1.
    image.SetFillAmount(2.0f);
    EXPECT_EQ(image.fillAmount(), 1.0f);
}

TEST_F(UiTest, TheDrawListFollowsTreeOrderGroupsMasksAndTints) {
    auto& panel = engine::ui::MakeRect(root(), "Panel", {.anchor = Anchor::BottomLeft, .size = {400, 400}});
    // The group's alpha multiplies into its children's colors: 0.5 * 0.8 = 0.4 for "Back".
    panel.AddComponent<engine::CanvasGroup>().SetAlpha(0.5f);
    Image& back = engine::ui::MakeImage(panel, "Back", {.anchor = Anchor::Stretch, .size = {0, 0}});
    back.color = engine::Color{1, 1, 1, 0.8f};
    auto& viewport = engine::ui::MakeRect(panel, "Viewport", {.anchor = Anchor::BottomLeft, .size = {100, 100}});
    // The mask applies to what lies below the viewport, not to its sibling "Back". "Inside" covers
    // 50 to 150 and is cut at 100, so it stays in the list with a clip rect. "Outside" begins at x
    // 200, entirely beyond the mask, and is left out.
    viewport.AddComponent<engine::RectMask>();
    Image& inside = engine::ui::MakeImage(viewport, "Inside", {.anchor = Anchor::BottomLeft, .pos = {50, 50}, .size = {100, 100}});
    engine::ui::MakeImage(viewport, "Outside", {.anchor = Anchor::BottomLeft, .pos = {200, 0}, .size = {50, 50}});
    auto& tinted = engine::ui::MakeImage(panel, "Tinted", {.anchor = Anchor::TopRight, .size = {50, 50}});
    auto& tint = tinted.gameObject().AddComponent<engine::TintEffect>();
    tint.color = engine::Color::red;
    tint.SetFactor(0.7f);
    // This image and the next must not reach the list, one because it is inactive and the other
    // because its color is fully transparent.
    engine::ui::MakeImage(panel, "Hidden").gameObject().SetActive(false);
    engine::ui::MakeImage(panel, "Clear", {}, engine::Color::clear);

    std::vector<engine::DrawItem> items;
    canvas->CollectDrawItems(items);
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(item.graphic->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Back", "Inside", "Tinted"}));
    // Fatal, since the checks below index the list directly.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.4f);
    EXPECT_FALSE(items[0].clipped);
    EXPECT_TRUE(items[1].clipped);
    // The panel and the viewport both sit in the bottom left corner, so the viewport's rect starts
    // at the canvas origin.
    EXPECT_EQ(items[1].clip, (engine::Rect{0, 0, 100, 100}));
    EXPECT_EQ(items[1].image(), &inside);
    // The tint travels beside the graphic's own color as a separate color and strength.
    EXPECT_EQ(items[2].tintColor, engine::Color::red);
    EXPECT_FLOAT_EQ(items[2].tintFactor, 0.7f);

    // Later siblings are drawn over earlier ones: moving "Back" last puts it on top.
    back.transform().SetAsLastSibling();
    items.clear();
    canvas->CollectDrawItems(items);
    // The end of the list is what gets drawn last, on top of the rest.
    EXPECT_EQ(items.back().graphic, &back);
}

}  // namespace
