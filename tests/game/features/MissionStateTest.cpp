// The mission state from texts alone: what reads as a stored state, how a stored state meets the
// mission table, and when a claim is allowed.
#include "features/mission/MissionState.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Status = StoredMissionsRead::Status;

// The arguments come in another order than the fields of MissionInfo, where reward stands before
// lv. They are all ints, so a swap would still compile: M("garcha", "아이템 뽑기", 9, 5, 1, 999) means
// level 9, top 5, step 1 and reward 999.
MissionInfo M(std::string id, std::string title, int lv, int maxlv = 10, int requestValue = 5, int reward = 10) {
    return MissionInfo{std::move(id), std::move(title), reward, lv, maxlv, requestValue};
}

TEST(MissionState, StoredTextsReadAsAStateAsNothingOrAsDamagedWithTheReason) {
    struct Case {
        const char* text;
        Status status;
        const char* why;   // the start of the reason, for a damaged text
    };
    // Empty and Missions are different answers: blank text or a NULL with spaces around it means
    // nothing was stored, while "[]" is a stored state that happens to have no rows.
    const Case cases[] = {
        {"", Status::Empty, ""},
        {"  \n", Status::Empty, ""},
        {" NULL ", Status::Empty, ""},
        {"[]", Status::Missions, ""},
        {R"([{"id":"killMonster","title":"몬스터 처치","reward":10,"lv":3,"maxlv":100,"requestValue":200}])", Status::Missions, ""},
        // Keys left out keep their defaults, unknown keys and unknown ids are a newer game's.
        {R"([{"id":"boss","lv":2,"stars":3}])", Status::Missions, ""},
        {"{", Status::Damaged, "missions: not valid JSON"},
        {"{}", Status::Damaged, "missions: expected a JSON array of rows"},
        {"[1,2]", Status::Damaged, "missions row 1: expected a JSON object"},
        {R"([{"id":"garcha","lv":"3"}])", Status::Damaged, R"(missions row 1 (id "garcha"): field "lv")"},
        {R"([{"id":"garcha","lv":1.5}])", Status::Damaged, R"(missions row 1 (id "garcha"): field "lv")"},
        {R"([{"id":"garcha","lv":1},{"id":"atklv","lv":-1}])", Status::Damaged,
         R"(missions row 2 (id "atklv"): field "lv": -1 is negative (the game never lowers a level))"},
        {R"([{"id":"garcha","lv":1e999}])", Status::Damaged, "missions"},
    };
    for (const Case& c : cases) {
        const StoredMissionsRead read = ParseStoredMissions(c.text);
        EXPECT_EQ(read.status, c.status) << c.text;
        if (c.status == Status::Damaged) {
            // Comparing only the start leaves the parser free to add detail after it. For 1e999
            // the expected start is just "missions", so the case does not settle which part of the
            // text gets the blame.
            EXPECT_TRUE(read.why.starts_with(c.why)) << c.text << "\n" << read.why;
            // One bad row refuses the whole text. In the case with garcha at level 1 and atklv at
            // -1 the first row is good, yet it must not come back either, or a caller could go on
            // with half a state.
            EXPECT_TRUE(read.missions.empty()) << c.text;
        } else {
            EXPECT_TRUE(read.why.empty()) << c.text << "\n" << read.why;
        }
    }
    // The cases above look only at the status and the reason, so this read checks that values
    // arrive in their fields and that the rows keep the order of the text.
    const StoredMissionsRead read = ParseStoredMissions(R"([{"id":"boss","lv":2},{"id":"rebirth","title":"환생","lv":7}])");
    ASSERT_EQ(read.missions.size(), 2u);
    EXPECT_EQ(read.missions[0].id, "boss");
    EXPECT_EQ(read.missions[1].lv, 7);
    EXPECT_EQ(read.missions[1].title, "환생");
}

TEST(MissionState, TheTableDecidesTheMissionsAndTheStoredStateTheirLevels) {
    // Two rows share the id killMonster, so the id alone cannot tell them apart and the title has
    // to. The expected levels below follow this row order: 처치, 대량 처치, garcha, crirate.
    const std::vector<MissionInfo> table{M("killMonster", "몬스터 처치", 0, 100, 200, 10), M("killMonster", "대량 처치", 0, 20, 5000, 150),
                                         M("garcha", "아이템 뽑기", 0, 100, 11, 25), M("crirate", "치명타 확률", 0, 16, 50, 15)};
    struct Case {
        const char* what;
        std::vector<MissionInfo> stored;
        std::vector<int> levels;            // of the table's rows, after the merge
        std::vector<std::string> retired;   // ids kept aside
    };
    const Case cases[] = {
        {"a first start", {}, {0, 0, 0, 0}, {}},
        {"the same missions", {M("killMonster", "몬스터 처치", 4), M("killMonster", "대량 처치", 2), M("garcha", "아이템 뽑기", 9),
                               M("crirate", "치명타 확률", 16)},
         {4, 2, 9, 16}, {}},
        {"a mission added to the table since", {M("killMonster", "몬스터 처치", 4), M("garcha", "아이템 뽑기", 9)}, {4, 0, 9, 0}, {}},
        {"stored in another order", {M("garcha", "아이템 뽑기", 9), M("killMonster", "대량 처치", 2), M("killMonster", "몬스터 처치", 4)},
         {4, 2, 9, 0}, {}},
        // A renamed mission keeps its level by its id: the one of that id whose title is still
        // there is matched by title first.
        {"a title changed", {M("killMonster", "처치", 4), M("killMonster", "대량 처치", 2), M("garcha", "뽑기", 9)}, {4, 2, 9, 0}, {}},
        {"steps and rewards changed: the table's count, the level is kept",
         {M("garcha", "아이템 뽑기", 9, 5, 1, 999)}, {0, 0, 9, 0}, {}},
        {"a level past a lowered top stays (the mission shows its top)", {M("crirate", "치명타 확률", 30, 30)}, {0, 0, 0, 30}, {}},
        {"missions the table lost, or an id this game does not know, are kept aside",
         {M("boss", "보스", 3), M("garcha", "아이템 뽑기", 1), M("rebirth", "환생", 5), M("garcha", "셋째 뽑기", 2)},
         {0, 0, 1, 0}, {"boss", "rebirth", "garcha"}},
    };
    for (const Case& c : cases) {
        const MergedMissions merged = MergeMissions(table, c.stored);
        // This has to stop the test on a mismatch, because the loop below indexes the merged rows
        // by the table's size.
        ASSERT_EQ(merged.missions.size(), table.size()) << c.what;
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(merged.missions[i].lv, c.levels[i]) << c.what << ", row " << i;
            // Everything but the level is the table's.
            EXPECT_EQ(merged.missions[i].title, table[i].title) << c.what;
            // The case with changed steps shows why this matters: garcha is stored with top 5,
            // step 1 and reward 999, and must come out with the table's 100, 11 and 25, keeping
            // only its level 9.
            EXPECT_EQ(merged.missions[i].reward, table[i].reward) << c.what;
            EXPECT_EQ(merged.missions[i].maxlv, table[i].maxlv) << c.what;
            EXPECT_EQ(merged.missions[i].requestValue, table[i].requestValue) << c.what;
        }
        // A known id can be retired too. In the last case "아이템 뽑기" takes the only garcha row with
        // level 1, so "셋째 뽑기" finds none left and is kept aside after boss and rebirth, in stored
        // order.
        ASSERT_EQ(merged.retired.size(), c.retired.size()) << c.what;
        for (size_t i = 0; i < c.retired.size(); ++i) EXPECT_EQ(merged.retired[i].id, c.retired[i]) << c.what;
    }
    // What is kept aside is kept whole, and meets its row again when the row comes back.
    const MergedMissions gone = MergeMissions({table[0]}, {M("garcha", "아이템 뽑기", 7, 100, 11, 25)});
    ASSERT_EQ(gone.retired.size(), 1u);
    EXPECT_EQ(gone.retired[0].lv, 7);
    // The helper's default reward is 10, so 25 proves that the stored row itself was kept and not
    // rebuilt from its id and level.
    EXPECT_EQ(gone.retired[0].reward, 25);
    // The next save is imitated here: the table's missions first, then the retired ones, so garcha
    // at level 7 travels along although the shorter table has no row for it.
    std::vector<MissionInfo> saved = gone.missions;
    saved.insert(saved.end(), gone.retired.begin(), gone.retired.end());
    const MergedMissions back = MergeMissions(table, saved);
    EXPECT_EQ(back.missions[2].lv, 7);
    EXPECT_TRUE(back.retired.empty());
}

// The target is (lv + 1) * requestValue, and reaching it exactly is enough. With a step of 100 and
// a count of 250, level 1 needs 200 and may claim, while level 2 needs 300 and may not.
TEST(MissionState, AClaimNeedsAKnownCounterALevelLeftAPositiveTargetAndTheCountReached) {
    struct Case {
        MissionInfo mission;
        long long current;
        bool claimable;
        const char* what;
    };
    const Case cases[] = {
        {M("killMonster", "", 0, 100, 100), 250, true, "250 of 100"},
        {M("killMonster", "", 1, 100, 100), 250, true, "250 of 200"},
        {M("killMonster", "", 2, 100, 100), 250, false, "250 of 300"},
        {M("killMonster", "", 2, 100, 100), 300, true, "exactly the target"},
        {M("rebirth", "", 49, 50, 1), 1000, true, "the last claim"},
        {M("rebirth", "", 50, 50, 1), 1000, false, "at the top"},
        {M("rebirth", "", 70, 50, 1), 1000, false, "past the top"},
        {M("boss", "", 0, 10, 5), 1000, false, "an unknown counter"},
        {M("boss", "", 0, 10, 0), 0, false, "an unknown counter with a target of 0"},
        {M("garcha", "", 0, 10, 0), 0, false, "a target of 0 (would be claimable for ever)"},
        {M("garcha", "", 0, 10, -5), 100, false, "a negative step"},
        {M("atklv", "", INT_MAX - 1, INT_MAX, INT_MAX), INT_MAX, false, "a target past the whole numbers"},
    };
    // At the top the level decides and not the count: rebirth at 49 of 50 needs 50 and may claim
    // with 1000, but at 50 it is refused although 1000 is also past 51.
    for (const Case& c : cases) EXPECT_EQ(MissionClaimable(c.mission, c.current), c.claimable) << c.what;
    // The product must be formed in long long. INT_MAX times INT_MAX does not fit an int, and its
    // low 32 bits are 1, so a wrapped target would make the last case above claimable.
    EXPECT_EQ(MissionTarget(M("atklv", "", INT_MAX - 1, INT_MAX, INT_MAX)), static_cast<long long>(INT_MAX) * INT_MAX);
    EXPECT_EQ(MissionTarget(M("killMonster", "", 2, 100, 100)), 300);
}

}  // namespace
