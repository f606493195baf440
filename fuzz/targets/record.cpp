// The stored player record (key "UserInfoKey", also the cloud copy's text): UserInfo::FromJson on
// any text, without a store. A text it reads must write back (ToJson) to a text that reads again
// to the same record; a text it refuses leaves the record untouched and says why.
#include "fuzz/FuzzCheck.h"

#include "core/BigInteger.h"
#include "player/UserInfo.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const std::string_view text = fuzz::Text(data, size);

    UserInfo record;
    record.userName = "unchanged";
    std::string error;
    if (!UserInfo::FromJson(text, record, error)) {
        FUZZ_CHECK(!error.empty(), "a refused record without a reason");
        FUZZ_CHECK(record.userName == "unchanged" && record.invenItemList.empty(), "a refused text changed the record");
        return 0;
    }
    FUZZ_CHECK(error.empty(), "a record read with the reason \"{}\"", error);
    FUZZ_CHECK(BigInteger::TryParse(record.gold).has_value(), "gold \"{}\" read but is no number", record.gold);

    const std::string written = record.ToJson();
    UserInfo again;
    FUZZ_CHECK(UserInfo::FromJson(written, again, error), "the written record does not read back: {}\n{}", error, written);
    const std::string rewritten = again.ToJson();
    FUZZ_CHECK(rewritten == written, "the record changed on a round trip:\n{}\n{}", written, rewritten);

    // What the game does with a record right after loading it.
    (void)BigInteger::TryParse(record.gold);
    UserInfo reborn = again;
    reborn.Rebirth();
    (void)reborn.ToJson();
    return 0;
}
