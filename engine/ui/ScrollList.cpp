/*
 * Shows a long run of cells through a small set of reused cell objects. A reload asks the delegate
 * for the count and sizes, lays them out as start and end offsets and works out how many cells the
 * window needs. The window update finds the first visible cell, returns leavers to their pools and
 * asks the delegate for those that enter; that request comes back into GetCellView, which takes a
 * pooled cell or instantiates one. Dragging, wheel and glide change the position through
 * SetScrollPosition, which moves the content and updates the window.
 */
#include "engine/ui/ScrollList.h"

#include "engine/core/detail/SceneAccess.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---------------------------------------------------------------- set-up

void ScrollList::Awake() {
    if (!dynamic_cast<RectTransform*>(&transform())) {
        Log::Error("ScrollList on \"{}\": the object needs a RectTransform; the list shows nothing", name());
        return;
    }
    if (!content) {
        GameObject& holder = gameObject().scene().CreateGameObject<RectTransform>("Content", &transform());
        content = static_cast<RectTransform*>(&holder.transform());
    }
    ApplyContent();
}

void ScrollList::SetDelegate(IScrollListDelegate* d) {
    delegate_ = d;
    // When the delegate is also an Object, the Ref lets delegate() notice its destruction and
    // answer nullptr; another kind of delegate is held as a bare pointer and must outlive its use
    // here.
    const Object* object = dynamic_cast<const Object*>(d);
    delegateIsObject_ = object != nullptr;
    delegateObject_ = const_cast<Object*>(object);
}

IScrollListDelegate* ScrollList::delegate() const {
    if (delegateIsObject_ && !delegateObject_.IsAlive()) return nullptr;
    return delegate_;
}

float ScrollList::viewportSize() const {
    const auto* rt = static_cast<const RectTransform*>(&transform());
    if (!dynamic_cast<const RectTransform*>(&transform())) return 0.0f;
    const glm::vec2 s = rt->size();
    return std::max(0.0f, vertical() ? s.y : s.x);
}

float ScrollList::scrollSize() const { return std::max(0.0f, contentSize_ - viewportSize()); }

float ScrollList::normalizedScrollPosition() const {
    const float range = scrollSize();
    return range > 0.0f ? position_ / range : 0.0f;
}

// ---------------------------------------------------------------- layout of content and cells

void ScrollList::ApplyContent() {
    RectTransform* c = content.get();
    if (!c) return;
    if (vertical()) {
        c->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        c->SetPivot({0.5f, 1.0f});
        c->SetSizeDelta({0.0f, contentSize_});
        c->SetAnchoredPosition({0.0f, position_});
    } else {
        c->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
        c->SetPivot({0.0f, 0.5f});
        c->SetSizeDelta({contentSize_, 0.0f});
        c->SetAnchoredPosition({-position_, 0.0f});
    }
}

void ScrollList::Place(ScrollCellView& cell, int dataIndex) {
    auto* rt = dynamic_cast<RectTransform*>(&cell.transform());
    if (!rt) return;
    const auto i = static_cast<std::size_t>(dataIndex);
    if (vertical()) {
        rt->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        rt->SetPivot({0.5f, 1.0f});
        rt->SetSizeDelta({0.0f, sizes_[i]});
        // Offsets count down from the content's top while y points up: a start of 210 becomes y =
        // -210.
        rt->SetAnchoredPosition({0.0f, -starts_[i]});
    } else {
        rt->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
        rt->SetPivot({0.0f, 0.5f});
        rt->SetSizeDelta({sizes_[i], 0.0f});
        rt->SetAnchoredPosition({starts_[i], 0.0f});
    }
}

// The number of cells that can be visible at once: for every cell i as the first visible one (the
// view just short of its end), the cells that start before the view's end.
void ScrollList::ComputeWindow() {
    const int n = numberOfCells();
    const float view = viewportSize();
    viewportAtWindow_ = view;
    int most = n > 0 ? 1 : 0;
    int j = 0;
    // j never moves back, so the pass is linear. With cells of 100, no gaps and a view of 250, the
    // limit for cell 0 is 350 and the starts 100, 200 and 300 lie below it, giving a window of 4.
    for (int i = 0; i < n; ++i) {
        if (j < i) j = i;
        const float limit = ends_[static_cast<std::size_t>(i)] + view;
        while (j + 1 < n && starts_[static_cast<std::size_t>(j + 1)] < limit) ++j;
        most = std::max(most, j - i + 1);
    }
    // The padding before the first cell can hold cells in view too.
    if (n > 0) {
        int k = 0;
        while (k + 1 < n && starts_[static_cast<std::size_t>(k + 1)] < view) ++k;
        most = std::max(most, k + 1);
    }
    windowSize_ = std::min(n, most);
}

void ScrollList::Recycle(ScrollCellView& cell) {
    cell.dataIndex = -1;
    cell.cellIndex = -1;
    cell.gameObject().SetActive(false);
    for (Pool& pool : pools_) {
        if (pool.key == cell.templateKey_) {
            pool.cells.emplace_back(&cell);
            return;
        }
    }
    pools_.push_back({cell.templateKey_, {}});
    pools_.back().cells.emplace_back(&cell);
}

void ScrollList::RecycleAll() {
    for (int i = windowStart_; i <= windowEnd_; ++i) {
        if (i < 0 || i >= static_cast<int>(live_.size())) continue;
        Ref<ScrollCellView>& slot = live_[static_cast<std::size_t>(i)];
        if (ScrollCellView* cell = slot.get()) Recycle(*cell);
        slot = nullptr;
    }
    // An empty range (end before start) differs from any window that holds cells, so the next
    // UpdateWindow fills it afresh.
    windowStart_ = 0;
    windowEnd_ = -1;
}

void ScrollList::UpdateWindow() {
    const int n = numberOfCells();
    IScrollListDelegate* d = delegate();
    if (n == 0 || windowSize_ == 0) {
        RecycleAll();
        return;
    }
    // The first cell whose end lies past the scroll position.
    const auto firstIt = std::upper_bound(ends_.begin(), ends_.end(), position_);
    // Past the last end, in the closing padding, the last cell is taken.
    int first = firstIt == ends_.end() ? n - 1 : static_cast<int>(firstIt - ends_.begin());
    // Near the end the window slides back to keep its full size: with 10 cells, a window of 4 and
    // first at 8, it covers 6 to 9.
    const int start = std::max(0, std::min(first, n - windowSize_));
    const int end = start + windowSize_ - 1;
    if (start == windowStart_ && end == windowEnd_) return;

    // While busy_ is set, ReloadData refuses and SetScrollPosition leaves the window alone, so a
    // delegate's callback cannot resize live_ through them or re-enter this loop.
    busy_ = true;
    // Leavers go to their pools before any cell is requested, so the entering ones can reuse them
    // instead of being instantiated.
    for (int i = windowStart_; i <= windowEnd_; ++i) {
        if (i >= start && i <= end) continue;
        if (i < 0 || i >= static_cast<int>(live_.size())) continue;
        Ref<ScrollCellView>& slot = live_[static_cast<std::size_t>(i)];
        if (ScrollCellView* cell = slot.get()) Recycle(*cell);
        slot = nullptr;
    }
    const int oldStart = windowStart_, oldEnd = windowEnd_;
    windowStart_ = start;
    windowEnd_ = end;
    for (int i = start; i <= end; ++i) {
        // Cells common to both windows are kept; a slot whose cell is gone or was not supplied is
        // asked for again.
        if (i >= oldStart && i <= oldEnd && live_[static_cast<std::size_t>(i)].IsAlive()) continue;
        if (!d) break;
        // GetCellView works only while this index is set, and takes the cell's place and size from
        // it.
        requestIndex_ = i;
        ScrollCellView* cell = nullptr;
        detail::Guarded("GetCellView", *this, [&] { cell = d->GetCellView(*this, i, i); });
        requestIndex_ = -1;
        if (!cell) {
            Log::Error("ScrollList \"{}\": the delegate gave no cell for index {}", name(), i);
            continue;
        }
        // list_ is set by GetCellView alone, so a cell made elsewhere or by another list is turned
        // away before it can enter live_.
        if (cell->list_ != this) {
            Log::Error("ScrollList \"{}\": the cell for index {} did not come from this list's GetCellView", name(), i);
            continue;
        }
        live_[static_cast<std::size_t>(i)] = cell;
    }
    busy_ = false;
}

ScrollCellView* ScrollList::GetCellView(const Template& templ) {
    if (requestIndex_ < 0) {
        Log::Error("ScrollList \"{}\": GetCellView is for the delegate's GetCellView, while the list asks for a cell",
                   name());
        return nullptr;
    }
    RectTransform* holder = content.get();
    if (!holder) return nullptr;
    ScrollCellView* cell = nullptr;
    for (Pool& pool : pools_) {
        if (pool.key != &templ) continue;
        // References to cells destroyed meanwhile give null and are dropped until a live one turns
        // up or the pool runs dry.
        while (!pool.cells.empty() && !cell) {
            cell = pool.cells.back().get();
            pool.cells.pop_back();
        }
        break;
    }
    if (cell) {
        cell->gameObject().SetActive(true);
    } else {
        GameObject& made = gameObject().scene().Instantiate(templ, holder);
        cell = made.GetComponent<ScrollCellView>();
        if (!cell) {
            Log::Error("ScrollList \"{}\": the cell template \"{}\" has no ScrollCellView on its root", name(), made.name());
            Destroy(made);
            return nullptr;
        }
        ++created_;
        cell->list_ = this;
        cell->templateKey_ = &templ;
    }
    cell->dataIndex = requestIndex_;
    cell->cellIndex = requestIndex_;
    Place(*cell, requestIndex_);
    return cell;
}

void ScrollList::ReportWrongCellType(const ScrollCellView& cell) const {
    Log::Error("ScrollList \"{}\": the cell \"{}\" is not of the kind asked for", name(), cell.name());
}

// ---------------------------------------------------------------- operations

void ScrollList::ReloadData(float scrollPositionFactor) {
    if (busy_) {
        Log::Error("ScrollList \"{}\": ReloadData while the list is filling; ignored", name());
        return;
    }
    busy_ = true;
    // The old window is emptied first, while live_ still has the size its indexes refer to.
    RecycleAll();
    IScrollListDelegate* d = delegate();
    int n = 0;
    if (d) detail::Guarded("GetNumberOfCells", *this, [&] { n = std::max(0, d->GetNumberOfCells(*this)); });
    const auto count = static_cast<std::size_t>(n);
    sizes_.resize(count);
    starts_.resize(count);
    ends_.resize(count);
    float at = paddingStart;
    // Without a delegate count is 0, so a null d is not used here. With padding 10, sizes of 100
    // and spacing 5, three cells start at 10, 115 and 220, and the last ends at 320 with no gap
    // after it.
    for (std::size_t i = 0; i < count; ++i) {
        float size = 0.0f;
        detail::Guarded("GetCellViewSize", *this, [&] { size = d->GetCellViewSize(*this, static_cast<int>(i)); });
        // Negative and NaN sizes become 0, which keeps a cell's end from falling before its start.
        if (!(size >= 0.0f)) size = 0.0f;
        sizes_[i] = size;
        starts_[i] = at;
        ends_[i] = at + size;
        at += size + (i + 1 < count ? spacing : 0.0f);
    }
    contentSize_ = at + paddingEnd;
    live_.assign(count, Ref<ScrollCellView>());
    ComputeWindow();
    // The range depends on contentSize_, so the position is set after the sizing; a factor that is
    // not finite means the start.
    const float f = std::isfinite(scrollPositionFactor) ? std::clamp(scrollPositionFactor, 0.0f, 1.0f) : 0.0f;
    position_ = f * scrollSize();
    previousPosition_ = position_;
    velocity_ = 0.0f;
    ApplyContent();
    busy_ = false;
    UpdateWindow();
}

void ScrollList::RefreshActiveCellViews() {
    for (int i = windowStart_; i <= windowEnd_; ++i) {
        if (i < 0 || i >= static_cast<int>(live_.size())) break;
        if (ScrollCellView* cell = live_[static_cast<std::size_t>(i)].get())
            detail::Guarded("RefreshCellView", *cell, [cell] { cell->RefreshCellView(); });
    }
}

void ScrollList::SetScrollPosition(float position) {
    const float clamped = std::isfinite(position) ? std::clamp(position, 0.0f, scrollSize()) : 0.0f;
    if (clamped == position_) return;
    position_ = clamped;
    if (RectTransform* c = content.get())
        c->SetAnchoredPosition(vertical() ? glm::vec2(0.0f, position_) : glm::vec2(-position_, 0.0f));
    if (!busy_) UpdateWindow();
}

void ScrollList::JumpToDataIndex(int dataIndex, float listOffset, float cellOffset) {
    if (numberOfCells() == 0) return;
    const auto i = static_cast<std::size_t>(std::clamp(dataIndex, 0, numberOfCells() - 1));
    velocity_ = 0.0f;
    // The offsets are fractions: a cell of 200 starting at 1000, centred (both 0.5) in a view of
    // 600, gives 1000 + 100 - 300 = 800.
    SetScrollPosition(starts_[i] + cellOffset * sizes_[i] - listOffset * viewportSize());
}

ScrollCellView* ScrollList::GetCellViewAtDataIndex(int dataIndex) const {
    if (dataIndex < windowStart_ || dataIndex > windowEnd_ || dataIndex >= static_cast<int>(live_.size())) return nullptr;
    return live_[static_cast<std::size_t>(dataIndex)].get();
}

std::vector<ScrollCellView*> ScrollList::activeCellViews() const {
    std::vector<ScrollCellView*> out;
    for (int i = windowStart_; i <= windowEnd_; ++i)
        if (ScrollCellView* cell = GetCellViewAtDataIndex(i)) out.push_back(cell);
    return out;
}

int ScrollList::activeCellCount() const {
    int n = 0;
    for (int i = windowStart_; i <= windowEnd_; ++i) n += GetCellViewAtDataIndex(i) ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- input and motion

float ScrollList::AxisScale() const {
    // World length per unit of local length, by which OnDrag divides: with a rect 200 long locally
    // and 400 in the world, a movement of 30 scrolls 15. A rect without length falls back to 1, so
    // the divisor is not 0.
    const auto* rt = dynamic_cast<const RectTransform*>(&transform());
    if (!rt) return 1.0f;
    const glm::vec2 local = rt->size();
    const Rect world = rt->GetWorldRect();
    const float l = vertical() ? local.y : local.x;
    const float w = vertical() ? world.height : world.width;
    return l > 0.0f && w > 0.0f ? w / l : 1.0f;
}

void ScrollList::OnPointerDown(const PointerEventData&) { velocity_ = 0.0f; }

void ScrollList::OnBeginDrag(const PointerEventData&) {
    dragging_ = true;
    velocity_ = 0.0f;
    previousPosition_ = position_;
}

void ScrollList::OnDrag(const PointerEventData& e) {
    const float scale = AxisScale();
    // The content follows the finger: dragging up shows what lies further down.
    const float move = vertical() ? e.delta.y / scale : -e.delta.x / scale;
    SetScrollPosition(position_ + move);
}

void ScrollList::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollList::OnScroll(const PointerEventData& e) {
    velocity_ = 0.0f;
    const float steps = vertical() ? e.scrollDelta.y : (e.scrollDelta.x != 0.0f ? -e.scrollDelta.x : e.scrollDelta.y);
    SetScrollPosition(position_ - steps * scrollSensitivity);
}

void ScrollList::LateUpdate() {
    const float dt = Time::unscaledDeltaTime();
    // Done ahead of the dt test, so a resize is handled even in a frame with no elapsed time.
    if (numberOfCells() > 0 && viewportSize() != viewportAtWindow_) {
        // The viewport changed size: a new window at the same place (clamped to the new range).
        ComputeWindow();
        position_ = std::clamp(position_, 0.0f, scrollSize());
        ApplyContent();
        RecycleAll();
        UpdateWindow();
    }
    if (dt <= 0.0f) return;
    if (dragging_) {
        const float now = (position_ - previousPosition_) / dt;
        // The speed closes in on the latest measurement by a share of dt * 10, a fifth at 0.02 s,
        // so single jumps are smoothed and holding still before release lets it fade.
        velocity_ += (now - velocity_) * std::min(1.0f, dt * 10.0f);
        previousPosition_ = position_;
        return;
    }
    if (velocity_ == 0.0f || !inertia) {
        velocity_ = 0.0f;
        previousPosition_ = position_;
        return;
    }
    // The power makes the decay depend on elapsed time and not on the frame count: at a rate of
    // 0.135, a speed of 1000 is 135 after one second.
    velocity_ *= std::pow(decelerationRate, dt);
    if (std::abs(velocity_) < 1.0f) velocity_ = 0.0f;
    const float before = position_;
    SetScrollPosition(position_ + velocity_ * dt);
    if (position_ == before) velocity_ = 0.0f;  // at an end
    previousPosition_ = position_;
}

}  // namespace engine
