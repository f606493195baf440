/*
 * Checks how JSON text becomes typed rows and how rows become text again. Parsing returns either
 * rows or an error, so the tests look at ok() or error before indexing rows. The reading tests
 * cover defaults, exact error messages and syntax failures, and the writing tests compare the
 * output literally and read it back. The last test sets the hand-written string quoting against
 * nlohmann's dump, over fixed edge cases and then pseudo-random bytes.
 */
#include "data/ItemDB.h"
#include "data/ItemUpgaredTable.h"
#include "data/MonsterDB.h"
#include "records/MissionInfo.h"
#include "records/RankRecord.h"
#include "records/TableJson.h"

#include <gtest/gtest.h>

#include <random>

TEST(TableJson, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    // No options are passed, so the unknown "colour" is skipped; under strictKeys an unknown key
    // is an error instead.
    auto t = Parsing<ItemDB>(R"([{"itemIndex":7,"grade":3,"colour":"red","displayAble":true}])", "itemDB");
    ASSERT_TRUE(t.ok()) << t.error;
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].itemIndex, 7);
    EXPECT_EQ(t.rows[0].grade, 3);
    EXPECT_TRUE(t.rows[0].displayAble);
    EXPECT_EQ(t.rows[0].category, "");
    EXPECT_EQ(t.rows[0].modelIndex, 0);
}

TEST(TableJson, ErrorsNameTableRowAndField) {
    // Each error is compared whole, so any rewording of a message has to be repeated here.
    struct Case {
        const char* text;
        TableReadOptions options;
        const char* error;
    };
    // Rows count from 1, and the "(lv N)" part appears only once lv itself has been read: 2.5 and
    // 4000000000 fail in lv, so their messages carry the row number alone. 4000000000 is a whole
    // number but lies above the int maximum of 2147483647. 1e300 is a valid JSON double, so it
    // gets past the parser and is refused at the field.
    const Case cases[] = {
        {R"([{"lv":0},{"lv":1,"abilityMul":"1.5"}])", {}, R"(itemUpgaradeTable row 2 (lv 1): field "abilityMul": expected a number, found "1.5")"},
        {R"([{"lv":2.5}])", {}, R"(itemUpgaradeTable row 1: field "lv": expected a whole number, found 2.5)"},
        {R"([{"lv":3,"costMul":100}])", {}, R"(itemUpgaradeTable row 1 (lv 3): field "costMul": expected a text, found 100)"},
        {R"([{"lv":4000000000}])", {}, R"(itemUpgaradeTable row 1: field "lv": expected a whole number within the int range, found 4000000000)"},
        {R"([{"lv":1,"abilityMul":1e300}])", {}, R"(itemUpgaradeTable row 1 (lv 1): field "abilityMul": the number 1e+300 is out of range)"},
        {R"([{"lv":0}, 7])", {}, "itemUpgaradeTable row 2: expected a JSON object"},
        {R"({"lv":0})", {}, "itemUpgaradeTable: expected a JSON array of rows"},
        {R"([{"lv":1,"abilityMul":1,"costMul":"100","succssRate":100,"succesRate":5}])", {.strictKeys = true},
         R"(itemUpgaradeTable row 1 (lv 1): unknown field "succesRate")"},
        {R"([{"lv":1,"abilityMul":1,"costMul":"100"}])", {.strictKeys = true},
         R"(itemUpgaradeTable row 1 (lv 1): field "succssRate" is missing)"},
    };
    for (const Case& c : cases) {
        auto t = Parsing<ItemUpgaredTable>(c.text, "itemUpgaradeTable", c.options);
        EXPECT_EQ(t.error, c.error) << c.text;
        // One bad row discards the whole table: in the first case the good row {"lv":0} is dropped
        // too.
        EXPECT_TRUE(t.rows.empty()) << c.text;
    }
}

TEST(TableJson, SyntaxErrorsGiveThePosition) {
    auto t = Parsing<MonsterDB>("[\n  {\"level\":1,\"hp\":12x4}\n]", "monsterDB");
    ASSERT_FALSE(t.ok());
    EXPECT_TRUE(t.error.starts_with("monsterDB: not valid JSON (")) << t.error;
    EXPECT_NE(t.error.find("line 2"), std::string::npos) << t.error;
    // Empty text is an error, not a table with zero rows.
    EXPECT_EQ(Parsing<MonsterDB>("", "monsterDB").ok(), false);
    // A number past the double range is a refusal with a message, not an exception.
    auto huge = Parsing<MonsterDB>(R"([{"level":1,"monsterScale":1e999}])", "monsterDB");
    EXPECT_TRUE(huge.error.starts_with("monsterDB: not readable JSON (number overflow")) << huge.error;
}

TEST(TableJson, WritesKeysInFieldOrderAndReadsBackTheSameRows) {
    // The quotes in monsterModel force escaping, and 1.05f has no exact binary form, so the writer
    // has to print 1.05 and not the longer digits of the stored value.
    MonsterDB m{.level = 3, .hp = "1@000", .gold = "7", .monsterModel = "Monsters/\"Bat\"", .monsterScale = 1.05f,
                .rootableItems = "1:22"};
    const std::string line = WriteRow(m);
    EXPECT_EQ(line,
              R"({"level":3,"hp":"1@000","gold":"7","monsterModel":"Monsters/\"Bat\"","monsterScale":1.05,"rootableItems":"1:22"})");
    auto back = Parsing<MonsterDB>(WriteTable(std::vector<MonsterDB>{m, m}), "monsterDB");
    ASSERT_TRUE(back.ok()) << back.error;
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[1].monsterModel, m.monsterModel);
    EXPECT_EQ(back.rows[1].monsterScale, m.monsterScale);
    // Exact equality is intended: the printed text must parse back to the identical float, for
    // large and negative values as well.
    for (float f : {0.1f, 10.05f, 1e20f, -0.5f, 3.0f}) {
        EXPECT_EQ(std::stof(tablejson::FormatFloat(f)), f) << tablejson::FormatFloat(f);
    }
    // A whole value is written without a decimal point.
    EXPECT_EQ(tablejson::FormatFloat(3.0f), "3");
}

TEST(TableJson, MissionsReadAndWriteInTheirKeyOrder) {
    std::vector<MissionInfo> missions{{"killMonster", "몬스터 처치", 10, 2, 100, 200}, {"garcha", "아이템 뽑기", 25, 0, 100, 11}};
    const std::string text = MissionInfo::ListToJson(missions);
    EXPECT_EQ(text,
              R"([{"id":"killMonster","title":"몬스터 처치","reward":10,"lv":2,"maxlv":100,"requestValue":200},)"
              R"({"id":"garcha","title":"아이템 뽑기","reward":25,"lv":0,"maxlv":100,"requestValue":11}])");
    std::vector<MissionInfo> back;
    ASSERT_TRUE(MissionInfo::ListFromJson(text, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].title, "몬스터 처치");
    EXPECT_EQ(back[0].lv, 2);
    EXPECT_EQ(back[1].requestValue, 11);
    // Keys are matched by name, whatever their order in the text.
    ASSERT_TRUE(MissionInfo::ListFromJson(R"([{"lv":4,"id":"rebirth"}])", back));
    EXPECT_EQ(back[0].id, "rebirth");
    EXPECT_EQ(back[0].lv, 4);
    std::string error;
    // kept starts with one row, because the previous read replaced the two earlier missions in
    // back and did not append to them. "null" is valid JSON but no list; the read fails, fills
    // error and leaves the row count at 1.
    std::vector<MissionInfo> kept = back;
    EXPECT_FALSE(MissionInfo::ListFromJson("null", kept, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kept.size(), 1u);
}

TEST(TableJson, TheRankEntryIsWrittenAsTheServerReadsIt) {
    // "rank/<userID>": the ranking orders by these children, by these names.
    EXPECT_EQ(WriteRow(RankRecord{.score = 333, .rebirth = 2}), R"({"score":333,"rebirth":2})");
    // Keys in reverse order, a negative score and an unknown "name" are all accepted under the
    // default options.
    auto read = Parsing<RankRecord>(R"([{"rebirth":1,"score":-5,"name":"x"}])", "rank");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.rows[0].score, -5);
    EXPECT_EQ(read.rows[0].rebirth, 1);
}

// Texts are written without the JSON library, so every byte of the result is compared with its
// dump: all ASCII, Korean, four-byte characters, and bytes that are not UTF-8 at all (which the
// library replaces with U+FFFD).
TEST(TableJson, TextsAreQuotedExactlyAsTheJsonLibraryQuotesThem) {
    auto library = [](const std::string& text) {
        return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    std::vector<std::string> texts = {"", "검객", "a\"b\\c/d", "\x7f", "😀 end", "\xed\x9f\xbf", "\xf4\x8f\xbf\xbf",
                                      // not UTF-8: a lone continuation, overlong forms, a surrogate,
                                      // past U+10FFFF, cut short at the end
                                      "a\x80z", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "검\xea\xb0"};
    // The count-and-char constructor keeps byte 0 as a real character, so c = 0 gives a three-byte
    // text. The angle brackets show that the neighbours of an escaped character survive.
    for (int c = 0; c < 128; ++c) texts.push_back("<" + std::string(1, static_cast<char>(c)) + ">");
    // The fixed seed yields the same texts on every run, so a failure can be reproduced.
    std::mt19937 rng(3);
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 11, so sequences are often cut short by the end of the text.
        std::string text(rng() % 12, '\0');
        // Mostly bytes near the UTF-8 boundaries, so that well- and ill-formed sequences both come up.
        static constexpr unsigned char pool[] = {0x00, 0x0a, 0x1f, 0x22, 0x41, 0x5c, 0x7f, 0x80, 0x9f, 0xa0, 0xbf,
                                                 0xc1, 0xc2, 0xdf, 0xe0, 0xea, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
        for (char& b : text) b = static_cast<char>(pool[rng() % sizeof pool]);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // ASSERT stops at the first mismatch instead of reporting thousands, and PrintToString
        // makes unprintable bytes visible in the message.
        ASSERT_EQ(tablejson::Quote(text), library(text)) << testing::PrintToString(text);
        // The leading "x" proves that AppendQuoted adds to the string and keeps what was already
        // there.
        std::string appended = "x";
        tablejson::AppendQuoted(appended, text);
        ASSERT_EQ(appended, "x" + library(text));
    }
}
