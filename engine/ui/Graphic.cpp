/*
 * Links a graphic to its object's RectTransform and to the tint and outline effects beside it.
 * Graphic and effect can be created in either order: whichever constructor runs second finds the
 * other and sets both pointers, and the destructors clear the pointer held by the other side.
 */
#include "engine/ui/Graphic.h"

#include "engine/log/Log.h"

namespace engine {

Graphic::Graphic(GraphicKind kind) : kind_(kind) {
    rect_ = RectTransform::Cast(&transform());
    if (!rect_) {
        Log::Error("\"{}\" draws a graphic but has a plain Transform; make interface objects with "
                   "CreateGameObject<RectTransform>",
                   name());
        return;
    }
    if (rect_->graphic_) {
        Log::Error("\"{}\" has a graphic already; the second one is not drawn", name());
        // rect_ stays set here, so the destructor compares graphic_ with this before it clears the
        // slot.
        return;
    }
    rect_->graphic_ = this;
    if (auto* tint = gameObject().GetComponent<TintEffect>()) {
        tint_ = tint;
        tint->graphic_ = this;
    }
    if (auto* outline = gameObject().GetComponent<Outline>()) {
        outline_ = outline;
        outline->graphic_ = this;
    }
}

Graphic::~Graphic() {
    if (rect_ && rect_->graphic_ == this) rect_->graphic_ = nullptr;
    if (tint_) tint_->graphic_ = nullptr;
    if (outline_) outline_->graphic_ = nullptr;
}

// A disabled effect stays linked and is reported again once enabled.
TintEffect* Graphic::tintEffect() const { return tint_ && tint_->enabled() ? tint_ : nullptr; }

Outline* Graphic::outline() const { return outline_ && outline_->enabled() ? outline_ : nullptr; }

bool Graphic::IsRaycastLocationValid(glm::vec2 canvasPoint) const {
    return rect_ && rect_->GetWorldRect().Contains(canvasPoint);
}

TintEffect::TintEffect() {
    // When tint_ is already taken, this effect stays unlinked.
    if (auto* g = gameObject().GetComponent<Graphic>(); g && !g->tint_) {
        graphic_ = g;
        g->tint_ = this;
    }
}

TintEffect::~TintEffect() {
    if (graphic_ && graphic_->tint_ == this) graphic_->tint_ = nullptr;
}

Outline::Outline() {
    if (auto* g = gameObject().GetComponent<Graphic>(); g && !g->outline_) {
        graphic_ = g;
        g->outline_ = this;
    }
}

Outline::~Outline() {
    if (graphic_ && graphic_->outline_ == this) graphic_->outline_ = nullptr;
}

namespace ui {
TweenHandle Fade(Graphic& graphic, float to, float seconds) {
    Graphic* g = &graphic;
    // The lambdas hold a plain pointer, so the graphic must outlive every step of the tween.
    return Tween::Fade([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, seconds).SetTarget(graphic);
}
}  // namespace ui

}  // namespace engine
