/*
 * Turns a label's text into styled runs and lays those out as lines of positioned pieces. Setters
 * only mark the layout dirty; the work happens in layout(), which caches its result until the
 * text, style, rect size or measurer changes. LayoutAt is the core: auto-size calls it repeatedly
 * to find a size, and preferredSize calls it without wrapping in an unbounded rect. Widths and
 * line heights come from one shared measurer, with a built-in estimate when none is installed.
 */
#include "engine/ui/Label.h"

#include "engine/text/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Widths as fractions of the font size, close to a common sans-serif face with Hangul.
float EstimateAdvance(char32_t cp) {
    if (cp == ' ') return 0.3f;
    if (cp < 0x80) {
        if (cp >= '0' && cp <= '9') return 0.55f;
        if (cp >= 'A' && cp <= 'Z') return 0.65f;
        if (cp >= 'a' && cp <= 'z') return 0.5f;
        return 0.35f;
    }
    // Hangul letters and syllables, CJK blocks and full-width forms count as a full font size.
    if ((cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
        (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFF60))
        return 1.0f;
    return 0.6f;
}

// Sums the estimated advances and scales them. "AB 1" at size 20 is 0.65 + 0.65 + 0.3 + 0.55 =
// 2.15, so 43 units, or 45.15 in bold. Italic and the font name make no difference.
class EstimatingMeasurer final : public TextMeasurer {
public:
    float Width(std::string_view utf8, float fontSize, bool bold, bool, std::string_view) const override {
        float em = 0.0f;
        for (std::size_t i = 0; i < utf8.size();) em += EstimateAdvance(DecodeUtf8(utf8, i));
        return em * fontSize * (bold ? 1.05f : 1.0f);
    }
    float LineHeight(float fontSize, std::string_view) const override { return fontSize * 1.2f; }
};

const EstimatingMeasurer kEstimate;
const TextMeasurer* g_measurer = &kEstimate;
// Labels compare this with the value they last laid out under, so a new measurer reaches them
// without a list of labels. They start at 0, which never matches the initial 1.
std::uint64_t g_measurerGeneration = 1;

// Slack for rounding, so text exactly as wide or high as its rect still fits.
constexpr float kEpsilon = 1e-3f;

}  // namespace

const TextMeasurer& CurrentTextMeasurer() { return *g_measurer; }

void SetTextMeasurer(const TextMeasurer* measurer) {
    g_measurer = measurer ? measurer : &kEstimate;
    ++g_measurerGeneration;
}

Label::Label() : Graphic(GraphicKind::Label) { raycastTarget = false; }

void Label::SetText(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    Reparse();
}

// LayoutAt indexes runs_ for each byte of plain_, so non-empty text needs runs that cover it.
// Plain text gets a single default run; empty text gets none, and LayoutAt returns before looking
// for one.
void Label::Reparse() {
    if (richText_) {
        ParseRichText(text_, plain_, runs_);
    } else {
        plain_ = text_;
        runs_.clear();
        if (!plain_.empty()) {
            TextRun run;
            run.length = static_cast<std::uint32_t>(plain_.size());
            runs_.push_back(run);
        }
    }
    Invalidate();
}

void Label::SetRichText(bool on) {
    if (richText_ == on) return;
    richText_ = on;
    Reparse();
}

void Label::SetFontSize(float size) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (size == fontSize_ || !(size > 0.0f)) return;
    fontSize_ = size;
    Invalidate();
}

void Label::SetAlignment(TextAlign a) {
    if (a == alignment_) return;
    alignment_ = a;
    Invalidate();
}

void Label::SetWrap(bool on) {
    if (on == wrap_) return;
    wrap_ = on;
    Invalidate();
}

void Label::SetTruncate(bool on) {
    if (on == truncate_) return;
    truncate_ = on;
    Invalidate();
}

void Label::SetLineSpacing(float factor) {
    if (factor == lineSpacing_) return;
    lineSpacing_ = factor;
    Invalidate();
}

void Label::SetFont(std::string_view font) {
    if (font == font_) return;
    font_.assign(font);
    Invalidate();
}

void Label::SetAutoSize(bool on, float minSize, float maxSize) {
    // A zero, negative or NaN minimum becomes 1, and a maximum below the minimum is raised to it:
    // 20 and 10 become 20..20.
    if (!(minSize > 0.0f)) minSize = 1.0f;
    if (maxSize < minSize) maxSize = minSize;
    if (on == autoSize_ && minSize == minFontSize_ && maxSize == maxFontSize_) return;
    autoSize_ = on;
    minFontSize_ = minSize;
    maxFontSize_ = maxSize;
    Invalidate();
}

// Splits the text into paragraphs at '\n' and each paragraph into words with their trailing
// spaces, then fills lines through add and finishLine. Alignment comes last because it needs the
// final line widths and total height. The vectors in out are cleared but reused, so repeated
// trials can keep their storage.
bool Label::LayoutAt(float size, float width, float height, bool truncateLines, TextLayout& out) const {
    out.lines.clear();
    out.pieces.clear();
    out.fontSize = size;
    out.width = out.height = 0.0f;
    out.truncated = false;
    if (plain_.empty()) return true;

    const TextMeasurer& m = CurrentTextMeasurer();
    const std::string_view text = plain_;

    // The line being built.
    std::uint32_t lineFirst = 0;
    float lineWidth = 0.0f;       // with trailing spaces
    float lineVisible = 0.0f;     // without them
    float lineSize = 0.0f;
    bool lineUsed = false;
    float top = 0.0f;
    bool stopped = false;
    bool tooWide = false;

    // The run holding byte `at` (runs cover the text in order).
    std::uint32_t runCursor = 0;
    // Moves from the previous answer instead of searching from the start. It must also step back,
    // because measure looks ahead over a word that add then walks again.
    const auto runAt = [&](std::uint32_t at) {
        while (runCursor + 1 < runs_.size() && runs_[runCursor].begin + runs_[runCursor].length <= at) ++runCursor;
        while (runCursor > 0 && runs_[runCursor].begin > at) --runCursor;
        return runCursor;
    };
    // Measures without changing the line, splitting at run boundaries so each part uses its own
    // size and style.
    const auto measure = [&](std::uint32_t begin, std::uint32_t end) {
        float w = 0.0f;
        while (begin < end) {
            const std::uint32_t r = runAt(begin);
            const TextRun& run = runs_[r];
            const std::uint32_t stop = std::min(end, run.begin + run.length);
            w += m.Width(text.substr(begin, stop - begin), RunSize(run, size), run.bold, run.italic, font_);
            begin = stop;
        }
        return w;
    };
    const auto add = [&](std::uint32_t begin, std::uint32_t end) {
        while (begin < end) {
            const std::uint32_t r = runAt(begin);
            const TextRun& run = runs_[r];
            const std::uint32_t stop = std::min(end, run.begin + run.length);
            const float runSize = RunSize(run, size);
            const float w = m.Width(text.substr(begin, stop - begin), runSize, run.bold, run.italic, font_);
            lineSize = std::max(lineSize, runSize);
            const auto count = static_cast<std::uint32_t>(out.pieces.size()) - lineFirst;
            // Extends the last piece when the run is the same and the bytes are adjacent, so
            // "hello " and "world" in one style become one piece. The count check prevents joining
            // a piece of the previous line.
            if (count > 0 && out.pieces.back().run == r && out.pieces.back().begin + out.pieces.back().length == begin) {
                out.pieces.back().length += stop - begin;
                out.pieces.back().width += w;
            } else {
                out.pieces.push_back(TextPiece{begin, stop - begin, r, lineWidth, w});
            }
            lineWidth += w;
            lineUsed = true;
            begin = stop;
        }
    };
    const auto finishLine = [&] {
        if (stopped) return;
        // An empty line has no run to take a size from, so it uses the label's size.
        const float lineHeight = m.LineHeight(lineSize > 0.0f ? lineSize : size, font_) * lineSpacing_;
        if (truncateLines && top + lineHeight > height + kEpsilon) {
            out.pieces.resize(lineFirst);
            out.truncated = true;
            stopped = true;
            return;
        }
        TextLine line;
        line.firstPiece = lineFirst;
        line.pieceCount = static_cast<std::uint32_t>(out.pieces.size()) - lineFirst;
        line.top = top;
        line.width = lineVisible;
        line.height = lineHeight;
        line.fontSize = lineSize > 0.0f ? lineSize : size;
        out.lines.push_back(line);
        if (lineVisible > width + kEpsilon) tooWide = true;
        top += lineHeight;
        out.width = std::max(out.width, lineVisible);
        lineFirst = static_cast<std::uint32_t>(out.pieces.size());
        lineWidth = lineVisible = lineSize = 0.0f;
        lineUsed = false;
    };

    const auto end = static_cast<std::uint32_t>(text.size());
    std::uint32_t pos = 0;
    // The body runs once more after a final '\n', so "a\n" gives two lines, the second empty.
    for (;;) {
        const std::size_t nl = text.find('\n', pos);
        const std::uint32_t paragraphEnd = nl == std::string_view::npos ? end : static_cast<std::uint32_t>(nl);
        std::uint32_t i = pos;
        while (i < paragraphEnd && !stopped) {
            const std::uint32_t wordBegin = i;
            while (i < paragraphEnd && text[i] != ' ') ++i;
            const std::uint32_t wordEnd = i;
            while (i < paragraphEnd && text[i] == ' ') ++i;
            const std::uint32_t spaceEnd = i;

            const float wordWidth = measure(wordBegin, wordEnd);
            // At width 100, a line at 70 including its spaces cannot take a word of 40, so it is
            // closed first. Requiring lineUsed avoids an empty line before a word that is too wide
            // by itself.
            if (wrap_ && lineUsed && lineWidth + wordWidth > width + kEpsilon) finishLine();
            if (stopped) break;
            if (wrap_ && !lineUsed && wordWidth > width + kEpsilon) {
                // A word wider than the rect: break it between characters.
                std::uint32_t segment = wordBegin;
                float segmentWidth = 0.0f;
                for (std::size_t at = wordBegin; at < wordEnd;) {
                    const auto charBegin = static_cast<std::uint32_t>(at);
                    DecodeUtf8(text, at);
                    const float w = measure(charBegin, static_cast<std::uint32_t>(at));
                    // Requiring charBegin > segment puts at least one character on each line, even
                    // in a rect narrower than a character. At width 50, "abcde" with characters 20
                    // wide breaks into "ab", "cd" and "e".
                    if (charBegin > segment && lineWidth + segmentWidth + w > width + kEpsilon) {
                        add(segment, charBegin);
                        lineVisible = lineWidth;
                        finishLine();
                        if (stopped) break;
                        segment = charBegin;
                        segmentWidth = 0.0f;
                    }
                    segmentWidth += w;
                }
                if (stopped) break;
                add(segment, wordEnd);
            } else {
                add(wordBegin, wordEnd);
            }
            // Taken before the spaces are added, so trailing spaces affect neither alignment nor
            // the fit test.
            lineVisible = lineWidth;
            add(wordEnd, spaceEnd);
        }
        finishLine();
        if (stopped || nl == std::string_view::npos) break;
        pos = paragraphEnd + 1;
    }

    out.height = top;
    // Alignment inside the rect.
    const int column = static_cast<int>(alignment_) % 3;
    // Relies on TextAlign listing its values in rows of three: MiddleRight is 5, so column 2 and
    // row 1.
    const int row = static_cast<int>(alignment_) / 3;
    const float shiftDown = row == 0 ? 0.0f : (row == 1 ? (height - out.height) * 0.5f : height - out.height);
    for (TextLine& line : out.lines) {
        line.x = column == 0 ? 0.0f : (column == 1 ? (width - line.width) * 0.5f : width - line.width);
        line.top += shiftDown;
    }
    // Width counts only without wrapping.
    return !out.truncated && out.height <= height + kEpsilon && (wrap_ || !tooWide);
}

const TextLayout& Label::layout() const {
    const RectTransform* rt = rectTransform();
    const glm::vec2 size = rt ? rt->size() : glm::vec2(0.0f);
    // The rect size is compared here because resizing the rect does not call Invalidate.
    if (!layoutDirty_ && size == laidOutSize_ && measurerGeneration_ == g_measurerGeneration) return layout_;
    ++layoutCount_;
    laidOutSize_ = size;
    measurerGeneration_ = g_measurerGeneration;
    layoutDirty_ = false;
    float chosen = fontSize_;
    if (autoSize_) {
        // The largest whole size that fits (sizes are searched in steps of one unit).
        int lo = static_cast<int>(std::ceil(minFontSize_));
        int hi = static_cast<int>(std::floor(maxFontSize_));
        // The answer when no whole size fits.
        chosen = minFontSize_;
        // Binary search, which expects that a size above a failing one fails too. For 10..60 it
        // tries 35, then 48 if that fits or 22 if not. Runs with their own size keep it in every
        // trial.
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            if (LayoutAt(static_cast<float>(mid), size.x, size.y, false, layout_)) {
                chosen = static_cast<float>(mid);
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    // The last trial may have been a size that failed, so the chosen one is laid out again, now
    // with truncation applied.
    LayoutAt(chosen, size.x, size.y, truncate_, layout_);
    return layout_;
}

glm::vec2 Label::preferredSize() const {
    thread_local TextLayout scratch;
    // One line per paragraph: lay out without wrapping in an unbounded rect, aligned to the top-left.
    Label& self = const_cast<Label&>(*this);
    const bool wrap = wrap_;
    const TextAlign align = alignment_;
    // LayoutAt reads these two members, so they are changed for the call and restored after it.
    // Assigning them directly, not through the setters, leaves the cached layout valid. UpperLeft
    // keeps the huge bounds out of the offsets.
    self.wrap_ = false;
    self.alignment_ = TextAlign::UpperLeft;
    LayoutAt(fontSize_, std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), false, scratch);
    self.wrap_ = wrap;
    self.alignment_ = align;
    return {scratch.width, scratch.height};
}

}  // namespace engine
