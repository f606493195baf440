// The number formatter of the labels: the custom digit patterns (FormatCustom, the pattern being
// the outside text), N and D with any decimals and widths, and FormatGeneral, whose text must read
// back to the same value. The first 8 bytes are the value, the next two the decimals and the
// culture; the rest is the pattern.
#include "fuzz/FuzzCheck.h"

#include "engine/text/Format.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const engine::Culture& PickCulture(std::uint8_t which) {
    static const engine::Culture invariant = engine::Culture::Invariant();
    static const engine::Culture odd = [] {
        engine::Culture c;
        c.name = "odd";
        c.groupSeparator = "\xC2\xA0";   // a no-break space, two bytes
        c.decimalSeparator = ",";
        c.groupSizes = {3, 2, 0};
        c.negativeSign = "\xE2\x88\x92";   // a minus sign, three bytes
        return c;
    }();
    static const engine::Culture ungrouped = [] {
        engine::Culture c;
        c.name = "ungrouped";
        c.groupSizes = {};
        return c;
    }();
    switch (which % 3) {
        case 0: return invariant;
        case 1: return odd;
        default: return ungrouped;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    if (size < 10) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const int decimals = data[8] % 16;
    const engine::Culture& culture = PickCulture(data[9]);
    const std::string_view pattern = fuzz::Text(data + 10, size - 10);

    (void)engine::FormatCustom(value, pattern, culture);
    (void)engine::FormatCustom(static_cast<float>(value), pattern, culture);
    (void)engine::N(value, decimals, culture);
    const long long whole = std::isfinite(value) && std::fabs(value) < 9e18 ? static_cast<long long>(value) : 0;
    (void)engine::N(whole, decimals, culture);
    (void)engine::D(whole, data[8] % 40, culture);

    // The general form in the invariant culture reads back to the same value.
    if (std::isfinite(value)) {
        const engine::Culture& plain = PickCulture(0);
        const std::string general = engine::FormatGeneral(value, plain);
        FUZZ_CHECK(std::strtod(general.c_str(), nullptr) == value, "FormatGeneral({:.17g}) gave \"{}\"", value, general);
        const float single = static_cast<float>(value);
        if (std::isfinite(single)) {
            const std::string generalFloat = engine::FormatGeneral(single, plain);
            FUZZ_CHECK(std::strtof(generalFloat.c_str(), nullptr) == single, "FormatGeneral({:.9g}f) gave \"{}\"", single,
                       generalFloat);
        }
    }
    // Date ticks of any count split without overflow.
    std::int64_t ticks = 0;
    std::memcpy(&ticks, data, sizeof ticks);
    (void)engine::Ticks::Split(ticks);
    return 0;
}
