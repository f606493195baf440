// A paid gacha draw: `n` items of `category` for `rubies`, as the store and the result popup sell
// them. What was paid for is never lost: the items are credited to the inventory and counted in
// `garchaCount` first, then the rubies are taken, and the record is saved once with all of it (a
// crash after that save keeps both; one before it keeps neither).
//
// Refused, with nothing changed (rubies, items, counters, the save) and the player told:
//   fewer rubies than the price          "루비가 부족합니다."
//   a category without items to draw     "뽑을 수 있는 아이템이 없습니다."
#pragma once

#include <optional>
#include <string_view>
#include <vector>

struct ItemDB;

namespace gacha {

inline constexpr char NOT_ENOUGH_RUBY[] = "루비가 부족합니다.";
inline constexpr char NOTHING_TO_DRAW[] = "뽑을 수 있는 아이템이 없습니다.";

// The drawn rows in draw order, or nothing when refused (the notice is shown).
std::optional<std::vector<const ItemDB*>> DrawAndPay(std::string_view category, int n, int rubies);

}  // namespace gacha
