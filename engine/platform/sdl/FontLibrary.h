// FontLibrary: the interface's fonts through SDL2_ttf, the real text metrics of the labels' layout,
// and the rasteriser of laid-out labels.
//
//   FontLibrary::Open(regular, bold, error)   reads both font files (the Korean Nanum Gothic pair by
//                      default, DefaultRegularFont() / DefaultBoldFont()); nullptr and a one-line
//                      error naming the file when one is missing or unreadable
//   Install() / Uninstall()   makes it the labels' TextMeasurer (SetTextMeasurer); every label lays
//                      out again with these metrics. The destructor uninstalls it.
//   Width / LineHeight (TextMeasurer)   canvas units at a font size; measured on a 64 px reference
//                      face and scaled, so layout does not depend on the window's size
//   RenderLabel(label, layout, scale, baseColor, out)   draws the label's lines into an RGBA image of
//                      straight (not premultiplied) alpha at `scale` pixels per canvas unit: runs
//                      without a colour tag in baseColor's rgb, coloured runs in their own colour;
//                      pieces of different sizes on a line share a baseline. `out` tells where the
//                      image lies in the label's rect (canvas units from the rect's top-left).
//
// Fonts are opened per (bold, italic, pixel size) on first use, from the file bytes read once.
// Italic is the regular or bold face slanted by SDL2_ttf. Any `font` name maps to these two faces.
#pragma once

#include "engine/ui/Label.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct _TTF_Font;

namespace engine {

struct LabelBitmap {
    int width = 0, height = 0;           // pixels
    std::vector<std::uint8_t> rgba;      // width * height * 4, rows top first
    float left = 0.0f, top = 0.0f;       // canvas units from the rect's top-left corner
    float unitWidth = 0.0f, unitHeight = 0.0f;  // the image's extent in canvas units
};

class FontLibrary final : public TextMeasurer {
public:
    static std::filesystem::path DefaultRegularFont();
    static std::filesystem::path DefaultBoldFont();

    static std::unique_ptr<FontLibrary> Open(const std::filesystem::path& regular, const std::filesystem::path& bold,
                                             std::string& error);
    ~FontLibrary() override;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    void Install();
    void Uninstall();

    float Width(std::string_view utf8, float fontSize, bool bold, bool italic, std::string_view font) const override;
    float LineHeight(float fontSize, std::string_view font) const override;

    // False (with nothing drawn) for a label without visible text.
    bool RenderLabel(const Label& label, const TextLayout& layout, float scale, const Color& baseColor,
                     LabelBitmap& out);

private:
    FontLibrary() = default;
    _TTF_Font* Face(bool bold, bool italic, int pixelSize) const;

    struct Face_ {
        bool bold, italic;
        int size;
        _TTF_Font* font;
    };
    std::vector<std::uint8_t> regularBytes_, boldBytes_;
    mutable std::vector<Face_> faces_;
    mutable std::string scratch_;
    bool ttfStarted_ = false;
    bool installed_ = false;
};

}  // namespace engine
