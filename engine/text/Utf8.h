// UTF-8 walking for the interface's text (labels, input fields): code points, not bytes, so a
// Hangul syllable counts as one character.
//
//   DecodeUtf8(text, i)      the code point at byte i, advancing i past it; a malformed byte reads as
//                            U+FFFD and advances by one
//   Utf8Length(text)         the number of code points
//   Utf8Offset(text, n)      byte offset of the n-th code point (text.size() when n is past the end)
//   Utf8PreviousStart(text, i)  byte offset of the code point that ends at byte i (0 at the start)
//   AppendUtf8(out, cp)      writes a code point
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

char32_t DecodeUtf8(std::string_view text, std::size_t& i);
std::size_t Utf8Length(std::string_view text);
std::size_t Utf8Offset(std::string_view text, std::size_t n);
std::size_t Utf8PreviousStart(std::string_view text, std::size_t i);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace engine
