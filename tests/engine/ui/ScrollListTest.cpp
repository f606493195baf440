/*
 * Checks a scrolling list that shows many rows with a few reused cells. The list asks its
 * delegate, Rows, for the count, sizes and filled cells; the delegate gets a cell from the list,
 * which runs the template only when it has none to reuse. The template and the delegate must be
 * set before ReloadData. The made counter rises once per template run, so a constant value while
 * scrolling proves the reuse.
 */
#include "UiFixture.h"

#include "engine/ui/ScrollList.h"

using engine::ScrollCellView;
using engine::ScrollList;
using uitest::UiTest;
namespace ui = engine::ui;

namespace {

// Records the row it was filled with separately from the inherited dataIndex, so a test can notice
// when the two disagree.
class RowCell : public ScrollCellView {
public:
    // No row has index -1, so a cell that was never filled fails the comparison.
    int shown = -1;
    int refreshes = 0;
    // Counts belong to the cell, not the row: SetData leaves them alone when the cell is reused.
    int buys = 0;
    void SetData(int row) { shown = row; }
    void RefreshCellView() override { ++refreshes; }
};

class Rows : public engine::Behaviour, public engine::IScrollListDelegate {
public:
    int count = 100;
    // Length along the scroll direction: the height in a vertical list, the width in a horizontal
    // one.
    float size = 200.0f;
    engine::Template cellTemplate;

    int GetNumberOfCells(ScrollList&) override { return count; }
    float GetCellViewSize(ScrollList&, int) override { return size; }
    // The cell may be new or may come from another row, so name and data are set on every request.
    // Skipping either would leave the old row's values on a reused cell.
    ScrollCellView* GetCellView(ScrollList& list, int dataIndex, int) override {
        auto* cell = list.GetCellView<RowCell>(cellTemplate);
        cell->SetName("Cell " + std::to_string(dataIndex));
        cell->SetData(dataIndex);
        return cell;
    }
};

class ScrollListTest : public UiTest {
protected:
    // Members are initialised in declaration order, so made is already 0 when the reload in the
    // body starts running the template.
    ScrollListTest()
        : list(ui::MakeScrollList(root(), "List", {.anchor = Anchor::BottomLeft, .pos = {100, 40}, .size = {400, 1000}})),
          rows(root().AddComponent<Rows>()) {
        rows.cellTemplate = [this](engine::Scene& s, engine::Transform* parent) -> GameObject& {
            auto& go = s.CreateGameObject<engine::RectTransform>("Row", parent);
            go.AddComponent<engine::Image>();
            auto& cell = go.AddComponent<RowCell>();
            auto& buy = ui::MakeButton(go, "Buy", {.anchor = Anchor::Right, .pos = {-20, 0}, .size = {120, 80}});
            // The captured reference stays valid after the template returns, because the cell
            // component lives on the button's parent object.
            buy.onClick = [&cell] { ++cell.buys; };
            ++made;
            return go;
        };
        list.SetDelegate(&rows);
        list.ReloadData(0);
        Frames(1);
    }

    // Every row in view has a live cell showing it, named after it.
    void ExpectVisibleRowsShown(const std::string& where) {
        // At position 150 the view covers 150 to 1150: row 0 ends at 200 and row 5 starts at 1000,
        // so both count, while row 6 at 1200 does not. A row that only touches an edge is skipped.
        // The fixed 200 must match Rows::size.
        const float top = list.scrollPosition(), bottom = top + list.viewportSize();
        for (int row = 0; row < rows.count; ++row) {
            const float start = 200.0f * row, end = start + 200.0f;
            if (end <= top || start >= bottom) continue;
            // The cast yields null for a missing cell as well as for one of another type. The
            // assertion then leaves this helper, not the calling test.
            auto* cell = dynamic_cast<RowCell*>(list.GetCellViewAtDataIndex(row));
            ASSERT_NE(cell, nullptr) << where << ": row " << row;
            EXPECT_EQ(cell->shown, row) << where;
            EXPECT_EQ(cell->dataIndex, row) << where;
            EXPECT_EQ(cell->name(), "Cell " + std::to_string(row)) << where;
            EXPECT_TRUE(cell->gameObject().activeInHierarchy()) << where;
        }
    }

    ScrollList& list;
    Rows& rows;
    int made = 0;
};

TEST_F(ScrollListTest, ScrollingThroughAHundredRowsReusesTheFirstCells) {
    // Five 200-unit rows fill the 1000-unit view; six can show at once while it moves.
    EXPECT_EQ(made, 6);
    EXPECT_EQ(list.createdCellCount(), 6);
    EXPECT_EQ(list.activeCellCount(), 6);
    // 100 rows of 200 units. Less the 1000-unit view, that leaves a scroll range of 19000.
    EXPECT_FLOAT_EQ(list.contentSize(), 20000.0f);
    ExpectVisibleRowsShown("at the start");

    // 200 is not a multiple of 37, so the view stops at many different offsets within a row. The
    // last step is 18981, short of the end, which is why the end is checked separately below.
    for (float p = 0.0f; p <= list.scrollSize(); p += 37.0f) {
        list.SetScrollPosition(p);
        ExpectVisibleRowsShown("at " + std::to_string(p));
    }
    ui::Drag({300, 300}, {300, 700});  // drag up by 400: the content follows the finger
    Frames(1);
    ui::Scroll({300, 500}, {0, 3});    // three wheel steps towards the top
    Frames(1);
    list.SetNormalizedScrollPosition(1.0f);
    ExpectVisibleRowsShown("at the end");
    EXPECT_EQ(made, 6);

    list.SetScrollPosition(0.0f);
    ui::Drag({300, 300}, {300, 700});
    Frames(1);
    // Dragging is one to one: 400 units of pointer travel scroll by 400.
    EXPECT_FLOAT_EQ(list.scrollPosition(), 400.0f);
    ui::Scroll({300, 500}, {0, -2});
    Frames(1);
    // Two wheel steps away from the top add 120, or 60 a step.
    EXPECT_FLOAT_EQ(list.scrollPosition(), 520.0f);
    ExpectVisibleRowsShown("after drag and wheel");
    EXPECT_EQ(made, 6);
}

TEST_F(ScrollListTest, RefreshReachesTheLiveCellsAndJumpBringsARowToTheTop) {
    list.RefreshActiveCellViews();
    int refreshed = 0;
    // Rows 0 to 5 are live, including row 5 just below the view. A total of 6 also shows that the
    // first load filled the cells without calling RefreshCellView.
    for (int row = 0; row < 6; ++row) refreshed += static_cast<RowCell*>(list.GetCellViewAtDataIndex(row))->refreshes;
    EXPECT_EQ(refreshed, 6);

    list.JumpToDataIndex(50);
    // Row 50 starts at 50 * 200. Canvas y grows upwards, so the top edges are compared through
    // yMax.
    EXPECT_FLOAT_EQ(list.scrollPosition(), 10000.0f);
    ScrollCellView* fifty = list.GetCellViewAtDataIndex(50);
    ASSERT_NE(fifty, nullptr);
    const engine::Rect viewport = static_cast<engine::RectTransform&>(list.transform()).GetWorldRect();
    EXPECT_FLOAT_EQ(static_cast<engine::RectTransform&>(fifty->transform()).GetWorldRect().yMax(), viewport.yMax());
    EXPECT_EQ(list.GetCellViewAtDataIndex(0), nullptr);

    // Row 99 starts at 19800, beyond the largest scroll position of 19000.
    list.JumpToDataIndex(99);  // clamped: the last row sits at the bottom
    EXPECT_FLOAT_EQ(list.scrollPosition(), list.scrollSize());
    EXPECT_FLOAT_EQ(static_cast<engine::RectTransform&>(list.GetCellViewAtDataIndex(99)->transform()).GetWorldRect().yMin(),
                    viewport.yMin());

    // Reloading with fewer rows than fit: everything shown, nothing to scroll, no new cells.
    rows.count = 3;
    // The argument asks for the far end, but three rows take 600 of the 1000 units, so the
    // position has to be 0.
    list.ReloadData(1.0f);
    EXPECT_FLOAT_EQ(list.scrollPosition(), 0.0f);
    EXPECT_EQ(list.activeCellCount(), 3);
    EXPECT_EQ(made, 6);
    rows.count = 0;
    list.ReloadData(0.0f);
    EXPECT_EQ(list.activeCellCount(), 0);
}

TEST_F(ScrollListTest, OnlyThePartOfACellInsideTheViewTakesClicks) {
    // The view ends at y 1040, and row 0 now spans 990 to 1190, which puts its button's centre at
    // 1090. Row 1 is centred at 890, well inside.
    list.SetScrollPosition(150.0f);  // row 0 is three quarters out of view at the top
    Frames(1);
    auto* first = static_cast<RowCell*>(list.GetCellViewAtDataIndex(0));
    auto* second = static_cast<RowCell*>(list.GetCellViewAtDataIndex(1));
    GameObject& firstBuy = first->transform().Find("Buy")->gameObject();
    GameObject& secondBuy = second->transform().Find("Buy")->gameObject();
    EXPECT_FALSE(ui::IsClickable(firstBuy));  // its centre lies above the view
    EXPECT_TRUE(ui::IsClickable(secondBuy));
    ui::Click(firstBuy);
    ui::Click(secondBuy);
    Frames(1);
    EXPECT_EQ(first->buys, 0);
    EXPECT_EQ(second->buys, 1);
}

TEST_F(ScrollListTest, ADragLetsTheListGlideOnAndStop) {
    ui::PointerDown({300, 300});
    Frames(1);
    // One move per frame spreads the drag over time, giving the list a speed to carry on with. The
    // release repeats the last position and so adds no distance.
    for (int i = 1; i <= 6; ++i) {
        ui::PointerMove({300, 300.0f + 30.0f * i});
        Frames(1);
    }
    ui::PointerUp({300, 480});
    Frames(1);
    const float released = list.scrollPosition();
    EXPECT_GT(list.velocity(), 0.0f);
    Frames(10);
    EXPECT_GT(list.scrollPosition(), released);
    Frames(300);
    // The comparison is exact: the glide has to end at zero, not just become slow, or the position
    // would keep creeping during the next five frames.
    EXPECT_EQ(list.velocity(), 0.0f);
    const float rest = list.scrollPosition();
    Frames(5);
    EXPECT_EQ(list.scrollPosition(), rest);
    ExpectVisibleRowsShown("after gliding");
    EXPECT_EQ(made, 6);
}

}  // namespace

namespace {

// Uses the plain fixture, because ScrollListTest would already have built a vertical list.
TEST_F(UiTest, AHorizontalListLaysCellsLeftToRight) {
    auto& list = ui::MakeScrollList(root(), "Strip", {.anchor = Anchor::BottomLeft, .pos = {100, 100}, .size = {350, 200}},
                                    engine::ScrollDirection::Horizontal);
    auto& rows = root().AddComponent<Rows>();
    rows.count = 50;
    rows.size = 100.0f;
    int made = 0;
    // Rows requests a RowCell from the list, so the template must add one. It needs no button, as
    // nothing is bought here.
    rows.cellTemplate = [&made](engine::Scene& s, engine::Transform* parent) -> GameObject& {
        auto& go = s.CreateGameObject<engine::RectTransform>("Tab", parent);
        go.AddComponent<engine::Image>();
        go.AddComponent<RowCell>();
        ++made;
        return go;
    };
    list.SetDelegate(&rows);
    list.ReloadData(0);
    Frames(1);
    // At position 80, for example, the view covers 80 to 430 and touches cells 0 to 4.
    EXPECT_EQ(made, 5);  // 3.5 cells wide: five can show at once
    const auto rectOf = [&](int row) {
        return static_cast<engine::RectTransform&>(list.GetCellViewAtDataIndex(row)->transform()).GetWorldRect();
    };
    // Cell 1 starts one cell width right of the list's left edge at 100, and fills the list's
    // height of 200.
    EXPECT_EQ(rectOf(1), (engine::Rect{200, 100, 100, 200}));

    ui::Drag({400, 200}, {200, 200});  // dragging left shows what lies to the right
    Frames(1);
    EXPECT_FLOAT_EQ(list.scrollPosition(), 200.0f);
    EXPECT_EQ(rectOf(2), (engine::Rect{100, 100, 100, 200}));
    list.SetNormalizedScrollPosition(1.0f);
    // At the far end the last cell's right edge meets the list's own: 100 + 350.
    EXPECT_FLOAT_EQ(rectOf(49).xMax(), 450.0f);
    EXPECT_EQ(made, 5);
}

}  // namespace
