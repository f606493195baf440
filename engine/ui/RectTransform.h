// RectTransform: the Transform of an interface object, a rectangle laid out inside its parent's.
// Create interface objects with scene.CreateGameObject<RectTransform>(name, parent) (or the builders
// of ui/Build.h).
//
// Canvas units: the canvas (Canvas.h) is a rectangle from (0, 0) at its bottom-left to its size at
// the top-right, y up; a canvas designed at 1920x1080 is about that many units whatever the screen.
// The Transform's world space of an interface object is canvas units too, so position() is the
// pivot's canvas point.
//
// Layout, as in the usual anchor model:
//   anchorMin / anchorMax   corners of the anchor box, as fractions of the parent's rect (0..1)
//   pivot                   the point of this rect that sits at the anchor reference, as fractions of
//                           this rect (0.5, 0.5 = centre)
//   sizeDelta               this rect's size minus the anchor box's size (for anchors at one point:
//                           the size itself)
//   anchoredPosition        the pivot's offset from the anchor reference point (the anchor box's point
//                           at the pivot's fractions)
//   rect()                  this rect in its own space: (-pivot * size, size)
//   GetWorldRect()          this rect in canvas units (scale of this object and its ancestors applied;
//                           rotation does not affect interface rects, they stay axis-aligned)
// Helpers: SetSize(w, h) (size with the current anchors), SetAnchors(min, max),
//   SetAnchorPreset(Anchor::TopRight) (anchors and pivot at that point, or a stretch),
//   RectTransform::Of(object) (its RectTransform, or nullptr for an object with a plain Transform),
//   Stretch(left, bottom, right, top) (fill the parent with insets), SetCanvasPosition(p) (pivot to a
//   canvas point), canvas() (the Canvas at the root, or nullptr).
//
// localPosition and anchoredPosition are two views of one position: setting the Transform's local
// position (a tween, a pool reset, SetParent keeping the world position) moves the anchored position
// along, and the setters here move the local position at once. When a parent's size changes, the
// local positions of the rects below follow at their next layout: any query of them, or the canvas's
// pass once a frame (before the tweens). Layout runs only after a change (setters, a parent's size,
// scale, reparenting), never per frame otherwise. Sibling order is draw
// order (later siblings are drawn over earlier ones); an inactive object is neither drawn nor hit.
#pragma once

#include "engine/core/Transform.h"

#include <glm/vec2.hpp>

namespace engine {

class Canvas;
class Graphic;
class CanvasGroup;
class RectMask;

// An axis-aligned rectangle: (x, y) is the bottom-left corner.
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    glm::vec2 size() const { return {width, height}; }
    // Edges included.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
    }
    // The common part (zero size when they do not meet).
    Rect Intersect(const Rect& o) const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Anchor {
    TopLeft, Top, TopRight,
    Left, Center, Right,
    BottomLeft, Bottom, BottomRight,
    Stretch,            // the whole parent
    StretchTop,         // full width along the top edge
    StretchMiddle,      // full width through the middle
    StretchBottom,      // full width along the bottom edge
    StretchLeft,        // full height along the left edge
    StretchCenter,      // full height through the centre
    StretchRight,       // full height along the right edge
};

class RectTransform : public Transform {
public:
    RectTransform();
    ~RectTransform() override;

    static RectTransform* Of(const GameObject& object);
    // The transform as a rect, or nullptr for a plain transform (no dynamic_cast).
    static RectTransform* Cast(Transform* t) { return t && t->isRectTransform() ? static_cast<RectTransform*>(t) : nullptr; }
    static const RectTransform* Cast(const Transform* t) {
        return t && t->isRectTransform() ? static_cast<const RectTransform*>(t) : nullptr;
    }

    const glm::vec2& anchorMin() const { return anchorMin_; }
    const glm::vec2& anchorMax() const { return anchorMax_; }
    const glm::vec2& pivot() const { return pivot_; }
    const glm::vec2& sizeDelta() const { return sizeDelta_; }
    glm::vec2 anchoredPosition() const;
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);

    // Anchors (and, with setPivot, the pivot) of a preset; sizeDelta and anchoredPosition are kept.
    void SetAnchorPreset(Anchor anchor, bool setPivot = true);
    // The rect's size becomes (w, h) with the current anchors.
    void SetSize(float width, float height);
    void SetSize(glm::vec2 size) { SetSize(size.x, size.y); }
    // Anchors 0..1 with the pivot in the middle; the rect's edges lie the given distances inside the
    // parent's edges.
    void Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);
    // Moves the pivot to a canvas point.
    void SetCanvasPosition(glm::vec2 canvasPoint);

    glm::vec2 size() const;
    Rect rect() const;
    Rect GetWorldRect() const;
    glm::vec2 worldCenter() const { return GetWorldRect().center(); }

    Canvas* canvas() const;
    Graphic* graphic() const { return graphic_; }
    CanvasGroup* canvasGroup() const { return group_; }
    RectMask* rectMask() const { return mask_; }

protected:
    void OnTransformChanged() override;
    void OnHierarchyChanged() override;

private:
    friend class Graphic;
    friend class CanvasGroup;
    friend class RectMask;
    friend class Canvas;

    void MarkDirty();
    void MarkSubtreeDirty();
    void Changed();
    void ResolvePending();
    void Layout();
    void LayoutConst() const { const_cast<RectTransform*>(this)->Layout(); }
    // Lays out every dirty object under this one (the canvas does it once a frame when needed).
    void LayoutTree();

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    glm::vec2 anchoredPosition_{0.0f, 0.0f};
    glm::vec2 synced_{0.0f, 0.0f};  // the local x, y that the layout wrote last

    // Layout results.
    glm::vec2 size_{100.0f, 100.0f};
    glm::vec2 worldOrigin_{0.0f};  // the pivot, in canvas units
    glm::vec2 worldScale_{1.0f};
    Rect worldRect_;
    bool layoutDirty_ = true;
    bool treeDirty_ = true;  // this object or something under it waits for layout
    bool syncing_ = false;

    Graphic* graphic_ = nullptr;
    CanvasGroup* group_ = nullptr;
    RectMask* mask_ = nullptr;
};

}  // namespace engine
