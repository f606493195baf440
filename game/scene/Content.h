// The game's content, loaded once when the application starts: the resource folder, the loaders of
// the two data assets, the table texts and their check.
//
//   ContentResult r = LoadContent({.settings = &settings});   // the player's myriad.toml + flags
//   if (!r.ok()) { show r.error; refuse to start }
//
// LoadContent
//   1. points the resource store at `assetsRoot` (the shipped assets/ folder by default);
//   2. reads the deployment settings: config/myriad.toml of the content holds the defaults of
//      "game.version" and "game.updateURL"; `settings` (the player's file with the command line on
//      top), when given, overrides them;
//   3. registers the loaders of "GameDataConfig" (buffs from config/GameDataConfig.json plus the
//      deployment settings) and "WeaponDataScriptAble" (config/weapons.json), dropping assets loaded
//      before;
//   4. reads every table text and runs the start-up check (data/TableCheck.h) and the check of the
//      configuration.
// It returns OK or ONE message: a missing folder or file (named), a malformed settings file, a
// setting of the wrong type or range, or the first broken rule of a table.
//
// FillGameDataBase sets the five table texts of the data manager from the resource store; the main
// scene's build calls it for the GameDataBase it places.
#pragma once

#include "scene/AssetsDir.h"
#include <filesystem>
#include <string>

namespace engine {
class Settings;
}
class GameDataBase;

// The resource paths of the content.
namespace contentpath {
inline constexpr char MONSTER_DB[] = "tables/monsterDB";
inline constexpr char UPGRADE_DB[] = "tables/upgradeDB";
inline constexpr char ITEM_DB[] = "tables/itemDB";
inline constexpr char ITEM_UPGRADE_TABLE[] = "tables/itemUpgaradeTable";
inline constexpr char ARTIFACT_DB[] = "tables/artifactDB";
inline constexpr char MISSION_DB[] = "tables/missionDB";
inline constexpr char WEAPONS[] = "config/weapons";
inline constexpr char GAME_DATA_CONFIG[] = "config/GameDataConfig";
inline constexpr char SETTINGS[] = "config/myriad.toml";
}  // namespace contentpath

struct ContentOptions {
    std::filesystem::path assetsRoot = BuiltInAssetsDir();
    // The player's settings: the application loads engine::Paths::ConfigFile() into them and sets
    // its flags on top. nullptr: the shipped defaults only.
    const engine::Settings* settings = nullptr;
};

struct ContentResult {
    std::string error;   // empty when the content is sound
    bool ok() const { return error.empty(); }
};

ContentResult LoadContent(const ContentOptions& options = {});

// The five table texts of `db` from the resource store (a missing one is logged and left empty).
void FillGameDataBase(GameDataBase& db);
