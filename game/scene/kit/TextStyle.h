// The text styles of the interface: size, colour, alignment, wrapping, shrinking to fit and the
// shade that keeps a text readable over the battlefield. kit::Text (Kit.h) makes a label in a style.
//
//   kit::Text(p, "Title", layout, "BOSS CLEAR", kit::text::Title);
//   kit::Text(p, "Gold", layout, "0", {.size = 38, .align = engine::TextAlign::MiddleLeft});
//
// A style is a plain value: start from a preset or from the defaults (32 units, white, centred, one
// line, a drop shadow) and name what differs with designated initialisers.
#pragma once

#include "scene/kit/Palette.h"

#include "engine/ui/Label.h"

namespace kit {

// What sits behind the glyphs.
enum class Shade {
    None,          // nothing (text on a panel)
    Shadow,        // a soft drop shadow, palette::Shadow 2 units down right (HUD text)
    Edge,          // a darker drop shadow, palette::DarkEdge 2 units down right (coloured notices)
    Outline,       // a dark outline, palette::DarkEdge 2 units (text over pictures: the fever button)
    ThinOutline,   // the same, 1.5 units (small text over pictures: the buff badges)
};

struct TextStyle {
    float size = 32.0f;
    engine::Color color = engine::Color::white;
    engine::TextAlign align = engine::TextAlign::MiddleCenter;
    bool wrap = false;          // break lines at spaces to fit the width
    float minSize = 0.0f;       // above 0: shrinks from `size` down to this to fit the rect
    float lineSpacing = 1.0f;
    Shade shade = Shade::Shadow;
};

namespace text {

inline constexpr TextStyle Title{.size = 72.0f, .color = palette::Title};   // the big title of a result
inline constexpr TextStyle WindowTitle{.size = 60.0f, .color = palette::Title, .align = engine::TextAlign::MiddleLeft,
                                       .shade = Shade::None};             // the title of a feature window
inline constexpr TextStyle Caption{.size = 34.0f, .color = palette::Body, .align = engine::TextAlign::MiddleLeft};
inline constexpr TextStyle Body{.size = 36.0f, .color = palette::Body, .wrap = true, .minSize = 22.0f,
                                .lineSpacing = 1.1f, .shade = Shade::None};  // a message that fills its box
inline constexpr TextStyle Plain{.shade = Shade::None};                     // text on a panel, no shade

}  // namespace text

// Puts the style's shade on a graphic (an Outline component; nothing for Shade::None).
void ApplyShade(engine::Graphic& graphic, Shade shade);
// Sets size, colour, alignment, wrapping, shrinking and line spacing of a label, and its shade.
void ApplyStyle(engine::Label& label, const TextStyle& style);

}  // namespace kit
