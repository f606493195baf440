/*
 * Pins down how BigInteger reads text, divides, converts to and from float and writes itself out.
 * Results are mostly compared as decimal text, so many checks also depend on ToString.
 */
#include "core/BigInteger.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BigInteger, ParsesTheStandardIntegerForm) {
    struct Case { const char* text; std::optional<std::string> value; };
    const Case cases[] = {
        {"0", "0"}, {"  42 ", "42"}, {"+7", "7"}, {"-0012", "-12"}, {"\t-5\n", "-5"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"", std::nullopt}, {"   ", std::nullopt}, {"-", std::nullopt}, {"1 000", std::nullopt},
        {"12a", std::nullopt}, {"1@000", std::nullopt}, {"--1", std::nullopt}, {"0x10", std::nullopt},
    };
    // Presence is compared first, because the expected text may be read only where a value exists.
    for (const Case& c : cases) {
        auto v = BigInteger::TryParse(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (v) {
            EXPECT_EQ(v->ToString(), *c.value) << c.text;
        }
    }
}

TEST(BigInteger, TableCellsDropAtSigns) {
    // The signs are removed before parsing, so a cell holding nothing else has no digits left and
    // gives no value, not zero.
    EXPECT_EQ(BigInteger::TryParseTableCell("1@000")->ToString(), "1000");
    EXPECT_EQ(BigInteger::TryParseTableCell("1@000@000")->ToString(), "1000000");
    EXPECT_FALSE(BigInteger::TryParseTableCell("@").has_value());
}

TEST(BigInteger, DivisionTruncatesTowardZeroAndFloatsTruncate) {
    // Quotient and remainder belong together: -3 * 2 + -1 = -7. Rounding down would give -4 and 1
    // instead.
    EXPECT_EQ((BigInteger(-7) / 2).ToString(), "-3");
    EXPECT_EQ((BigInteger(-7) % 2).ToString(), "-1");
    EXPECT_EQ((BigInteger(7) / -2).ToString(), "-3");
    EXPECT_EQ(BigInteger::FromFloat(118.75f).ToString(), "118");
    EXPECT_EQ(BigInteger::FromFloat(-2.9f).ToString(), "-2");
    EXPECT_EQ(BigInteger::FromFloat(std::nan("")).ToString(), "0");
}

TEST(BigInteger, ConvertsToTheNearestFloat) {
    // 2^60 + 2^36 + 1 lies just above the midpoint between two floats: nearest rounds up,
    // truncation would round down.
    BigInteger v = BigInteger::Pow(2, 60) + BigInteger::Pow(2, 36) + 1;
    EXPECT_EQ(v.ToFloat(), std::nextafter(static_cast<float>(1ull << 60), INFINITY));
    // 2^24 + 1 lies exactly halfway between two floats, and the tie goes to the even one below.
    EXPECT_EQ(BigInteger(16777217).ToFloat(), 16777216.0f);
    EXPECT_TRUE(std::isinf(BigInteger::Pow(10, 60).ToFloat()));
}

TEST(BigInteger, TextLengthAndAppendMatchToString) {
    // The pairs 9 and 10, 99999 and 100000 sit where the digit count changes; a minus sign counts
    // as one character.
    for (const char* t : {"0", "9", "10", "-10", "99999", "100000", "-1000000000000000000000"}) {
        BigInteger v = *BigInteger::TryParse(t);
        std::string s = "x";
        v.AppendTo(s);
        EXPECT_EQ(s, std::string("x") + t);
        EXPECT_EQ(v.TextLength(), std::string(t).size()) << t;
    }
}
