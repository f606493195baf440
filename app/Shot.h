// myriad shot: one picture of the running game, drawn offscreen by the real renderer.
//
//   myriad shot --out F.png [--seconds N] [--open POPUP] [--width W --height H] [--stage K] [--boss]
//               [--wear] [--verbose]
//
// The real main scene runs N game seconds (3 by default) at fixed 1/60 s frames; with --boss the
// stage boss is then called and fought for 1.5 s; then the popup is put up (OffscreenGame::Popups)
// and the frame is written as PNG. --wear dresses the character in the phoenix wings and the dragon
// pet from the start, owned after a rebirth (with --data-dir, in that save). Without a display the offscreen
// video driver needs no X server (SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy are set when
// unset). The game plays in a temporary data folder, removed afterwards, with a stand-in player name
// so no name is asked for; only --data-dir points it at a save of the player's (and then --stage
// changes that save's stage).
//
// Offline, except with --server URL (a shared server) or --open ranking / --open name (the game's
// own server, in the data folder, as `myriad play` runs it): online the stand-in name is registered
// through the name popup as a player does it (--open name leaves the popup asking, over the
// curtain of a first start), and every frame waits for the database's answers before it.
#pragma once

#include "app/StartCheck.h"

#include <optional>
#include <string>

namespace CLI {
class App;
}

struct ShotOptions {
    std::string out;
    double seconds = 3.0;
    std::string open;
    int width = 1920;
    int height = 1080;
    std::optional<int> stage;
    bool boss = false;
    bool wear = false;      // artifact wings and a pet on the character
    bool verbose = false;   // the game's log on the console (else it is not shown)
    std::string server;     // --server URL: play online against a shared server
};

CLI::App* AddShotCommand(CLI::App& app, ShotOptions& options);
// `dataDir`: the --data-dir flag; "" plays in a temporary data folder.
int Shot(const ShotOptions& options, const std::string& dataDir, const PrepareStartFn& prepare);
