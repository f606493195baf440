/*
 * Checks that the shipped game tables pass CheckTables and that a deliberately damaged table is
 * reported with the right message. Texts holds the shipped tables as editable strings; a case
 * damages them, mostly by parsing one with Edit, finding a row with Row or EraseRow and writing
 * the JSON back, and View then hands all seven to CheckTables. The damage cases build on the
 * shipped tables passing: a fault already in them could be reported in place of the one a case
 * plants. Each case loads its own Texts, so no damage carries over to the next.
 */
#include "game/GameFixture.h"
#include "data/TableCheck.h"

#include "ShippedTables.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

using Json = nlohmann::ordered_json;

// Owns a private, editable copy of every text the check reads. Creating a new Texts calls the
// loaders again, which is how a case gets back to undamaged tables.
struct Texts {
    std::string monster = testdata::Table("monsterDB");
    std::string upgrade = testdata::Table("upgradeDB");
    std::string item = testdata::Table("itemDB");
    // This spelling is also the table name in the expected messages below, so the two have to
    // change together.
    std::string itemLevel = testdata::Table("itemUpgaradeTable");
    std::string artifact = testdata::Table("artifactDB");
    std::string mission = testdata::Table("missionDB");
    // The weapon list is fetched by its path with Asset, not by table name with Table. The
    // messages call it "weapons" and count its entries from 0.
    std::string weapons = testdata::Asset("config/weapons.json");

    // The seven strings are matched by position. They all have the same type, so swapping two
    // would still compile and would have one table checked by another's rules.
    GameTableTexts View() const { return {monster, upgrade, item, itemLevel, artifact, mission, weapons}; }
};

// Applies `f` to the parsed text and writes it back.
void Edit(std::string& text, const std::function<void(Json&)>& f) {
    // A text that is not JSON makes parse throw, so Edit suits only damage within a well-formed
    // table. The cases that need broken or wholly replaced text assign the string directly.
    Json j = Json::parse(text);
    f(j);
    // ordered_json keeps the members in the order they were read, and dump leaves non-ASCII
    // characters as UTF-8, so the Korean weapon names come through unchanged for the messages that
    // quote them. Only the whitespace is lost.
    text = j.dump();
}

// The row whose `key` field equals `value`.
Json& Row(Json& table, const char* key, int value) {
    // Returns a reference into `table`, so assigning through it edits the table itself. The first
    // match wins, which matters once a case has made two ids equal.
    for (Json& row : table) {
        // On a mutable object, operator[] adds a null member when the key is absent. `key` must
        // therefore be a field that the rows have, or the search itself would alter the table. The
        // comparison is with a number: a text "12" does not match 12.
        if (row[key] == value) return row;
    }
    // Throwing ends the test with a failure, so a case cannot go on without the row it was meant
    // to damage.
    throw std::runtime_error("fixture row missing");
}

// Removes the first matching row and, unlike Row, does nothing when there is none. The table then
// stays valid and the case fails at the ok() assertion.
void EraseRow(Json& table, const char* key, int value) {
    for (auto it = table.begin(); it != table.end(); ++it) {
        if ((*it)[key] == value) {
            // Erasing from the array invalidates `it`, so the loop must not advance after this.
            // The rows behind it move up one place.
            table.erase(it);
            return;
        }
    }
}

}  // namespace

// Runs both forms of the check on the undamaged data: the one that takes texts, and the one that
// takes a loaded database.
TEST(TableCheck, ShippedTablesPass) {
    Texts t;
    TableCheckResult r = CheckTables(t.View());
    EXPECT_TRUE(r.ok()) << r.message;

    // The host owns the database that `db` refers to, so it has to live until the check is done.
    // LoadShipped must run first to fill the tables; the missions and the weapon list are still
    // passed as text.
    gametest::DbHost host;
    GameDataBase& db = host.db;
    testdata::LoadShipped(db);
    EXPECT_TRUE(CheckTables(db, t.mission, t.weapons).ok());
}

// Plants one damage per case and compares the message. Row numbers count from 1 by position, while
// the parentheses show the row's own id: lv 7 of the item levels, which start at lv 0, is row 8. A
// damage may break two rules, and the message then fixes which one is reported: changing level 9
// to 8 also leaves level 9 absent, yet the duplicate is what must be named.
TEST(TableCheck, EachBrokenRuleIsNamedWithTableRowAndField) {
    struct Case {
        std::function<void(Texts&)> breakIt;
        // In the raw strings the last ")" closes the literal and is not part of the message, so
        // R"(...percent...)" does end with three dots and is compared as a start only.
        std::string expected;   // the whole message, or its start when it ends with "..."
    };
    // The first case's text is 12 characters long, so the parser runs out of input at column 13.
    // The rates "1:60;2:50" add up to 60 + 50 = 110, over the limit of 100 percent.
    const Case cases[] = {
        // Decoding.
        {[](Texts& t) { t.monster = "[{\"level\":1,"; }, "monsterDB: not valid JSON (parse error at line 1, column 13..."},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 12)["hp"] = 12; }); },
         R"(monsterDB row 12 (level 12): field "hp": expected a text, found 12)"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 3)["hpp"] = "5"; }); },
         R"(monsterDB row 3 (level 3): unknown field "hpp")"},
        {[](Texts& t) { Edit(t.itemLevel, [](Json& j) { Row(j, "lv", 7).erase("costMul"); }); },
         R"(itemUpgaradeTable row 8 (lv 7): field "costMul" is missing)"},
        // Monsters.
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 12)["hp"] = "12x4"; }); },
         R"(monsterDB row 12 (level 12): field "hp": "12x4" is not a whole number)"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 5)["hp"] = "0"; }); },
         R"(monsterDB row 5 (level 5): field "hp": "0" must be greater than 0)"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { EraseRow(j, "level", 37); }); },
         "monsterDB: no row for level 37 (level 1 to 80 must all be present)"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 9)["level"] = 8; }); },
         R"(monsterDB row 9 (level 8): field "level": 8 is already the level of row 8)"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 1)["rootableItems"] = "1:30;;2-5;"; }); },
         R"(monsterDB row 1 (level 1): field "rootableItems": piece "2-5" has no ":")"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 2)["rootableItems"] = "1:x"; }); },
         R"(monsterDB row 2 (level 2): field "rootableItems": the rate of piece "1:x" is not a number)"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 2)["rootableItems"] = "15:1"; }); },
         R"(monsterDB row 2 (level 2): field "rootableItems": the grade of piece "15:1" is outside 0 to 14)"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 2)["rootableItems"] = "1:101"; }); },
         R"(monsterDB row 2 (level 2): field "rootableItems": the rate of piece "1:101" is outside 0 to 100)"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 4)["rootableItems"] = "1:60;2:50"; }); },
         R"(monsterDB row 4 (level 4): field "rootableItems": the rates add up to 110 percent...)"},
        {[](Texts& t) { Edit(t.monster, [](Json& j) { Row(j, "level", 4)["monsterScale"] = 0; }); },
         R"(monsterDB row 4 (level 4): field "monsterScale": must be greater than 0)"},
        // Upgrades.
        {[](Texts& t) { Edit(t.upgrade, [](Json& j) { EraseRow(j, "lv", 2000); }); },
         "upgradeDB: no row for lv 2000 (lv 1 to 2000 must all be present)"},
        {[](Texts& t) { Edit(t.upgrade, [](Json& j) { Row(j, "lv", 2000)["cri_cost"] = "5"; }); },
         R"(upgradeDB row 2000 (lv 2000): field "cri_cost": "5" must be 0 at the highest level 2000...)"},
        {[](Texts& t) { Edit(t.upgrade, [](Json& j) { Row(j, "lv", 30)["crirate_cost"] = "1@x"; }); },
         R"(upgradeDB row 30 (lv 30): field "crirate_cost": "1@x" is not a whole number)"},
        {[](Texts& t) { Edit(t.upgrade, [](Json& j) { Row(j, "lv", 31)["cri_rate"] = 100.5; }); },
         R"(upgradeDB row 31 (lv 31): field "cri_rate": 100.5 is outside 0 to 100)"},
        // Items.
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 5)["grade"] = 15; }); },
         R"(itemDB row 5 (itemIndex 5): field "grade": 15 is outside 0 to 14)"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 18)["ablity"] = "cri10"; }); },
         R"(itemDB row 18 (itemIndex 18): field "ablity": "cri10" has no ":")"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 18)["ablity"] = "crit:10"; }); },
         R"(itemDB row 18 (itemIndex 18): field "ablity": the ability "crit" is none of...)"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 18)["ablity"] = "cri:ten"; }); },
         R"(itemDB row 18 (itemIndex 18): field "ablity": the value of "cri:ten" is not a number)"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 3)["itemIndex"] = 2; }); },
         R"(itemDB row 3 (itemIndex 2): field "itemIndex": 2 is already the id of row 2)"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 1)["itemIndex"] = -1; }); },
         R"(itemDB row 1 (itemIndex -1): field "itemIndex": -1 stands for an empty slot)"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { EraseRow(j, "itemIndex", 20); }); },
         "itemDB: no row for itemIndex 20 (the new-player inventory holds ids 2 to 59 except 16, 31 and 46)"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 33)["category"] = "ring"; }); },
         R"(itemDB row 33 (itemIndex 33): field "category": "ring" is none of...)"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 9)["modelIndex"] = 15; }); },
         R"(itemDB row 9 (itemIndex 9): field "modelIndex": 15 is outside the weapon list (0 to 14))"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 23)["grade"] = 0; }); },
         R"(itemDB: category "armor" has no row of grade 7 (monsters drop grades 1 to 10 of it))"},
        {[](Texts& t) {
             Edit(t.item, [](Json& j) {
                 // Recategorizing these four takes the wings from 15 rows to 11, one below the 12
                 // the gacha needs; moving only three would leave exactly 12. The rows are not
                 // erased because ids 57 to 59 belong to the new-player inventory, so their
                 // absence would break another rule.
                 for (int id : {57, 58, 59, 60}) Row(j, "itemIndex", id)["category"] = "sword";
             });
         },
         R"(itemDB: category "wing" has 11 rows, the gacha needs at least 12)"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 40)["upgradeCost"] = "-5"; }); },
         R"(itemDB row 40 (itemIndex 40): field "upgradeCost": "-5" is negative)"},
        // Item levels.
        {[](Texts& t) { Edit(t.itemLevel, [](Json& j) { EraseRow(j, "lv", 0); }); },
         "itemUpgaradeTable: no row for lv 0 (lv 0 to 100 must all be present)"},
        {[](Texts& t) { Edit(t.itemLevel, [](Json& j) { Row(j, "lv", 50)["succssRate"] = 101; }); },
         R"(itemUpgaradeTable row 51 (lv 50): field "succssRate": 101 is outside 0 to 100)"},
        {[](Texts& t) { Edit(t.itemLevel, [](Json& j) { Row(j, "lv", 50)["costMul"] = "many"; }); },
         R"(itemUpgaradeTable row 51 (lv 50): field "costMul": "many" is not a whole number)"},
        // Artifacts.
        {[](Texts& t) { Edit(t.artifact, [](Json& j) { Row(j, "itemIndex", 2)["category"] = "hat"; }); },
         R"(artifactDB row 2 (itemIndex 2): field "category": "hat" is neither "wing" nor "pet")"},
        {[](Texts& t) { Edit(t.artifact, [](Json& j) { Row(j, "itemIndex", 6)["ablity"] = "atk"; }); },
         R"(artifactDB row 6 (itemIndex 6): field "ablity": "atk" has no ":")"},
        {[](Texts& t) { Edit(t.artifact, [](Json& j) { Row(j, "itemIndex", 6)["itemIndex"] = 5; }); },
         R"(artifactDB row 6 (itemIndex 5): field "itemIndex": 5 is already the id of row 5)"},
        {[](Texts& t) { Edit(t.artifact, [](Json& j) { Row(j, "itemIndex", 7)["modelPath"] = ""; }); },
         R"(artifactDB row 7 (itemIndex 7): field "modelPath": must not be empty)"},
        // Wings: the slot holds artifact ids and wing item ids alike.
        {[](Texts& t) { Edit(t.artifact, [](Json& j) { Row(j, "itemIndex", 4)["itemIndex"] = 50; }); },
         R"(itemDB row 50 (itemIndex 50): field "itemIndex": 50 is also an artifact's id (the wing slot could not tell them apart))"},
        {[](Texts& t) { Edit(t.item, [](Json& j) { Row(j, "itemIndex", 52)["modelIndex"] = 5; }); },
         R"(itemDB row 52 (itemIndex 52): field "modelIndex": 5 names no artifact wing (a wing item wears an artifact wing's model))"},
        // Missions.
        {[](Texts& t) { Edit(t.mission, [](Json& j) { j[2]["id"] = "boss"; }); },
         R"(missionDB row 3 (id "boss"): field "id": "boss" names no counter of the game)"},
        {[](Texts& t) { Edit(t.mission, [](Json& j) { j[0]["maxlv"] = 0; }); },
         R"(missionDB row 1 (id "killMonster"): field "maxlv": 0 must be at least 1)"},
        {[](Texts& t) { Edit(t.mission, [](Json& j) { j[3]["requestValue"] = 0; }); },
         R"(missionDB row 4 (id "garcha"): field "requestValue": 0 must be greater than 0)"},
        {[](Texts& t) { Edit(t.mission, [](Json& j) { j[7]["requestValue"] = -50; }); },
         R"(missionDB row 8 (id "atklv"): field "requestValue": -50 must be greater than 0)"},
        {[](Texts& t) { Edit(t.mission, [](Json& j) { j[3]["requestValue"] = 100000000; }); },
         R"(missionDB row 4 (id "garcha"): field "requestValue": the last target 100000000 x 100 does not fit a whole number)"},
        {[](Texts& t) { Edit(t.mission, [](Json& j) { j[1]["lv"] = 3; }); },
         R"(missionDB row 2 (id "killMonster"): field "lv": 3 must be 0 (the table is a new player's state))"},
        // The weapon list.
        {[](Texts& t) { t.weapons = "{\"myWeapons\":[]}"; }, "weapons: \"myWeapons\" is empty (an unarmed character shows entry 0)"},
        {[](Texts& t) { Edit(t.weapons, [](Json& j) { j["myWeapons"][2]["rotation"]["w"] = 0; }); },
         R"(weapons entry 2 ("병사의 창"): field "rotation": is not a unit quaternion...)"},
        {[](Texts& t) { Edit(t.weapons, [](Json& j) { j["myWeapons"][0].erase("weaponModel"); }); },
         R"(weapons entry 0 ("목검"): field "weaponModel": expected the resource path of the model)"},
    };
    for (const Case& c : cases) {
        // Loaded inside the loop so that each case starts from the shipped tables and its message
        // can come only from its own damage.
        Texts t;
        c.breakIt(t);
        TableCheckResult r = CheckTables(t.View());
        // Stops the whole test at the first damage that goes unnoticed, since there is no message
        // to compare; the expected text tells which case it was.
        ASSERT_FALSE(r.ok()) << c.expected;
        if (c.expected.ends_with("...")) {
            // Drops the three dots, leaving the part that must match from the first character on.
            // Whatever follows it in the message is left open.
            std::string start = c.expected.substr(0, c.expected.size() - 3);
            // A wrong wording does not stop the loop, so one run lists every case whose message
            // differs.
            EXPECT_TRUE(r.message.starts_with(start)) << r.message << "\nexpected: " << c.expected;
        } else {
            EXPECT_EQ(r.message, c.expected);
        }
    }
}
