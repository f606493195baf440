// What every command of `myriad` that runs the game does first (main.cpp's PrepareStart): the
// settings, the content and the save in `dataDir` ("" for the player's own folder) are read, or the
// one reason they cannot be is printed.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {
class KeyValueStore;
class Settings;
}  // namespace engine

// True with the settings loaded and the store open; false once the reason has been printed.
using PrepareStartFn =
    std::function<bool(const std::string& dataDir, engine::Settings& settings, std::unique_ptr<engine::KeyValueStore>& store)>;
