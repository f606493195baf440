#include "core/NumberUtils.h"

#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

BigInteger Parse(const std::string& text) { return *BigInteger::TryParse(text); }

std::string TenTo(unsigned long exponent) { return BigInteger::Pow(10, exponent).ToString(); }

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
