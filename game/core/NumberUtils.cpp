#include "core/NumberUtils.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Digits of values up to this size are written on the stack; bigger ones use a heap buffer.
constexpr size_t kStackDigits = 512;

std::string_view UnitWord(size_t groupCount, size_t index) {
    if (groupCount == 1) return {};
    size_t position = groupCount - 1 - index;
    return position < NumberUtils::unitStr.size() ? NumberUtils::unitStr[position] : std::string_view{};
}

}  // namespace

std::string NumberUtils::GetDisplayString(const BigInteger& value, int unit, int displayCount) {
    if (displayCount <= 0) return {};

    mpz_srcptr z = value.raw().get_mpz_t();
    // A limb holds at most 20 decimal digits (64 bits: 19.3 of them); room for the sign and the
    // terminator as well.
    static_assert(GMP_NUMB_BITS <= 64);
    const size_t room = mpz_size(z) * 20 + 2;
    char stackDigits[kStackDigits];
    std::unique_ptr<char[]> heapDigits;
    char* digits = stackDigits;
    if (room > kStackDigits) {
        heapDigits = std::make_unique_for_overwrite<char[]>(room);
        digits = heapDigits.get();
    }
    mpz_get_str(digits, 10, z);
    const size_t length = std::strlen(digits);

    if (unit < 1) {
        engine::Log::Error("GetDisplayString: group size {} is not positive; showing {} ungrouped", unit,
                           std::string_view(digits, length));
        return std::string(digits, length);
    }

    const size_t groupSize = static_cast<size_t>(unit);
    const size_t groupCount = (length + groupSize - 1) / groupSize;  // length >= 1
    const size_t shown = std::min(groupCount, static_cast<size_t>(displayCount));
    const size_t firstSize = length - (groupCount - 1) * groupSize;

    size_t total = 0;
    for (size_t i = 0; i < shown; ++i) {
        total += (i == 0 ? firstSize : groupSize) + UnitWord(groupCount, i).size();
    }

    std::string out;
    out.reserve(total);
    const char* at = digits;
    for (size_t i = 0; i < shown; ++i) {
        const size_t size = i == 0 ? firstSize : groupSize;
        out.append(at, size);
        at += size;
        out.append(UnitWord(groupCount, i));
    }
    return out;
}
