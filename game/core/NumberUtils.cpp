#include "core/NumberUtils.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// The display shows the leading groups only, so a long value is not converted to decimal whole: its
// digit count comes from GMP's estimate (exact or one too many), one division by a power of ten
// leaves a quotient holding just the digits that can be shown plus one, and the quotient's own
// length fixes the count up. Short values, and calls that show (nearly) every group, are converted
// whole. Both roads give the same text.

namespace {

// Digits of values up to this size are written on the stack; bigger ones use a heap buffer.
constexpr size_t kStackDigits = 512;
// Values with at most this many digits are converted whole: that is as quick as dividing.
constexpr size_t kWholeDigits = 40;
// Powers of ten kept ready for the division (10^0 .. 10^(kPowers - 1)); past them one is computed.
constexpr size_t kPowers = 512;
// Limbs of the quotient and the remainder kept on the stack.
constexpr size_t kStackLimbs = 64;

std::string_view UnitWord(size_t groupCount, size_t index) {
    if (groupCount == 1) return {};
    size_t position = groupCount - 1 - index;
    return position < NumberUtils::unitStr.size() ? NumberUtils::unitStr[position] : std::string_view{};
}

// `text` starts the whole decimal text (sign included) of a value `length` characters long and holds
// at least the characters the shown groups need.
std::string Layout(const char* text, size_t length, size_t groupSize, int displayCount) {
    const size_t groupCount = (length + groupSize - 1) / groupSize;  // length >= 1
    const size_t shown = std::min(groupCount, static_cast<size_t>(displayCount));
    const size_t firstSize = length - (groupCount - 1) * groupSize;

    size_t total = 0;
    for (size_t i = 0; i < shown; ++i) total += (i == 0 ? firstSize : groupSize) + UnitWord(groupCount, i).size();

    std::string out;
    out.reserve(total);
    const char* at = text;
    for (size_t i = 0; i < shown; ++i) {
        const size_t size = i == 0 ? firstSize : groupSize;
        out.append(at, size);
        at += size;
        out.append(UnitWord(groupCount, i));
    }
    return out;
}

const std::vector<mpz_class>& PowersOfTen() {
    static const std::vector<mpz_class> powers = [] {
        std::vector<mpz_class> p(kPowers);
        p[0] = 1;
        for (size_t i = 1; i < kPowers; ++i) p[i] = p[i - 1] * 10;
        return p;
    }();
    return powers;
}

std::string WholeConversion(mpz_srcptr z, int unit, int displayCount) {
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
    return Layout(digits, length, static_cast<size_t>(unit), displayCount);
}

}  // namespace

std::string NumberUtils::GetDisplayString(const BigInteger& value, int unit, int displayCount) {
    if (displayCount <= 0) return {};
    mpz_srcptr z = value.raw().get_mpz_t();
    if (unit < 1) return WholeConversion(z, unit, displayCount);

    // Digits of |value|: `estimate` or one fewer. The shown groups need at most unit * displayCount
    // of them (the sign takes a character of the text, never a digit).
    const size_t estimate = mpz_sizeinbase(z, 10);
    const unsigned long long want = static_cast<unsigned long long>(unit) * static_cast<unsigned long long>(displayCount) + 1;
    if (estimate <= kWholeDigits || estimate <= want) return WholeConversion(z, unit, displayCount);

    // q = |value| / 10^e keeps the leading `want` (or, when the estimate was one too many, want - 1)
    // digits of the value, exactly as they stand in its text.
    const size_t e = estimate - static_cast<size_t>(want);
    mpz_class computed;
    mpz_srcptr power;
    if (e < kPowers) {
        power = PowersOfTen()[e].get_mpz_t();
    } else {
        mpz_ui_pow_ui(computed.get_mpz_t(), 10, e);
        power = computed.get_mpz_t();
    }
    const mp_size_t nn = static_cast<mp_size_t>(mpz_size(z));
    const mp_size_t dn = static_cast<mp_size_t>(mpz_size(power));  // dn <= nn: 10^e <= |value|
    const mp_size_t qn = nn - dn + 1;
    mp_limb_t stackLimbs[2 * kStackLimbs];
    std::vector<mp_limb_t> heapLimbs;
    mp_limb_t* qp = stackLimbs;
    mp_limb_t* rp = stackLimbs + kStackLimbs;
    if (static_cast<size_t>(qn) > kStackLimbs || static_cast<size_t>(dn) > kStackLimbs) {
        heapLimbs.resize(static_cast<size_t>(qn + dn));
        qp = heapLimbs.data();
        rp = qp + qn;
    }
    mpn_tdiv_qr(qp, rp, 0, mpz_limbs_read(z), nn, mpz_limbs_read(power), dn);
    mp_size_t qsize = qn;
    while (qsize > 0 && qp[qsize - 1] == 0) --qsize;  // q >= 10^(want - 2) > 0

    const bool negative = mpz_sgn(z) < 0;
    const size_t room = static_cast<size_t>(qsize) * 20 + 2;
    char stackDigits[kStackDigits];
    std::unique_ptr<char[]> heapDigits;
    char* text = stackDigits;
    if (room > kStackDigits) {
        heapDigits = std::make_unique_for_overwrite<char[]>(room);
        text = heapDigits.get();
    }
    char* digits = text + (negative ? 1 : 0);
    if (negative) text[0] = '-';
    // mpn_get_str writes digit values, not characters, and may begin with zeros.
    auto* raw = reinterpret_cast<unsigned char*>(digits);
    const size_t produced = mpn_get_str(raw, 10, qp, qsize);
    size_t skip = 0;
    while (skip + 1 < produced && raw[skip] == 0) ++skip;
    const size_t leading = produced - skip;
    for (size_t i = 0; i < leading; ++i) digits[i] = static_cast<char>('0' + raw[skip + i]);

    const size_t length = (negative ? 1 : 0) + e + leading;  // the whole text's length
    return Layout(text, length, static_cast<size_t>(unit), displayCount);
}
