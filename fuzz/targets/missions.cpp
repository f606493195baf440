// The mission state ("MissionKey") and the mission table share one JSON form: MissionInfo's list
// reader. A text either reads (and writes back to a text that reads again to the same list) or is
// refused with a reason, leaving the list as it was.
#include "fuzz/FuzzCheck.h"

#include "records/MissionInfo.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const std::string_view text = fuzz::Text(data, size);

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
