// myriad sim: the real main scene, headless, at fixed 1/60 s frames as fast as the machine goes,
// played by an autoplay policy (Autoplay.h) that presses the scene's own buttons. A progress bar on
// stderr when stderr is a terminal, a `key: value` summary on stdout, and with --csv one row per game
// minute.
//
//   SimOptions sim;
//   CLI::App* command = AddSimCommand(app, sim);
//   ... parse ...
//   if (command->parsed()) return RunSim(sim, dataDirFlag, prepare);
//
// `prepare` is the application's own start (settings, content, the store in the data folder it is
// given), so a sim starts exactly as the game does, and refuses to start for the same reasons.
#pragma once

#include "app/StartCheck.h"
#include <functional>
#include <memory>
#include <string>

namespace CLI {
class App;
}
namespace engine {
class KeyValueStore;
class Settings;
}  // namespace engine

struct SimOptions {
    // Kept as the text given: RunSim checks every value and names what is wrong.
    std::string seconds;
    std::string hours;
    std::string seed = "1";
    std::string policy = "boss";
    std::string csv;
    std::string video = "none";
    bool fresh = false;
    bool present = false;    // --present: run the picture and sound work too, as a window would
    std::string saveDelay;   // the periodic save's interval in game seconds ("": the scene's, 10)
    std::string heartbeat;   // a file rewritten every game second with the progress in memory
    bool offline = false;    // --offline: no server; the sign-in fails and the game plays offline
    std::string server;      // --server URL: a shared server instead of the game's own
    std::string away;        // hours the player was away before the run ("": none)
};

// Registers the `sim` command and its options (the common --assets, --data-dir and --config belong
// to `app`).
CLI::App* AddSimCommand(CLI::App& app, SimOptions& options);

// Runs the sim; `dataDir` is the --data-dir flag ("" when not given). Returns the exit status: 0, or
// 1 after one message on stderr.
int RunSim(const SimOptions& options, const std::string& dataDir, const PrepareStartFn& prepare);
