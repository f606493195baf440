/*
 * Ties groups and masks to the RectTransform of their object. The constructors claim a slot there
 * and the destructors give it back, while AllowsInteraction reads the group slots from an object
 * up to the root and stops at the first enabled group that refuses.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine {

CanvasGroup::CanvasGroup() {
    rect_ = RectTransform::Cast(&transform());
    if (!rect_) {
        Log::Error("CanvasGroup on \"{}\": the object has a plain Transform and is not part of the interface", name());
        return;
    }
    if (rect_->group_) {
        Log::Error("\"{}\" has a CanvasGroup already; the second one has no effect", name());
        // A null rect_ marks this group as unregistered, so its destructor leaves the first
        // group's slot alone.
        rect_ = nullptr;
        return;
    }
    rect_->group_ = this;
}

CanvasGroup::~CanvasGroup() {
    if (rect_ && rect_->group_ == this) rect_->group_ = nullptr;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        auto* rt = RectTransform::Cast(t);
        // An object with a plain Transform cannot carry a group, but the walk goes on to its
        // parents.
        if (!rt) continue;
        if (const CanvasGroup* g = rt->canvasGroup(); g && g->enabled() && !g->interactable) return false;
    }
    return true;
}

RectMask::RectMask() {
    rect_ = RectTransform::Cast(&transform());
    if (!rect_) {
        Log::Error("RectMask on \"{}\": the object has a plain Transform and is not part of the interface", name());
        return;
    }
    if (rect_->mask_) {
        rect_ = nullptr;
        return;
    }
    rect_->mask_ = this;
}

RectMask::~RectMask() {
    if (rect_ && rect_->mask_ == this) rect_->mask_ = nullptr;
}

namespace ui {
TweenHandle Fade(CanvasGroup& group, float to, float seconds) {
    CanvasGroup* g = &group;
    return Tween::Fade([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, seconds).SetTarget(group);
}
}  // namespace ui

}  // namespace engine
