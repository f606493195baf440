/*
 * Fits a root RectTransform to the screen and walks the tree below it, once to list what to draw
 * and once to find what lies under a point. The screen size goes through ComputeSize, which yields
 * both the scale and the size in canvas units, and Refresh writes that size to the root rect.
 * Awake decides whether the canvas is usable, and the other lifecycle methods do nothing if it is
 * not. Collect and Hit visit the same tree in opposite orders, so the graphic drawn last is the
 * first one tested.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/EngineContext.h"
#include "engine/log/Log.h"
#include "engine/platform/Backend.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace engine {

const Image* DrawItem::image() const {
    return graphic && graphic->kind() == GraphicKind::Image ? static_cast<const Image*>(graphic) : nullptr;
}

const Label* DrawItem::label() const {
    return graphic && graphic->kind() == GraphicKind::Label ? static_cast<const Label*>(graphic) : nullptr;
}

namespace {
// Shared by all canvases and raised before use, so the first enabled canvas gets 1 and 0 means
// never enabled.
std::uint64_t g_enableSerial = 0;
}  // namespace

// ---------------------------------------------------------------- scaling

glm::vec2 Canvas::screenSize() const {
    const glm::ivec2 s = gameObject().scene().system().context().backend->screenSize();
    return {static_cast<float>(s.x), static_cast<float>(s.y)};
}

glm::vec2 Canvas::ComputeSize(float& scale) const {
    const glm::vec2 screen = screenSize();
    // Each axis falls back on its own when it is zero or negative, which keeps the ratios below
    // finite.
    const glm::vec2 reference{referenceResolution.x > 0.0f ? referenceResolution.x : 1920.0f,
                              referenceResolution.y > 0.0f ? referenceResolution.y : 1080.0f};
    // With no screen area the ratios would be zero and the final division meaningless, so the
    // canvas keeps its reference size at scale 1.
    if (screen.x <= 0.0f || screen.y <= 0.0f) {
        scale = 1.0f;
        return reference;
    }
    const float rw = screen.x / reference.x, rh = screen.y / reference.y;
    switch (scaleMode) {
        case CanvasScaleMode::Expand: scale = std::min(rw, rh); break;
        case CanvasScaleMode::MatchWidthOrHeight: {
            const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // Blending the logarithms weighs doubling and halving equally: a 3840 x 540 screen on
            // a 1920 x 1080 reference has ratios 2 and 0.5, and a match of 0.5 gives scale 1,
            // where a plain average would give 1.25.
            scale = std::exp2(std::log2(rw) * (1.0f - match) + std::log2(rh) * match);
            break;
        }
        case CanvasScaleMode::ConstantPixelSize: scale = 1.0f; break;
    }
    return screen / scale;
}

float Canvas::scaleFactor() const {
    float scale = 1.0f;
    ComputeSize(scale);
    return scale;
}

glm::vec2 Canvas::size() const {
    float scale = 1.0f;
    return ComputeSize(scale);
}

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screenPoint) const { return screenPoint / scaleFactor(); }

glm::vec2 Canvas::CanvasToScreen(glm::vec2 canvasPoint) const { return canvasPoint * scaleFactor(); }

glm::vec2 Canvas::WindowToCanvas(glm::vec2 windowPixel) const {
    // The flip uses the height in pixels, so it comes before the scaling; CanvasToWindow undoes
    // the steps in reverse. On a 1080 pixel high screen, window y 100 is screen y 980.
    return ScreenToCanvas({windowPixel.x, screenSize().y - windowPixel.y});
}

glm::vec2 Canvas::CanvasToWindow(glm::vec2 canvasPoint) const {
    const glm::vec2 screen = CanvasToScreen(canvasPoint);
    return {screen.x, screenSize().y - screen.y};
}

void Canvas::Refresh() {
    if (!rect_) return;
    const glm::vec2 s = size();
    // appliedSize_ starts at -1, which no computed size equals, so the first call always writes
    // the rect. Later calls cost only the comparison until the screen, the reference or the scale
    // mode changes the result.
    if (s == appliedSize_) return;
    appliedSize_ = s;
    rect_->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect_->SetPivot({0.0f, 0.0f});
    rect_->SetSizeDelta(s);
    rect_->SetAnchoredPosition({0.0f, 0.0f});
}

// ---------------------------------------------------------------- lifecycle

void Canvas::Awake() {
    rect_ = RectTransform::Cast(&transform());
    if (!rect_) {
        Log::Error("Canvas on \"{}\": the object needs a RectTransform (CreateGameObject<RectTransform>); it draws nothing",
                   name());
        return;
    }
    if (transform().parent()) {
        Log::Error("Canvas on \"{}\": a canvas belongs on a root object; this one draws nothing", name());
        // Clearing the pointer also stops Refresh, CollectDrawItems and Raycast, which test rect_
        // rather than usable_.
        rect_ = nullptr;
        return;
    }
    transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    usable_ = true;
}

void Canvas::OnEnable() {
    if (!usable_) return;
    Refresh();
    // A new serial is taken at every enable, so switching a canvas off and on again lifts it above
    // others of equal sortingOrder.
    enableSerial_ = ++g_enableSerial;
    EventSystem::Of(gameObject().scene().system().context()).AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (!usable_) return;
    // Find may yield null, in which case there is nothing to be removed from.
    if (EventSystem* events = EventSystem::Find(gameObject().scene().system().context())) events->RemoveCanvas(*this);
}

void Canvas::LateUpdate() {
    if (!usable_) return;
    Refresh();
    // Every rect lays itself out when it is read (a hit test, a position), so an engine that draws
    // nothing leaves the rest until then.
    if (gameObject().scene().system().context().present) rect_->LayoutTree();
}

// ---------------------------------------------------------------- drawing and hits

namespace {

void Collect(Transform& t, float alpha, bool clipped, Rect clip, std::vector<DrawItem>& out) {
    if (!t.gameObject().activeSelf()) return;
    auto* rt = RectTransform::Cast(&t);
    if (rt) {
        if (CanvasGroup* group = rt->canvasGroup(); group && group->enabled()) alpha *= group->alpha();
        if (Graphic* g = rt->graphic(); g && g->enabled()) {
            DrawItem item;
            item.graphic = g;
            item.rect = rt->GetWorldRect();
            item.clipped = clipped;
            item.clip = clip;
            item.color = g->color * g->stateTint();
            item.color.a *= alpha;
            if (const TintEffect* tint = g->tintEffect()) {
                item.tintColor = tint->color;
                item.tintFactor = tint->factor();
            }
            // A graphic that fails this test is left out alone; its children are still visited,
            // since they may reach outside its rect.
            const bool visible = item.color.a > 0.0f && item.rect.width > 0.0f && item.rect.height > 0.0f &&
                                 (!clipped || (clip.width > 0.0f && clip.height > 0.0f && item.rect.Overlaps(clip)));
            if (visible) out.push_back(item);
        }
        // The mask takes effect after the object's own graphic was added, so it clips only
        // descendants. Nested masks narrow the clip to their common area, and if that is empty,
        // nothing below is listed.
        if (RectMask* mask = rt->rectMask(); mask && mask->enabled()) {
            const Rect r = rt->GetWorldRect();
            clip = clipped ? clip.Intersect(r) : r;
            clipped = true;
        }
    }
    for (Transform* child : t.children()) Collect(*child, alpha, clipped, clip, out);
}

// Returns the topmost object at p by trying the children, last sibling first, before the object
// itself. A group that lets the pointer through, or a mask that does not contain p, rules out the
// whole subtree, however far its children extend.
GameObject* Hit(Transform& t, glm::vec2 p) {
    GameObject& go = t.gameObject();
    if (!go.activeSelf()) return nullptr;
    auto* rt = RectTransform::Cast(&t);
    if (rt) {
        if (CanvasGroup* group = rt->canvasGroup(); group && group->enabled() && !group->blocksRaycasts) return nullptr;
        if (RectMask* mask = rt->rectMask(); mask && mask->enabled() && !rt->GetWorldRect().Contains(p)) return nullptr;
    }
    const auto& children = t.children();
    // The index is unsigned, so it is tested before being lowered: three children are visited as
    // 2, 1, 0, and an empty list ends at once.
    for (std::size_t i = children.size(); i-- > 0;)
        if (GameObject* hit = Hit(*children[i], p)) return hit;
    if (rt) {
        const Graphic* g = rt->graphic();
        if (g && g->enabled() && g->raycastTarget && g->IsRaycastLocationValid(p)) return &go;
    }
    return nullptr;
}

}  // namespace

void Canvas::CollectDrawItems(std::vector<DrawItem>& out) {
    if (!rect_ || !gameObject().activeInHierarchy()) return;
    // The screen may have changed since the last LateUpdate, so the root is fitted again before
    // any rect is read.
    Refresh();
    // The empty Rect is not used as a clip while the flag is false; the first mask on the way down
    // replaces it.
    Collect(*rect_, 1.0f, false, Rect{}, out);
}

GameObject* Canvas::Raycast(glm::vec2 canvasPoint) {
    if (!rect_ || !isActiveAndEnabled()) return nullptr;
    Refresh();
    return Hit(*rect_, canvasPoint);
}

}  // namespace engine
