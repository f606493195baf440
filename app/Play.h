// myriad play: the game in a window.
//
//   myriad play [--fullscreen | --windowed] [--width W --height H] [--game-resolution] [--no-audio]
//
// A resizable window (1280x720 by default) runs the real main scene on the real clock. The canvas,
// designed at 1920x1080, keeps the whole designed area on screen at any window shape and widens the
// long side (the "expand" rule); the 3D view fills the window. F11 or Alt+Enter switches full screen.
// The game's start-up asks the platform for 1920x1080 full screen, as it does on a phone; on the
// desktop the window keeps the player's size and mode and the request is logged, unless
// --game-resolution lets the game set them. The rewarded video is the desktop's video screen.
// Closing the window saves the player record and the buff state, and the window's size and
// full-screen state for the next run (app/WindowState.h; the flags win over them).
//
// It refuses to start, with one line, when there is no display (pointing at `myriad sim` and
// `myriad shot`), when the content is broken (the file named), or when the Korean font is missing
// (pointing at scripts/deps). The log goes to the console and to the data folder's log file.
#pragma once

#include "app/StartCheck.h"
#include "scene/PlatformServices.h"

#include <string>

namespace CLI {
class App;
}

struct PlayOptions {
    bool fullscreen = false;
    bool windowed = false;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;   // --width or --height given: they win over the size kept from the last run
    bool gameResolution = false;
    bool noAudio = false;
};

CLI::App* AddPlayCommand(CLI::App& app, PlayOptions& options);
// `dataDir`: the --data-dir flag ("" for the player's own data folder).
// The game in a window. `services` are the platform services of the run (the database client, say:
// `prepare` may set them up); Play adds the desktop's rewarded video screen.
int Play(const PlayOptions& options, const std::string& dataDir, const PrepareStartFn& prepare, PlatformServices& services);
