// The stored buff state: the fever charge ("BuffTimeKey") and the running buffs ("ActiveBuffKey"),
// read without the store. A text either reads (and then writes back to a text that reads again to
// the same state) or is refused with a reason, leaving the state as it was.
#include "fuzz/FuzzCheck.h"

#include "features/BuffManager.h"

#include <memory>
#include <string>

namespace {

template <class Dictionary, class Read, class Write>
void RoundTrip(std::string_view text, Read read, Write write, const char* what) {
    Dictionary state;
    std::string why;
    if (!read(text, state, why)) {
        FUZZ_CHECK(!why.empty(), "{}: refused without a reason", what);
        FUZZ_CHECK(state.empty(), "{}: a refused text changed the state", what);
        return;
    }
    for (const auto& [key, info] : state) FUZZ_CHECK(info != nullptr, "{}: \"{}\" read as no record", what, key);
    const std::string written = write(state);
    Dictionary again;
    FUZZ_CHECK(read(written, again, why), "{}: the written state does not read back: {}\n{}", what, why, written);
    const std::string rewritten = write(again);
    FUZZ_CHECK(rewritten == written, "{}: the state changed on a round trip:\n{}\n{}", what, written, rewritten);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const std::string_view text = fuzz::Text(data, size);
    RoundTrip<CoolTimeDictionary>(text, BuffManager::ReadCoolTimes, BuffManager::WriteCoolTimes, "BuffTimeKey");
    RoundTrip<ActiveBuffDictionary>(text, BuffManager::ReadActiveBuffs, BuffManager::WriteActiveBuffs, "ActiveBuffKey");

    CoolTimeDictionary charge;
    std::string why;
    if (BuffManager::ReadCoolTimes(text, charge, why)) {
        for (const auto& [key, info] : charge) (void)info->GetProgress();
    }
    return 0;
}
