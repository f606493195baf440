#include "data/GameDataBase.h"

#include "data/TableJson.h"
#include "engine/log/Log.h"

#include <cstdlib>

namespace {

template <class Row>
const std::vector<Row>& LazyTable(std::optional<std::vector<Row>>& cache, const std::string& text,
                                  std::string_view table) {
    static const std::vector<Row> empty;
    if (cache) return *cache;
    TableRows<Row> parsed = Parsing<Row>(text, table);
    if (!parsed.ok()) {
        engine::Log::Error("GameDataBase: {}", parsed.error);
        return empty;
    }
    cache = std::move(parsed.rows);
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
        long long d = std::llabs(static_cast<long long>(row.lv) - level);
        long long best = std::llabs(static_cast<long long>(nearest->lv) - level);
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
        if (val <= 0) return GACHA_SIZE - i;
    }
    return 1;
}

int GameDataBase::GetIndex(float val) const { return PickIndex(gachaRate, val); }

int GameDataBase::GetIndex2(float val) const { return PickIndex(gachaRate2, val); }
