// Where the game keeps its files on this machine, following the XDG base directories:
//   data folder   $XDG_DATA_HOME/myriad, else $HOME/.local/share/myriad (the key-value store, the
//                 log, the embedded backend's database); a --data-dir flag overrides it.
//   settings file $XDG_CONFIG_HOME/myriad/myriad.toml, else $HOME/.config/myriad/myriad.toml.
// An XDG variable that is empty or not an absolute path is ignored, as the XDG rules ask. Nothing
// here creates a folder; the store creates its own when it opens.
#pragma once

#include <filesystem>

namespace engine::Paths {

std::filesystem::path DataDir();
// Overrides the data folder (an empty path goes back to the environment's).
void SetDataDir(std::filesystem::path dir);

std::filesystem::path ConfigFile();
// Overrides the settings file (an empty path goes back to the environment's).
void SetConfigFile(std::filesystem::path file);

// The key-value store's file in the data folder.
std::filesystem::path PrefsFile();
// The log file in the data folder.
std::filesystem::path LogFile();
// The lock file a running game holds in its data folder (one copy of the game per folder).
std::filesystem::path LockFile();

}  // namespace engine::Paths
