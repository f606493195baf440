// The check of the game's static data, run once when the game starts: it decodes every table (the
// five of GameDataBase, the mission table and the weapon list) and checks every rule the game
// relies on. The result is either OK or ONE message naming the table, the row and the field, e.g.
//   monsterDB row 12 (level 12): field "hp": "12x4" is not a whole number
// The game refuses to start with that message rather than run on broken data.
#pragma once

#include <string>
#include <string_view>

class GameDataBase;

// The raw texts of every table.
struct GameTableTexts {
    std::string_view monsterDB;
    std::string_view upgradeDB;
    std::string_view itemDB;
    std::string_view itemUpgaradeTable;
    std::string_view artifactDB;
    std::string_view missionDB;
    std::string_view weapons;   // the weapon list: {"myWeapons": [{name, weaponModel, scale, rotation}, ...]}
};

struct TableCheckResult {
    std::string message;   // empty when every table is sound
    bool ok() const { return message.empty(); }
};

// What the game needs of its tables.
namespace tablerules {
inline constexpr int MONSTER_LEVELS = 80;          // stages 1 to 80
inline constexpr int MAX_ABILITY_LEVEL = 2000;     // the record caps the three ability levels here
inline constexpr int MAX_ITEM_LEVEL = 100;         // item levels 0 to 100
inline constexpr int MAX_GRADE = 14;               // grade names 0 to 14
inline constexpr int MIN_LOOT_GRADE = 1, MAX_LOOT_GRADE = 10;
inline constexpr int GACHA_ROWS = 12;              // positions 0 to 11 of a gacha category
// The ids the new-player inventory is built from: 1 to 59 except 1, 16, 31 and 46.
constexpr bool HasInventoryEntry(int itemIndex) { return itemIndex >= 1 && itemIndex <= 59 && itemIndex % 15 != 1; }
}  // namespace tablerules

TableCheckResult CheckTables(const GameTableTexts& texts);
// The same, with the five texts of `db`.
TableCheckResult CheckTables(const GameDataBase& db, std::string_view missionDB, std::string_view weapons);
