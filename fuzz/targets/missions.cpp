// The mission state ("MissionKey") and the mission table share one JSON form: MissionInfo's list
// reader. A text either reads (and writes back to a text that reads again to the same list) or is
// refused with a reason, leaving the list as it was. The stored state's reading (ParseStoredMissions)
// says damaged with a reason or gives missions without a negative level, and merging them into a
// table keeps the table's rows and every stored mission (matched or kept aside).
#include "fuzz/FuzzCheck.h"

#include "features/mission/MissionState.h"
#include "records/MissionInfo.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const std::string_view text = fuzz::Text(data, size);

    const StoredMissionsRead read = ParseStoredMissions(text);
    if (read.status == StoredMissionsRead::Status::Damaged) {
        FUZZ_CHECK(!read.why.empty(), "a damaged mission state without a reason");
    } else {
        for (const MissionInfo& m : read.missions) FUZZ_CHECK(m.lv >= 0, "a stored level {} read as good", m.lv);
        const std::vector<MissionInfo> table{{"killMonster", "몬스터 처치", 10, 0, 100, 200}, {"killMonster", "대량", 150, 0, 20, 5000},
                                             {"garcha", "아이템 뽑기", 25, 0, 100, 11}};
        const MergedMissions merged = MergeMissions(table, read.missions);
        FUZZ_CHECK(merged.missions.size() == table.size(), "{} table rows merged into {}", table.size(), merged.missions.size());
        for (const MissionInfo& m : merged.missions) FUZZ_CHECK(m.lv >= 0, "a merged level {}", m.lv);
        // Each table row takes at most one stored mission; every other one is kept aside.
        FUZZ_CHECK(merged.retired.size() <= read.missions.size() && merged.retired.size() + table.size() >= read.missions.size(),
                   "{} stored missions, {} kept aside", read.missions.size(), merged.retired.size());
    }

    std::vector<MissionInfo> missions(1);
    missions[0].id = "unchanged";
    std::string error;
    if (!MissionInfo::ListFromJson(text, missions, &error)) {
        FUZZ_CHECK(!error.empty(), "a refused mission list without a reason");
        FUZZ_CHECK(missions.size() == 1 && missions[0].id == "unchanged", "a refused text changed the list");
        return 0;
    }
    const std::string written = MissionInfo::ListToJson(missions);
    std::vector<MissionInfo> again;
    FUZZ_CHECK(MissionInfo::ListFromJson(written, again, &error), "the written list does not read back: {}\n{}", error,
               written);
    FUZZ_CHECK(again.size() == missions.size(), "{} missions read back as {}", missions.size(), again.size());
    const std::string rewritten = MissionInfo::ListToJson(again);
    FUZZ_CHECK(rewritten == written, "the list changed on a round trip:\n{}\n{}", written, rewritten);
    return 0;
}
