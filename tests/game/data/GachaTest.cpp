/*
 * Checks what item draws and loot lookups return against what they credit to the player's
 * inventory. The tests share the fixture's db and user, and compare stock counts or the whole
 * serialized save before and after a call. Weighted draws are verified by copying the state of the
 * shared random generator and replaying the same numbers through GetIndex and GetIndex2. The last
 * two tests replace the inventory, and one also the item table, to cover draws with no entry to
 * credit and categories with too few rows.
 */
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "game/GameFixture.h"

#include <gtest/gtest.h>

using engine::LogLevel;

namespace {

class Draws : public gametest::GameTest {
protected:
    // The -1 keeps an item without an inventory entry apart from one that is listed with a stock
    // of 0.
    int Stock(int id) { return user().GetInvenItem(id) ? user().GetInvenItem(id)->stockCount : -1; }
    int TotalStock() {
        int n = 0;
        for (const auto& item : user().userInfo().invenItemList) n += item->stockCount;
        return n;
    }
};

}  // namespace

TEST_F(Draws, LootIsTheFirstRowOfTheCategoryAndGradeCreditedOnce) {
    const ItemDB* row = db.RootingItem("armor", 3);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->itemIndex, 19);
    EXPECT_EQ(Stock(19), 1);
    EXPECT_TRUE(user().GetInvenItem(19)->isVisible);

    // Comparing the whole serialized save catches any side effect of a refused or uncredited
    // lookup, not just a changed stock.
    const std::string before = user().GetStringData();
    EXPECT_EQ(db.RootingItem("armor", 15), nullptr);   // no such grade: nothing credited
    EXPECT_EQ(db.RootingItem("Armor", 3), nullptr);
    // The top wing has no inventory entry: it is returned, and the inventory stays as it is.
    ASSERT_NE(db.RootingItem("wing", 14), nullptr);
    EXPECT_EQ(db.RootingItem("wing", 14)->itemIndex, 60);
    EXPECT_EQ(user().GetStringData(), before);
}

TEST_F(Draws, NoDrawsGiveNothing) {
    const std::string before = user().GetStringData();
    const auto state = engine::Random::state();
    EXPECT_TRUE(db.GetItems("sword", 0).empty());
    EXPECT_TRUE(db.GetItems("sword", -3).empty());
    EXPECT_EQ(user().GetStringData(), before);
    EXPECT_EQ(engine::Random::state(), state);   // not even a random number drawn
}

TEST_F(Draws, UpTo50ItemsDrawWithTheFirstWeightsFrom51TheSecond) {
    const auto swords = db.GetItemsCategory("sword");
    for (int n : {1, 11, 50, 51, 56}) {
        SCOPED_TRACE(n);
        engine::RandomGenerator replay;
        // The state must be copied before GetItems runs, because the draws advance the shared
        // generator. The replay then matches only if each item takes exactly one number from 0 to
        // 100, in order.
        replay.SetState(engine::Random::state());
        const int stockBefore = TotalStock();
        const auto drawn = db.GetItems("sword", n);
        ASSERT_EQ(drawn.size(), static_cast<size_t>(n));
        int told = 0;   // draws where the two weightings pick different rows
        for (int i = 0; i < n; ++i) {
            const float val = replay.Range(0.f, 100.f);
            const int first = db.GetIndex(val), second = db.GetIndex2(val);
            told += first != second;
            EXPECT_EQ(drawn[i], swords[n < 51 ? first : second]) << "draw " << i << " val " << val;
        }
        // A value such as 30 gives position 3 by GetIndex and 4 by GetIndex2, but a run of 1 or 11
        // draws may hold no such value, so the proof is asked only of the longer runs.
        if (n >= 50) {
            EXPECT_GT(told, 0);   // the sequence shows which weighting was used
        }
        EXPECT_EQ(TotalStock(), stockBefore + n);
    }
}

TEST_F(Draws, DrawsWithoutInventoryEntriesAreReturnedButCreditNothing) {
    ASSERT_TRUE(user().LoadDataFromString("{}"));
    const auto drawn = db.GetItems("accessory", 20);
    EXPECT_EQ(drawn.size(), 20u);
    for (const ItemDB* row : drawn) EXPECT_EQ(row->category, "accessory");
    EXPECT_TRUE(user().userInfo().invenItemList.empty());
}

TEST_F(Draws, AShortCategoryNeverReadsPastItsLastRow) {
    db.itemDB = R"([{"itemIndex":2,"category":"sword","grade":1},{"itemIndex":3,"category":"sword","grade":2},
                    {"itemIndex":4,"category":"sword","grade":3},{"itemIndex":17,"category":"armor","grade":1}])";
    ASSERT_TRUE(user().LoadDataFromString(
        R"({"invenItemList":[{"category":"sword","itemIndex":2},{"category":"sword","itemIndex":3},{"category":"sword","itemIndex":4}]})"));
    engine::LogCapture log;
    const auto drawn = db.GetItems("sword", 300);
    ASSERT_EQ(drawn.size(), 300u);
    int last = 0;
    for (const ItemDB* row : drawn) {
        // With three sword rows, position 1 is id 3, and positions 2 to 11 all end at id 4.
        ASSERT_TRUE(row->itemIndex >= 3 && row->itemIndex <= 4) << row->itemIndex;   // position 0 is never drawn
        last += row->itemIndex == 4;
    }
    EXPECT_GT(last, 250);   // every position from 2 up gives the last row
    EXPECT_EQ(Stock(3) + Stock(4), 300);
    // The shortage is logged once for the call, not once for each of the 300 draws.
    EXPECT_EQ(log.Count(LogLevel::Error, "has 3 rows, the gacha needs 12"), 1);

    EXPECT_EQ(db.GetItems("armor", 5).size(), 5u);       // one row: always that row
    EXPECT_TRUE(db.GetItems("wing", 5).empty());          // no rows: nothing to hand out
    EXPECT_EQ(log.Count(LogLevel::Error, "\"wing\" has no rows"), 1);
}
