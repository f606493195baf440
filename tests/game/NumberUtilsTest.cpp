#include "core/NumberUtils.h"

#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

namespace {

BigInteger Parse(const std::string& text) { return *BigInteger::TryParse(text); }

std::string TenTo(unsigned long exponent) { return BigInteger::Pow(10, exponent).ToString(); }

// The display as the game describes it, from the whole decimal text: cut groups of `unit` from the
// right, show the first `displayCount` with their words.
void FromWholeText(std::string_view s, int unit, int displayCount, std::string& out) {
    out.clear();
    if (displayCount <= 0) return;
    // Cut from the right: n groups, the first holding what is left over (1 to unit characters).
    const size_t size = static_cast<size_t>(unit);
    const size_t n = (s.size() + size - 1) / size;
    const size_t first = s.size() - (n - 1) * size;
    for (size_t i = 0; i < std::min(n, static_cast<size_t>(displayCount)); ++i) {
        if (i == 0) out.append(s.substr(0, first));
        else out.append(s.substr(first + (i - 1) * size, size));
        const size_t position = n - 1 - i;
        if (n > 1 && position < NumberUtils::unitStr.size()) out += NumberUtils::unitStr[position];
    }
}

std::string FromWholeText(const std::string& s, int unit, int displayCount) {
    std::string out;
    FromWholeText(s, unit, displayCount, out);
    return out;
}

}  // namespace

// Every expected text is compared byte for byte, so the trailing space of a result that ends with a
// unit word (and its absence) is checked too.
TEST(NumberUtils, DisplayStringCutsGroupsOfFourAndNamesThem) {
    struct Case { std::string value; int displayCount; std::string expected; };
    const Case cases[] = {
        {"0", 2, "0"},
        {"7", 1, "7"},
        {"9999", 2, "9999"},
        {"9999", INT_MAX, "9999"},
        {"10000", 2, "1만 0000"},
        {"12345", 2, "1만 2345"},
        {"12345", 1, "1만 "},
        {"123456789", 2, "1억 2345만 "},
        {"100000000", 2, "1억 0000만 "},
        {"100000000", 4, "1억 0000만 0000"},
        {"1234567890123", 1, "1조 "},
        {"1234567890123", 4, "1조 2345억 6789만 0123"},
        {"1234567890123", 9, "1조 2345억 6789만 0123"},
        {TenTo(68), 1, "1무량대수 "},
        {TenTo(179), 2, "1000가라 0000라 "},   // 180 digits: the last named position
        {TenTo(180), 2, "10000가라 "},         // 181 digits: the leading group has no word left
        {TenTo(184), 3, "100000000가라 "},
        {"-12345", 2, "-1만 2345"},
        {"-1234", 2, "-만 1234"},              // the sign alone is the leading group
        {"-1234", 1, "-만 "},
        {"-123", 2, "-123"},
        {"-100000000", 2, "-1억 0000만 "},
        {"12345", 0, ""},
        {"12345", -1, ""},
        {"0", 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberUtils::GetDisplayString(Parse(c.value), 4, c.displayCount), c.expected)
            << c.value << " showing " << c.displayCount;
    }
}

TEST(NumberUtils, EveryUnitWordEndsWithOneSpace) {
    EXPECT_EQ(NumberUtils::unitStr[0], "");
    for (size_t k = 1; k < NumberUtils::unitStr.size(); ++k) {
        std::string_view word = NumberUtils::unitStr[k];
        ASSERT_GE(word.size(), 2u) << k;
        EXPECT_EQ(word.back(), ' ') << k;
        EXPECT_EQ(word.find(' '), word.size() - 1) << k;
        // 10^(4k) shows its leading 1 followed by word k.
        EXPECT_EQ(NumberUtils::GetDisplayString(BigInteger::Pow(10, 4 * k), 4, 1), "1" + std::string(word)) << k;
    }
}

TEST(NumberUtils, OtherGroupSizesFollowTheSameCut) {
    EXPECT_EQ(NumberUtils::GetDisplayString(12345, 1, 2), "1경 2조 ");
    EXPECT_EQ(NumberUtils::GetDisplayString(1234567, 3, 3), "1억 234만 567");
    EXPECT_EQ(NumberUtils::GetDisplayString(-1234567, 3, 3), "-1억 234만 567");
    EXPECT_EQ(NumberUtils::GetDisplayString(-123456, 3, 2), "-억 123만 ");
    EXPECT_EQ(NumberUtils::GetDisplayString(Parse(TenTo(40)), INT_MAX, 2), "1" + std::string(40, '0'));
}

TEST(NumberUtils, NonPositiveGroupSizeShowsTheWholeNumberAndLogs) {
    for (int unit : {0, -4, INT_MIN}) {
        engine::LogCapture log;
        EXPECT_EQ(NumberUtils::GetDisplayString(-1234567, unit, 2), "-1234567") << unit;
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "GetDisplayString"), 1) << unit;
    }
    EXPECT_EQ(NumberUtils::GetDisplayString(1234567, 0, 0), "");
}

TEST(NumberUtils, HugeValuesAreShownFromTheirLeadingGroups) {
    // 4008 digits, far past the digits kept on the stack.
    BigInteger v = BigInteger::Pow(10, 4004) * 1234 + 5;
    EXPECT_EQ(NumberUtils::GetDisplayString(v, 4, 2), "12340000");
    std::string full = NumberUtils::GetDisplayString(v, 4, INT_MAX);
    size_t words = 0;
    for (std::string_view word : NumberUtils::unitStr) words += word.size();
    EXPECT_EQ(full.size(), 4008u + words);
    EXPECT_EQ(full.substr(0, 8), "12340000");
    EXPECT_EQ(full.substr(full.size() - 20), "0000억 0000만 0005");
}

// Values whose digit count is where the short cut could slip: powers of ten, one less and one more,
// all nines, with either sign, every group size 1-6 and 0-6 groups shown.
TEST(NumberUtils, LeadingDigitsMatchTheWholeTextAtTheEdges) {
    std::vector<BigInteger> values = {0, 1, -1, 9, -9};
    for (unsigned long k = 1; k <= 420; k += (k < 60 ? 1 : 7)) {
        const BigInteger p = BigInteger::Pow(10, k);
        for (const BigInteger& v : {p, p - 1, p + 1, p * 9 + (p - 1), p * 5}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    for (const BigInteger& v : values) {
        const std::string text = v.ToString();
        for (int unit = 1; unit <= 6; ++unit) {
            for (int shown = 0; shown <= 6; ++shown) {
                ASSERT_EQ(NumberUtils::GetDisplayString(v, unit, shown), FromWholeText(text, unit, shown))
                    << text << " in groups of " << unit << " showing " << shown;
            }
        }
    }
}

// A million random values, up to about 500 digits, against the whole text. Long runs of nines and
// zeros come up as often as random digits, since they sit next to a power of ten.
TEST(NumberUtils, LeadingDigitsMatchTheWholeTextForAMillionRandomValues) {
    std::mt19937_64 rng(20261225);
    gmp_randstate_t bits;
    gmp_randinit_mt(bits);
    gmp_randseed_ui(bits, 7);
    int overestimated = 0;  // values whose digit count GMP guessed one too high
    mpz_class z;
    std::vector<char> text(2000);
    std::string expected;
    for (int i = 0; i < 1'000'000; ++i) {
        const unsigned long bitLength = 1 + rng() % 1700;
        switch (rng() % 4) {
            case 0: mpz_urandomb(z.get_mpz_t(), bits, bitLength); break;
            case 1: mpz_rrandomb(z.get_mpz_t(), bits, bitLength); break;  // long runs of 0s and 1s
            case 2: {  // just below or above a power of ten
                mpz_ui_pow_ui(z.get_mpz_t(), 10, 1 + rng() % 500);
                const long delta = static_cast<long>(rng() % 2000) - 1000;
                z += delta;
                break;
            }
            default: mpz_urandomb(z.get_mpz_t(), bits, 1 + rng() % 64); break;  // short ones
        }
        if (rng() % 2) mpz_neg(z.get_mpz_t(), z.get_mpz_t());
        mpz_get_str(text.data(), 10, z.get_mpz_t());
        const std::string_view whole(text.data());
        if (mpz_sizeinbase(z.get_mpz_t(), 10) > whole.size() - (mpz_sgn(z.get_mpz_t()) < 0 ? 1 : 0)) ++overestimated;
        const int unit = 1 + static_cast<int>(rng() % 6);
        const int shown = static_cast<int>(rng() % 7);
        const BigInteger value(std::move(z));
        const std::string got = NumberUtils::GetDisplayString(value, unit, shown);
        z = value.raw();
        FromWholeText(whole, unit, shown, expected);
        if (got != expected) {
            gmp_randclear(bits);
            FAIL() << whole << " in groups of " << unit << " showing " << shown << ": \"" << got << "\", expected \""
                   << expected << "\"";
        }
    }
    gmp_randclear(bits);
    EXPECT_GT(overestimated, 1000);
}
