// ScrollList: a recycling list view driven by a delegate, and ScrollCellView, the base of its cells.
//
//   class MissionPopup : public PopupBase, public engine::IScrollListDelegate {
//       int GetNumberOfCells(engine::ScrollList&) override { return int(dataList.size()); }
//       float GetCellViewSize(engine::ScrollList&, int) override { return 200; }
//       engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int) override {
//           auto* cell = list.GetCellView<MissionCellView>(cellViewPrefab);   // recycled or new
//           cell->SetName("Cell " + std::to_string(dataIndex));
//           cell->SetData(dataList[dataIndex]);
//           return cell;
//       }
//   };
//   scroller->SetDelegate(this);  scroller->ReloadData(0);
//
// The list's own rect is the viewport (ui::CreateScrollList adds a RectMask, so cells are clipped and
// only the visible part of a cell takes the pointer); `content` is the child that holds the cells and
// moves as the list scrolls. Cells lie one after another along the direction (top to bottom, or left
// to right), each as long as the delegate's size, `spacing` apart, after `paddingStart` and before
// `paddingEnd`; across the direction they fill the content.
//
// Recycling: the list keeps a fixed window of live cells, as many as can ever be visible at once for
// the current sizes and viewport, starting at the first visible cell. Scrolling hands the cells that
// leave the window (deactivated) back out for the cells that enter it, through the delegate:
// GetCellView(template) reuses a cell of that template (by the Template object's address: pass the
// same Template, a field, every time) and instantiates one only when none is free. So after the first
// fill, scrolling never creates cells; a reload or a bigger viewport may.
//
//   SetDelegate(delegate)            (a delegate that is an engine Object is dropped when destroyed)
//   ReloadData(scrollPositionFactor) asks the delegate for the count and sizes again, hands every
//                                    cell back and fills the window anew at factor 0..1 of the range
//   RefreshActiveCellViews()         RefreshCellView() of every live cell, in data order
//   JumpToDataIndex(i, listOffset, cellOffset)   scrolls so that the point `cellOffset` (0..1) of
//                                    cell i lies at `listOffset` (0..1) of the viewport (clamped)
//   scrollPosition(), SetScrollPosition(p) (canvas units from the start, clamped to 0..scrollSize())
//   normalizedScrollPosition(), SetNormalizedScrollPosition(f)
//   GetCellViewAtDataIndex(i) (a live cell or nullptr), activeCellViews(), numberOfCells()
//   createdCellCount()               cells instantiated so far
// Input: dragging moves the content with the pointer and lets it glide on after release (inertia,
// decelerationRate per second), the wheel moves it scrollSensitivity units per step, a press stops
// the glide. The position is always clamped (no elastic overscroll).
//
// ScrollCellView: dataIndex and cellIndex (equal: the list does not loop; -1 while unused),
// list(), and the virtual RefreshCellView() that RefreshActiveCellViews calls.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace engine {

class ScrollList;

class ScrollCellView : public Behaviour {
public:
    int dataIndex = -1;
    int cellIndex = -1;
    virtual void RefreshCellView() {}
    ScrollList* list() const { return list_; }

private:
    friend class ScrollList;
    ScrollList* list_ = nullptr;
    const void* templateKey_ = nullptr;
};

class IScrollListDelegate {
public:
    virtual ~IScrollListDelegate() = default;
    virtual int GetNumberOfCells(ScrollList& list) = 0;
    virtual float GetCellViewSize(ScrollList& list, int dataIndex) = 0;
    virtual ScrollCellView* GetCellView(ScrollList& list, int dataIndex, int cellIndex) = 0;
};

enum class ScrollDirection : std::uint8_t { Vertical, Horizontal };

class ScrollList : public Behaviour,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public IPointerDownHandler {
public:
    ScrollDirection direction = ScrollDirection::Vertical;
    float spacing = 0.0f;
    float paddingStart = 0.0f;
    float paddingEnd = 0.0f;
    float scrollSensitivity = 60.0f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Ref<RectTransform> content;

    void SetDelegate(IScrollListDelegate* delegate);
    IScrollListDelegate* delegate() const;

    void ReloadData(float scrollPositionFactor = 0.0f);
    void RefreshActiveCellViews();
    void JumpToDataIndex(int dataIndex, float listOffset = 0.0f, float cellOffset = 0.0f);

    // For the delegate's GetCellView: a cell of this template, recycled or instantiated under the
    // content (nullptr, logged, when the template's root has no ScrollCellView or when called outside
    // the list's request).
    ScrollCellView* GetCellView(const Template& templ);
    template <class T>
    T* GetCellView(const Template& templ) {
        ScrollCellView* cell = GetCellView(templ);
        T* typed = dynamic_cast<T*>(cell);
        if (cell && !typed) ReportWrongCellType(*cell);
        return typed;
    }

    float scrollPosition() const { return position_; }
    void SetScrollPosition(float position);
    float scrollSize() const;  // the largest scroll position
    float normalizedScrollPosition() const;
    void SetNormalizedScrollPosition(float f) { SetScrollPosition(f * scrollSize()); }
    float contentSize() const { return contentSize_; }
    float viewportSize() const;
    float velocity() const { return velocity_; }
    void StopMovement() { velocity_ = 0.0f; }

    int numberOfCells() const { return static_cast<int>(sizes_.size()); }
    ScrollCellView* GetCellViewAtDataIndex(int dataIndex) const;
    std::vector<ScrollCellView*> activeCellViews() const;
    int activeCellCount() const;
    int createdCellCount() const { return created_; }

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;
    void OnPointerDown(const PointerEventData& e) override;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    struct Pool {
        const void* key;
        std::vector<Ref<ScrollCellView>> cells;
    };

    bool vertical() const { return direction == ScrollDirection::Vertical; }
    void ComputeWindow();
    void ApplyContent();
    void UpdateWindow();
    void Recycle(ScrollCellView& cell);
    void RecycleAll();
    void Place(ScrollCellView& cell, int dataIndex);
    float AxisScale() const;
    void ReportWrongCellType(const ScrollCellView& cell) const;

    IScrollListDelegate* delegate_ = nullptr;
    Ref<Object> delegateObject_;  // set when the delegate is an engine Object
    bool delegateIsObject_ = false;

    std::vector<float> sizes_, starts_, ends_;
    std::vector<Ref<ScrollCellView>> live_;  // by data index; only the window holds cells
    std::vector<Pool> pools_;
    int windowSize_ = 0;
    int windowStart_ = 0;
    int windowEnd_ = -1;  // inclusive
    int created_ = 0;
    int requestIndex_ = -1;  // the data index being fetched from the delegate
    bool busy_ = false;      // inside a reload or a window update

    float contentSize_ = 0.0f;
    float position_ = 0.0f;
    float velocity_ = 0.0f;
    float previousPosition_ = 0.0f;
    float viewportAtWindow_ = -1.0f;
    bool dragging_ = false;
};

}  // namespace engine
