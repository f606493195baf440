// The player's whole save as texts: the record ("UserInfoKey"), the missions ("MissionKey") and
// the buffs ("BuffTimeKey", "ActiveBuffKey"), each as the store holds it. What carries a save out of
// the game and back (the save file of `myriad save export/import`, a cloud copy) reads and checks
// it here, through each stored format's own reader, so a save is taken in exactly when the game
// would go on from it:
//   record      player/StoredRecord.h, ParseStoredRecord: it must be a record (not empty, not damaged)
//   missions    features/mission/MissionState.h, ParseStoredMissions: a mission state, or empty
//   buffs       BuffManager::StoredStateReads: the charge and the buffs as the manager reads them, or
//               empty (the defaults)
//
//   SaveParts parts = ReadSaveParts(store);      the texts as stored ("" for an entry not there)
//   std::string why;
//   if (!SavePartsRead(parts, why)) ...          why: "the missions are damaged: ..."
#pragma once

#include <string>

namespace engine {
class KeyValueStore;
}

struct SaveParts {
    std::string record;       // "UserInfoKey"
    std::string missions;     // "MissionKey"
    std::string buffTime;     // "BuffTimeKey"
    std::string activeBuff;   // "ActiveBuffKey"
};

SaveParts ReadSaveParts(const engine::KeyValueStore& store);
bool SavePartsRead(const SaveParts& parts, std::string& why);
