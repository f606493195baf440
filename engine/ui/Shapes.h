// Pictures of simple shapes made in code, for panels, chips and badges: rounded rectangles and
// discs with smooth edges, white (an Image's colour tints them), optionally shaded from top to
// bottom. Pictures are shared by size: every chip of one size uses one picture. The pictures asked
// for last outlive their images in a compact form (a quarter of the coverage, up to 6 MB: some
// 96 MB of pictures), so a scene built again gets them back by copying instead of drawing.
//
//   ui::Round(image, 18);                       the image becomes a rounded rectangle of its size
//   image.SetSprite(ui::RoundedRect({520, 70}, 18, 0.15f));
//   dot.SetSprite(ui::Disc(64));
//
//   RoundedRect(size, radius, shade, feather)   `size` in pixels (at most 2048 a side); `radius` is
//                                      cut to half the shorter side; `shade` 0..1 darkens the bottom
//                                      edge by that share (0: flat); `feather` is how many pixels
//                                      the edge takes to fade out (1: a crisp edge; more: a glow)
//   Disc(diameter)                     a round dot (a rounded square of radius diameter / 2)
//   Round(image, radius, shade)        RoundedRect of the image's rect size (canvas units, as it is
//                                      laid out now), set as its picture
// Main thread only.
#pragma once

#include "engine/assets/Sprite.h"

#include <glm/vec2.hpp>

#include <memory>

namespace engine {

class Image;

namespace ui {

std::shared_ptr<Sprite> RoundedRect(glm::ivec2 size, float radius, float shade = 0.0f, float feather = 1.0f);
std::shared_ptr<Sprite> Disc(int diameter);
void Round(Image& image, float radius, float shade = 0.0f);

}  // namespace ui
}  // namespace engine
