/*
 * Measures and draws label text with SDL_ttf from one regular and one bold font file held in
 * memory. Open reads and checks both files; Install makes the object the current text measurer, so
 * that Width and LineHeight serve layout; RenderLabel turns a finished layout into an RGBA bitmap.
 * Measuring and drawing both get their fonts from Face, which opens a face on first use and keeps
 * it in faces_ until destruction. The const methods write to faces_ and scratch_ without a lock,
 * so calls must not overlap.
 */
#include "engine/platform/sdl/FontLibrary.h"

#include "engine/log/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

constexpr int kReferenceSize = 64;

bool ReadFile(const std::filesystem::path& file, std::vector<std::uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

// Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps the result within what a byte
// can hold before the cast.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Copies straight-alpha glyph pixels where they cover more than what is there (pieces that touch
// never darken or erase each other's edges).
void CopyCoverage(SDL_Surface* glyphs, SDL_Surface* target, int dx, int dy) {
    // RGBA32 means bytes in the order R, G, B, A on any machine, so sp[3] below is the alpha.
    SDL_Surface* src = glyphs->format->format == SDL_PIXELFORMAT_RGBA32
                           ? glyphs
                           : SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    if (!src) return;
    SDL_LockSurface(src);
    for (int y = 0; y < src->h; ++y) {
        const int ty = y + dy;
        if (ty < 0 || ty >= target->h) continue;
        const auto* s = static_cast<const std::uint8_t*>(src->pixels) + static_cast<std::size_t>(y) * src->pitch;
        auto* d = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::size_t>(ty) * target->pitch;
        for (int x = 0; x < src->w; ++x) {
            const int tx = x + dx;
            if (tx < 0 || tx >= target->w) continue;
            const std::uint8_t* sp = s + x * 4;
            std::uint8_t* dp = d + tx * 4;
            if (sp[3] > dp[3]) std::memcpy(dp, sp, 4);
        }
    }
    SDL_UnlockSurface(src);
    if (src != glyphs) SDL_FreeSurface(src);
}

}  // namespace

std::filesystem::path FontLibrary::DefaultRegularFont() {
    return std::filesystem::path(MYRIAD_FONT_DIR) / "NanumGothic.ttf";
}
std::filesystem::path FontLibrary::DefaultBoldFont() {
    return std::filesystem::path(MYRIAD_FONT_DIR) / "NanumGothicBold.ttf";
}

std::unique_ptr<FontLibrary> FontLibrary::Open(const std::filesystem::path& regular,
                                               const std::filesystem::path& bold, std::string& error) {
    std::unique_ptr<FontLibrary> lib(new FontLibrary());
    if (TTF_Init() != 0) {
        error = fmt::format("cannot start the font library (SDL2_ttf): {}", TTF_GetError());
        return nullptr;
    }
    // Set only once TTF_Init has succeeded, so that the destructor, which also runs on the failing
    // returns below, pairs it with one TTF_Quit.
    lib->ttfStarted_ = true;
    for (auto [path, bytes] : {std::pair{&regular, &lib->regularBytes_}, std::pair{&bold, &lib->boldBytes_}}) {
        if (!ReadFile(*path, *bytes) || bytes->empty()) {
            error = fmt::format("cannot read the font {}: install fonts-nanum (scripts/deps)", path->string());
            return nullptr;
        }
        // Opening a face proves the bytes are a font.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        TTF_Font* probe = rw ? TTF_OpenFontRW(rw, 1, kReferenceSize) : nullptr;
        if (!probe) {
            error = fmt::format("cannot read the font {} ({}): install fonts-nanum (scripts/deps)", path->string(),
                                TTF_GetError());
            return nullptr;
        }
        TTF_CloseFont(probe);
    }
    return lib;
}

FontLibrary::~FontLibrary() {
    // The order matters: the measurer must stop pointing here first, and the faces must be closed
    // before TTF_Quit and before the byte buffers they read from are freed.
    Uninstall();
    for (auto& f : faces_) TTF_CloseFont(f.font);
    faces_.clear();
    if (ttfStarted_) TTF_Quit();
}

void FontLibrary::Install() {
    SetTextMeasurer(this);
    installed_ = true;
}

void FontLibrary::Uninstall() {
    // If another measurer has been installed since, it stays in place.
    if (installed_ && &CurrentTextMeasurer() == this) SetTextMeasurer(nullptr);
    installed_ = false;
}

// The returned face belongs to faces_, so callers must not close it. Sizes are clamped before the
// lookup, so requests for 600 and 512 px share one entry. The face reads straight from
// regularBytes_ or boldBytes_, which must stay unchanged while it is open. A failed open is not
// remembered: the next call tries and logs again.
TTF_Font* FontLibrary::Face(bool bold, bool italic, int pixelSize) const {
    pixelSize = std::clamp(pixelSize, 1, 512);
    for (const auto& f : faces_)
        if (f.bold == bold && f.italic == italic && f.size == pixelSize) return f.font;
    const auto& bytes = bold ? boldBytes_ : regularBytes_;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) {
        Log::Error("font face at {} px failed: {}", pixelSize, TTF_GetError());
        return nullptr;
    }
    if (italic) TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    faces_.push_back({bold, italic, pixelSize, font});
    return font;
}

float FontLibrary::Width(std::string_view utf8, float fontSize, bool bold, bool italic, std::string_view) const {
    if (utf8.empty() || fontSize <= 0.0f) return 0.0f;
    // Measured at 64 px and scaled, so widths grow in proportion to the font size and one face per
    // style is enough: 128 px at the reference becomes 128 * 16 / 64 = 32 at size 16.
    TTF_Font* font = Face(bold, italic, kReferenceSize);
    if (!font) return 0.0f;
    scratch_.assign(utf8);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w) * fontSize / kReferenceSize;
}

float FontLibrary::LineHeight(float fontSize, std::string_view) const {
    TTF_Font* font = Face(false, false, kReferenceSize);
    if (!font) return fontSize * 1.2f;
    return static_cast<float>(TTF_FontLineSkip(font)) * fontSize / kReferenceSize;
}

bool FontLibrary::RenderLabel(const Label& label, const TextLayout& layout, float scale, const Color& baseColor,
                              LabelBitmap& out) {
    const std::string& plain = label.plainText();
    const auto& runs = label.runs();
    if (layout.lines.empty() || layout.pieces.empty() || scale <= 0.0f) return false;

    // The extent of the pieces, in canvas units from the rect's top-left.
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (const TextLine& line : layout.lines) {
        for (std::uint32_t i = 0; i < line.pieceCount; ++i) {
            const TextPiece& p = layout.pieces[line.firstPiece + i];
            minX = std::min(minX, line.x + p.x);
            maxX = std::max(maxX, line.x + p.x + p.width);
        }
        minY = std::min(minY, line.top);
        maxY = std::max(maxY, line.top + line.height);
    }
    if (maxX <= minX || maxY <= minY) return false;
    // A little room for italic overhang and antialiasing on every side.
    const float pad = 2.0f / scale + layout.fontSize * 0.15f;
    minX -= pad;
    maxX += pad;
    // Rounded up to whole pixels. At scale 2 and font size 20, pad is 1 + 3 = 4 units, so text 100
    // units wide gives (100 + 8) * 2 = 216 px.
    const int w = std::max(1, static_cast<int>(std::ceil((maxX - minX) * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil((maxY - minY) * scale)));
    if (w > 8192 || h > 8192) {
        Log::Warning("label text of {}x{} px is too large to draw", w, h);
        return false;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!target) return false;
    SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, 0, 0, 0, 0));

    bool drew = false;
    for (const TextLine& line : layout.lines) {
        TTF_Font* lineFont = Face(false, false, static_cast<int>(std::lround(line.fontSize * scale)));
        // All pieces of a line share this baseline, taken from the regular face at the line's
        // size. With its ascent at 30 px and a piece's at 20, that piece's surface starts 10 px
        // lower.
        const float baseline = (line.top - minY) * scale + (lineFont ? TTF_FontAscent(lineFont) : 0);
        for (std::uint32_t i = 0; i < line.pieceCount; ++i) {
            const TextPiece& p = layout.pieces[line.firstPiece + i];
            if (p.length == 0 || p.run >= runs.size() || p.begin + p.length > plain.size()) continue;
            const TextRun& run = runs[p.run];
            const float size = run.size > 0.0f ? run.size : layout.fontSize;
            TTF_Font* font = Face(run.bold, run.italic, static_cast<int>(std::lround(size * scale)));
            if (!font) continue;
            scratch_.assign(plain, p.begin, p.length);
            // Blanks add no pixels; a label made only of spaces ends with drew false and out
            // untouched.
            if (scratch_.find_first_not_of(' ') == std::string::npos) continue;
            const Color c = run.hasColor ? run.color : baseColor;
            // A run's own colour carries its alpha into the bitmap; other text is drawn opaque, so
            // baseColor.a has no effect here.
            SDL_Color sc{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(run.hasColor ? run.color.a : 1.0f)};
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, scratch_.c_str(), sc);
            if (!glyphs) continue;
            const int dx = static_cast<int>(std::lround((line.x + p.x - minX) * scale));
            const int dy = static_cast<int>(std::lround(baseline - TTF_FontAscent(font)));
            CopyCoverage(glyphs, target, dx, dy);
            SDL_FreeSurface(glyphs);
            drew = true;
        }
    }
    if (drew) {
        out.width = w;
        out.height = h;
        out.rgba.resize(static_cast<std::size_t>(w) * h * 4);
        SDL_LockSurface(target);
        // Row by row, because the surface's pitch may exceed w * 4 while out.rgba is packed
        // tightly.
        for (int y = 0; y < h; ++y)
            std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * w * 4,
                        static_cast<const std::uint8_t*>(target->pixels) + static_cast<std::size_t>(y) * target->pitch,
                        static_cast<std::size_t>(w) * 4);
        SDL_UnlockSurface(target);
        out.left = minX;
        out.top = minY;
        // Derived from the rounded pixel size, not the extent, so one bitmap pixel covers 1 /
        // scale units: 20.6 px rounds up to 21, which is 10.5 units at scale 2.
        out.unitWidth = w / scale;
        out.unitHeight = h / scale;
    }
    SDL_FreeSurface(target);
    return drew;
}

}  // namespace engine
