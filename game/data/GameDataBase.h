// The game's static data (a manager, SingletonMono): the five JSON tables (text set by the scene
// from the resource store, scene/Content.h), each decoded on its first use and kept for the life of
// this object (a text that an earlier data manager decoded is not decoded again: every stage change
// rebuilds the scene), every lookup the game makes on them, and the two draws that credit items to
// the player (loot and gacha). The rows are shared by pointer with every caller and never change.
//
// A table whose text cannot be decoded logs an error naming the table, row and field, reads as an
// empty table, and is decoded again on the next access (nothing is cached until it decodes). The
// game checks all tables before it starts (TableCheck.h), so this only happens to unchecked text.
#pragma once

#include "core/SingletonMono.h"
#include "data/ArtifactItem.h"
#include "data/ItemDB.h"
#include "data/ItemUpgaredTable.h"
#include "data/MonsterDB.h"
#include "data/UpgradeDB.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameDataBase : public SingletonMono<GameDataBase> {
public:
    // The tables' JSON text, set in the scene.
    std::string upgradeDB;
    std::string itemDB;
    std::string artifactDB;
    std::string itemUpgaradeTable;
    std::string monsterDB;

    // The decoded tables (decoded on first use, never refreshed).
    const std::vector<MonsterDB>& monsterData();
    const std::vector<UpgradeDB>& upgradeDatas();
    const std::vector<ItemDB>& itemDatas();
    const std::vector<ItemUpgaredTable>& itemUpgradeTableDatas();
    const std::vector<ArtifactItem>& artifactDatas();

    // Lookups: linear scans in table order; nullptr when absent.
    const MonsterDB* GetMonsterAtStage(int level);
    const UpgradeDB* GetUpgreadData(int level);
    // -1 is the empty slot: absent without a log line. Any other id without a row logs
    // "Not found ItemIndex'<id>'".
    const ItemDB* GetItem(int index);
    // The row of the same category one grade higher; absent without a log line at the top grade.
    const ItemDB* GetNextGradeItem(int index);
    std::vector<const ItemDB*> GetItemsCategory(std::string_view category);
    // The checked table holds every level from 0 to 100. For a level it lacks, this logs an error
    // and returns the row of the nearest level (the lower one on a tie); nullptr only when the table
    // is empty.
    const ItemUpgaredTable* GetUpgaredTable(int level);
    const ArtifactItem* GetArtifact(int index);
    std::vector<const ArtifactItem*> GetArtifactCategory(std::string_view category);

    // The gacha: the table position (1 to 11) that a draw value from 0 to 100 stands for.
    // GetIndex weighs with gachaRate (draws of up to 50 items), GetIndex2 with gachaRate2.
    int GetIndex(float val) const;
    int GetIndex2(float val) const;

    // The loot of a kill: the first row of `category` with grade `gradeIndex`, credited once to the
    // inventory (UserDataManager::AddItemCount); nullptr, crediting nothing, when there is none.
    const ItemDB* RootingItem(std::string_view category, int gradeIndex);
    // `n` gacha draws in `category`: each a float from 0 to 100 (the engine's Random), turned into a
    // position p by GetIndex (n < 51) or GetIndex2 (n >= 51), the row at position p of the category
    // credited once; the rows in draw order (the same row may come several times). n <= 0 gives
    // nothing. A category shorter than the 12 rows the gacha needs (the start-up check refuses such
    // a table) logs an error and hands out its last row for every position past it; a category
    // without rows draws nothing.
    std::vector<const ItemDB*> GetItems(std::string_view category, int n);

private:
    static constexpr int GACHA_SIZE = 11;
    // Weights in percent, entry 0 the rarest (table position 11). Each row sums to 100.
    std::array<float, GACHA_SIZE> gachaRate{0.01f, 0.05f, 0.14f, 0.5f, 1.f, 2.5f, 7.f, 15.f, 28.f, 30.8f, 15.f};
    std::array<float, GACHA_SIZE> gachaRate2{0.01f, 0.05f, 0.14f, 0.5f, 1.f, 2.5f, 7.f, 20.f, 33.f, 20.8f, 15.f};

    // Decoded rows; the same text decoded once is shared with the next data manager (after a scene
    // reload) instead of being decoded again.
    std::shared_ptr<const std::vector<MonsterDB>> _monsterData;
    std::shared_ptr<const std::vector<UpgradeDB>> _upgradeDatas;
    std::shared_ptr<const std::vector<ItemDB>> _itemDatas;
    std::shared_ptr<const std::vector<ItemUpgaredTable>> _itemUpgradeTableDatas;
    std::shared_ptr<const std::vector<ArtifactItem>> _artifactDatas;

    static int PickIndex(const std::array<float, GACHA_SIZE>& rates, float val);
};
