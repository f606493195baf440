/*
 * Checks the texts of the game tables and returns the message of one problem, or an empty result
 * when none is found. CheckTables first decodes the six row tables, then reads the weapon list,
 * and only then runs the content checks, since these compare decoded rows, some across tables. The
 * helper checks return an empty string for a pass and otherwise a message that names the table,
 * and the row and field where one is at fault. The rules mirror what the lookups and draws of
 * GameDataBase and the cell decoders rely on, so a change there may need one here.
 */
#include "data/TableCheck.h"

#include "core/BigInteger.h"
#include "data/CellText.h"
#include "data/GameDataBase.h"
#include "records/MissionInfo.h"
#include "records/TableJson.h"

#include <climits>
#include <cmath>
#include <map>
#include <set>

namespace {

using tablejson::Quote;
using tablejson::RowLabel;
namespace rules = tablerules;

std::string FieldPrefix(const std::string& label, std::string_view field) {
    return label + ": field \"" + std::string(field) + "\": ";
}

// What CheckBig demands beyond being readable: Any accepts all whole numbers, NotNegative refuses
// those below 0, Positive also refuses 0.
enum class Sign { Any, NotNegative, Positive };

// A big-number column: parses after "@" removal, and has the sign the game needs.
std::string CheckBig(const std::string& label, std::string_view field, const std::string& text, Sign sign) {
    // The same parse that BigCell uses, so a cell accepted here is not logged and read as 0 later.
    auto v = BigInteger::TryParseTableCell(text);
    if (!v) return FieldPrefix(label, field) + Quote(text) + " is not a whole number";
    if (sign == Sign::NotNegative && v->Sign() < 0) return FieldPrefix(label, field) + Quote(text) + " is negative";
    if (sign == Sign::Positive && v->Sign() <= 0) {
        return FieldPrefix(label, field) + Quote(text) + " must be greater than 0";
    }
    return {};
}

std::string CheckRange(const std::string& label, std::string_view field, double v, double lo, double hi) {
    // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
    // Both ends are allowed: 0 and 100 pass a range of 0 to 100.
    if (!(v >= lo && v <= hi)) {
        return FieldPrefix(label, field) + tablejson::FormatFloat(static_cast<float>(v)) + " is outside " +
               tablejson::FormatFloat(static_cast<float>(lo)) + " to " + tablejson::FormatFloat(static_cast<float>(hi));
    }
    return {};
}

std::string CheckText(const std::string& label, std::string_view field, const std::string& text) {
    if (celltext::Trim(text).empty()) return FieldPrefix(label, field) + "must not be empty";
    return {};
}

// "grade:rate" pairs separated by ";" (empty pieces are skipped, as the game does).
std::string CheckLootRates(const std::string& label, const std::string& text) {
    const std::string prefix = FieldPrefix(label, "rootableItems");
    // Sums all rates of the row, because they share one total of 100: "1:60;2:50" has two valid
    // rates but adds up to 110 and is refused.
    double sum = 0;
    for (std::string_view piece : celltext::Split(text, ';')) {
        // Only a piece without any character is skipped, as in GetRootableItemRates. A trailing
        // ";" is therefore accepted, while a blank between two separators is reported for having
        // no ":".
        if (piece.empty()) continue;
        auto parts = celltext::Split(piece, ':');
        const std::string p = Quote(piece);
        // Must come before parts[1] is read below; further pieces after the second are ignored, as
        // RootingRate does.
        if (parts.size() < 2) return prefix + "piece " + p + " has no \":\"";
        auto grade = celltext::ParseInt(parts[0]);
        if (!grade) return prefix + "the grade of piece " + p + " is not a whole number";
        if (*grade < 0 || *grade > rules::MAX_GRADE) {
            return prefix + "the grade of piece " + p + " is outside 0 to " + std::to_string(rules::MAX_GRADE);
        }
        auto rate = celltext::ParseFloat(parts[1]);
        if (!rate) return prefix + "the rate of piece " + p + " is not a number";
        if (*rate < 0 || *rate > 100) return prefix + "the rate of piece " + p + " is outside 0 to 100";
        sum += *rate;
    }
    // The small allowance takes in rates that are rounded as floats, whose sum can end slightly
    // above 100.
    if (sum > 100 + 1e-4) {
        return prefix + "the rates add up to " + tablejson::FormatFloat(static_cast<float>(sum)) +
               " percent, more than 100 (later pieces could never drop)";
    }
    return {};
}

// "name:value"; the name is one the game acts on for this table.
std::string CheckAbility(const std::string& label, const std::string& text, const std::set<std::string_view>& names) {
    const std::string prefix = FieldPrefix(label, "ablity");
    auto parts = celltext::Split(text, ':');
    if (parts.size() < 2) return prefix + Quote(text) + " has no \":\"";
    // Trimmed as ValueOf trims it, so " atk:10" is accepted here and matched there.
    std::string_view name = celltext::Trim(parts[0]);
    if (!names.contains(name)) {
        std::string known;
        for (std::string_view n : names) known += (known.empty() ? "" : ", ") + Quote(n);
        return prefix + "the ability " + Quote(parts[0]) + " is none of " + known;
    }
    if (!celltext::ParseFloat(parts[1])) return prefix + "the value of " + Quote(text) + " is not a number";
    return {};
}

// Every level from `first` to `last` present exactly once.
template <class Row, class Level>
std::string CheckLevels(std::string_view table, const std::vector<Row>& rows, Level level, std::string_view keyName,
                        int first, int last) {
    std::map<int, size_t> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        int lv = level(rows[i]);
        // emplace leaves an existing entry alone, so it->second still is the earlier row; + 1
        // turns the index into a row number counted from 1.
        if (auto [it, fresh] = seen.emplace(lv, i); !fresh) {
            return RowLabel(table, i, rows[i]) + ": field \"" + std::string(keyName) + "\": " + std::to_string(lv) +
                   " is already the level of row " + std::to_string(it->second + 1);
        }
    }
    // Runs after the duplicate pass and reports the lowest missing level. Rows with levels outside
    // first to last are not looked at here.
    for (int lv = first; lv <= last; ++lv) {
        if (!seen.contains(lv)) {
            return std::string(table) + ": no row for " + std::string(keyName) + " " + std::to_string(lv) + " (" +
                   std::string(keyName) + " " + std::to_string(first) + " to " + std::to_string(last) +
                   " must all be present)";
        }
    }
    return {};
}

// --- the weapon list ---------------------------------------------------------------------------

std::string CheckWeapons(std::string_view text, size_t& count) {
    // Stricter than WeaponDataScriptAble::Read: there a missing member keeps its default, here
    // each entry must give name, weaponModel, scale and rotation.
    const std::string table = "weapons";
    nlohmann::json doc;
    std::string error;
    if (!tablejson::ParseDocument(text, table, doc, error)) return error;
    // The order matters: indexing with a key throws on a non-object such as an array, and on this
    // non-const document it would insert a missing key.
    if (!doc.is_object() || !doc.contains("myWeapons") || !doc["myWeapons"].is_array()) {
        return table + ": expected an object with the array \"myWeapons\"";
    }
    const nlohmann::json& list = doc["myWeapons"];
    // GetWeapon sends any index out of range to entry 0, so entry 0 has to exist.
    if (list.empty()) return table + ": \"myWeapons\" is empty (an unarmed character shows entry 0)";
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& w = list[i];
        std::string label = table + " entry " + std::to_string(i);
        if (!w.is_object()) return label + ": expected a JSON object";
        // Adds the name to the label before the tests, so the messages that follow can name the
        // weapon; a bad name is reported by the next line under the number alone.
        if (w.contains("name") && w["name"].is_string()) label += " (" + Quote(w["name"].get<std::string>()) + ")";
        if (!w.contains("name") || !w["name"].is_string()) return FieldPrefix(label, "name") + "expected a text";
        if (!w.contains("weaponModel") || !w["weaponModel"].is_string() ||
            celltext::Trim(w["weaponModel"].get<std::string>()).empty()) {
            return FieldPrefix(label, "weaponModel") + "expected the resource path of the model";
        }
        if (!w.contains("scale") || !w["scale"].is_number() || !(w["scale"].get<double>() > 0)) {
            return FieldPrefix(label, "scale") + "expected a number greater than 0";
        }
        if (!w.contains("rotation") || !w["rotation"].is_object()) {
            return FieldPrefix(label, "rotation") + "expected an object with x, y, z and w";
        }
        double norm = 0;
        for (const char* axis : {"x", "y", "z", "w"}) {
            const nlohmann::json& r = w["rotation"];
            if (!r.contains(axis) || !r[axis].is_number()) {
                return FieldPrefix(label, "rotation") + "\"" + axis + "\" is missing or not a number";
            }
            norm += r[axis].get<double>() * r[axis].get<double>();
        }
        // A length within 0.01 of 1 passes, which leaves room for rounded decimals: y and w of
        // 0.707 give about 0.9998. The all-zero rotation that WeaponData starts with has length 0
        // and is refused.
        if (std::abs(std::sqrt(norm) - 1) > 0.01) {
            return FieldPrefix(label, "rotation") + "is not a unit quaternion (identity is x 0, y 0, z 0, w 1)";
        }
    }
    // Set on success only; the caller's count stays as it was when a message is returned.
    count = list.size();
    return {};
}

// --- the tables ----------------------------------------------------------------------------------

std::string CheckMonsters(const std::vector<MonsterDB>& rows) {
    const std::string_view table = "monsterDB";
    // Levels come first: GetMonsterAtStage takes the first row of a level and gives nullptr for a
    // gap, so each stage needs exactly one row.
    if (auto e = CheckLevels(table, rows, [](const MonsterDB& r) { return r.level; }, "level", 1, rules::MONSTER_LEVELS);
        !e.empty()) {
        return e;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const MonsterDB& r = rows[i];
        const std::string label = RowLabel(table, i, r);
        // The list is built in full before the loop starts, so all four checks run and the first
        // message in list order is returned.
        for (const std::string& e : {CheckBig(label, "hp", r.hp, Sign::Positive),
                                     CheckBig(label, "gold", r.gold, Sign::NotNegative),
                                     CheckText(label, "monsterModel", r.monsterModel), CheckLootRates(label, r.rootableItems)}) {
            if (!e.empty()) return e;
        }
        if (!(r.monsterScale > 0)) return FieldPrefix(label, "monsterScale") + "must be greater than 0";
    }
    return {};
}

std::string CheckUpgrades(const std::vector<UpgradeDB>& rows) {
    const std::string_view table = "upgradeDB";
    if (auto e = CheckLevels(table, rows, [](const UpgradeDB& r) { return r.lv; }, "lv", 1, rules::MAX_ABILITY_LEVEL);
        !e.empty()) {
        return e;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const UpgradeDB& r = rows[i];
        const std::string label = RowLabel(table, i, r);
        // The prices use Sign::Any and are refused here only when unreadable; a sign rule for them
        // applies to the highest level alone, further down.
        for (const std::string& e :
             {CheckBig(label, "atk", r.atk, Sign::NotNegative), CheckBig(label, "atk_cost", r.atk_cost, Sign::Any),
              CheckBig(label, "cri", r.cri, Sign::NotNegative), CheckBig(label, "cri_cost", r.cri_cost, Sign::Any),
              CheckRange(label, "cri_rate", r.cri_rate, 0, 100),
              CheckBig(label, "crirate_cost", r.crirate_cost, Sign::Any)}) {
            if (!e.empty()) return e;
        }
        if (r.lv == rules::MAX_ABILITY_LEVEL) {
            // Levels read as at most 2000: a price here would be taken again and again for nothing.
            for (auto [field, text] : {std::pair<const char*, const std::string*>{"atk_cost", &r.atk_cost},
                                       {"cri_cost", &r.cri_cost},
                                       {"crirate_cost", &r.crirate_cost}}) {
                // Dereferenced without a test because the CheckBig calls above have returned for
                // any price that does not parse; keep this block after them.
                if (BigInteger::TryParseTableCell(*text)->Sign() > 0) {
                    return FieldPrefix(label, field) + Quote(*text) + " must be 0 at the highest level " +
                           std::to_string(rules::MAX_ABILITY_LEVEL) + " (a bought level past it would read as " +
                           std::to_string(rules::MAX_ABILITY_LEVEL) + " again)";
                }
            }
        }
    }
    return {};
}

std::string CheckItems(const std::vector<ItemDB>& rows, size_t weaponCount) {
    const std::string_view table = "itemDB";
    static const std::set<std::string_view> categories{"sword", "armor", "accessory", "wing"};
    static const std::set<std::string_view> abilities{"atk", "cri", "goldAdd", "atkSpdAdd"};
    std::map<int, size_t> ids;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ItemDB& r = rows[i];
        const std::string label = RowLabel(table, i, r);
        // GetItem answers -1 with nullptr before it looks at the table, so such a row could never
        // be found.
        if (r.itemIndex == -1) return FieldPrefix(label, "itemIndex") + "-1 stands for an empty slot";
        // Lookups by id return the first match, so a second row with the same id would stay
        // hidden.
        if (auto [it, fresh] = ids.emplace(r.itemIndex, i); !fresh) {
            return FieldPrefix(label, "itemIndex") + std::to_string(r.itemIndex) + " is already the id of row " +
                   std::to_string(it->second + 1);
        }
        if (!categories.contains(r.category)) {
            return FieldPrefix(label, "category") + Quote(r.category) + " is none of \"sword\", \"armor\", \"accessory\", \"wing\"";
        }
        if (r.grade < 0 || r.grade > rules::MAX_GRADE) {
            return FieldPrefix(label, "grade") + std::to_string(r.grade) + " is outside 0 to " + std::to_string(rules::MAX_GRADE);
        }
        // Only swords index the weapon list; a wing's modelIndex is tested in CheckWings. With 12
        // weapons, 11 is the last index accepted. weaponCount is at least 1 here, because
        // CheckTables has returned on an empty list, so weaponCount - 1 in the message cannot
        // wrap.
        if (r.category == "sword" && (r.modelIndex < 0 || static_cast<size_t>(r.modelIndex) >= weaponCount)) {
            return FieldPrefix(label, "modelIndex") + std::to_string(r.modelIndex) + " is outside the weapon list (0 to " +
                   std::to_string(weaponCount - 1) + ")";
        }
        for (const std::string& e : {CheckAbility(label, r.ablity, abilities), CheckText(label, "icon", r.icon),
                                     CheckBig(label, "upgradeCost", r.upgradeCost, Sign::NotNegative)}) {
            if (!e.empty()) return e;
        }
    }
    // Needs the finished ids map, so it follows the row loop. Ids for which HasInventoryEntry is
    // false may be absent.
    for (int id = 2; id <= 59; ++id) {
        if (rules::HasInventoryEntry(id) && !ids.contains(id)) {
            return std::string(table) + ": no row for itemIndex " + std::to_string(id) +
                   " (the new-player inventory holds ids 2 to 59 except 16, 31 and 46)";
        }
    }
    // RootingItem looks for a row by category and grade and returns nullptr without one, so each
    // of these pairs needs a row. Wings are left out of this rule but not of the next.
    for (std::string_view category : {"sword", "armor", "accessory"}) {
        for (int grade = rules::MIN_LOOT_GRADE; grade <= rules::MAX_LOOT_GRADE; ++grade) {
            bool found = false;
            for (const ItemDB& r : rows) found = found || (r.category == category && r.grade == grade);
            if (!found) {
                return std::string(table) + ": category " + Quote(category) + " has no row of grade " +
                       std::to_string(grade) + " (monsters drop grades 1 to 10 of it)";
            }
        }
    }
    // GetItems draws positions up to 11 counted from 0, so a shorter category would give its last
    // row in place of the missing ones.
    for (std::string_view category : categories) {
        size_t n = 0;
        for (const ItemDB& r : rows) n += r.category == category;
        if (n < static_cast<size_t>(rules::GACHA_ROWS)) {
            return std::string(table) + ": category " + Quote(category) + " has " + std::to_string(n) +
                   " rows, the gacha needs at least " + std::to_string(rules::GACHA_ROWS);
        }
    }
    return {};
}

std::string CheckItemLevels(const std::vector<ItemUpgaredTable>& rows) {
    const std::string_view table = "itemUpgaradeTable";
    // Level 0 is included, unlike in the upgrade table. Without a gap here GetUpgaredTable finds
    // an exact row for each level in the range and its nearest-row fallback stays unused.
    if (auto e = CheckLevels(table, rows, [](const ItemUpgaredTable& r) { return r.lv; }, "lv", 0, rules::MAX_ITEM_LEVEL);
        !e.empty()) {
        return e;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const ItemUpgaredTable& r = rows[i];
        const std::string label = RowLabel(table, i, r);
        for (const std::string& e : {CheckRange(label, "abilityMul", r.abilityMul, 0, 1e30),
                                     CheckBig(label, "costMul", r.costMul, Sign::NotNegative),
                                     CheckRange(label, "succssRate", r.succssRate, 0, 100)}) {
            if (!e.empty()) return e;
        }
    }
    return {};
}

std::string CheckArtifacts(const std::vector<ArtifactItem>& rows) {
    const std::string_view table = "artifactDB";
    // Differs from the set for items: "speed" is known here alone, and "cri" is refused.
    static const std::set<std::string_view> abilities{"speed", "atk"};
    std::map<int, size_t> ids;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ArtifactItem& r = rows[i];
        const std::string label = RowLabel(table, i, r);
        if (r.itemIndex == -1) return FieldPrefix(label, "itemIndex") + "-1 stands for an empty slot";
        if (auto [it, fresh] = ids.emplace(r.itemIndex, i); !fresh) {
            return FieldPrefix(label, "itemIndex") + std::to_string(r.itemIndex) + " is already the id of row " +
                   std::to_string(it->second + 1);
        }
        if (r.category != "wing" && r.category != "pet") {
            return FieldPrefix(label, "category") + Quote(r.category) + " is neither \"wing\" nor \"pet\"";
        }
        for (const std::string& e : {CheckText(label, "modelPath", r.modelPath), CheckAbility(label, r.ablity, abilities),
                                     CheckText(label, "icon", r.icon)}) {
            if (!e.empty()) return e;
        }
        if (r.cost < 0) return FieldPrefix(label, "cost") + std::to_string(r.cost) + " is negative";
    }
    return {};
}

std::string CheckWings(const std::vector<ItemDB>& rows, const std::vector<ArtifactItem>& artifacts) {
    const std::string_view table = "itemDB";
    for (size_t i = 0; i < rows.size(); ++i) {
        const ItemDB& r = rows[i];
        // Other categories may share an id with an artifact; the clash matters for wings only.
        if (r.category != "wing") continue;
        const std::string label = RowLabel(table, i, r);
            // The wing slot holds artifact ids and wing item ids alike: they must never meet, and a
            // wing item wears the model of an artifact wing.
            const ArtifactItem* same = nullptr;
            // same takes an artifact of any category, look only a wing. For a wing item with id 60
            // and modelIndex 3, a pet with id 60 is a clash, and a pet with id 3 does not supply
            // the model.
            const ArtifactItem* look = nullptr;
            for (const ArtifactItem& a : artifacts) {
                if (a.itemIndex == r.itemIndex) same = &a;
                if (a.itemIndex == r.modelIndex && a.category == "wing") look = &a;
            }
            if (same) {
                return FieldPrefix(label, "itemIndex") + std::to_string(r.itemIndex) +
                       " is also an artifact's id (the wing slot could not tell them apart)";
            }
            if (!look) {
                return FieldPrefix(label, "modelIndex") + std::to_string(r.modelIndex) +
                       " names no artifact wing (a wing item wears an artifact wing's model)";
            }
    }
    return {};
}

std::string CheckMissions(const std::vector<MissionInfo>& rows) {
    const std::string_view table = "missionDB";
    for (size_t i = 0; i < rows.size(); ++i) {
        const MissionInfo& r = rows[i];
        const std::string label = RowLabel(table, i, r);
        if (!MissionInfo::IsKnownCounter(r.id)) return FieldPrefix(label, "id") + Quote(r.id) + " names no counter of the game";
        if (auto e = CheckText(label, "title", r.title); !e.empty()) return e;
        if (r.reward < 0) return FieldPrefix(label, "reward") + std::to_string(r.reward) + " is negative";
        if (r.lv != 0) return FieldPrefix(label, "lv") + std::to_string(r.lv) + " must be 0 (the table is a new player's state)";
        if (r.maxlv < 1) return FieldPrefix(label, "maxlv") + std::to_string(r.maxlv) + " must be at least 1";
        if (r.requestValue <= 0) {
            return FieldPrefix(label, "requestValue") + std::to_string(r.requestValue) + " must be greater than 0";
        }
        // Widened before multiplying, as an int product could overflow before the comparison:
        // 1000000 x 3000 is 3000000000, above INT_MAX, and is refused.
        if (static_cast<long long>(r.requestValue) * r.maxlv > INT_MAX) {
            return FieldPrefix(label, "requestValue") + "the last target " + std::to_string(r.requestValue) + " x " +
                   std::to_string(r.maxlv) + " does not fit a whole number";
        }
    }
    return {};
}

template <class Row>
bool Decode(std::string_view text, std::string_view table, std::vector<Row>& rows, std::string& error) {
    // Sets strictKeys, which the decode in LazyTable does not. rows is replaced on success only.
    TableRows<Row> parsed = Parsing<Row>(text, table, TableReadOptions{.strictKeys = true});
    if (!parsed.ok()) {
        error = std::move(parsed.error);
        return false;
    }
    rows = std::move(parsed.rows);
    return true;
}

}  // namespace

TableCheckResult CheckTables(const GameTableTexts& texts) {
    std::vector<MonsterDB> monsters;
    std::vector<UpgradeDB> upgrades;
    std::vector<ItemDB> items;
    std::vector<ItemUpgaredTable> itemLevels;
    std::vector<ArtifactItem> artifacts;
    std::vector<MissionInfo> missions;
    size_t weaponCount = 0;
    std::string e;
    // The || chain stops at the first table that fails to decode, so e holds that table's message.
    // The content checks need complete rows, so nothing is compared until all six have decoded.
    if (!Decode(texts.monsterDB, "monsterDB", monsters, e) || !Decode(texts.upgradeDB, "upgradeDB", upgrades, e) ||
        !Decode(texts.itemDB, "itemDB", items, e) ||
        !Decode(texts.itemUpgaradeTable, "itemUpgaradeTable", itemLevels, e) ||
        !Decode(texts.artifactDB, "artifactDB", artifacts, e) || !Decode(texts.missionDB, "missionDB", missions, e)) {
        return {e};
    }
    // Comes before CheckItems, which needs weaponCount for the swords' modelIndex.
    if (e = CheckWeapons(texts.weapons, weaponCount); !e.empty()) return {e};
    // All seven checks run before the loop reads a result; the order of the list decides which
    // message is returned when several fail. CheckWings therefore also runs on items that
    // CheckItems has refused, and must not rely on its rules.
    for (std::string check : {CheckMonsters(monsters), CheckUpgrades(upgrades), CheckItems(items, weaponCount),
                              CheckItemLevels(itemLevels), CheckArtifacts(artifacts), CheckWings(items, artifacts),
                              CheckMissions(missions)}) {
        if (!check.empty()) return {check};
    }
    return {};
}

// The mission and weapon texts come as arguments because GameDataBase has no member for them.
TableCheckResult CheckTables(const GameDataBase& db, std::string_view missionDB, std::string_view weapons) {
    return CheckTables(GameTableTexts{.monsterDB = db.monsterDB,
                                      .upgradeDB = db.upgradeDB,
                                      .itemDB = db.itemDB,
                                      .itemUpgaradeTable = db.itemUpgaradeTable,
                                      .artifactDB = db.artifactDB,
                                      .missionDB = missionDB,
                                      .weapons = weapons});
}
