// Image: a picture (Sprite) drawn in its rect, multiplied by its colour; with no picture, a plain
// rectangle of its colour (panels, curtains, hit areas with a clear colour).
//
//   SetSprite(path) / SetSprite(shared sprite) / sprite()   the picture; a path that names nothing
//                  leaves no picture (the resource error is logged) and returns false
//   color, raycastTarget (Graphic)
//   type           Simple (the whole picture) or Filled (a part, by fillAmount)
//   fillMethod     Horizontal, Vertical or Radial360; fillOrigin: Horizontal 0 left / 1 right,
//                  Vertical 0 bottom / 1 top, Radial360 0 bottom / 1 right / 2 top / 3 left;
//                  fillClockwise (radial)
//   fillAmount(), SetFillAmount(f)   0..1 (clamped; a NaN reads as 0)
//   preserveAspect the picture keeps its proportions inside the rect (centred)
//   drawRect()     the rect the picture fills, in canvas units
//   FillPolygon(out)  the visible part in canvas units: the draw rect's 4 corners (Simple, or a
//                  linear fill cut to fillAmount), or for Radial360 a triangle fan that starts at the
//                  rect's centre. Nothing when fillAmount is 0. Texture coordinates follow from a
//                  point's place in drawRect().
#pragma once

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

enum class ImageType : std::uint8_t { Simple, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    Image();

    bool SetSprite(std::string_view path);
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
    Sprite* sprite() const { return sprite_.get(); }
    const std::shared_ptr<Sprite>& spriteHandle() const { return sprite_; }

    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float f) { fillAmount_ = f >= 0.0f ? (f <= 1.0f ? f : 1.0f) : 0.0f; }

    Rect drawRect() const;
    void FillPolygon(std::vector<glm::vec2>& out) const;

private:
    std::shared_ptr<Sprite> sprite_;
    float fillAmount_ = 1.0f;
};

}  // namespace engine
