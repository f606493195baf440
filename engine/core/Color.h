// Colour: red, green, blue and alpha as floats 0..1 (the interface's colours, tints and fades).
//
//   Color{r, g, b, a = 1}, Color::white, black, red, green, blue, yellow, cyan, magenta, gray, clear
//   c * d (component-wise), c * f (every component), c.WithAlpha(a), Lerp(a, b, t)
//   Color::FromBytes(r, g, b, a = 255)
//   ParseHexColor("#rrggbb" | "#rrggbbaa") -> colour, nothing for any other text
//   NamedColor("red")  -> the colour of an inline colour tag name (case-insensitive), nothing when
//       unknown. Names: aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey, gray,
//       lightblue, lime, magenta, maroon, navy, olive, orange, purple, red, silver, teal, white,
//       yellow (the usual web colours: green is #008000, lime #00ff00).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    static const Color white, black, red, green, blue, yellow, cyan, magenta, gray, clear;

    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    friend constexpr Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr Color operator*(const Color& x, float f) { return {x.r * f, x.g * f, x.b * f, x.a * f}; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
inline constexpr Color Color::yellow{1, 1, 0, 1};
inline constexpr Color Color::cyan{0, 1, 1, 1};
inline constexpr Color Color::magenta{1, 0, 1, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};

constexpr Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::optional<Color> ParseHexColor(std::string_view text);
std::optional<Color> NamedColor(std::string_view name);

}  // namespace engine
