// The stored player record (key "UserInfoKey", also the cloud copy's text), read as the game reads
// it at start but without a store: ParseStoredRecord. A text is a record, empty or damaged (with a
// reason); a record writes back (ToJson) to a text that reads again as the same record, and
// UserInfo::FromJson, the member reader under it, never reads a text that the game calls empty.
#include "fuzz/FuzzCheck.h"

#include "core/BigInteger.h"
#include "player/StoredRecord.h"
#include "player/UserInfo.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    const std::string_view text = fuzz::Text(data, size);

    const StoredRecordRead read = ParseStoredRecord(text);
    UserInfo members;
    members.userName = "unchanged";
    std::string error;
    const bool memberwise = UserInfo::FromJson(text, members, error);
    FUZZ_CHECK(memberwise || !error.empty(), "a refused record without a reason");
    FUZZ_CHECK(memberwise || members.userName == "unchanged", "a refused text changed the record");

    switch (read.status) {
        case StoredRecordRead::Status::Empty:
            FUZZ_CHECK(!memberwise, "an empty entry read as a record");
            return 0;
        case StoredRecordRead::Status::Damaged:
            FUZZ_CHECK(!read.why.empty(), "a damaged record without a reason");
            return 0;
        case StoredRecordRead::Status::Record: break;
    }
    FUZZ_CHECK(memberwise, "the game reads a record that UserInfo::FromJson refuses: {}", error);
    const UserInfo& record = read.record;
    FUZZ_CHECK(BigInteger::TryParse(record.gold).has_value(), "gold \"{}\" read but is no number", record.gold);

    const std::string written = record.ToJson();
    const StoredRecordRead again = ParseStoredRecord(written);
    FUZZ_CHECK(again.status == StoredRecordRead::Status::Record, "the written record does not read back: {}\n{}",
               again.why, written);
    const std::string rewritten = again.record.ToJson();
    FUZZ_CHECK(rewritten == written, "the record changed on a round trip:\n{}\n{}", written, rewritten);

    // What a rebirth does with the record read.
    UserInfo reborn = again.record;
    reborn.Rebirth();
    (void)reborn.ToJson();
    return 0;
}
