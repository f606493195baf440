// Number and date text for the interface's labels, in the culture of the device.
//
// The formats are those the labels are written with:
//   N0, N2, N(v, d)   digit groups and d decimals: 1234567.5 -> "1,234,567.50" with N2
//   D2, D(v, n)       a whole number padded with zeros to n digits: 7 -> "07", -7 -> "-07"
//   FormatCustom      a digit pattern such as "00.00": 5.5 -> "05.50", 123.456 -> "123.46"
//   FormatGeneral     the general float form: shortest text that reads back as the same float
// and date ticks (100-nanosecond units since 0001-01-01 00:00), the stored form of cool-downs.
//
// Rounding: N and D work on the exact value of the binary float and round half away from zero
// (2.5 -> "3", 0.125 -> "0.13", but 1.005 -> "1.00" because that double lies below 1.005).
// FormatCustom first cuts the value to 15 significant digits (7 for a float), then rounds half
// away from zero, so a pattern sees the decimal number one typed (1.005 -> "1.01" with "0.00").
// A value that rounds to zero is written without a minus sign ("0.00", not "-0.00").
// NaN is "NaN", infinities are "∞" and "-∞".
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The separators of one culture.
struct Culture {
    std::string name = "invariant";
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
    // Sizes of the digit groups from the decimal point leftwards; the last size repeats, and a last
    // size of 0 leaves the remaining digits ungrouped. Empty: no grouping. {3}: 1,234,567;
    // {3, 2}: 12,34,567.
    std::vector<int> groupSizes = {3};
    std::string negativeSign = "-";

    // "," thousands, "." decimals, groups of three.
    static Culture Invariant() { return Culture{}; }
    // The separators of an installed C library locale ("de_DE.UTF-8", "ko_KR", also "de-DE").
    // "C" and "POSIX" (with or without a codeset) are the invariant culture. Nothing when the
    // locale is not installed.
    static std::optional<Culture> FromLocaleName(std::string_view name);
    // The process locale from the environment (LC_ALL, then LC_NUMERIC, then LANG); the invariant
    // culture when none is set, for "C"/"POSIX", or (with a warning) when the locale is not installed.
    static Culture FromEnvironment();
};

// The culture the formats use; read from the environment on first use.
const Culture& CurrentCulture();
void SetCulture(Culture culture);
// Sets the culture of an installed locale; false (culture unchanged, warning logged) when unknown.
bool SetCulture(std::string_view localeName);

// "N" formats: digit groups, exactly `decimals` decimals (0 to 15).
std::string N(double value, int decimals, const Culture& culture = CurrentCulture());
std::string N(long long value, int decimals, const Culture& culture = CurrentCulture());
// Any other whole-number type (int, int64_t, size_t up to the range of long long).
template <std::integral I>
std::string N(I value, int decimals, const Culture& culture = CurrentCulture()) {
    return N(static_cast<long long>(value), decimals, culture);
}
template <std::integral I>
std::string N0(I value) { return N(static_cast<long long>(value), 0); }
inline std::string N0(double value) { return N(value, 0); }
inline std::string N2(double value) { return N(value, 2); }

// "D" formats: decimal digits, at least `minDigits` of them, zeros in front; no groups.
std::string D(long long value, int minDigits, const Culture& culture = CurrentCulture());
inline std::string D2(long long value) { return D(value, 2); }

// A custom digit pattern: '0' is a digit that is always written, '#' a digit written only when
// significant, '.' the decimal point, ',' between digit places turns on digit groups, '%'
// multiplies by 100 and writes "%"; text in '...' or "..." and a character after '\' are written
// as they are, as is every other character. Exponents ("E0"), sections (';') and scaling commas
// are not supported: their characters are written as text.
std::string FormatCustom(double value, std::string_view pattern, const Culture& culture = CurrentCulture());
std::string FormatCustom(float value, std::string_view pattern, const Culture& culture = CurrentCulture());

// The general float form: the shortest digits that read back as the same value, in plain notation
// unless the decimal exponent is -5 or below or at least max(digits, 9) (15 for a double), where
// it becomes "1E+20" / "1.5E-05" (two exponent digits at least). -0 is written "-0".
std::string FormatGeneral(float value, const Culture& culture = CurrentCulture());
std::string FormatGeneral(double value, const Culture& culture = CurrentCulture());

// Date ticks: 100-nanosecond units since 0001-01-01T00:00:00, as a signed 64-bit count.
namespace Ticks {
inline constexpr std::int64_t PerMillisecond = 10'000;
inline constexpr std::int64_t PerSecond = 10'000'000;
inline constexpr std::int64_t PerMinute = 60 * PerSecond;
inline constexpr std::int64_t PerHour = 60 * PerMinute;
inline constexpr std::int64_t PerDay = 24 * PerHour;
// 1970-01-01T00:00:00.
inline constexpr std::int64_t UnixEpoch = 621'355'968'000'000'000;
// 9999-12-31T23:59:59.9999999, the last representable moment.
inline constexpr std::int64_t MaxValue = 3'155'378'975'999'999'999;

// Milliseconds since 1970 to ticks, clamped to 0 .. MaxValue.
std::int64_t FromUnixMillis(std::int64_t millis);
// Ticks to milliseconds since 1970, rounded down.
std::int64_t ToUnixMillis(std::int64_t ticks);

// The current moment in UTC ticks.
std::int64_t UtcNow();
// The current moment as the device's local clock reads it: UTC plus the local time zone's offset
// at this moment. This is the form stored cool-downs use.
std::int64_t Now();
// Offset of local time from UTC at the UTC moment `utcTicks`, in ticks (positive east of UTC).
std::int64_t LocalOffset(std::int64_t utcTicks);
std::int64_t UtcToLocal(std::int64_t utcTicks);
// The UTC moment of a local clock reading (a skipped or repeated local hour resolves as the C
// library's mktime does).
std::int64_t LocalToUtc(std::int64_t localTicks);

// Replaces the clock UtcNow (and so Now) reads, e.g. to drive dates from a simulation's clock;
// an empty function goes back to the system clock.
void SetClock(std::function<std::int64_t()> utcNow);

// The parts of a span of ticks, each truncated toward zero (all negative for a negative span):
// `hours` is 0-23 beside the whole days, `minutes` and `seconds` 0-59, `milliseconds` 0-999.
struct Span {
    std::int64_t days;
    int hours, minutes, seconds, milliseconds;
};
Span Split(std::int64_t ticks);
}  // namespace Ticks

}  // namespace engine
