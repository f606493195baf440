// Rich text: the inline tags of the interface's labels, turned into styled runs.
//
//   <color=red> ... </color>        a colour name (Color.h's NamedColor list, any case), "#rrggbb"
//   <color=#rrggbb> / #rrggbbaa     or "#rrggbbaa"; the value may be quoted ("red" or 'red')
//   <b> ... </b>, <i> ... </i>      bold, italic
//   <size=40> ... </size>           font size in canvas units (a positive number)
// Tags nest. A tag is honoured only when it is well formed and matched: an opening tag without
// its closing tag, a closing tag that does not close the innermost open tag, an unknown tag or a
// bad value ("<color=nocolour>") stay in the text literally, as typed.
//
//   ParseRichText(markup, plain, runs)   plain = the text as shown; runs cover it in order, each a
//       byte range of `plain` with one style (adjacent runs differ). Empty text has no runs.
// Parsing reuses the capacity of `plain` and `runs` and of its own scratch space.
#pragma once

#include "engine/core/Color.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextRun {
    std::uint32_t begin = 0;   // byte offset in the plain text
    std::uint32_t length = 0;  // bytes
    bool hasColor = false;     // false: the label's own colour
    Color color = Color::white;
    bool bold = false;
    bool italic = false;
    float size = 0.0f;         // 0: the label's font size

    bool SameStyle(const TextRun& o) const {
        return hasColor == o.hasColor && (!hasColor || color == o.color) && bold == o.bold && italic == o.italic &&
               size == o.size;
    }
};

void ParseRichText(std::string_view markup, std::string& plain, std::vector<TextRun>& runs);

}  // namespace engine
