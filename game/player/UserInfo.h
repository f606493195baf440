// The player record and its inventory entries, and their stored JSON text.
//
// The record is stored (key "UserInfoKey") and copied to the cloud as one JSON object with one
// member per UserInfo field, named and ordered as the fields below: whole numbers as JSON numbers,
// texts as JSON strings (gold as a string of digits), buyedArtifacts as an array of numbers and
// invenItemList as an array of objects with the five InvenItem members in their order.
//
// Reading matches members by name: a member left out keeps the constructor's value (so a record
// written before a field existed reads with that field's start value) and an unknown member is
// ignored. A text that is not such a record is refused as a whole, with the reason: not JSON, not an
// object, a member of the wrong type (a text for a number, 1.5 or 3000000000 for a whole number, 1
// for true, null for anything), a gold text that is not a whole number, or negative gold, counters,
// levels or inventory counts (the game never writes them). Gold is parsed exactly as stored: the "@"
// that tables may carry is not removed here. A stored record must also hold certain members
// (player/StoredRecord.h); a text from elsewhere (LoadDataFromString) need not.
#pragma once

#include "records/RowField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ItemDB;

// One inventory entry: the copies held of one kind of item, and that item's level.
struct InvenItem {
    std::string category;    // copied from the item's row: "sword", "armor", "accessory", "wing"
    int itemIndex = 0;       // ItemDB::itemIndex
    int enchatCount = 0;     // the item's level, 1 to 100
    int stockCount = 0;      // copies held
    bool isVisible = false;  // a copy was ever added; never-obtained entries stay hidden

    // The entry for a table row: its category and id, level 1, no copies, hidden.
    static InvenItem Parser(const ItemDB& item);
    // A rebirth: the level goes back to 1 unless it is 100 or more.
    void Rebirth();

    static constexpr auto Fields() {
        return std::make_tuple(Field("category", &InvenItem::category), Field("itemIndex", &InvenItem::itemIndex),
                               Field("enchatCount", &InvenItem::enchatCount), Field("stockCount", &InvenItem::stockCount),
                               Field("isVisible", &InvenItem::isVisible));
    }
};

// Entries are shared objects: the lists that the inventory hands out point at the same entries, and
// an entry stays valid for whoever holds it, also after the record is replaced.
using InvenItemList = std::vector<std::shared_ptr<InvenItem>>;

struct UserInfo {
    std::string userID;          // the player's key in the hosted database
    std::string userName;        // the registered name; empty until chosen
    int ruby = 0;
    std::string gold = "0";      // BigInteger decimal text
    int atkLv = 1;
    int criRateLv = 1;
    int criMulLv = 1;
    int bestClearStage = 0;      // the largest lastClearStage ever; survives rebirth
    int lastClearStage = 0;      // one past the highest stage index whose boss fell in this life
    int currentStage = 0;        // the stage index being played, 0 to 79
    int equip_weapon = -1;       // item ids of the equipment, -1 for none
    int equip_armor = -1;
    int equip_etc = -1;
    int equip_wing = -1;
    int equip_pet = -1;          // artifact id of the pet
    int killMonsterCount = 0;
    int battlePoint = 0;
    int rebirthCount = 0;
    int rebirthCoin = 0;
    int itemMasterCount = 0;
    int itemUpgradeCount = 0;
    int itemEnchantCount = 0;
    int garchaCount = 0;
    std::vector<int> buyedArtifacts;   // artifact ids in order of purchase
    InvenItemList invenItemList;       // in order of creation
    // When the record was last saved, in seconds since 1970-01-01 UTC by the machine's clock; 0 for
    // a record never saved with one (a new player, a record from before the time away was paid).
    // What the time away pays is worked out from it at start (features/away/AwayManager.h). Stored
    // as the member "lastSaveTime" after the others, and only when not 0, so a record that never
    // had one reads and writes the text it always had.
    std::int64_t lastSaveTime = 0;
    static constexpr char LAST_SAVE_TIME[] = "lastSaveTime";

    // The coins a rebirth pays for `battlePoint` battle points: battlePoint / 2500000, at least 10.
    static int RebirthCoinAward(int battlePoint);
    // A rebirth: the coin award for the stored battlePoint, one more rebirth, gold 0, the three
    // ability levels 1, the stages of this life 0, and every entry's level back to 1 below 100.
    void Rebirth();

    // The stored JSON text (one line).
    std::string ToJson() const;
    // The same into `out` (its room reused: a save after each purchase allocates no new text).
    void ToJson(std::string& out) const;
    // Reads a stored text into `out`. On a text that is not a record, returns false with the reason
    // in `error` and leaves `out` as it was.
    static bool FromJson(std::string_view text, UserInfo& out, std::string& error);

    static constexpr auto Fields() {
        return std::make_tuple(
            Field("userID", &UserInfo::userID), Field("userName", &UserInfo::userName), Field("ruby", &UserInfo::ruby),
            Field("gold", &UserInfo::gold), Field("atkLv", &UserInfo::atkLv), Field("criRateLv", &UserInfo::criRateLv),
            Field("criMulLv", &UserInfo::criMulLv), Field("bestClearStage", &UserInfo::bestClearStage),
            Field("lastClearStage", &UserInfo::lastClearStage), Field("currentStage", &UserInfo::currentStage),
            Field("equip_weapon", &UserInfo::equip_weapon), Field("equip_armor", &UserInfo::equip_armor),
            Field("equip_etc", &UserInfo::equip_etc), Field("equip_wing", &UserInfo::equip_wing),
            Field("equip_pet", &UserInfo::equip_pet), Field("killMonsterCount", &UserInfo::killMonsterCount),
            Field("battlePoint", &UserInfo::battlePoint), Field("rebirthCount", &UserInfo::rebirthCount),
            Field("rebirthCoin", &UserInfo::rebirthCoin), Field("itemMasterCount", &UserInfo::itemMasterCount),
            Field("itemUpgradeCount", &UserInfo::itemUpgradeCount),
            Field("itemEnchantCount", &UserInfo::itemEnchantCount), Field("garchaCount", &UserInfo::garchaCount),
            Field("buyedArtifacts", &UserInfo::buyedArtifacts), Field("invenItemList", &UserInfo::invenItemList));
    }
};
