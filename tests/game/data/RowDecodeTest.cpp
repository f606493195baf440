/*
 * Checks how the row types turn their text columns into loot rates, abilities and big numbers. The
 * tests fill the fields directly, without a data manager, and call the getters that parse them.
 * Malformed numbers read as zero and log an error rather than stopping the caller, so most tests
 * check the value and the error count together.
 */
#include "data/ArtifactItem.h"
#include "data/ItemDB.h"
#include "data/ItemUpgaredTable.h"
#include "data/MonsterDB.h"
#include "data/UpgradeDB.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

using engine::LogCapture;
using engine::LogLevel;

TEST(RowDecode, LootRatesSkipEmptyPiecesAndKeepTextOrder) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, float>> rates;
    };
    // An empty piece between, before or after semicolons is dropped without an error, so
    // "3:5;;4:2;" gives two rates, not four. Spaces around either number are accepted.
    const Case cases[] = {
        {"", {}},
        {"3:5", {{3, 5}}},
        {"3:5;;4:2;", {{3, 5}, {4, 2}}},
        {";2:0.5;1:30", {{2, 0.5f}, {1, 30}}},
        {" 2 : 12.5 ", {{2, 12.5f}}},
        {"5:1:99", {{5, 1}}},   // pieces after the second are ignored
    };
    for (const Case& c : cases) {
        MonsterDB m;
        m.rootableItems = c.text;
        // A fresh capture for each case keeps the errors of one text from being counted against
        // the next.
        LogCapture log;
        auto rates = m.GetRootableItemRates();
        ASSERT_EQ(rates.size(), c.rates.size()) << '"' << c.text << '"';
        for (size_t i = 0; i < rates.size(); ++i) {
            EXPECT_EQ(rates[i].grade, c.rates[i].first) << c.text;
            EXPECT_FLOAT_EQ(rates[i].rate, c.rates[i].second) << c.text;
        }
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << c.text;
    }
}

TEST(RowDecode, MalformedLootPieceLogsAndReadsAsZero) {
    LogCapture log;
    RootingRate noColon("7");
    EXPECT_EQ(noColon.grade, 7);
    EXPECT_EQ(noColon.rate, 0);
    RootingRate badGrade("x:5");
    EXPECT_EQ(badGrade.grade, 0);
    EXPECT_EQ(badGrade.rate, 5);
    // One error is for the missing rate of "7", the other for the grade "x". The half that parses
    // keeps its value.
    EXPECT_EQ(log.Count(LogLevel::Error, "rootableItems"), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"x\""));
}

TEST(RowDecode, AbilityNameIsTrimmedOnlyForTheLookup) {
    ItemDB item;
    item.ablity = " atk :12.5";
    // The raw name keeps its spaces, so code that compares abilityName directly would not match
    // "atk"; GetItemAbilityValue does.
    EXPECT_EQ(item.GetItemAbility().abilityName, " atk ");
    EXPECT_FLOAT_EQ(item.GetItemAbility().abilityValue, 12.5f);
    EXPECT_FLOAT_EQ(item.GetItemAbilityValue("atk"), 12.5f);
    // An absent ability reads as 0, which a caller cannot tell from an ability whose value is 0.
    EXPECT_EQ(item.GetItemAbilityValue("cri"), 0);
    EXPECT_EQ(item.GetItemAbilityValue("Atk"), 0);   // names are case-sensitive

    ArtifactItem pet;
    pet.ablity = "atk:300:ignored";
    EXPECT_EQ(pet.GetItemAbility().abilityName, "atk");
    EXPECT_FLOAT_EQ(pet.GetItemAbilityValue("atk"), 300);
    EXPECT_EQ(pet.GetItemAbilityValue("speed"), 0);
}

TEST(RowDecode, BigNumberColumnsDropAtSigns) {
    MonsterDB m;
    m.hp = "1@000";
    // Without the signs this is a 20-digit number, above the signed 64-bit limit of about 9.22 x
    // 10^18, so the column needs BigInteger.
    m.gold = "12@345@678@901@234@567@890";
    EXPECT_EQ(m.GetHP().ToString(), "1000");
    EXPECT_EQ(m.GetGold().ToString(), "12345678901234567890");

    UpgradeDB u{.lv = 1, .atk = "1@0", .atk_cost = "20", .cri = "150", .cri_cost = "3@0", .cri_rate = 10, .crirate_cost = "4"};
    EXPECT_EQ(u.GetAtkValue().ToString(), "10");
    EXPECT_EQ(u.GetAtkCost().ToString(), "20");
    EXPECT_EQ(u.GetCriValue().ToString(), "150");
    EXPECT_EQ(u.GetCriCost().ToString(), "30");
    EXPECT_EQ(u.GetCriRateCost().ToString(), "4");

    ItemDB item;
    item.upgradeCost = "1@234";
    EXPECT_EQ(item.GetUpgradeCost().ToString(), "1234");
    ItemUpgaredTable level;
    level.costMul = "1@55";
    EXPECT_EQ(level.GetCostMul().ToString(), "155");

    AtkUpgradeItem a{.lv = 1, .atk = "5@0", .cost = "7"};
    EXPECT_EQ(a.GetAttack().ToString(), "50");
    EXPECT_EQ(a.GetCost().ToString(), "7");
    EXPECT_EQ((CriUpgradeItem{.lv = 1, .cri = 1.5f, .cost = "8"}).GetCost().ToString(), "8");
    EXPECT_EQ((CriRateUpgradeItem{.lv = 1, .rate = 2, .cost = "9"}).GetCost().ToString(), "9");
}

TEST(RowDecode, MalformedBigNumberLogsFieldAndValueAndReadsAsZero) {
    // "@" fails because nothing is left once the sign is dropped. Fractions and inner spaces are
    // refused, although the pair numbers of the loot text do accept fractions.
    const char* bad[] = {"12x4", "", "@", "1.5", "1 000"};
    for (const char* text : bad) {
        MonsterDB m;
        m.hp = text;
        LogCapture log;
        EXPECT_TRUE(m.GetHP().IsZero()) << text;
        ASSERT_EQ(log.Count(LogLevel::Error), 1) << text;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "MonsterDB.hp")) << text;
        // The message quotes the column as written, with its @ signs, so the bad cell can be found
        // in the table.
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("\"") + text + "\"")) << text;
    }
}

TEST(RowDecode, PairNumbersUseTheStandardParses) {
    struct Case {
        const char* piece;
        int grade;
        float rate;
        int errors;
    };
    // Each half fails alone: "+-3:1" loses its grade but keeps rate 1, and "3:1,5" keeps grade 3
    // but loses its rate. An infinite rate and a grade too large for an int are errors too, not
    // clamped values.
    const Case cases[] = {
        {"+3:+2.5", 3, 2.5f, 0}, {"-1:0", -1, 0, 0},   {"3:1e1", 3, 10, 0},  {"+-3:1", 0, 1, 1},
        {"3:.5", 3, 0.5f, 0},    {"3:inf", 3, 0, 1},   {"3:1,5", 3, 0, 1},   {"9999999999:1", 0, 1, 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        RootingRate r(c.piece);
        EXPECT_EQ(r.grade, c.grade) << c.piece;
        EXPECT_FLOAT_EQ(r.rate, c.rate) << c.piece;
        EXPECT_EQ(log.Count(LogLevel::Error), c.errors) << c.piece;
    }
}
