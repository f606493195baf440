/*
 * Checks a read-only view over a std::map: reads go through to the map the test owns, and each
 * write call throws and leaves that map as it was. One map serves the whole test, so the entry the
 * owner adds halfway counts in the final comparison.
 */
#include "core/ReadOnlyDictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using BuffView = ReadOnlyDictionary<std::string, int>;

TEST(ReadOnlyDictionary, ReadsThroughAndRefusesEveryWrite) {
    std::map<std::string, int> buffs{{"Atk", 10}, {"Gold", 20}};
    BuffView view(buffs);

    EXPECT_TRUE(view.IsReadOnly());
    EXPECT_EQ(view.Count(), 2u);
    EXPECT_TRUE(view.ContainsKey("Atk"));
    EXPECT_FALSE(view.ContainsKey("Speed"));
    int value = 0;
    EXPECT_TRUE(view.TryGetValue("Gold", value));
    EXPECT_EQ(value, 20);
    EXPECT_FALSE(view.TryGetValue("Speed", value));
    EXPECT_EQ(view["Atk"], 10);
    EXPECT_THROW(view.at("Speed"), std::out_of_range);
    EXPECT_EQ(view.Keys(), (std::vector<std::string>{"Atk", "Gold"}));
    EXPECT_EQ(view.Values(), (std::vector<int>{10, 20}));
    EXPECT_TRUE(view.Contains({"Atk", 10}));
    EXPECT_FALSE(view.Contains({"Atk", 11}));
    // Three slots for two entries: a copy from index 1 fills slots 1 and 2 in key order, while a
    // copy from index 2 would need a slot 3 and throws.
    std::vector<std::pair<std::string, int>> copy(3);
    view.CopyTo(copy, 1);
    EXPECT_EQ(copy[1], (std::pair<std::string, int>{"Atk", 10}));
    EXPECT_EQ(copy[2], (std::pair<std::string, int>{"Gold", 20}));
    EXPECT_THROW(view.CopyTo(copy, 2), std::out_of_range);
    int sum = 0;
    for (const auto& [key, v] : view) sum += v;
    EXPECT_EQ(sum, 30);

    // The owner's changes show through the view.
    buffs["Speed"] = 5;
    EXPECT_EQ(view.Count(), 3u);

    const std::function<void()> writes[] = {
        [&] { view.Add("Fever", 1); },
        [&] { view.Add(BuffView::KeyValuePair("Fever", 1)); },
        [&] { view.Remove("Atk"); },
        [&] { view.Remove(BuffView::KeyValuePair("Atk", 10)); },
        [&] { view.Set("Atk", 99); },
        [&] { view.Clear(); },
    };
    for (const auto& write : writes) {
        try {
            write();
            // Reached only when the write returned without throwing. The failure is not fatal, so
            // the remaining writes are still tried.
            ADD_FAILURE() << "a write went through";
        } catch (const NotSupportedException& e) {
            EXPECT_STREQ(e.what(), "This dictionary is read-only");
        }
    }
    EXPECT_EQ(buffs, (std::map<std::string, int>{{"Atk", 10}, {"Gold", 20}, {"Speed", 5}}));
    EXPECT_STREQ(BuffView::ReadOnlyException().what(), "This dictionary is read-only");
}
