/*
 * Computes where an interface rect lies from its anchors, pivot and size, and keeps that in step
 * with the Transform's local position. Changes only set dirty marks: downwards because children
 * depend on their parent's size and scale, and upwards so that a pass from the root can find them.
 * Layout then runs on demand, from a query, a setter or LayoutTree, and brings the parent rect up
 * to date first. The last position written by layout is remembered in synced_, and a local
 * position that differs from it counts as an outside move and overrides the anchored position.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect Rect::Intersect(const Rect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    // Rects that merely touch count as not meeting, so no negative width or height can come out.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0.0f, 0.0f};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Cast tests this flag before its static_cast.
RectTransform::RectTransform() { isRectTransform_ = true; }
RectTransform::~RectTransform() = default;

RectTransform* RectTransform::Of(const GameObject& object) { return Cast(&object.transform()); }

// ---------------------------------------------------------------- dirty marks

void RectTransform::OnTransformChanged() {
    // Layout writes the local position itself; without this guard that write would mark the rect
    // dirty again.
    if (!syncing_) MarkDirty();
}

void RectTransform::OnHierarchyChanged() { MarkDirty(); }

namespace {
// The rects under a plain transform (a plain object between interface objects).
template <class F>
void ForEachRectBelow(Transform& t, F&& f) {
    // Descent stops at the first rect on each branch; the callers' callbacks recurse from there.
    for (Transform* child : t.children()) {
        if (auto* rt = RectTransform::Cast(child)) f(*rt);
        else ForEachRectBelow(*child, f);
    }
}
}  // namespace

void RectTransform::MarkSubtreeDirty() {
    // A dirty rect's descendants are dirty already: they are laid out only after their parents.
    if (layoutDirty_) return;
    layoutDirty_ = true;
    treeDirty_ = true;
    ForEachRectBelow(*this, [](RectTransform& rt) { rt.MarkSubtreeDirty(); });
}

// Ancestors get only treeDirty_, since a child's change does not alter their own layout. The climb
// passes over plain transforms and stops at a rect already marked, relying on those above it being
// marked too.
void RectTransform::MarkDirty() {
    MarkSubtreeDirty();
    treeDirty_ = true;
    for (Transform* t = parent(); t; t = t->parent()) {
        auto* rt = Cast(t);
        if (!rt) continue;
        if (rt->treeDirty_) break;
        rt->treeDirty_ = true;
    }
}

// ---------------------------------------------------------------- layout

void RectTransform::Layout() {
    if (!layoutDirty_) return;
    glm::vec2 parentSize{0.0f}, parentMin{0.0f}, parentOrigin{0.0f}, parentScale{1.0f};
    if (Transform* p = parent()) {
        if (auto* rp = Cast(p)) {
            rp->Layout();
            parentSize = rp->size_;
            parentMin = -rp->pivot_ * rp->size_;
            parentOrigin = rp->worldOrigin_;
            parentScale = rp->worldScale_;
        } else {
            // Under a plain transform: a rect of no size at that transform's position.
            const glm::vec3 pos = p->position();
            const glm::vec3 scale = p->lossyScale();
            parentOrigin = {pos.x, pos.y};
            parentScale = {scale.x, scale.y};
        }
    }
    const glm::vec2 a0 = parentMin + anchorMin_ * parentSize;
    const glm::vec2 a1 = parentMin + anchorMax_ * parentSize;
    // With a parent 200 wide, anchors 0 to 1 and a sizeDelta of -20 give a width of 180.
    size_ = (a1 - a0) + sizeDelta_;
    const glm::vec2 reference = a0 + (a1 - a0) * pivot_;

    const glm::vec3 local = localPosition();
    if (local.x != synced_.x || local.y != synced_.y) {
        // The local position was set from outside (a tween, a reset): it decides.
        anchoredPosition_ = glm::vec2(local.x, local.y) - reference;
    }
    const glm::vec2 wanted = reference + anchoredPosition_;
    if (wanted.x != local.x || wanted.y != local.y) {
        // Tells OnTransformChanged that this write comes from layout.
        syncing_ = true;
        SetLocalPosition({wanted.x, wanted.y, local.z});
        syncing_ = false;
    }
    // Must equal what was just written, or the next layout would mistake its own position for an
    // outside move.
    synced_ = wanted;

    const glm::vec3 ownScale = localScale();
    worldScale_ = parentScale * glm::vec2(ownScale.x, ownScale.y);
    // The offset from the parent is scaled by the parent alone; this rect's own scale affects only
    // its extent around the pivot.
    worldOrigin_ = parentOrigin + parentScale * wanted;
    const glm::vec2 corner = worldOrigin_ - worldScale_ * pivot_ * size_;
    const glm::vec2 extent = worldScale_ * size_;
    // A negative scale makes the extent negative, so the lower corner is picked again. With origin
    // 50, scale -1, size 100 and pivot 0.5, corner is 100 and extent -100, giving x 0 and width
    // 100.
    worldRect_ = {std::min(corner.x, corner.x + extent.x), std::min(corner.y, corner.y + extent.y), std::abs(extent.x),
                  std::abs(extent.y)};
    layoutDirty_ = false;
}

void RectTransform::LayoutTree() {
    // A clean mark lets the whole branch be skipped, which is why MarkDirty has to reach the
    // ancestors.
    if (!treeDirty_) return;
    Layout();
    treeDirty_ = false;
    ForEachRectBelow(*this, [](RectTransform& rt) { rt.LayoutTree(); });
}

// Only this rect is laid out now; its descendants stay dirty until they are queried or LayoutTree
// reaches them.
void RectTransform::Changed() {
    MarkDirty();
    Layout();  // the Transform's local position follows at once
}

// Setters call this before altering the layout values. Say a centre-anchored rect in a parent 200
// wide, pivots 0.5, was moved to local x 30: its anchored x becomes 30, and anchoring it to the
// right edge then puts it at 130. Taken in afterwards, the move would be measured from the new
// reference, giving -70 and leaving the rect at 30.
void RectTransform::ResolvePending() {
    const glm::vec3 local = localPosition();
    if (local.x != synced_.x || local.y != synced_.y) {
        layoutDirty_ = true;  // make sure the outside position is taken in with the current anchors
        Layout();
    }
}

// ---------------------------------------------------------------- setters

glm::vec2 RectTransform::anchoredPosition() const {
    LayoutConst();
    return anchoredPosition_;
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    ResolvePending();
    anchorMin_ = v;
    Changed();
}

void RectTransform::SetAnchorMax(glm::vec2 v) {
    ResolvePending();
    anchorMax_ = v;
    Changed();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    ResolvePending();
    anchorMin_ = min;
    anchorMax_ = max;
    Changed();
}

void RectTransform::SetPivot(glm::vec2 v) {
    ResolvePending();
    pivot_ = v;
    Changed();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    ResolvePending();
    sizeDelta_ = v;
    Changed();
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    // A local position set from outside before this call is replaced by this one.
    const glm::vec3 local = localPosition();
    // Makes the current position look like layout's own, so Layout keeps the new anchored value
    // instead of deriving one from the old position.
    synced_ = {local.x, local.y};
    anchoredPosition_ = v;
    Changed();
}

// StretchTop, for example, has equal y anchors and differing x anchors, so its pivot becomes (0.5,
// 1). Because sizeDelta stays, a 100 by 100 rect switched to Stretch ends up 100 units larger than
// its parent on both axes.
void RectTransform::SetAnchorPreset(Anchor anchor, bool setPivot) {
    glm::vec2 min{0.5f}, max{0.5f};
    switch (anchor) {
        case Anchor::TopLeft: min = max = {0.0f, 1.0f}; break;
        case Anchor::Top: min = max = {0.5f, 1.0f}; break;
        case Anchor::TopRight: min = max = {1.0f, 1.0f}; break;
        case Anchor::Left: min = max = {0.0f, 0.5f}; break;
        case Anchor::Center: min = max = {0.5f, 0.5f}; break;
        case Anchor::Right: min = max = {1.0f, 0.5f}; break;
        case Anchor::BottomLeft: min = max = {0.0f, 0.0f}; break;
        case Anchor::Bottom: min = max = {0.5f, 0.0f}; break;
        case Anchor::BottomRight: min = max = {1.0f, 0.0f}; break;
        case Anchor::Stretch: min = {0.0f, 0.0f}; max = {1.0f, 1.0f}; break;
        case Anchor::StretchTop: min = {0.0f, 1.0f}; max = {1.0f, 1.0f}; break;
        case Anchor::StretchMiddle: min = {0.0f, 0.5f}; max = {1.0f, 0.5f}; break;
        case Anchor::StretchBottom: min = {0.0f, 0.0f}; max = {1.0f, 0.0f}; break;
        case Anchor::StretchLeft: min = {0.0f, 0.0f}; max = {0.0f, 1.0f}; break;
        case Anchor::StretchCenter: min = {0.5f, 0.0f}; max = {0.5f, 1.0f}; break;
        case Anchor::StretchRight: min = {1.0f, 0.0f}; max = {1.0f, 1.0f}; break;
    }
    ResolvePending();
    anchorMin_ = min;
    anchorMax_ = max;
    // The pivot sits where the anchors meet; along a stretched axis, in the middle.
    if (setPivot) pivot_ = {min.x == max.x ? min.x : 0.5f, min.y == max.y ? min.y : 0.5f};
    Changed();
}

void RectTransform::SetSize(float width, float height) {
    glm::vec2 parentSize{0.0f};
    if (auto* rp = Cast(parent())) parentSize = rp->size();
    // Solves the layout's size formula for sizeDelta: width 150 across a parent 200 wide with
    // anchors 0 to 1 stores -50. Without a parent rect the size is stored as it is.
    SetSizeDelta(glm::vec2(width, height) - (anchorMax_ - anchorMin_) * parentSize);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    ResolvePending();
    anchorMin_ = {0.0f, 0.0f};
    anchorMax_ = {1.0f, 1.0f};
    pivot_ = {0.5f, 0.5f};
    // Insets of 10 left and 30 right give a sizeDelta of -40 and an offset of -10: in a parent 200
    // wide, a rect 160 wide whose centre lies 10 left of the middle.
    sizeDelta_ = {-(left + right), -(bottom + top)};
    const glm::vec3 local = localPosition();
    synced_ = {local.x, local.y};
    anchoredPosition_ = {(left - right) * 0.5f, (bottom - top) * 0.5f};
    Changed();
}

// Converts the point to the parent's space and sets only the local position; the next layout
// derives the anchored position from it.
void RectTransform::SetCanvasPosition(glm::vec2 canvasPoint) {
    const glm::vec3 local = localPosition();
    glm::vec2 target = canvasPoint;
    if (Transform* p = parent()) {
        if (auto* rp = Cast(p)) {
            rp->Layout();
            const glm::vec2 s = rp->worldScale_;
            // An axis with zero scale is divided by 1 instead, avoiding a division by zero.
            target = (canvasPoint - rp->worldOrigin_) / glm::vec2(s.x != 0.0f ? s.x : 1.0f, s.y != 0.0f ? s.y : 1.0f);
        } else {
            const glm::vec3 inParent = p->InverseTransformPoint({canvasPoint.x, canvasPoint.y, p->position().z});
            target = {inParent.x, inParent.y};
        }
    }
    SetLocalPosition({target.x, target.y, local.z});
}

// ---------------------------------------------------------------- results

glm::vec2 RectTransform::size() const {
    LayoutConst();
    return size_;
}

Rect RectTransform::rect() const {
    LayoutConst();
    // The pivot is the origin here, so a width of 100 with pivot 0.5 starts at -50.
    return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

Rect RectTransform::GetWorldRect() const {
    LayoutConst();
    return worldRect_;
}

Canvas* RectTransform::canvas() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    // Only the root is asked, so a Canvas on an object in between is not found.
    return t->gameObject().GetComponent<Canvas>();
}

}  // namespace engine
