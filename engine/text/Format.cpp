/*
 * Turns numbers into label text by way of a digit string plus a decimal scale, and converts
 * between clock readings and date ticks. A floating-point value is first expanded into decimal
 * digits (exact, cut to a precision, or shortest), then rounded on those digits where the format
 * asks for it, and last written with a Culture's separators. Whole numbers skip the expansion and
 * go straight from their magnitude to text. Two function-local statics hold the shared state: the
 * current culture, filled from the environment on first use, and a replaceable clock guarded by a
 * mutex. Tick conversions work relative to the Unix epoch and divide downwards, so moments before
 * 1970 behave like later ones.
 */
#include "engine/text/Format.h"

#include "engine/log/Log.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace engine {
namespace {

// A decimal number as digits: value = 0.d1d2d3... x 10^scale. `digits` has no leading or trailing
// zeros; empty means zero.
struct Decimal {
    std::string digits;
    // Where the decimal point sits relative to the first digit: digits "125" with scale 1 is 1.25,
    // with scale 3 it is 125, and with scale -1 it is 0.0125.
    int scale = 0;
    bool IsZero() const { return digits.empty(); }
};

// Restores the Decimal invariant after digits were added or cut. Each leading zero dropped lowers
// the scale by one, while trailing zeros drop without touching it: "0012" with scale 3 becomes
// "12" with scale 1, still 1.2. Zero gets the single form of no digits and scale 0.
void Trim(Decimal& d) {
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    d.digits.erase(0, lead);
    d.scale -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.scale = 0;
}

// Parses the output of to_chars in scientific form ("d.ddde+XX").
Decimal FromScientific(const char* first, const char* last) {
    Decimal d;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    }
    int exponent = 0;
    // from_chars does not accept a leading '+', so it is stepped over; a '-' is left for it to
    // read.
    if (p != last) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), last, exponent);
    // Scientific form has one digit before the point and Decimal has none, hence the extra one:
    // "1.25e+01" gives digits "125" and scale 2, which is 12.5.
    d.scale = exponent + 1;
    Trim(d);
    return d;
}

// The exact decimal expansion of a positive finite double. `a` must be at least 1e-17 or so, which
// keeps the expansion short (a double is m * 2^k, whose expansion ends after -k decimals).
Decimal ExactDigits(double a) {
    int e = 0;
    std::frexp(a, &e);
    // frexp yields a = f * 2^e with f in [0.5, 1), and a double has 53 significant bits, so a is a
    // whole multiple of 2^(e - 53) and ends after at most 53 - e decimals. With that many
    // requested, to_chars has nothing left to round. For 0.125, e is -2 and 55 decimals are
    // written; Trim removes the surplus zeros.
    const int fraction = std::max(0, 53 - e);
    // Large values need up to 309 whole digits but no decimals, and a value near 1e-17 needs about
    // 110 decimals, so both extremes fit.
    std::array<char, 320 + 160> buf;
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::fixed, fraction);
    Decimal d;
    int intDigits = 0;
    bool point = false;
    for (const char* p = buf.data(); p != r.ptr; ++p) {
        if (*p == '.') {
            point = true;
        } else {
            d.digits.push_back(*p);
            if (!point) ++intDigits;
        }
    }
    // The count includes the "0" that to_chars writes before the point for values below one; Trim
    // drops that digit and lowers the scale to match.
    d.scale = intDigits;
    Trim(d);
    return d;
}

// The value cut to `significant` digits (correctly rounded), as a pattern's numbers are.
Decimal PrecisionDigits(double a, int significant) {
    std::array<char, 64> buf;
    // Scientific precision counts only the digits after the point, so one is taken off for the
    // digit before it.
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific, significant - 1);
    return FromScientific(buf.data(), r.ptr);
}

// The argument type decides the result: a float gives the shortest digits that identify it among
// floats, so widening it to double beforehand would bring in extra digits.
template <class F>
Decimal ShortestDigits(F a) {
    std::array<char, 64> buf;
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), a, std::chars_format::scientific);
    return FromScientific(buf.data(), r.ptr);
}

// Rounds half away from zero to `decimals` places after the point.
void RoundAt(Decimal& d, int decimals) {
    // Number of leading digits that survive. Below zero, the value is less than a tenth of the
    // last place and cannot round up. At exactly zero the first digit still decides: 0.006 to 2
    // decimals is "6" with scale -2, keeps nothing, rounds up and becomes "1" with scale -1, which
    // is 0.01.
    const int keep = d.scale + decimals;
    if (keep < 0) {
        d = Decimal{};
        return;
    }
    if (static_cast<size_t>(keep) >= d.digits.size()) return;
    // One digit is enough to decide, because the digits are a magnitude without sign: a '5' or
    // higher means at least half, which goes away from zero.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // Carries through trailing nines. 9.995 to 2 decimals keeps "999", which turns to "000";
        // the carry runs off the front, so a '1' is inserted and the scale grows from 1 to 2,
        // giving 10.
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') d.digits[static_cast<size_t>(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.scale;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    Trim(d);
}

// The whole-number digits of `d` ("" for a value below one).
std::string IntegerDigits(const Decimal& d) {
    if (d.scale <= 0) return {};
    std::string s = d.digits.substr(0, std::min(d.digits.size(), static_cast<size_t>(d.scale)));
    // Puts back the zeros that Trim removed: 1200 is stored as "12" with scale 4 and gets two
    // zeros here.
    s.append(static_cast<size_t>(d.scale) - s.size(), '0');
    return s;
}

// Digit `j` after the decimal point.
char DecimalDigit(const Decimal& d, int j) {
    // Positions outside the stored digits read as '0' on both sides. For 0.05, stored as "5" with
    // scale -1, place 0 maps to index -1 and gives '0', and place 1 maps to index 0 and gives '5'.
    const int index = d.scale + j;
    if (index < 0 || static_cast<size_t>(index) >= d.digits.size()) return '0';
    return d.digits[static_cast<size_t>(index)];
}

// Works in two passes because group sizes count from the right while text is written from the
// left. For 1234567 with {3} the cuts are found as 4 and 1, then used in reverse order to write
// "1", "234" and "567" with separators between.
void AppendGrouped(std::string& out, std::string_view digits, const Culture& culture) {
    // Positions (counted from the left) before which a separator goes, found from the right.
    std::array<size_t, 64> cuts;
    size_t count = 0;
    size_t pos = digits.size();
    for (size_t i = 0; !culture.groupSizes.empty() && count < cuts.size(); ++i) {
        const int size = culture.groupSizes[std::min(i, culture.groupSizes.size() - 1)];
        // A size of 0 ends the grouping. The "<=" keeps a separator from appearing in front of the
        // first digit when the remaining digits exactly fill a group, as with "123".
        if (size <= 0 || pos <= static_cast<size_t>(size)) break;
        pos -= static_cast<size_t>(size);
        cuts[count++] = pos;
    }
    size_t from = 0;
    for (size_t k = count; k-- > 0;) {
        out.append(digits.substr(from, cuts[k] - from));
        out += culture.groupSeparator;
        from = cuts[k];
    }
    out.append(digits.substr(from));
}

std::string Magnitude(long long value) {
    // Negating in unsigned arithmetic also covers the lowest long long, whose magnitude
    // 9223372036854775808 has no signed counterpart.
    const unsigned long long m = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::array<char, 24> buf;
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), m);
    return std::string(buf.data(), r.ptr);
}

std::string NonFinite(double value, const Culture& culture) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? culture.negativeSign + "∞" : "∞";
}

bool IsCLocale(std::string_view name) {
    const std::string_view base = name.substr(0, name.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The static is built on the first call, inside which FromEnvironment runs. Nothing reached from
// there may ask for CurrentCulture, since re-entering the initialisation of a local static is
// undefined.
Culture& CultureSlot() {
    static Culture culture = Culture::FromEnvironment();
    return culture;
}

}  // namespace

std::optional<Culture> Culture::FromLocaleName(std::string_view name) {
    std::string n(name);
    std::replace(n.begin(), n.end(), '-', '_');
    if (IsCLocale(n)) {
        Culture c = Invariant();
        c.name = n.empty() ? "C" : n;
        return c;
    }
    // The UTF-8 form first, so that separators such as U+202F come out as UTF-8 text.
    const size_t at = n.find('@');
    const std::string modifier = at == std::string::npos ? "" : n.substr(at);
    const std::string base = n.substr(0, n.find_first_of(".@"));
    // The codeset in the given name is replaced, not kept, for the first try: "de_DE@euro" is
    // tried as "de_DE.UTF-8@euro" and only then as written.
    for (const std::string& candidate : {base + ".UTF-8" + modifier, n}) {
        locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, candidate.c_str(), static_cast<locale_t>(0));
        if (loc == static_cast<locale_t>(0)) continue;
        Culture c;
        c.name = n;
        // The strings belong to the locale object, so everything needed, the codeset included, is
        // copied before freelocale.
        c.decimalSeparator = nl_langinfo_l(RADIXCHAR, loc);
        c.groupSeparator = nl_langinfo_l(THOUSEP, loc);
        c.groupSizes.clear();
        for (const char* g = nl_langinfo_l(GROUPING, loc); *g != '\0'; ++g) {
            // In C locale data, CHAR_MAX or a negative size means no further grouping; it is
            // stored as the 0 at which AppendGrouped stops. Without this entry the last real size
            // would repeat.
            if (*g == CHAR_MAX || *g < 0) {
                c.groupSizes.push_back(0);
                break;
            }
            c.groupSizes.push_back(*g);
        }
        const std::string codeset = nl_langinfo_l(CODESET, loc);
        freelocale(loc);
        const bool utf8 = codeset == "UTF-8" || codeset == "utf8";
        // Output text is UTF-8, so a locale with another codeset is accepted only when its
        // separators are plain ASCII, whose bytes are the same in both.
        if (!utf8 && !(IsAscii(c.decimalSeparator) && IsAscii(c.groupSeparator))) continue;
        if (c.decimalSeparator.empty()) c.decimalSeparator = ".";
        return c;
    }
    return std::nullopt;
}

Culture Culture::FromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset. The first one with a value decides alone: if its
        // locale is not installed, the later variables are not tried.
        if (value == nullptr || *value == '\0') continue;
        if (auto c = FromLocaleName(value)) return *c;
        Log::Warning("The locale '{}' (from {}) is not installed; numbers use the invariant culture", value, variable);
        return Invariant();
    }
    return Invariant();
}

// The reference is to the one shared object that SetCulture assigns into, so a caller who keeps it
// sees later changes; copy the Culture to hold on to a fixed one.
const Culture& CurrentCulture() { return CultureSlot(); }

void SetCulture(Culture culture) { CultureSlot() = std::move(culture); }

bool SetCulture(std::string_view localeName) {
    auto c = Culture::FromLocaleName(localeName);
    if (!c) {
        Log::Warning("The locale '{}' is not installed; the culture stays '{}'", localeName, CurrentCulture().name);
        return false;
    }
    SetCulture(std::move(*c));
    return true;
}

std::string N(double value, int decimals, const Culture& culture) {
    if (!std::isfinite(value)) return NonFinite(value, culture);
    // The clamp also keeps the index into kTenth within its 16 entries.
    decimals = std::clamp(decimals, 0, 15);
    // Anything below a tenth of the last place rounds to zero; this also keeps ExactDigits short.
    static constexpr double kTenth[16] = {1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8,
                                          1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16};
    const double a = std::fabs(value);
    Decimal d;
    if (a >= kTenth[decimals]) {
        d = ExactDigits(a);
        RoundAt(d, decimals);
    }
    std::string out;
    // The sign is decided after rounding: -0.001 with 2 decimals has left no digits, so it is
    // written "0.00".
    if (value < 0 && !d.IsZero()) out += culture.negativeSign;
    const std::string whole = IntegerDigits(d);
    AppendGrouped(out, whole.empty() ? std::string_view("0") : std::string_view(whole), culture);
    if (decimals > 0) {
        out += culture.decimalSeparator;
        for (int j = 0; j < decimals; ++j) out += DecimalDigit(d, j);
    }
    return out;
}

std::string N(long long value, int decimals, const Culture& culture) {
    decimals = std::clamp(decimals, 0, 15);
    std::string out;
    if (value < 0) out += culture.negativeSign;
    AppendGrouped(out, Magnitude(value), culture);
    if (decimals > 0) {
        out += culture.decimalSeparator;
        out.append(static_cast<size_t>(decimals), '0');
    }
    return out;
}

std::string D(long long value, int minDigits, const Culture& culture) {
    const std::string digits = Magnitude(value);
    // The width counts digits only, so a minus sign comes on top of it.
    const size_t width = static_cast<size_t>(std::clamp(minDigits, 0, 64));
    std::string out;
    if (value < 0) out += culture.negativeSign;
    if (digits.size() < width) out.append(width - digits.size(), '0');
    out += digits;
    return out;
}

namespace {

// One reading of a custom pattern: where its digit places are and what they ask for.
struct PatternShape {
    int integerPlaces = 0;     // digit places before the decimal point
    int minIntegerDigits = 0;  // from the first '0' before the point
    int decimalPlaces = 0;     // digit places after the point
    int minDecimals = 0;       // up to the last '0' after the point
    bool grouping = false;
    int percents = 0;
};

// First of two walks over the pattern. Custom needs the totals before it can write the first
// place, and its own loop must skip escapes and quoted text in the same way, or the places counted
// here would not match those written there. A quote without a partner runs to the end of the
// pattern.
PatternShape ReadPattern(std::string_view pattern) {
    PatternShape shape;
    bool afterPoint = false;
    int firstZero = -1;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            const size_t end = pattern.find(c, i + 1);
            i = end == std::string_view::npos ? pattern.size() : end;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                ++shape.decimalPlaces;
                if (c == '0') shape.minDecimals = shape.decimalPlaces;
            } else {
                // Every place from the first '0' to the point is mandatory, even a '#' after it:
                // "#,##0" has 4 places with the first zero at index 3, so at least 1 digit is
                // written.
                if (c == '0' && firstZero < 0) firstZero = shape.integerPlaces;
                ++shape.integerPlaces;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            if (!afterPoint && shape.integerPlaces > 0) shape.grouping = true;
        } else if (c == '%') {
            ++shape.percents;
        }
    }
    if (firstZero >= 0) shape.minIntegerDigits = shape.integerPlaces - firstZero;
    return shape;
}

std::string Custom(double value, int significant, std::string_view pattern, const Culture& culture) {
    if (!std::isfinite(value)) return NonFinite(value, culture);
    const PatternShape shape = ReadPattern(pattern);
    Decimal d;
    if (value != 0) {
        d = PrecisionDigits(std::fabs(value), significant);
        // Each percent sign moves the point two places, and this happens before rounding so that
        // the percentage itself is rounded: 0.256 with "0%" becomes 25.6, then 26. Zero must keep
        // scale 0.
        if (!d.IsZero()) d.scale += 2 * shape.percents;
        RoundAt(d, shape.decimalPlaces);
    }
    std::string whole = IntegerDigits(d);
    if (whole.size() < static_cast<size_t>(shape.minIntegerDigits)) {
        whole.insert(0, static_cast<size_t>(shape.minIntegerDigits) - whole.size(), '0');
    }
    // Digits left after the point once rounding and trimming are done. For 1.5 with "0.###" this
    // is 1, so "1.5" is written; for 2 with "0.0#" it is 0, and the minimum of 1 gives "2.0".
    const int significantDecimals = std::max(0, static_cast<int>(d.digits.size()) - d.scale);
    const int shownDecimals = std::max(shape.minDecimals, std::min(significantDecimals, shape.decimalPlaces));

    std::string out;
    // The sign goes in front of the whole result, ahead of any literal text that opens the
    // pattern.
    if (value < 0 && !d.IsZero()) out += culture.negativeSign;
    bool afterPoint = false;
    int integerPlace = 0, decimalPlace = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            if (i + 1 < pattern.size()) out += pattern[++i];
        } else if (c == '\'' || c == '"') {
            const size_t end = pattern.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop;
        } else if (c == '0' || c == '#') {
            if (afterPoint) {
                if (decimalPlace < shownDecimals) out += DecimalDigit(d, decimalPlace);
                ++decimalPlace;
            } else if (shape.grouping) {
                // Grouped digits are written whole at the first place.
                if (integerPlace++ == 0) AppendGrouped(out, whole, culture);
            } else {
                // Place k (from the left) holds the digit at position `fromRight`; the first place also
                // takes every digit the pattern has no place for.
                const size_t fromRight = static_cast<size_t>(shape.integerPlaces - 1 - integerPlace);
                if (integerPlace == 0) {
                    // With "00" and 123, the first place has fromRight 1 and writes "12", and the
                    // second writes "3". When the number is shorter than the pattern, the unfilled
                    // '#' places write nothing; mandatory zeros are already in `whole`.
                    if (whole.size() > fromRight) out.append(whole, 0, whole.size() - fromRight);
                } else if (whole.size() > fromRight) {
                    out += whole[whole.size() - 1 - fromRight];
                }
                ++integerPlace;
            }
        } else if (c == '.') {
            // The separator is left out when no decimals will follow, so 2 with "0.##" gives "2".
            // Only the first point counts.
            if (!afterPoint && shownDecimals > 0) out += culture.decimalSeparator;
            afterPoint = true;
        } else if (c == ',') {
            // Turns on digit groups; writes nothing itself.
        } else {
            out += c;
        }
    }
    return out;
}

// Writes digits that are already final, without rounding or grouping. `precisionFloor` is the
// number of whole digits that plain notation may reach even when the value has fewer significant
// ones: with 9, 1e8 has scale 9 and gives "100000000", while 1e9 has scale 10 and gives "1E+09".
std::string General(const Decimal& d, bool negative, int precisionFloor, const Culture& culture) {
    std::string out;
    if (negative) out += culture.negativeSign;
    if (d.IsZero()) return out + "0";
    const int digitCount = static_cast<int>(d.digits.size());
    const int maxDigits = std::max(digitCount, precisionFloor);
    if (d.scale > maxDigits || d.scale < -3) {
        out += d.digits[0];
        if (digitCount > 1) {
            out += culture.decimalSeparator;
            out.append(d.digits, 1, std::string::npos);
        }
        const int exponent = d.scale - 1;
        out += 'E';
        out += exponent < 0 ? culture.negativeSign : std::string("+");
        const std::string e = std::to_string(std::abs(exponent));
        if (e.size() < 2) out += '0';
        out += e;
        return out;
    }
    if (d.scale > 0) {
        out += IntegerDigits(d);
        if (digitCount > d.scale) {
            out += culture.decimalSeparator;
            out.append(d.digits, static_cast<size_t>(d.scale), std::string::npos);
        }
    } else {
        out += '0';
        out += culture.decimalSeparator;
        // A scale of zero or less counts the zeros between the point and the first digit: 0.0001
        // is "1" with scale -3, giving "0.", "000" and "1".
        out.append(static_cast<size_t>(-d.scale), '0');
        out += d.digits;
    }
    return out;
}

}  // namespace

std::string FormatCustom(double value, std::string_view pattern, const Culture& culture) {
    return Custom(value, 15, pattern, culture);
}

std::string FormatCustom(float value, std::string_view pattern, const Culture& culture) {
    return Custom(static_cast<double>(value), 7, pattern, culture);
}

std::string FormatGeneral(float value, const Culture& culture) {
    if (!std::isfinite(value)) return NonFinite(static_cast<double>(value), culture);
    // fabs on a float stays a float here, which selects the float form of ShortestDigits. signbit
    // is used because a comparison with zero would miss the sign of -0.
    return General(value == 0 ? Decimal{} : ShortestDigits(std::fabs(value)), std::signbit(value), 9, culture);
}

std::string FormatGeneral(double value, const Culture& culture) {
    if (!std::isfinite(value)) return NonFinite(value, culture);
    return General(value == 0 ? Decimal{} : ShortestDigits(std::fabs(value)), std::signbit(value), 15, culture);
}

namespace Ticks {
namespace {

// The mutex guards `source`; an empty `source` stands for the system clock.
struct ClockState {
    std::mutex mutex;
    std::function<std::int64_t()> source;
};

ClockState& Clock() {
    static ClockState state;
    return state;
}

// Division rounded down, where C++ truncates toward zero: -1 by 10000 gives -1, not 0. `b` must
// not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int64_t SystemUtcNow() {
    using namespace std::chrono;
    const auto since = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(system_clock::now().time_since_epoch());
    return UnixEpoch + since.count();
}

}  // namespace

std::int64_t FromUnixMillis(std::int64_t millis) {
    // The limits are compared in milliseconds before multiplying, so the product below cannot
    // overflow. `highest` is rounded down, so that value itself still converts to a tick count
    // within MaxValue.
    constexpr std::int64_t lowest = -UnixEpoch / PerMillisecond;
    constexpr std::int64_t highest = (MaxValue - UnixEpoch) / PerMillisecond;
    if (millis <= lowest) return 0;
    if (millis > highest) return MaxValue;
    return UnixEpoch + millis * PerMillisecond;
}

std::int64_t ToUnixMillis(std::int64_t ticks) {
    return FloorDiv(std::clamp<std::int64_t>(ticks, 0, MaxValue) - UnixEpoch, PerMillisecond);
}

std::int64_t UtcNow() {
    std::function<std::int64_t()> source;
    {
        ClockState& c = Clock();
        std::lock_guard lock(c.mutex);
        // The function is copied under the lock and called after it is released, so a clock source
        // may itself call SetClock or UtcNow's other users without deadlock.
        source = c.source;
    }
    return source ? source() : SystemUtcNow();
}

std::int64_t LocalOffset(std::int64_t utcTicks) {
    // localtime_r is not required to reread TZ, so the zone data is refreshed explicitly.
    tzset();  // follow a change of TZ
    // Rounded down, so a fraction of a second before 1970 belongs to the second it lies in.
    // Out-of-range ticks are clamped for the lookup only.
    const std::time_t seconds = static_cast<std::time_t>(FloorDiv(std::clamp<std::int64_t>(utcTicks, 0, MaxValue) - UnixEpoch, PerSecond));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * PerSecond;
}

std::int64_t UtcToLocal(std::int64_t utcTicks) { return utcTicks + LocalOffset(utcTicks); }

// One clock reading serves for both the offset and the sum, so the two cannot disagree across a
// zone change.
std::int64_t Now() { return UtcToLocal(UtcNow()); }

std::int64_t LocalToUtc(std::int64_t localTicks) {
    tzset();
    const std::int64_t since = std::clamp<std::int64_t>(localTicks, 0, MaxValue) - UnixEpoch;
    const std::int64_t wholeSeconds = FloorDiv(since, PerSecond);
    // mktime works in whole seconds, so the remainder is set aside and added back at the end.
    // Rounding down keeps it between 0 and PerSecond - 1 even before 1970.
    const std::int64_t rest = since - wholeSeconds * PerSecond;
    const std::time_t asIfUtc = static_cast<std::time_t>(wholeSeconds);
    std::tm fields{};
    // gmtime_r serves only to split the local reading into calendar fields without applying a
    // zone; mktime then reads those fields as local time.
    if (gmtime_r(&asIfUtc, &fields) == nullptr) return localTicks;
    // A negative value asks mktime to work out for itself whether daylight saving time applies.
    fields.tm_isdst = -1;
    const std::time_t utc = mktime(&fields);
    if (utc == static_cast<std::time_t>(-1) && wholeSeconds != -1) return localTicks;
    return UnixEpoch + static_cast<std::int64_t>(utc) * PerSecond + rest;
}

void SetClock(std::function<std::int64_t()> utcNow) {
    ClockState& c = Clock();
    std::lock_guard lock(c.mutex);
    c.source = std::move(utcNow);
}

Span Split(std::int64_t ticks) {
    Span s;
    s.days = ticks / PerDay;
    s.hours = static_cast<int>((ticks / PerHour) % 24);
    s.minutes = static_cast<int>((ticks / PerMinute) % 60);
    s.seconds = static_cast<int>((ticks / PerSecond) % 60);
    s.milliseconds = static_cast<int>((ticks / PerMillisecond) % 1000);
    return s;
}

}  // namespace Ticks
}  // namespace engine
