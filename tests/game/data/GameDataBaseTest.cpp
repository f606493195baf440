/*
 * Pins down how the data manager turns table text into rows and how its lookups treat missing,
 * duplicate and out-of-range keys. A test assigns JSON text to the public table fields, and the
 * first lookup that needs a table decodes it, so the text has to be set before that lookup. Most
 * tests use the small tables of SmallDb, while the others fill a bare host themselves. LogCapture
 * objects count the errors, which separates a silent miss from a reported one.
 */
#include "game/GameFixture.h"
#include "data/GameDataBase.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::LogCapture;
using engine::LogLevel;

namespace {

// Two swords (grades 1 and 2), one armour, a wing; the sword id 9 is listed twice on purpose.
const char* const ITEMS = R"([
  {"itemIndex":2,"category":"sword","grade":1,"ablity":"atk:10"},
  {"itemIndex":3,"category":"sword","grade":2,"ablity":"atk:20"},
  {"itemIndex":17,"category":"armor","grade":1,"ablity":"cri:10"},
  {"itemIndex":9,"category":"Sword","grade":3},
  {"itemIndex":9,"category":"wing","grade":3}
])";

// The small tables above in the data manager of its own engine.
struct SmallDb : gametest::DbHost {
    SmallDb() {
        db.itemDB = ITEMS;
        // Level 2 appears twice with different hit points, so a lookup that returned the last
        // match would give 99 instead of 20.
        db.monsterDB = R"([{"level":1,"hp":"10"},{"level":2,"hp":"20"},{"level":2,"hp":"99"}])";
        db.upgradeDB = R"([{"lv":1,"atk":"100"},{"lv":2,"atk":"106"}])";
        // The gaps between levels 1, 5 and 9 are needed by the fallback test, which asks for
        // levels inside them.
        db.itemUpgaradeTable = R"([{"lv":0,"abilityMul":1},{"lv":1,"abilityMul":1.1},{"lv":5,"abilityMul":1.5},{"lv":9,"abilityMul":1.9}])";
        db.artifactDB = R"([{"itemIndex":1,"category":"wing","ablity":"speed:2"},{"itemIndex":5,"category":"pet","ablity":"atk:200"},
                            {"itemIndex":6,"category":"pet","ablity":"atk:300"}])";
    }
};

}  // namespace

TEST(GameDataBase, LookupsFindTheFirstMatchingRow) {
    SmallDb host;
    GameDataBase& db = host.db;
    LogCapture log;
    ASSERT_NE(db.GetMonsterAtStage(2), nullptr);
    EXPECT_EQ(db.GetMonsterAtStage(2)->hp, "20");
    EXPECT_EQ(db.GetMonsterAtStage(3), nullptr);
    EXPECT_EQ(db.GetUpgreadData(2)->atk, "106");
    EXPECT_EQ(db.GetUpgreadData(3), nullptr);
    EXPECT_EQ(db.GetItem(9)->category, "Sword");
    EXPECT_EQ(db.GetArtifact(5)->ablity, "atk:200");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The rows are shared: the same object on every lookup.
    EXPECT_EQ(db.GetItem(3), &db.itemDatas()[1]);
}

TEST(GameDataBase, ItemMissesLogOnlyForRealIds) {
    SmallDb host;
    GameDataBase& db = host.db;
    struct Case {
        int id;
        int errors;
    };
    // Only -1 is a silent "no item" id; 0 and -2 are reported like an unknown positive id.
    for (Case c : {Case{-1, 0}, Case{4, 1}, Case{0, 1}, Case{-2, 1}}) {
        LogCapture log;
        EXPECT_EQ(db.GetItem(c.id), nullptr) << c.id;
        EXPECT_EQ(db.GetNextGradeItem(c.id), nullptr) << c.id;
        EXPECT_EQ(db.GetArtifact(c.id), nullptr) << c.id;
        // Each of the three lookups logs its own error, so an unknown id gives 3 and -1 gives 0.
        EXPECT_EQ(log.Count(LogLevel::Error), 3 * c.errors) << c.id;
        if (c.errors) {
            EXPECT_EQ(log.Count(LogLevel::Error, "Not found ItemIndex'" + std::to_string(c.id) + "'"), 3);
        }
    }
}

TEST(GameDataBase, NextGradeStaysInTheCategory) {
    SmallDb host;
    GameDataBase& db = host.db;
    LogCapture log;
    EXPECT_EQ(db.GetNextGradeItem(2)->itemIndex, 3);
    EXPECT_EQ(db.GetNextGradeItem(3), nullptr);    // top sword: "Sword" of grade 3 is another category
    EXPECT_EQ(db.GetNextGradeItem(17), nullptr);   // top armour
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(GameDataBase, CategoriesAreExactAndInTableOrder) {
    SmallDb host;
    GameDataBase& db = host.db;
    auto swords = db.GetItemsCategory("sword");
    ASSERT_EQ(swords.size(), 2u);
    EXPECT_EQ(swords[0]->itemIndex, 2);
    EXPECT_EQ(swords[1]->itemIndex, 3);
    EXPECT_TRUE(db.GetItemsCategory("SWORD").empty());
    EXPECT_TRUE(db.GetItemsCategory("").empty());
    auto pets = db.GetArtifactCategory("pet");
    ASSERT_EQ(pets.size(), 2u);
    EXPECT_EQ(pets[1]->itemIndex, 6);
    EXPECT_TRUE(db.GetArtifactCategory("hat").empty());
}

TEST(GameDataBase, MissingItemLevelFallsBackToTheNearestRowWithAnError) {
    SmallDb host;
    GameDataBase& db = host.db;
    struct Case {
        int level;
        int expected;
        bool logs;
    };
    // The nearest row wins, and a tie goes to the lower level: 3 lies two away from both 1 and 5
    // and gives 1, while 8 is one away from 9 and three from 5 and gives 9. Levels beyond either
    // end take the end row.
    for (Case c : {Case{5, 5, false}, Case{3, 1, true}, Case{7, 5, true}, Case{8, 9, true}, Case{100, 9, true},
                   Case{-4, 0, true}}) {
        LogCapture log;
        const ItemUpgaredTable* row = db.GetUpgaredTable(c.level);
        ASSERT_NE(row, nullptr) << c.level;
        EXPECT_EQ(row->lv, c.expected) << c.level;
        EXPECT_EQ(log.Count(LogLevel::Error), c.logs ? 1 : 0) << c.level;
    }
    gametest::DbHost emptyHost;
    GameDataBase& empty = emptyHost.db;
    empty.itemUpgaradeTable = "[]";
    LogCapture log;
    // With no row to fall back to, the result is null, so callers can rely on a row only when the
    // table has one.
    EXPECT_EQ(empty.GetUpgaredTable(1), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(GameDataBase, UndecodableTableIsEmptyAndTriedAgainUntilItDecodes) {
    gametest::DbHost host;
    GameDataBase& db = host.db;
    // Row 1 is valid, but the text in the level field of row 2 makes the whole table empty: rows
    // are not kept one by one.
    db.monsterDB = R"([{"level":1,"hp":"10"},{"level":"2"}])";
    {
        LogCapture log;
        EXPECT_TRUE(db.monsterData().empty());
        EXPECT_EQ(db.GetMonsterAtStage(1), nullptr);
        // Two errors, because monsterData and GetMonsterAtStage each try to decode the text again;
        // a failed attempt is not remembered.
        EXPECT_EQ(log.Count(LogLevel::Error, "monsterDB row 2: field \"level\""), 2);
    }
    db.monsterDB = R"([{"level":1,"hp":"10"}])";
    ASSERT_NE(db.GetMonsterAtStage(1), nullptr);
    // Once decoded, the table is kept: a later text change has no effect.
    db.monsterDB = "[]";
    EXPECT_EQ(db.monsterData().size(), 1u);
}

// A reloaded scene brings a new data manager: the same text is not decoded again, another text is.
TEST(GameDataBase, ANewDataManagerSharesTheRowsOfTheSameTextOnly) {
    const std::string text = R"([{"lv":1,"atk":"100"},{"lv":2,"atk":"106"}])";
    const UpgradeDB* first = nullptr;
    {
        // This host is destroyed before the next one is made, so the equal pointer below requires
        // rows that outlive the data manager that decoded them.
        gametest::DbHost host;
        host.db.upgradeDB = text;
        first = host.db.GetUpgreadData(2);
        ASSERT_NE(first, nullptr);
    }
    gametest::DbHost again;
    again.db.upgradeDB = text;
    EXPECT_EQ(again.db.GetUpgreadData(2), first);
    gametest::DbHost other;
    other.db.upgradeDB = R"([{"lv":1,"atk":"100"},{"lv":2,"atk":"999"}])";
    ASSERT_NE(other.db.GetUpgreadData(2), nullptr);
    EXPECT_EQ(other.db.GetUpgreadData(2)->atk, "999");
    // Decoding a different text must leave the rows of the earlier text untouched, since another
    // manager still points to them.
    EXPECT_EQ(again.db.GetUpgreadData(2)->atk, "106");
}

TEST(GameDataBase, GachaPositionsFollowTheWeights) {
    gametest::DbHost host;
    GameDataBase& db = host.db;
    // The next float after 0.01 shows that the bound is inclusive: 0.01 itself still gives
    // position 11, and the smallest step above it gives 10.
    const float justAbove = std::nextafter(0.01f, 1.0f);
    struct Case {
        float val;
        int index, index2;
    };
    // Low values give the high positions. Only 30 separates the two weightings here, with 3
    // against 4. Values outside 0 to 100 take the nearest end, so -5 gives 11 and 150 gives 1, and
    // no case gives position 0.
    const Case cases[] = {
        {0.0f, 11, 11}, {0.01f, 11, 11}, {justAbove, 10, 10}, {0.03f, 10, 10}, {0.1f, 9, 9},
        {3.0f, 6, 6},   {12.0f, 4, 4},   {30.0f, 3, 4},       {40.0f, 3, 3},   {70.0f, 2, 2},
        {84.99f, 2, 2}, {90.0f, 1, 1},   {100.0f, 1, 1},      {-5.0f, 11, 11}, {150.0f, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db.GetIndex(c.val), c.index) << c.val;
        EXPECT_EQ(db.GetIndex2(c.val), c.index2) << c.val;
    }
}
