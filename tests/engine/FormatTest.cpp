/*
 * Checks number formatting and tick arithmetic, mostly through tables that pair an input with the
 * exact text or count expected. The formatting tests run in a fixture that pins the invariant
 * culture, because the short forms read a shared current culture that some tests replace. Cultures
 * come from hand-built values, from locales generated during the test, or from environment
 * variables. The tick tests need no culture, but one of them replaces the shared clock and the
 * time zone and has to put both back before it ends.
 */
#include "engine/text/Format.h"

#include "TestSupport.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace engine;
using enginetest::EnvVar;
using enginetest::TempDir;

namespace {

// Pins the invariant culture for a test and restores the previous one afterwards.
class FormatTest : public ::testing::Test {
protected:
    // The old culture has to be saved before the pin replaces it. TearDown also runs after a
    // failed assertion or a skip, so a German culture set halfway through a test does not reach
    // the next one.
    void SetUp() override {
        saved_ = CurrentCulture();
        SetCulture(Culture::Invariant());
    }
    void TearDown() override { SetCulture(saved_); }

private:
    // Held by value, so the later SetCulture calls cannot change what TearDown puts back.
    Culture saved_;
};

// Built by hand, so tests that use it need no installed locale. The group sizes keep their
// default, which gives groups of three.
Culture German() {
    Culture c;
    c.name = "de";
    c.groupSeparator = ".";
    c.decimalSeparator = ",";
    return c;
}

const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST_F(FormatTest, N0OfWholeNumbers) {
    struct Case { long long value; const char* text; };
    // The two extremes matter most: LLONG_MIN has no positive counterpart in long long, so its
    // digits cannot be had by simply negating it. 999 and 1000 lie on both sides of the first
    // separator.
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {1500, "1,500"}, {-1234567, "-1,234,567"},
        {100000, "100,000"}, {LLONG_MAX, "9,223,372,036,854,775,807"}, {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) EXPECT_EQ(N0(c.value), c.text) << c.value;
    // These calls go through other integer types than the table does. With decimals asked for,
    // whole numbers are filled up with zeros.
    EXPECT_EQ(N0(2500), "2,500");
    EXPECT_EQ(N0(std::int64_t{-2500}), "-2,500");
    EXPECT_EQ(N0(size_t{1000000}), "1,000,000");
    EXPECT_EQ(N(std::int64_t{7}, 2), "7.00");
    EXPECT_EQ(N(1234LL, 2), "1,234.00");
}

TEST_F(FormatTest, NOfFloatsRoundsTheExactValueHalfAwayFromZero) {
    struct Case { double value; int decimals; const char* text; };
    // Ties are judged on the stored binary value. 0.125 is stored exactly, so it is a true tie and
    // becomes 0.13, while 1.005 is not. 999.995 shows that rounding comes before grouping: the
    // carry makes a fourth digit, which then needs a separator.
    const Case cases[] = {
        {2.5, 0, "3"}, {-2.5, 0, "-3"}, {3.5, 0, "4"}, {0.5, 0, "1"}, {1234.4999, 0, "1,234"},
        {123456789.5, 0, "123,456,790"}, {1e21, 0, "1,000,000,000,000,000,000,000"},
        {1234.5, 2, "1,234.50"}, {1.0, 2, "1.00"}, {0, 2, "0.00"}, {0.125, 2, "0.13"}, {-0.125, 2, "-0.13"},
        {1.005, 2, "1.00"},    // the double lies just below 1.005
        {0.005, 2, "0.01"},    // and this one just above 0.005
        {999.995, 2, "1,000.00"}, {1.0 / 3, 2, "0.33"}, {12345678.9, 2, "12,345,678.90"},
        {static_cast<double>(12.3f), 2, "12.30"}, {0.1 + 0.2, 15, "0.300000000000000"},
        // Values that round to zero carry no minus sign.
        {-0.4, 0, "0"}, {-0.001, 2, "0.00"}, {-0.0, 2, "0.00"}, {1e-300, 2, "0.00"},
        {std::nan(""), 2, "NaN"}, {kInf, 0, "∞"}, {-kInf, 2, "-∞"},
    };
    for (const Case& c : cases) EXPECT_EQ(N(c.value, c.decimals), c.text) << c.value << " N" << c.decimals;
    EXPECT_EQ(N0(1500.0), "1,500");
    EXPECT_EQ(N2(1.0f), "1.00");
}

TEST_F(FormatTest, CulturesDecideSeparatorsAndGroups) {
    Culture india = Culture::Invariant();
    // Sizes count from the right and the last one repeats: 123456789 splits into 789, then 56, 34
    // and 12.
    india.groupSizes = {3, 2};
    Culture headOnly = Culture::Invariant();
    // A 0 as the last size ends the grouping, so everything left of the first three digits stays
    // together: 1234,567.
    headOnly.groupSizes = {3, 0};
    Culture none = Culture::Invariant();
    // No sizes at all means no separators.
    none.groupSizes = {};
    Culture narrow = German();
    // This narrow no-break space takes three bytes in UTF-8, so a separator has to be handled as a
    // string and not as one char.
    narrow.groupSeparator = "\u202f";

    EXPECT_EQ(N(1234567.891, 2, German()), "1.234.567,89");
    EXPECT_EQ(N(-1500LL, 0, German()), "-1.500");
    EXPECT_EQ(N(1234567LL, 0, india), "12,34,567");
    EXPECT_EQ(N(123456789LL, 0, india), "12,34,56,789");
    EXPECT_EQ(N(1234567LL, 0, headOnly), "1234,567");
    EXPECT_EQ(N(1234567LL, 0, none), "1234567");
    EXPECT_EQ(N(1234567.5, 2, narrow), "1\u202f234\u202f567,50");

    // The culture set is the one the short forms use.
    SetCulture(German());
    EXPECT_EQ(N2(1234.5), "1.234,50");
    EXPECT_EQ(CurrentCulture().name, "de");
    // The point in a pattern stands for the culture's decimal separator; it is not copied as it
    // is.
    EXPECT_EQ(FormatCustom(5.5, "00.00"), "05,50");
    EXPECT_EQ(FormatGeneral(1.5f), "1,5");
}

TEST_F(FormatTest, DPadsWholeNumbers) {
    struct Case { long long value; int digits; const char* text; };
    // The digit count is a minimum and leaves out the sign: -7 with 2 becomes -07, and 123 is not
    // cut. No group separators are put in.
    const Case cases[] = {
        {7, 2, "07"}, {-7, 2, "-07"}, {0, 2, "00"}, {59, 2, "59"}, {123, 2, "123"}, {5, 4, "0005"},
        {12345, 0, "12345"}, {LLONG_MIN, 2, "-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(D(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(D2(4), "04");
}

TEST_F(FormatTest, CustomPatterns) {
    struct Case { double value; const char* pattern; const char* text; };
    // A # place shows a digit just when there is one, while 0 always fills its place: 0.5 gives .5
    // with #.## and 0.50 with #,##0.00. The percent sign multiplies by 100 first, so 0.256 becomes
    // 25.6 and then 26. Quoted text and a character after a backslash are copied. Unlike N, which
    // gives 1.00 for 1.005, this form gives 1.01.
    const Case cases[] = {
        {5.5, "00.00", "05.50"}, {123.456, "00.00", "123.46"}, {0, "00.00", "00.00"}, {-1.5, "00.00", "-01.50"},
        {1.005, "00.00", "01.01"},  // cut to 15 digits first, then rounded
        {29.999, "00.00", "30.00"}, {0.004, "00.00", "00.00"}, {-0.004, "00.00", "00.00"}, {100, "00.00", "100.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"}, {0.5, "#,##0.00", "0.50"}, {1.5, "0.##", "1.5"}, {1, "0.##", "1"},
        {0.5, "#.##", ".5"}, {0.256, "0%", "26%"}, {5, "0' sec'", "5 sec"}, {5, "\\#0", "#5"}, {12345, "0", "12345"},
        {0.5, "0", "1"}, {std::nan(""), "00.00", "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCustom(c.value, c.pattern), c.text) << c.value << " " << c.pattern;

    // A float is cut to 7 digits: the countdown's 7.25 s, a value just under 30, and one just above a half.
    struct FloatCase { float value; const char* text; };
    // The struct keeps the value a float so that the float form is called; as a double it would be
    // cut at 15 digits. 5.125 is stored exactly, so it is a true tie and goes up to 5.13.
    const FloatCase floats[] = {{7.25f, "07.25"}, {29.9999f, "30.00"}, {5.125f, "05.13"}, {0.01f, "00.01"}, {30.0f, "30.00"}};
    for (const FloatCase& c : floats) EXPECT_EQ(FormatCustom(c.value, "00.00"), c.text) << c.value;
}

TEST_F(FormatTest, GeneralFloatIsTheShortestRoundTrip) {
    struct Case { float value; const char* text; };
    // The text has just enough digits to read back as the same float: 123456789 is stored as
    // 123456792, and 123456790 is enough to find it again. The exponent form starts at 1E+09 and,
    // for small values, below 0.0001. Negative zero keeps its sign here, unlike in N.
    const Case cases[] = {
        {250.0f, "250"}, {1.5f, "1.5"}, {95.5f, "95.5"}, {100.0f, "100"}, {0.1f, "0.1"}, {1.0f / 3, "0.33333334"},
        {-2.5f, "-2.5"}, {0.0f, "0"}, {-0.0f, "-0"}, {16777216.0f, "16777216"}, {1e8f, "100000000"},
        {123456789.0f, "123456790"}, {1e9f, "1E+09"}, {1e20f, "1E+20"}, {1.5e20f, "1.5E+20"},
        {0.0001f, "0.0001"}, {0.00001f, "1E-05"}, {-0.000015f, "-1.5E-05"},
        {3.4028235e38f, "3.4028235E+38"}, {1.17549435e-38f, "1.1754944E-38"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"}, {std::numeric_limits<float>::infinity(), "∞"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.value;

    struct DoubleCase { double value; const char* text; };
    // A double switches to the exponent form later than a float, at 1E+15: the 15-digit number
    // above it is still written out.
    const DoubleCase doubles[] = {
        {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"}, {1e-5, "1E-05"}, {95.5, "95.5"}, {-1e100, "-1E+100"},
    };
    for (const DoubleCase& c : doubles) EXPECT_EQ(FormatGeneral(c.value), c.text) << c.value;
}

TEST_F(FormatTest, CulturesOfInstalledLocales) {
    // Builds the locales the test needs into its own folder; the C library looks there first.
    TempDir dir;
    const std::string out = dir.path().string();
    // The three localedef runs go to the background and share one wait, so they build side by side
    // and the shell returns once all have finished.
    const std::string command = "localedef -i de_DE -f UTF-8 " + out + "/de_DE.UTF-8 >/dev/null 2>&1 & "
                                "localedef -i fr_FR -f UTF-8 " + out + "/fr_FR.UTF-8 >/dev/null 2>&1 & "
                                "localedef -i en_IN -f UTF-8 " + out + "/en_IN.UTF-8 >/dev/null 2>&1 & wait";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef is not available";
    // Has to be set before the first lookup below, or the C library would search its usual folders
    // instead.
    EnvVar locpath("LOCPATH", out.c_str());
#if defined(__SANITIZE_ADDRESS__)
    // The C library keeps a copy of the LOCPATH search list for every locale it opens through it.
    __lsan::ScopedDisabler libcKeepsLocpath;
#endif
    // Past this check the German culture can be dereferenced directly. The French and Indian ones
    // have an ASSERT_TRUE of their own before use.
    if (!Culture::FromLocaleName("de_DE.UTF-8")) GTEST_SKIP() << "the locales could not be built";

    const Culture de = *Culture::FromLocaleName("de_DE.UTF-8");
    EXPECT_EQ(N(1234567.5, 2, de), "1.234.567,50");
    // Without a codeset, and spelt with a dash, the UTF-8 form is found.
    const auto fr = Culture::FromLocaleName("fr-FR");
    ASSERT_TRUE(fr);
    EXPECT_EQ(fr->groupSeparator, "\u202f");
    EXPECT_EQ(N(1500LL, 0, *fr), "1\u202f500");
    const auto in = Culture::FromLocaleName("en_IN");
    ASSERT_TRUE(in);
    EXPECT_EQ(N(1234567LL, 0, *in), "12,34,567");
    // A well-formed name without a locale behind it gives an empty result and no fallback culture.
    EXPECT_FALSE(Culture::FromLocaleName("xx_YY.UTF-8"));

    // The environment: LC_ALL wins over LC_NUMERIC, which wins over LANG.
    {
        // LC_ALL is passed as null because a value from the machine running the test would
        // override the other two. The decimal comma tells the German locale from the Indian one,
        // which uses a point.
        EnvVar all("LC_ALL", nullptr), numeric("LC_NUMERIC", "de_DE.UTF-8"), lang("LANG", "en_IN.UTF-8");
        EXPECT_EQ(Culture::FromEnvironment().decimalSeparator, ",");
    }
    {
        // "C" counts as a choice: it gives the invariant form and does not fall through to the
        // German LC_NUMERIC.
        EnvVar all("LC_ALL", "C"), numeric("LC_NUMERIC", "de_DE.UTF-8");
        EXPECT_EQ(N(1234.5, 2, Culture::FromEnvironment()), "1,234.50");
    }
    {
        EnvVar all("LC_ALL", nullptr), numeric("LC_NUMERIC", nullptr), lang("LANG", "en_IN.UTF-8");
        // The group sizes identify the Indian locale, since its separators are the same as the
        // invariant ones.
        EXPECT_EQ(Culture::FromEnvironment().groupSizes, (std::vector<int>{3, 2}));
    }
    EXPECT_TRUE(SetCulture("de_DE.UTF-8"));
    EXPECT_EQ(N0(-1500LL), "-1.500");
}

TEST_F(FormatTest, EnvironmentWithoutAUsableLocaleIsInvariant) {
    struct Case { const char* all; const char* numeric; const char* lang; bool warns; };
    // Unset, empty, C, POSIX and C.UTF-8 are ordinary ways to ask for no locale and stay quiet.
    // The last row names a real choice that cannot be met, so it alone warns.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false}, {"C", nullptr, nullptr, false}, {nullptr, "POSIX", nullptr, false},
        {nullptr, nullptr, "C.UTF-8", false}, {"", "", "", false}, {nullptr, nullptr, "xx_YY.UTF-8", true},
    };
    for (const Case& c : cases) {
        // Each row sets all three variables, so nothing from the surrounding environment decides
        // the result. The log capture is new for each row too, so a warning cannot be counted for
        // the next one.
        EnvVar all("LC_ALL", c.all), numeric("LC_NUMERIC", c.numeric), lang("LANG", c.lang);
        LogCapture capture;
        const Culture culture = Culture::FromEnvironment();
        EXPECT_EQ(culture.groupSeparator, ",");
        EXPECT_EQ(culture.decimalSeparator, ".");
        EXPECT_EQ(culture.groupSizes, std::vector<int>{3});
        EXPECT_EQ(capture.Contains(LogLevel::Warning, "not installed"), c.warns) << (c.lang ? c.lang : "-");
    }
    LogCapture capture;
    // A failed change leaves the current culture in place, here the invariant one pinned by the
    // fixture.
    EXPECT_FALSE(SetCulture("xx_YY.UTF-8"));
    EXPECT_EQ(CurrentCulture().name, "invariant");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "xx_YY"));
}

TEST(Ticks, ConvertUnixMillisBothWays) {
    struct Case { std::int64_t millis; std::int64_t ticks; };
    // A millisecond is 10,000 ticks and tick 0 is the start of year 1, so ticks are UnixEpoch +
    // millis * 10,000. The last millisecond of year 9999 begins 9,999 ticks before MaxValue.
    const Case cases[] = {
        {0, Ticks::UnixEpoch},
        {1'704'067'200'000, 638'396'640'000'000'000},  // 2024-01-01T00:00:00
        {-62'135'596'800'000, 0},                       // 0001-01-01T00:00:00
        {253'402'300'799'999, Ticks::MaxValue - 9'999},  // 9999-12-31T23:59:59.999
        {-1, Ticks::UnixEpoch - Ticks::PerMillisecond},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ticks::FromUnixMillis(c.millis), c.ticks) << c.millis;
        EXPECT_EQ(Ticks::ToUnixMillis(c.ticks), c.millis) << c.ticks;
    }
    // One tick before the epoch is -0.0001 ms. Plain integer division would cut that to 0 and put
    // it on the wrong side of the epoch.
    EXPECT_EQ(Ticks::ToUnixMillis(Ticks::UnixEpoch - 1), -1);  // rounds down
    // Multiplying these inputs by 10,000 would overflow, so the result is held at the ends of the
    // range, 0 and MaxValue.
    EXPECT_EQ(Ticks::FromUnixMillis(LLONG_MAX), Ticks::MaxValue);
    EXPECT_EQ(Ticks::FromUnixMillis(LLONG_MIN), 0);
}

TEST(Ticks, NowFollowsTheClockAndTheTimeZone) {
    using namespace std::chrono;
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::int64_t now = Ticks::UtcNow();
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(now, Ticks::FromUnixMillis(before));
    // The upper bound needs the extra millisecond because the count in after is cut to whole ones
    // while ticks are finer: a reading at 5.7 ms is above 5 but not above 6.
    EXPECT_LE(now, Ticks::FromUnixMillis(after + 1));

    const std::int64_t january = 638'396'640'000'000'000;                  // 2024-01-01T00:00:00Z
    // 2024 is a leap year, so January to June have 31 + 29 + 31 + 30 + 31 + 30 = 182 days.
    const std::int64_t july = january + 182 * Ticks::PerDay;               // 2024-07-01T00:00:00Z
    // The clock stands still from here on, so the comparisons below can be exact. It stays
    // installed after this block of checks unless it is reset, as done at the end.
    Ticks::SetClock([&] { return january; });
    {
        // POSIX zone strings count hours west of Greenwich as positive, so KST-9 is nine hours
        // ahead of UTC.
        EnvVar tz("TZ", "KST-9");
        EXPECT_EQ(Ticks::UtcNow(), january);
        EXPECT_EQ(Ticks::Now(), january + 9 * Ticks::PerHour);
        EXPECT_EQ(Ticks::LocalToUtc(Ticks::Now()), january);
    }
    {
        // One hour ahead of UTC, and two from the last Sunday of March to the last Sunday of
        // October. The offset therefore depends on the moment asked about, not just on the zone.
        EnvVar tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(Ticks::LocalOffset(january), Ticks::PerHour);
        EXPECT_EQ(Ticks::LocalOffset(july), 2 * Ticks::PerHour);
        // The extra 1234 ticks are less than a millisecond; they must come back unchanged although
        // the offset is worked out from calendar time.
        EXPECT_EQ(Ticks::LocalToUtc(Ticks::UtcToLocal(july) + 1234), july + 1234);
    }
    {
        EnvVar tz("TZ", "UTC0");
        EXPECT_EQ(Ticks::Now(), january);
    }
    // Null brings the system clock back, as the last check shows. tzset then makes the C library
    // read TZ again, now that the scoped zones are gone.
    Ticks::SetClock(nullptr);
    tzset();
    EXPECT_GE(Ticks::UtcNow(), Ticks::FromUnixMillis(after));
}

TEST(Ticks, SplitGivesTheComponentsOfASpan) {
    struct Case { std::int64_t ticks; Ticks::Span span; };
    // Parts smaller than a millisecond are dropped: one tick short of five hours gives
    // 4:59:59.999. In a negative span each part carries the sign, so -90 s is -1 minute and -30
    // seconds, not -2 minutes and 30.
    const Case cases[] = {
        {5 * Ticks::PerHour - 1, {0, 4, 59, 59, 999}},
        {Ticks::PerDay + 2 * Ticks::PerHour + 3 * Ticks::PerMinute + 4 * Ticks::PerSecond + 5 * Ticks::PerMillisecond, {1, 2, 3, 4, 5}},
        {59 * Ticks::PerMinute + 30 * Ticks::PerSecond, {0, 0, 59, 30, 0}},
        {-90 * Ticks::PerSecond, {0, 0, -1, -30, 0}},
        {0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Ticks::Span s = Ticks::Split(c.ticks);
        EXPECT_EQ(s.days, c.span.days) << c.ticks;
        EXPECT_EQ(s.hours, c.span.hours) << c.ticks;
        EXPECT_EQ(s.minutes, c.span.minutes) << c.ticks;
        EXPECT_EQ(s.seconds, c.span.seconds) << c.ticks;
        EXPECT_EQ(s.milliseconds, c.span.milliseconds) << c.ticks;
    }
}
