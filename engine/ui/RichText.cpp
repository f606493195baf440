/*
 * Turns markup into plain text plus styled byte ranges in two passes over per-thread scratch
 * space. The first pass collects the well-formed tags and pairs a closing tag with the innermost
 * open one, using a stack of token indexes. The second walks those tokens in order, copying the
 * text between them under a stack of styles; tags left unpaired are copied as text.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <charconv>

namespace engine {
namespace {

enum class TagKind : std::uint8_t { Color, Bold, Italic, Size };

struct Token {
    std::uint32_t begin = 0, end = 0;  // the tag's bytes in the markup
    TagKind kind = TagKind::Color;
    bool closing = false;
    bool matched = false;
    Color color;
    float size = 0.0f;
};

bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// A well-formed tag at markup[at] == '<', or false.
bool ParseTag(std::string_view markup, std::size_t at, Token& out) {
    const std::size_t close = markup.find('>', at + 1);
    if (close == std::string_view::npos) return false;
    std::string_view body = markup.substr(at + 1, close - at - 1);
    // A '<' inside the body means this one opened no tag: for "<b <i>" the first '<' is refused,
    // and the caller's search then finds "<i>" on its own.
    if (body.empty() || body.find('<') != std::string_view::npos) return false;
    out = Token{};
    out.begin = static_cast<std::uint32_t>(at);
    out.end = static_cast<std::uint32_t>(close + 1);
    if (body.front() == '/') {
        out.closing = true;
        body.remove_prefix(1);
        if (IEquals(body, "color")) out.kind = TagKind::Color;
        else if (IEquals(body, "b")) out.kind = TagKind::Bold;
        else if (IEquals(body, "i")) out.kind = TagKind::Italic;
        else if (IEquals(body, "size")) out.kind = TagKind::Size;
        else return false;
        return true;
    }
    const std::size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    if (eq == std::string_view::npos) {
        if (IEquals(name, "b")) out.kind = TagKind::Bold;
        else if (IEquals(name, "i")) out.kind = TagKind::Italic;
        else return false;
        return true;
    }
    const std::string_view value = Unquote(body.substr(eq + 1));
    if (value.empty()) return false;
    if (IEquals(name, "color")) {
        out.kind = TagKind::Color;
        std::optional<Color> c = value.front() == '#' ? ParseHexColor(value) : NamedColor(value);
        if (!c) return false;
        out.color = *c;
        return true;
    }
    if (IEquals(name, "size")) {
        out.kind = TagKind::Size;
        float size = 0.0f;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
        // The whole value must be a number, so "40px" is refused; the negated comparison turns
        // away NaN along with zero and negatives.
        if (ec != std::errc() || end != value.data() + value.size() || !(size > 0.0f)) return false;
        out.size = size;
        return true;
    }
    return false;
}

struct Scratch {
    std::vector<Token> tokens;
    std::vector<std::uint32_t> open;
    std::vector<TextRun> styles;
};

Scratch& S() {
    thread_local Scratch scratch;
    return scratch;
}

}  // namespace

void ParseRichText(std::string_view markup, std::string& plain, std::vector<TextRun>& runs) {
    // markup must not view plain's buffer, which is emptied here before markup is read.
    plain.clear();
    runs.clear();
    Scratch& s = S();
    s.tokens.clear();
    s.open.clear();

    // Tags, and which of them pair up.
    for (std::size_t i = markup.find('<'); i != std::string_view::npos; i = markup.find('<', i + 1)) {
        Token t;
        if (!ParseTag(markup, i, t)) continue;
        const auto index = static_cast<std::uint32_t>(s.tokens.size());
        s.tokens.push_back(t);
        // With "<b><i>x</b></i>" the "</b>" meets an open italic and stays unmatched, while "</i>"
        // pairs; the text becomes "<b>x</b>" with "x</b>" italic.
        if (!t.closing) {
            s.open.push_back(index);
        } else if (!s.open.empty() && s.tokens[s.open.back()].kind == t.kind) {
            s.tokens[s.open.back()].matched = true;
            s.tokens.back().matched = true;
            s.open.pop_back();
        }
        // The loop resumes at i + 1, which is then the first byte after the tag; a refused '<'
        // skips just itself.
        i = t.end - 1;
    }

    // Text between tags, styled by the matched tags around it; everything else is literal.
    s.styles.clear();
    // The base style stays at the bottom: a matched closing tag pops just what its opening tag
    // pushed, so back() has an entry throughout.
    s.styles.push_back(TextRun{});
    const auto emit = [&](std::string_view piece) {
        if (piece.empty()) return;
        TextRun style = s.styles.back();
        style.begin = static_cast<std::uint32_t>(plain.size());
        style.length = static_cast<std::uint32_t>(piece.size());
        plain.append(piece);
        // Pieces follow one another in plain, so a piece of the same style just lengthens the last
        // run: "a<b></b>c" gives one run of length 2.
        if (!runs.empty() && runs.back().SameStyle(style)) runs.back().length += style.length;
        else runs.push_back(style);
    };
    std::size_t at = 0;
    for (const Token& t : s.tokens) {
        emit(markup.substr(at, t.begin - at));
        at = t.end;
        if (!t.matched) {
            emit(markup.substr(t.begin, t.end - t.begin));
            continue;
        }
        if (t.closing) {
            s.styles.pop_back();
            continue;
        }
        // Starting from the enclosing style lets nested tags add up: a size inside bold keeps the
        // bold.
        TextRun style = s.styles.back();
        switch (t.kind) {
            case TagKind::Color: style.hasColor = true; style.color = t.color; break;
            case TagKind::Bold: style.bold = true; break;
            case TagKind::Italic: style.italic = true; break;
            case TagKind::Size: style.size = t.size; break;
        }
        s.styles.push_back(style);
    }
    emit(markup.substr(at));
}

}  // namespace engine
