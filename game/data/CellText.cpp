/*
 * Turns the text of table cells into numbers. The Parse functions trim, then demand that the whole
 * remainder is one number and return nullopt otherwise; the Piece functions and BigCell wrap such
 * a parse, logging and returning 0 instead. Trim and Split return views into the caller's text, so
 * that text must outlive them.
 */
#include "data/CellText.h"

#include "engine/log/Log.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace celltext {

std::string_view Trim(std::string_view text) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t b = 0, e = text.size();
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator is pushed even when empty, so the result has at
            // least one piece: "" gives one empty piece and "a;" gives "a" and "".
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::optional<int> ParseInt(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus but no plus, so the plus is removed by hand; without this test
        // "+-5" would read as -5.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty() || text.front() == '+') return std::nullopt;
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Parsed as long long first, so 3000000000 is read and then refused here.
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<float> ParseFloat(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty() || text.front() == '+') return std::nullopt;
    // Only digits, one sign, a point and an exponent: no "inf", "nan" or hexadecimal forms.
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) return std::nullopt;
    }
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // The character filter lets "1-2" or "1.2.3" through; the parse stops early there and the end
    // test refuses them.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

BigInteger BigCell(std::string_view column, std::string_view text) {
    if (auto v = BigInteger::TryParseTableCell(text)) return *std::move(v);
    engine::Log::Error("{}: \"{}\" is not a whole number", column, text);
    return BigInteger();
}

int IntPiece(std::string_view column, std::string_view text) {
    if (auto v = ParseInt(text)) return *v;
    engine::Log::Error("{}: \"{}\" is not a whole number", column, text);
    return 0;
}

float FloatPiece(std::string_view column, std::string_view text) {
    if (auto v = ParseFloat(text)) return *v;
    engine::Log::Error("{}: \"{}\" is not a number", column, text);
    return 0;
}

}  // namespace celltext
