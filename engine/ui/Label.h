// Label: a text graphic with inline rich text (RichText.h), laid out in its rect.
//
//   text(), SetText(s)        the markup; setting the same text again does nothing at all
//   plainText(), runs()       the text as shown and its styled runs (recomputed only when the text
//                             or richText changes); with richText off the text is shown as typed
//   color (Graphic)           the colour of runs without a colour tag; its alpha scales every run
//   fontSize, alignment, wrap, truncate, lineSpacing, font (a font name for the renderer; empty = the
//                             default font), autoSize with minFontSize..maxFontSize: setters below
//   layout()                  the lines as drawn in the current rect (TextLayout): font size used,
//                             pieces of text with their x offsets, line positions from the rect's
//                             top-left; recomputed only after a change of text, style or rect size
//   preferredSize()           the size of the text on one line per paragraph at fontSize
//   raycastTarget defaults to false for labels (a label over a button does not take its clicks).
//
// Text measurement comes from a TextMeasurer: the renderer installs one that reads its fonts
// (SetTextMeasurer); until then a headless measurer estimates widths (Hangul and CJK characters one
// font size wide, Latin letters and digits a little over half, spaces 0.3) and lines 1.2 font sizes
// high, so layout, auto-size and wrapping work the same without a window.
//
// Wrapping (wrap = true) breaks lines at spaces, and inside a word only when the word alone is
// wider than the rect; '\n' always breaks. truncate = true drops the lines that do not fit in the
// rect's height (overflow otherwise). autoSize picks the largest size in min..max at which the
// text fits the rect (the smallest when none fits).
#pragma once

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAlign : std::uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Advance width of a UTF-8 string (no line breaks) in canvas units.
    virtual float Width(std::string_view utf8, float fontSize, bool bold, bool italic, std::string_view font) const = 0;
    // Distance between two lines' tops at this size.
    virtual float LineHeight(float fontSize, std::string_view font) const = 0;
};

// The measurer labels use (never null; the headless estimate when none was set). Setting one makes
// every label lay out again. The measurer must outlive its use; SetTextMeasurer(nullptr) restores
// the estimate.
const TextMeasurer& CurrentTextMeasurer();
void SetTextMeasurer(const TextMeasurer* measurer);

// One piece of a laid-out line: a byte range of the plain text in one style.
struct TextPiece {
    std::uint32_t begin = 0, length = 0;  // bytes of plainText()
    std::uint32_t run = 0;                // index into runs() (its style)
    float x = 0.0f;                       // from the line's left end
    float width = 0.0f;
};

struct TextLine {
    std::uint32_t firstPiece = 0, pieceCount = 0;
    float x = 0.0f;       // left end, from the rect's left edge (alignment applied)
    float top = 0.0f;     // from the rect's top edge downwards
    float width = 0.0f;   // without trailing spaces
    float height = 0.0f;  // line height
    float fontSize = 0.0f;  // the largest size on the line
};

struct TextLayout {
    float fontSize = 0.0f;  // the label's size used (after auto-size)
    std::vector<TextLine> lines;
    std::vector<TextPiece> pieces;
    float width = 0.0f, height = 0.0f;  // extent of the lines shown
    bool truncated = false;             // lines were dropped to fit
};

class Label : public Graphic {
public:
    Label();

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    const std::string& plainText() const { return plain_; }
    const std::vector<TextRun>& runs() const { return runs_; }

    bool richText() const { return richText_; }
    void SetRichText(bool on);
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size);
    TextAlign alignment() const { return alignment_; }
    void SetAlignment(TextAlign a);
    bool wrap() const { return wrap_; }
    void SetWrap(bool on);
    bool truncate() const { return truncate_; }
    void SetTruncate(bool on);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float factor);
    const std::string& font() const { return font_; }
    void SetFont(std::string_view font);
    bool autoSize() const { return autoSize_; }
    float minFontSize() const { return minFontSize_; }
    float maxFontSize() const { return maxFontSize_; }
    void SetAutoSize(bool on, float minSize = 10.0f, float maxSize = 60.0f);

    const TextLayout& layout() const;
    glm::vec2 preferredSize() const;
    // Times the label was laid out (a measure for tests and benchmarks of the no-work-when-unchanged rule).
    std::uint64_t layoutCount() const { return layoutCount_; }

private:
    void Reparse();
    void Invalidate() { layoutDirty_ = true; }
    // Lays out at `size` into `out`; returns whether the text fits the rect.
    bool LayoutAt(float size, float width, float height, bool truncateLines, TextLayout& out) const;
    float RunSize(const TextRun& run, float size) const { return run.size > 0.0f ? run.size : size; }

    std::string text_;
    std::string plain_;
    std::vector<TextRun> runs_;
    bool richText_ = true;
    float fontSize_ = 32.0f;
    TextAlign alignment_ = TextAlign::MiddleCenter;
    bool wrap_ = true;
    bool truncate_ = false;
    float lineSpacing_ = 1.0f;
    std::string font_;
    bool autoSize_ = false;
    float minFontSize_ = 10.0f;
    float maxFontSize_ = 60.0f;

    mutable TextLayout layout_;
    mutable glm::vec2 laidOutSize_{-1.0f};
    mutable std::uint64_t measurerGeneration_ = 0;
    mutable std::uint64_t layoutCount_ = 0;
    mutable bool layoutDirty_ = true;
};

}  // namespace engine
