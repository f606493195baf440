// The shipped tables: made by tools/gen_tables and holding what the game's design promises.
#include "game/GameFixture.h"
#include "data/GameDataBase.h"
#include "data/TableCheck.h"
#include "records/MissionInfo.h"

#include "ShippedTables.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

// A uniquely named folder that lives as long as the object, so the generator's output is removed
// even when an assertion leaves the test early.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "myriad-tables-XXXXXX").string();
        // mkdtemp replaces the X characters in the string's own buffer, so pattern holds the real
        // name only after the call. On failure path_ stays empty, which the test must check before
        // using it.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor. An empty path means no folder was made, so there is nothing to remove.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ShippedTables : public ::testing::Test {
protected:
    void SetUp() override { testdata::LoadShipped(db); }
    gametest::DbHost host;
    GameDataBase& db = host.db;
};

}  // namespace

TEST(GeneratedTables, ShippedFilesAreExactlyWhatTheGeneratorWrites) {
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    // The single quotes keep paths with spaces as one shell argument each.
    const std::string command = std::string("'") + MYRIAD_BINARY_DIR "/tools/gen_tables' '" + tmp.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const char* files[] = {"tables/monsterDB.json",         "tables/upgradeDB.json",  "tables/itemDB.json",
                           "tables/itemUpgaradeTable.json", "tables/artifactDB.json", "tables/missionDB.json",
                           "config/weapons.json"};
    for (const char* f : files) {
        std::string made = testdata::ReadFile((tmp.path() / f).string());
        // ReadFile returns an empty string for a file it cannot open, so without this check a file
        // absent on both sides would compare as equal.
        ASSERT_FALSE(made.empty()) << f;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files, as
        // EXPECT_EQ would.
        EXPECT_TRUE(made == testdata::Asset(f)) << f << " differs from the generator's output: run gen_tables assets";
    }
}

TEST_F(ShippedTables, MonstersComeInKindsOfFiveStagesWithRisingNumbers) {
    std::set<std::string> kinds;
    for (int s = 1; s <= 80; ++s) {
        const MonsterDB* m = db.GetMonsterAtStage(s);
        ASSERT_NE(m, nullptr) << s;
        kinds.insert(m->monsterModel);
        EXPECT_TRUE(m->monsterModel.starts_with("Monsters/")) << s;
        if (s > 1) {
            const MonsterDB* prev = db.GetMonsterAtStage(s - 1);
            EXPECT_GT(m->GetHP(), prev->GetHP()) << s;
            EXPECT_GT(m->GetGold(), prev->GetGold()) << s;
            // The model must change exactly at stages 6, 11, 16 and so on: for stage 6, (6 - 1) %
            // 5 is 0, so it has to differ from stage 5, while stage 7 has to match stage 6.
            EXPECT_EQ(m->monsterModel == prev->monsterModel, (s - 1) % 5 != 0) << s;
        }
    }
    // 80 stages in runs of five make 16 kinds. Together with the check above, this also rules out
    // a model that returns in a later run.
    EXPECT_EQ(kinds.size(), 16u);
}

TEST_F(ShippedTables, LootGetsBetterWithTheStage) {
    double lastMean = 0;
    for (int s = 1; s <= 80; ++s) {
        double total = 0, weighted = 0;
        int top = 0;
        for (const RootingRate& r : db.GetMonsterAtStage(s)->GetRootableItemRates()) {
            EXPECT_GE(r.grade, 1);
            EXPECT_LE(r.grade, 10);
            total += r.rate;
            weighted += r.rate * r.grade;
            top = std::max(top, r.grade);
        }
        // The rates are floats added up as doubles, and this comparison allows only a few units in
        // the last place. Rates without an exact float form, such as 0.1, can therefore miss 22 by
        // their rounding.
        EXPECT_DOUBLE_EQ(total, 22) << s;
        // The best grade rises every eight stages: stage 8 gives 1 + 7 / 8 = 1, stage 9 gives 2
        // and stage 80 gives 1 + 79 / 8 = 10.
        EXPECT_EQ(top, 1 + (s - 1) / 8) << s;
        // The mean grade may stay level from one stage to the next but not fall; the small
        // tolerance absorbs rounding when two means are equal.
        EXPECT_GT(weighted / total, lastMean - 1e-9) << s;
        lastMean = weighted / total;
    }
    EXPECT_EQ(db.GetMonsterAtStage(80)->GetRootableItemRates().back().grade, 10);
}

TEST_F(ShippedTables, UpgradeSalesEndWhereTheValuesStop) {
    // The loop stops at 1999 because each level is compared with the one after it; level 2000 is
    // checked separately as the end of sales.
    for (int lv = 1; lv < 2000; ++lv) {
        const UpgradeDB* u = db.GetUpgreadData(lv);
        const UpgradeDB* next = db.GetUpgreadData(lv + 1);
        EXPECT_GT(u->GetAtkCost().Sign(), 0) << lv;
        EXPECT_GT(u->GetCriCost().Sign(), 0) << lv;
        EXPECT_GT(next->GetAtkValue(), u->GetAtkValue()) << lv;
        EXPECT_GT(next->GetCriValue(), u->GetCriValue()) << lv;
        // Critical damage is a percentage of the attack, so at 100 a critical hit would be no
        // stronger than an ordinary one.
        EXPECT_GT(u->GetCriValue(), BigInteger(100)) << lv;
        // Critical rate: a price only while the next level raises the rate.
        EXPECT_EQ(u->GetCriRateCost().Sign() > 0, next->cri_rate > u->cri_rate) << lv;
        EXPECT_LE(u->cri_rate, 50.0f) << lv;
    }
    const UpgradeDB* top = db.GetUpgreadData(2000);
    // A zero cost is how the table says that nothing more is sold at this level.
    EXPECT_TRUE(top->GetAtkCost().IsZero());
    EXPECT_TRUE(top->GetCriCost().IsZero());
    EXPECT_TRUE(top->GetCriRateCost().IsZero());
    EXPECT_EQ(db.GetUpgreadData(2001), nullptr);
    // The rate reaches its cap of 50 by level 801. As it may not exceed 50 after that, its price
    // has to be zero from there on.
    EXPECT_EQ(db.GetUpgreadData(801)->cri_rate, 50.0f);
}

TEST_F(ShippedTables, GachaPositionIsTheGradeAndEveryMergeHasItsTarget) {
    const std::pair<const char*, const char*> categories[] = {
        {"sword", "atk"}, {"armor", "cri"}, {"accessory", "goldAdd"}, {"wing", "atkSpdAdd"}};
    for (auto [category, ability] : categories) {
        auto rows = db.GetItemsCategory(category);
        // Draw positions go up to 11, so a category needs rows 0 to 11 for each position to have a
        // row of its own.
        ASSERT_GE(rows.size(), 12u) << category;
        float lastValue = 0;
        for (size_t p = 0; p < rows.size(); ++p) {
            // Rows come in table order, so this fixes both the order and the grades: they start at
            // 0 and have no gap or duplicate, which leaves each row but the last a next grade to
            // merge into.
            EXPECT_EQ(rows[p]->grade, static_cast<int>(p)) << category;
            float v = rows[p]->GetItemAbilityValue(ability);
            EXPECT_GT(v, lastValue) << category << " " << p;
            lastValue = v;
            if (p > 0) {
                EXPECT_GT(rows[p]->GetUpgradeCost(), rows[p - 1]->GetUpgradeCost()) << category;
            }
            // The position is padded to two digits, so sword position 3 needs Icons/sword_03 and
            // position 11 needs Icons/sword_11.
            EXPECT_EQ(rows[p]->icon, "Icons/" + std::string(category) + "_" + (p < 10 ? "0" : "") + std::to_string(p));
        }
    }
}

TEST_F(ShippedTables, ItemLevelsGrowAndGetRiskier) {
    for (int lv = 0; lv < 100; ++lv) {
        const ItemUpgaredTable* t = db.GetUpgaredTable(lv);
        const ItemUpgaredTable* next = db.GetUpgaredTable(lv + 1);
        // The strict comparison also exposes a missing level. GetUpgaredTable falls back to the
        // nearest row, so without row 50 the request after level 49 would return row 49 again, and
        // its multiplier is not greater than itself.
        EXPECT_GT(next->abilityMul, t->abilityMul) << lv;
        EXPECT_GE(next->GetCostMul(), t->GetCostMul()) << lv;
        EXPECT_LE(next->succssRate, t->succssRate) << lv;
    }
    EXPECT_EQ(db.GetUpgaredTable(1)->succssRate, 100.0f);
    EXPECT_GT(db.GetUpgaredTable(99)->succssRate, 0.0f);
}

TEST_F(ShippedTables, ArtifactsAreWorthTheirCoinsAndPetsAreMonsterModels) {
    auto wings = db.GetArtifactCategory("wing");
    auto pets = db.GetArtifactCategory("pet");
    // These minimums must stop the test: the loops below would pass on empty lists, and front() on
    // an empty vector is undefined.
    ASSERT_GE(wings.size(), 4u);
    ASSERT_GE(pets.size(), 4u);
    std::set<std::string> monsterModels;
    for (const MonsterDB& m : db.monsterData()) monsterModels.insert(m.monsterModel);
    for (const ArtifactItem* pet : pets) {
        // The pet multiplier is the whole part of value / 100: anything below 200 would do nothing.
        EXPECT_GE(pet->GetItemAbilityValue("atk") / 100, 2.0f) << pet->itemIndex;
        // A pet's modelPath leaves out the "Monsters/" folder that the monster rows include, so it
        // is added before the lookup.
        EXPECT_TRUE(monsterModels.contains("Monsters/" + pet->modelPath)) << pet->modelPath;
    }
    for (const ArtifactItem* wing : wings) {
        EXPECT_GE(wing->GetItemAbilityValue("speed"), 1.0f) << wing->itemIndex;
        EXPECT_TRUE(wing->modelPath.starts_with("Wings/")) << wing->modelPath;
    }
    // A first rebirth pays at least 10 coins: it buys the first wing or the first pet.
    EXPECT_EQ(wings.front()->cost, 10);
    EXPECT_EQ(pets.front()->cost, 10);
}

TEST(ShippedMissions, EveryCounterHasAMissionAndRubiesBuyDrawsOnlySlowly) {
    std::vector<MissionInfo> missions;
    ASSERT_TRUE(MissionInfo::ListFromJson(testdata::Table("missionDB"), missions));
    std::set<std::string> ids;
    for (const MissionInfo& m : missions) {
        ids.insert(m.id);
        // One claim never pays for more than a pack of 11 draws (250 rubies).
        EXPECT_LT(m.reward, 250) << m.title;
        EXPECT_GT(m.reward, 0) << m.title;
    }
    // The set merges missions that share an id, so several per counter are fine, but an unknown id
    // or a counter without a mission fails.
    EXPECT_EQ(ids, (std::set<std::string>{"killMonster", "rebirth", "garcha", "itemEnchant", "itemUpgrade", "itemMaster",
                                          "atklv", "crilv", "crirate"}));
    // The gacha mission pays back less than the draws it asks for cost (25 rubies each).
    for (const MissionInfo& m : missions) {
        if (m.id == "garcha") {
            // For example, a mission asking for 10 draws has to pay less than 10 x 25 = 250
            // rubies, or drawing would pay for itself.
            EXPECT_LT(m.reward, m.requestValue * 25);
        }
        // Level missions end at the levels the tables sell.
        if (m.id == "atklv" || m.id == "crilv") {
            EXPECT_LE(m.requestValue * m.maxlv, 2000) << m.id;
        }
        if (m.id == "crirate") {
            // The limit is 801 rather than 2000 because the critical rate stops rising there, and
            // a higher goal could not be bought.
            EXPECT_LE(m.requestValue * m.maxlv, 801) << m.id;
        }
    }
}
