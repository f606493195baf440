// `myriad save export FILE` and `myriad save import FILE`: the player's save (the record, the
// missions and the buffs, player/SaveParts.h) as one readable text file, and back.
//
// The file is JSON, pretty-printed:
//   {
//     "format": "myriad save",            what the file is
//     "version": 1,                       the file's layout (SAVE_FILE_VERSION); newer ones are refused
//     "exported": "2026-12-26T01:02:03Z", when (UTC), for the player's eyes only
//     "checksum": "sha256:<hex>",         of the compact JSON text of "entries"
//     "entries": {                        each stored text as JSON, null for one not stored
//       "UserInfoKey": {...}, "MissionKey": [...], "BuffTimeKey": {...}, "ActiveBuffKey": {...}
//     }
//   }
// Reading it (ReadSaveFile) checks all of it before anything is used and names the first fault: an
// empty or cut-short file, text that is not JSON, a file that is no Myriad save, a version this
// game does not know, a missing or mismatched checksum (a file changed or damaged after it was
// written), and then every part as the game reads it at start (SavePartsRead).
//
// Both commands refuse while the game runs on the data folder (they open its store with the
// folder's lock, myriad.lock). Export writes the file whole or not at all (a temporary file renamed
// over it). Import checks the file, copies the current store aside (prefs.sqlite3.before-import-
// <time>, with the game closed: restore it by renaming it back), then writes the four entries and
// the record's backup in one transaction of the store, and reads them back. A refusal changes
// nothing in the data folder and says why on stderr (exit status 1).
#pragma once

#include "player/SaveParts.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr int SAVE_FILE_VERSION = 1;
inline constexpr char SAVE_FILE_FORMAT[] = "myriad save";
inline constexpr std::uintmax_t SAVE_FILE_LIMIT = 64ull << 20;   // a larger file is no save

// "sha256:<hex>" of a text (the compact JSON of "entries").
std::string SaveFileChecksum(std::string_view text);

// The file's text for `parts` (which must read: SavePartsRead), exported at `unixSeconds`.
std::string WriteSaveFile(const SaveParts& parts, std::int64_t unixSeconds);

struct SaveFileRead {
    bool ok = false;
    std::string why;     // !ok: what is wrong, in a few words
    SaveParts parts;     // ok: the texts to store ("" for an entry the file marks not stored)
};
SaveFileRead ReadSaveFile(std::string_view text);

// The commands; `out` and `err` get their lines. Return the exit status (0, or 1 with one line on
// `err`).
int ExportSave(const std::filesystem::path& dataDir, const std::filesystem::path& file, std::FILE* out, std::FILE* err);
int ImportSave(const std::filesystem::path& dataDir, const std::filesystem::path& file, std::FILE* out, std::FILE* err);
