// Graphic: the base of what an interface object draws (Image, Label), and the effects on it.
// One graphic per object, on an object made with a RectTransform.
//
// Graphic (a Behaviour; disabled = not drawn and not hit):
//   color                   public field; Label and Image multiply their content by it
//   raycastTarget           public field; whether pointer events can hit it (Image: true, Label: false)
//   alpha(), SetAlpha(a)    the colour's alpha, for fades: Tween::Fade(getter, setter) or ui::Fade
//   stateTint(), SetStateTint(c)   a multiplier set by the control that owns the graphic (a button's
//                           pressed and disabled tints); white by default, separate from `color`
//   rectTransform()         its RectTransform (nullptr, with a logged error, on a plain Transform)
//   tintEffect(), outline() the effects on the same object, when present and enabled
//
// TintEffect: covers the graphic with a colour by a factor 0..1: the drawn colour is
//   lerp(content × graphic colour, tint colour, factor) with the content's alpha. Factor 0 shows the
//   graphic as it is; 1 shows its shape in the tint colour. factor(), SetFactor(f) (clamped), `color`.
// Outline: copies of the graphic's shape drawn behind it in `effectColor`, offset by `effectDistance`
//   canvas units (four copies; one, a drop shadow, with `shadowOnly`).
//
// ui::Fade(graphic, to, seconds) fades the colour's alpha (a tween targeting the graphic).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/time/Tween.h"
#include "engine/ui/RectTransform.h"

#include <glm/vec2.hpp>

namespace engine {

class TintEffect;
class Outline;

enum class GraphicKind : std::uint8_t { Image, Label };

class Graphic : public Behaviour {
public:
    ~Graphic() override;

    Color color = Color::white;
    bool raycastTarget = true;

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    const Color& stateTint() const { return stateTint_; }
    void SetStateTint(const Color& c) { stateTint_ = c; }

    GraphicKind kind() const { return kind_; }
    RectTransform* rectTransform() const { return rect_; }
    // Present and enabled, else nullptr.
    TintEffect* tintEffect() const;
    Outline* outline() const;

    // Whether a pointer at this canvas point hits the graphic (its rect by default).
    virtual bool IsRaycastLocationValid(glm::vec2 canvasPoint) const;

protected:
    explicit Graphic(GraphicKind kind);

private:
    friend class TintEffect;
    friend class Outline;
    GraphicKind kind_;
    RectTransform* rect_ = nullptr;
    TintEffect* tint_ = nullptr;
    Outline* outline_ = nullptr;
    Color stateTint_ = Color::white;
};

class TintEffect : public Behaviour {
public:
    TintEffect();
    ~TintEffect() override;

    Color color = Color::white;
    float factor() const { return factor_; }
    void SetFactor(float f) { factor_ = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

private:
    friend class Graphic;
    Graphic* graphic_ = nullptr;
    float factor_ = 0.0f;
};

class Outline : public Behaviour {
public:
    Outline();
    ~Outline() override;

    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 effectDistance{1.0f, -1.0f};
    bool shadowOnly = false;

private:
    friend class Graphic;
    Graphic* graphic_ = nullptr;
};

namespace ui {
TweenHandle Fade(Graphic& graphic, float to, float seconds);
}  // namespace ui

}  // namespace engine
