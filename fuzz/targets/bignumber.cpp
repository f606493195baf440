// The big-number text: the parse of stored and table texts (BigInteger::TryParse and the table
// cell form with '@'), the decimal text and NumberUtils::GetDisplayString, which must agree with
// the display rule applied to the full decimal text, for any group size and number of groups.
#include "fuzz/FuzzCheck.h"

#include "core/BigInteger.h"
#include "core/NumberUtils.h"

#include <optional>
#include <string>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The parse rule written out on its own: white space, a sign, digits, white space. The canonical
// decimal text ("-" only before a value other than 0, no leading zeros), or nothing.
std::optional<std::string> ReferenceParse(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    bool negative = false;
    if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
    if (b == e) return std::nullopt;
    for (size_t i = b; i < e; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    while (e - b > 1 && text[b] == '0') ++b;
    const std::string_view digits = text.substr(b, e - b);
    std::string canonical(negative && digits != "0" ? 1 : 0, '-');
    canonical += digits;
    return canonical;
}

// The display rule on the whole decimal text: groups of `unit` characters from the right (the
// sign is a character like the digits), the first `count` of them, each followed by its unit word.
std::string ReferenceDisplay(const std::string& decimal, int unit, int count) {
    if (count <= 0) return {};
    if (unit < 1) return decimal;
    const size_t size = static_cast<size_t>(unit);
    const size_t n = (decimal.size() + size - 1) / size;   // groups; the first holds what is left
    const size_t first = decimal.size() - (n - 1) * size;
    std::string out;
    for (size_t i = 0, at = 0; i < n && i < static_cast<size_t>(count); ++i) {
        const size_t length = i == 0 ? first : size;
        out.append(decimal, at, length);
        at += length;
        if (n == 1) continue;
        const size_t position = n - 1 - i;
        if (position < NumberUtils::unitStr.size()) out += NumberUtils::unitStr[position];
    }
    return out;
}

void CheckDisplay(const BigInteger& value, const std::string& decimal) {
    for (int unit = 1; unit <= 5; ++unit) {
        for (int count : {-1, 0, 1, 2, 3, 46, 1000}) {
            const std::string shown = NumberUtils::GetDisplayString(value, unit, count);
            const std::string expected = ReferenceDisplay(decimal, unit, count);
            FUZZ_CHECK(shown == expected, "GetDisplayString({}, {}, {}) gave \"{}\", the rule gives \"{}\"", decimal,
                       unit, count, shown, expected);
        }
    }
}

void CheckText(const BigInteger& value, const std::string& decimal) {
    const std::string text = value.ToString();
    FUZZ_CHECK(text == decimal, "ToString gave \"{}\" for \"{}\"", text, decimal);
    FUZZ_CHECK(value.TextLength() == text.size(), "TextLength {} for \"{}\"", value.TextLength(), text);
    std::string appended = "x";
    value.AppendTo(appended);
    FUZZ_CHECK(appended == "x" + text, "AppendTo gave \"{}\"", appended);
    FUZZ_CHECK(BigInteger::TryParse(text) == value, "\"{}\" does not read back", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const std::string_view text = fuzz::Text(data, size);

    // The input as a stored text.
    const std::optional<BigInteger> parsed = BigInteger::TryParse(text);
    const std::optional<std::string> expected = ReferenceParse(text);
    FUZZ_CHECK(parsed.has_value() == expected.has_value(), "TryParse {} \"{}\"", parsed ? "read" : "refused", text);
    if (parsed) {
        CheckText(*parsed, *expected);
        CheckDisplay(*parsed, *expected);
    }

    // The input as a table cell: the same, once every '@' is gone.
    std::string cleaned;
    for (char c : text) {
        if (c != '@') cleaned += c;
    }
    const std::optional<BigInteger> cell = BigInteger::TryParseTableCell(text);
    FUZZ_CHECK(cell == BigInteger::TryParse(cleaned), "the table cell \"{}\" reads otherwise than \"{}\"", text, cleaned);

    // The bytes as the binary digits of a number, so that values of hundreds of digits (past the
    // last unit word) come up without long digit texts; the last byte's low bit is the sign.
    if (size > 0) {
        mpz_class z;
        mpz_import(z.get_mpz_t(), size - 1, 1, 1, 0, 0, data);
        if (data[size - 1] & 1) z = -z;
        const BigInteger value(z);
        const std::string decimal = z.get_str(10);
        CheckText(value, decimal);
        CheckDisplay(value, decimal);
    }
    return 0;
}
