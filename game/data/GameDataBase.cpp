/*
 * Serves the decoded game tables, answers lookups in them and credits drawn items to the player.
 * Each table accessor goes through LazyTable, which decodes the text on first use and shares the
 * rows with later managers given the same text. Lookups return pointers into those shared rows, so
 * they stay valid while a manager or the LazyTable slot still holds them. RootingItem and GetItems
 * are the calls that change something outside: they add to the counts in UserDataManager.
 */
#include "data/GameDataBase.h"

#include "data/TableCheck.h"
#include "engine/core/Random.h"
#include "engine/log/Log.h"
#include "player/UserDataManager.h"
#include "records/TableJson.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The rows decoded last from a table's text, shared by every data manager given that same text:
// every stage change rebuilds the scene and its data manager, and the tables need not be decoded
// again (the upgrade table alone is a few hundred kilobytes of JSON).
template <class Row>
struct LastDecoded {
    std::string text;
    std::shared_ptr<const std::vector<Row>> rows;
};

template <class Row>
const std::vector<Row>& LazyTable(std::shared_ptr<const std::vector<Row>>& cache, const std::string& text,
                                  std::string_view table) {
    static const std::vector<Row> empty;
    // One slot per row type, since each instantiation has its own statics. It outlives the
    // managers, which is how rows survive a scene rebuild.
    static LastDecoded<Row> last;
    // Tested before the text, so changing the text after the first successful decode has no effect
    // on this manager.
    if (cache) return *cache;
    if (last.rows && last.text == text) {
        cache = last.rows;
        return *cache;
    }
    TableRows<Row> parsed = Parsing<Row>(text, table);
    if (!parsed.ok()) {
        engine::Log::Error("GameDataBase: {}", parsed.error);
        // The cache stays unset, so a failed table is parsed and logged again on each access.
        return empty;
    }
    cache = std::make_shared<const std::vector<Row>>(std::move(parsed.rows));
    // Replaces the previous slot; older rows live on while some manager's cache still points to
    // them.
    last = {text, cache};
    return *cache;
}

void LogNotFound(int index) { engine::Log::Error("Not found ItemIndex'{0}'", index); }

}  // namespace

const std::vector<MonsterDB>& GameDataBase::monsterData() { return LazyTable(_monsterData, monsterDB, "monsterDB"); }
const std::vector<UpgradeDB>& GameDataBase::upgradeDatas() { return LazyTable(_upgradeDatas, upgradeDB, "upgradeDB"); }
const std::vector<ItemDB>& GameDataBase::itemDatas() { return LazyTable(_itemDatas, itemDB, "itemDB"); }
const std::vector<ItemUpgaredTable>& GameDataBase::itemUpgradeTableDatas() {
    return LazyTable(_itemUpgradeTableDatas, itemUpgaradeTable, "itemUpgaradeTable");
}
const std::vector<ArtifactItem>& GameDataBase::artifactDatas() {
    return LazyTable(_artifactDatas, artifactDB, "artifactDB");
}

const MonsterDB* GameDataBase::GetMonsterAtStage(int level) {
    for (const MonsterDB& row : monsterData()) {
        if (row.level == level) return &row;
    }
    return nullptr;
}

const UpgradeDB* GameDataBase::GetUpgreadData(int level) {
    for (const UpgradeDB& row : upgradeDatas()) {
        if (row.lv == level) return &row;
    }
    return nullptr;
}

const ItemDB* GameDataBase::GetItem(int index) {
    if (index == -1) return nullptr;
    for (const ItemDB& row : itemDatas()) {
        if (row.itemIndex == index) return &row;
    }
    LogNotFound(index);
    return nullptr;
}

const ItemDB* GameDataBase::GetNextGradeItem(int index) {
    const ItemDB* item = GetItem(index);
    // An unknown index has been logged by GetItem; -1 arrives here silently.
    if (!item) return nullptr;
    for (const ItemDB& row : itemDatas()) {
        if (row.category == item->category && row.grade == item->grade + 1) return &row;
    }
    return nullptr;
}

std::vector<const ItemDB*> GameDataBase::GetItemsCategory(std::string_view category) {
    std::vector<const ItemDB*> rows;
    for (const ItemDB& row : itemDatas()) {
        if (row.category == category) rows.push_back(&row);
    }
    return rows;
}

const ItemUpgaredTable* GameDataBase::GetUpgaredTable(int level) {
    const ItemUpgaredTable* nearest = nullptr;
    for (const ItemUpgaredTable& row : itemUpgradeTableDatas()) {
        if (row.lv == level) return &row;
        if (!nearest) {
            nearest = &row;
            continue;
        }
        // Widened to long long so the difference of two distant ints cannot overflow.
        long long d = std::llabs(static_cast<long long>(row.lv) - level);
        long long best = std::llabs(static_cast<long long>(nearest->lv) - level);
        // Asked for 5 with rows 7 and 3 in that order, both are 2 away and the lower level 3
        // replaces 7.
        if (d < best || (d == best && row.lv < nearest->lv)) nearest = &row;
    }
    if (!nearest) {
        engine::Log::Error("GameDataBase: the item level table is empty (asked for level {})", level);
        return nullptr;
    }
    engine::Log::Error("GameDataBase: no item level row for level {}, using the row of level {}", level, nearest->lv);
    return nearest;
}

const ArtifactItem* GameDataBase::GetArtifact(int index) {
    if (index == -1) return nullptr;
    for (const ArtifactItem& row : artifactDatas()) {
        if (row.itemIndex == index) return &row;
    }
    LogNotFound(index);
    return nullptr;
}

std::vector<const ArtifactItem*> GameDataBase::GetArtifactCategory(std::string_view category) {
    std::vector<const ArtifactItem*> rows;
    for (const ArtifactItem& row : artifactDatas()) {
        if (row.category == category) rows.push_back(&row);
    }
    return rows;
}

int GameDataBase::PickIndex(const std::array<float, GACHA_SIZE>& rates, float val) {
    // Single-precision steps, exactly as the draw was tuned: subtract each weight in turn and stop
    // as soon as nothing is left.
    for (int i = 0; i < GACHA_SIZE; ++i) {
        val -= rates[i];
        // With gachaRate a val of 0.05 leaves 0.04 after entry 0 and falls below 0 at entry 1,
        // giving position 11 - 1 = 10. A val of 0 gives 11.
        if (val <= 0) return GACHA_SIZE - i;
    }
    // Reached when rounding leaves a remainder near 100; 1 is also what the last entry gives.
    return 1;
}

int GameDataBase::GetIndex(float val) const { return PickIndex(gachaRate, val); }

int GameDataBase::GetIndex2(float val) const { return PickIndex(gachaRate2, val); }

const ItemDB* GameDataBase::RootingItem(std::string_view category, int gradeIndex) {
    for (const ItemDB& row : itemDatas()) {
        if (row.category == category && row.grade == gradeIndex) {
            UserDataManager::instance().AddItemCount(row.itemIndex, 1);
            return &row;
        }
    }
    return nullptr;
}

std::vector<const ItemDB*> GameDataBase::GetItems(std::string_view category, int n) {
    std::vector<const ItemDB*> result;
    if (n <= 0) return result;
    const std::vector<const ItemDB*> rows = GetItemsCategory(category);
    // An empty list must end here, as rows.size() - 1 below would wrap around.
    if (rows.empty()) {
        engine::Log::Error("GameDataBase: GetItems: the category \"{}\" has no rows; nothing is drawn", category);
        return result;
    }
    if (rows.size() < static_cast<size_t>(tablerules::GACHA_ROWS)) {
        engine::Log::Error("GameDataBase: GetItems: the category \"{}\" has {} rows, the gacha needs {}; positions past "
                           "its last row give the last row",
                           category, rows.size(), tablerules::GACHA_ROWS);
    }
    UserDataManager& user = UserDataManager::instance();
    result.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float val = engine::Random::Range(0.f, 100.f);
        // The count of the whole request picks the weights, not the draw number: a val of 30 gives
        // position 3 for 50 draws but 4 for 51.
        const size_t position = static_cast<size_t>(n < 51 ? GetIndex(val) : GetIndex2(val));
        // Positions run from 1 to 11, so row 0 is not drawn unless it is the category's only row.
        const ItemDB* row = rows[std::min(position, rows.size() - 1)];
        user.AddItemCount(row->itemIndex, 1);
        result.push_back(row);
    }
    return result;
}
