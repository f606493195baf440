/*
 * Turns the player record into its JSON text and back, and applies a rebirth to it. Both
 * directions walk the list UserInfo::Fields() and pick a ReadValue or WriteValue overload by the
 * member's type; lastSaveTime is outside that list and is handled by hand in both. Reading fills a
 * local record, checks its values and only then replaces the caller's, so a refused text changes
 * nothing.
 */
#include "player/UserInfo.h"

#include "core/BigInteger.h"
#include "data/ItemDB.h"
#include "records/TableJson.h"

#include <algorithm>
#include <cstdint>
#include <utility>

InvenItem InvenItem::Parser(const ItemDB& item) {
    InvenItem entry;
    entry.category = item.category;
    entry.itemIndex = item.itemIndex;
    entry.enchatCount = 1;
    entry.stockCount = 0;
    entry.isVisible = false;
    return entry;
}

void InvenItem::Rebirth() {
    // Level 99 falls back to 1, level 100 stays; the copies held and the visibility are not
    // touched.
    if (enchatCount < 100) enchatCount = 1;
}

// Whole-number division, so the award passes its floor of 10 only from 27500000 points: 27499999
// gives 10, 27500000 gives 11.
int UserInfo::RebirthCoinAward(int battlePoint) { return std::max(battlePoint / 2500000, 10); }

// battlePoint is read for the award but not reset; rubies, equipment, artifacts and bestClearStage
// also stay as they are.
void UserInfo::Rebirth() {
    rebirthCoin += RebirthCoinAward(battlePoint);
    rebirthCount += 1;
    criMulLv = 1;
    gold = "0";
    atkLv = 1;
    criRateLv = 1;
    lastClearStage = 0;
    currentStage = 0;
    for (const auto& item : invenItemList) {
        if (item) item->Rebirth();
    }
}

namespace {

// --- reading the members ----------------------------------------------------------------------

bool ReadValue(const nlohmann::json& v, int& out, std::string& problem) { return tablejson::Read(v, out, problem); }

bool ReadValue(const nlohmann::json& v, std::int64_t& out, std::string& problem) {
    // is_number_integer is true for signed and unsigned numbers alike, so a value above INT64_MAX
    // needs its own test: 9223372036854775808 would otherwise wrap to a negative time. 1.5 is
    // refused as a floating-point number.
    if (v.is_number_integer() && !(v.is_number_unsigned() && v.get<unsigned long long>() > INT64_MAX)) {
        out = v.get<std::int64_t>();
        return true;
    }
    problem = "expected a whole number of seconds, found " + tablejson::ValueText(v);
    return false;
}

bool ReadValue(const nlohmann::json& v, std::string& out, std::string& problem) {
    return tablejson::Read(v, out, problem);
}

bool ReadValue(const nlohmann::json& v, std::vector<int>& out, std::string& problem) {
    if (!v.is_array()) {
        problem = "expected an array of whole numbers, found " + tablejson::ValueText(v);
        return false;
    }
    // Collected apart from `out`, which keeps its old list when a later element fails.
    std::vector<int> read;
    read.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        int n = 0;
        if (!tablejson::Read(v[i], n, problem)) {
            // The caller puts the field's name in front, giving: record: field "buyedArtifacts":
            // element 2: and the reason.
            problem = "element " + std::to_string(i) + ": " + problem;
            return false;
        }
        read.push_back(n);
    }
    out = std::move(read);
    return true;
}

bool ReadValue(const nlohmann::json& v, InvenItemList& out, std::string& problem) {
    if (!v.is_array()) {
        problem = "expected an array of inventory entries, found " + tablejson::ValueText(v);
        return false;
    }
    InvenItemList read;
    read.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string label = "element " + std::to_string(i);
        if (!v[i].is_object()) {
            problem = label + ": expected an inventory entry object, found " + tablejson::ValueText(v[i]);
            return false;
        }
        // A new object for each element, so entries still held from an earlier record are not
        // written to.
        auto item = std::make_shared<InvenItem>();
        if (!tablejson::ReadFields(v[i], *item, label, problem)) return false;
        read.push_back(std::move(item));
    }
    out = std::move(read);
    return true;
}

// --- writing the members ----------------------------------------------------------------------

void WriteValue(std::string& out, int v) { tablejson::Write(out, v); }
void WriteValue(std::string& out, const std::string& v) { tablejson::Write(out, v); }
void WriteValue(std::string& out, std::int64_t v) { out += std::to_string(v); }

void WriteValue(std::string& out, const std::vector<int>& v) {
    out += '[';
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        tablejson::Write(out, v[i]);
    }
    out += ']';
}

void WriteValue(std::string& out, const InvenItemList& v) {
    out += '[';
    bool first = true;
    for (const auto& item : v) {
        // A null entry is left out, since the reader refuses an element that is not an object. The
        // comma therefore hangs on `first` and not on the position: null, A, B is written as
        // [A,B].
        if (!item) continue;
        if (!first) out += ',';
        first = false;
        AppendRow(out, *item);
    }
    out += ']';
}

}  // namespace

std::string UserInfo::ToJson() const {
    std::string out;
    ToJson(out);
    return out;
}

void UserInfo::ToJson(std::string& out) const {
    out.clear();
    out.reserve(512 + 128 * invenItemList.size());  // an entry takes about 90 bytes: one buffer, no regrowth
    // The lambda passes in this file's WriteValue overloads, which cover the two list members as
    // well as the plain ones.
    AppendRow(out, *this, [](std::string& text, const auto& value) { WriteValue(text, value); });
    if (lastSaveTime != 0) {
        // The object already holds the listed fields, so a comma may follow directly: ...]}
        // becomes ...],"lastSaveTime":1700000000}.
        out.pop_back();   // the closing brace
        out += ",\"";
        out += LAST_SAVE_TIME;
        out += "\":";
        WriteValue(out, lastSaveTime);
        out += '}';
    }
}

bool UserInfo::FromJson(std::string_view text, UserInfo& out, std::string& error) {
    error.clear();
    nlohmann::json doc;
    if (!tablejson::ParseDocument(text, "record", doc, error)) return false;
    if (!doc.is_object()) {
        error = "record: expected a JSON object, found " + std::string(doc.is_null()       ? "null"
                                                                       : doc.is_array()  ? "an array"
                                                                       : doc.is_string() ? "a text"
                                                                                         : "a single value");
        return false;
    }
    UserInfo read;
    // Stops at the first bad member. nlohmann::json keeps members sorted by name, so with two bad
    // ones the alphabetically first is reported, whatever their order in the text.
    for (auto it = doc.begin(); it != doc.end() && error.empty(); ++it) {
        if (it.key() == LAST_SAVE_TIME) {
            std::string problem;
            if (!ReadValue(it.value(), read.lastSaveTime, problem)) {
                error = "record: field \"" + std::string(LAST_SAVE_TIME) + "\": " + problem;
            }
            continue;
        }
        // Compares the key with each listed name; the member pointer of the match selects the
        // ReadValue overload. A key that matches none falls through without an error, which is how
        // unknown members are ignored.
        std::apply(
            [&](const auto&... f) {
                auto one = [&](const auto& field) {
                    if (!error.empty() || it.key() != field.name) return;
                    std::string problem;
                    if (!ReadValue(it.value(), read.*(field.member), problem)) {
                        error = "record: field \"" + std::string(field.name) + "\": " + problem;
                    }
                };
                (one(f), ...);
            },
            Fields());
    }
    if (!error.empty()) return false;
    // Parsed only as a check: the record keeps the text as stored. A gold member left out passes
    // with its start value "0".
    const auto gold = BigInteger::TryParse(read.gold);
    if (!gold) {
        error = "record: field \"gold\": " + tablejson::Quote(read.gold) + " is not a whole number";
        return false;
    }
    if (*gold < BigInteger(0)) {
        error = "record: field \"gold\": " + tablejson::Quote(read.gold) + " is negative";
        return false;
    }
    // Counters and levels the game only ever raises from their start values.
    const std::pair<const char*, int> counts[] = {
        {"ruby", read.ruby}, {"atkLv", read.atkLv}, {"criRateLv", read.criRateLv}, {"criMulLv", read.criMulLv},
        {"killMonsterCount", read.killMonsterCount}, {"battlePoint", read.battlePoint},
        {"rebirthCount", read.rebirthCount}, {"rebirthCoin", read.rebirthCoin},
        {"itemMasterCount", read.itemMasterCount}, {"itemUpgradeCount", read.itemUpgradeCount},
        {"itemEnchantCount", read.itemEnchantCount}, {"garchaCount", read.garchaCount}};
    // Zero passes, also for the levels. The equipment slots are not listed because -1 there means
    // none. A new counter is checked only once it is added to this list by hand.
    for (const auto& [name, value] : counts) {
        if (value < 0) {
            error = "record: field \"" + std::string(name) + "\": " + std::to_string(value) + " is negative";
            return false;
        }
    }
    for (size_t i = 0; i < read.invenItemList.size(); ++i) {
        // No null test is needed: ReadValue made an object for each element, so `i` is also the
        // position in the stored array.
        const InvenItem& item = *read.invenItemList[i];
        if (item.stockCount < 0 || item.enchatCount < 0) {
            error = "record: field \"invenItemList\": element " + std::to_string(i) + ": " +
                    (item.stockCount < 0 ? "stockCount " + std::to_string(item.stockCount)
                                         : "enchatCount " + std::to_string(item.enchatCount)) +
                    " is negative";
            return false;
        }
    }
    out = std::move(read);
    return true;
}
