/*
 * Gathers the stored texts that make up a save and tests whether they can be read back.
 * ReadSaveParts copies them from a store without judging them; SavePartsRead parses them in turn
 * and stops at the first that fails. It changes no store, so it can judge a set of parts before
 * anything is written.
 */
#include "player/SaveParts.h"

#include "core/GameDataConfig.h"
#include "features/BuffManager.h"
#include "features/mission/MissionState.h"
#include "player/StoredRecord.h"

#include "engine/store/KeyValueStore.h"

SaveParts ReadSaveParts(const engine::KeyValueStore& store) {
    SaveParts parts;
    parts.record = store.GetString(GameDataConfig::USER_INFO_KEY);
    parts.missions = store.GetString(GameDataConfig::MISSION_KEY);
    parts.buffTime = store.GetString(GameDataConfig::BUFF_TIME_KEY);
    parts.activeBuff = store.GetString(GameDataConfig::ACTIVE_BUFF_KEY);
    return parts;
}

bool SavePartsRead(const SaveParts& parts, std::string& why) {
    const StoredRecordRead record = ParseStoredRecord(parts.record);
    // An empty record is refused, since there is no player without one; for the missions below
    // only damage counts.
    if (record.status == StoredRecordRead::Status::Empty) {
        why = "it holds no player record";
        return false;
    }
    if (record.status == StoredRecordRead::Status::Damaged) {
        why = "the player record is damaged: " + record.why;
        return false;
    }
    const StoredMissionsRead missions = ParseStoredMissions(parts.missions);
    if (missions.status == StoredMissionsRead::Status::Damaged) {
        why = "the missions are damaged: " + missions.why;
        return false;
    }
    std::string buffWhy;
    // The || stops at the first unreadable text, so buffWhy describes that one.
    if (!BuffManager::StoredStateReads(GameDataConfig::BUFF_TIME_KEY, parts.buffTime, buffWhy) ||
        !BuffManager::StoredStateReads(GameDataConfig::ACTIVE_BUFF_KEY, parts.activeBuff, buffWhy)) {
        why = "the buffs are damaged: " + buffWhy;
        return false;
    }
    // `why` is written only on a refusal; on success it keeps whatever the caller had in it.
    return true;
}
