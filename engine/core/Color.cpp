/*
 * Turns colour text into a Color, either from hex digits or from a fixed table of names. Both
 * parsers collect bytes and convert them through Color::FromBytes, and both answer nothing for
 * text they do not know, leaving the fallback to the caller.
 */
#include "engine/core/Color.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    std::string_view name;
    std::uint8_t r, g, b;
};

// Names must be lower case, since EqualsIgnoreCase folds only its first argument. The size must
// match the rows: a larger one leaves blank entries that an empty name would match.
constexpr std::array<Named, 23> kNamed{{
    {"aqua", 0x00, 0xff, 0xff},      {"black", 0x00, 0x00, 0x00},  {"blue", 0x00, 0x00, 0xff},
    {"brown", 0xa5, 0x2a, 0x2a},     {"cyan", 0x00, 0xff, 0xff},   {"darkblue", 0x00, 0x00, 0xa0},
    {"fuchsia", 0xff, 0x00, 0xff},   {"green", 0x00, 0x80, 0x00},  {"grey", 0x80, 0x80, 0x80},
    {"gray", 0x80, 0x80, 0x80},      {"lightblue", 0xad, 0xd8, 0xe6}, {"lime", 0x00, 0xff, 0x00},
    {"magenta", 0xff, 0x00, 0xff},   {"maroon", 0x80, 0x00, 0x00}, {"navy", 0x00, 0x00, 0x80},
    {"olive", 0x80, 0x80, 0x00},     {"orange", 0xff, 0xa5, 0x00}, {"purple", 0x80, 0x00, 0x80},
    {"red", 0xff, 0x00, 0x00},       {"silver", 0xc0, 0xc0, 0xc0}, {"teal", 0x00, 0x80, 0x80},
    {"white", 0xff, 0xff, 0xff},     {"yellow", 0xff, 0xff, 0x00},
}};

// `b` must already be lower case. The casts matter because tolower is undefined for negative char
// values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
    return true;
}

}  // namespace

std::optional<Color> ParseHexColor(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the six-digit form is opaque.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    // Three rounds for 7 characters, four for 9. In "#ff8000" the second round reads 8 and 0,
    // giving 8 * 16 + 0 = 128.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = HexDigit(text[1 + i * 2]);
        const int lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

// The name "green" gives 0x80 for green, so it differs from Color::green, which is at full
// strength.
std::optional<Color> NamedColor(std::string_view name) {
    for (const Named& n : kNamed)
        if (EqualsIgnoreCase(name, n.name)) return Color::FromBytes(n.r, n.g, n.b);
    return std::nullopt;
}

}  // namespace engine
