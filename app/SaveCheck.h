// `myriad check`'s look at the save: the data folder read exactly as the game reads it at start
// (player/StoredRecord.h for the record, the buff manager's reader for its state,
// features/mission/MissionState.h's ParseStoredMissions for the missions), without changing anything
// on disk: the store and its journal are copied into a private temporary folder and read there, so
// even SQLite's shared-memory file is never made in the data
// folder, and a missing folder or store is reported, not created.
//
// It prints `key: value` lines (after the content lines of `myriad check`):
//   save             the store's file
//   store            intact | none (no save yet) | read-only | not intact
//   in_use_by        process N, when a running game holds the folder's lock
//   record           stored | backup | new (what the game would go on from)
//   kills, stage, best_stage, gold, ruby   of that record (not for a new one)
//   damaged_copies   texts the game has kept aside (UserInfoKey.damaged.N, BuffTimeKey.damaged.N, ...)
//   finding          one line per problem, named: "record unreadable", "backup used", "new record
//                    would start", "damaged copies kept", "buff state damaged", "mission state
//                    damaged", "store read-only", "store not intact"
//   status           ok, or damaged (N findings)
// and returns the number of findings that mean lost, damaged or unsavable progress (0: ok).
#pragma once

#include <filesystem>

int CheckSave(const std::filesystem::path& dataDir);
