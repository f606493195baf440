// Decoding of the text-encoded cells of the tables: big numbers, whole numbers and decimals inside
// the "grade:rate" and "name:value" pairs. A cell that cannot be read writes one error line naming
// the column and the text, and reads as 0: the tables are checked when the game starts
// (TableCheck.h), so this only happens with tables that skipped that check.
#pragma once

#include "core/BigInteger.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace celltext {

// The standard integer parse: optional white space around, an optional sign, decimal digits.
std::optional<int> ParseInt(std::string_view text);
// A decimal with a "." point (optional sign, digits, optional fraction and exponent), white space
// around allowed. Infinities and NaN are not numbers here.
std::optional<float> ParseFloat(std::string_view text);

// Every "@" removed, then the integer parse. On failure: an error line "<column>: "<text>" is not a
// whole number" and 0.
BigInteger BigCell(std::string_view column, std::string_view text);
// The same two rules for the pieces of the pair columns.
int IntPiece(std::string_view column, std::string_view text);
float FloatPiece(std::string_view column, std::string_view text);

// Splits at every `sep`, keeping empty pieces (as the table format's split does).
std::vector<std::string_view> Split(std::string_view text, char sep);
std::string_view Trim(std::string_view text);

}  // namespace celltext
