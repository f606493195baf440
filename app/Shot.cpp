/*
 * Runs the game offscreen for a set time and writes one picture of it to a PNG file.
 * AddShotCommand registers the options and fills a ShotOptions; Shot then checks the output path,
 * prepares a data folder and store, starts online services if needed, and drives an OffscreenGame
 * through playing, boss, popup and picture, in that order. Two pieces of global state tie the
 * steps together: the interrupt flag, set by the signal handler and polled while playing, and the
 * store behind engine::Prefs, which has to be detached before that store is destroyed.
 */
#include "app/Shot.h"

#include "app/OffscreenGame.h"
#include "app/Online.h"

#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/store/KeyValueStore.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// A data folder of its own for one picture, removed when the picture is taken.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "myriad-shot-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real name
        // afterwards. On failure path_ stays empty, and Shot tests for that.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A variable that is set but empty counts as no display.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

// One line a popup; the HUD's feature popups, which share their description, on one line.
std::string PopupList() {
    std::string list, features, featureWhat;
    for (const ShotPopup& p : OffscreenGame::Popups()) {
        if (OffscreenGame::IsFeaturePopup(p.name)) {
            features += (features.empty() ? "" : ", ") + std::string(p.name);
            // Feature popups share one description, so keeping the last one seen is enough.
            featureWhat = p.what;
        } else {
            list += fmt::format("\n  {:<11} {}", p.name, p.what);
        }
    }
    // The empty first column pads the shared description to the same column as the others.
    if (!features.empty()) list += fmt::format("\n  {}:\n  {:<11} {}", features, "", featureWhat);
    return list;
}

// A signal handler may portably write only a lock-free atomic or a volatile sig_atomic_t. The
// handler does nothing else; Play looks at the flag between frames.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void OnShotInterrupt(int) { g_interrupted = 1; }

// Why a picture cannot be written to `out`, checked before anything is played; "" when it can.
std::string OutputProblem(const std::string& out) {
    namespace fs = std::filesystem;
    // With an error_code these queries report failure as false instead of throwing, so an
    // unreadable path ends in one of the messages below.
    std::error_code ec;
    const fs::path file(out);
    if (fs::is_directory(file, ec)) return fmt::format("--out {} is a folder; name the PNG file to write", out);
    // A bare name such as "shot.png" has an empty parent path, so the current folder is checked
    // instead.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::exists(folder, ec)) return fmt::format("--out {}: the folder {} does not exist", out, folder.string());
    if (!fs::is_directory(folder, ec)) return fmt::format("--out {}: {} is not a folder", out, folder.string());
    if (::access(folder.c_str(), W_OK) != 0) {
        return fmt::format("--out {}: the folder {} cannot be written to ({})", out, folder.string(), std::strerror(errno));
    }
    return {};
}

// Rounds to whole seconds and shows hours only when there are some: 75 gives "1:15", 3725 gives
// "1:02:05", and 59.6 rounds up to "1:00".
std::string Clock(double seconds) {
    const long long s = std::llround(seconds);
    return s >= 3600 ? fmt::format("{}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60) : fmt::format("{}:{:02}", s / 60, s % 60);
}

// Plays `seconds` of game time at the engine's 1/60 s frames, then one frame more so the picture
// follows the time; stops early on Ctrl-C. A progress line is drawn on a terminal once the playing
// has taken a few seconds. Returns the game seconds played.
double Play(OffscreenGame& game, double seconds) {
    constexpr double FRAME = 1.0 / 60.0;
    constexpr double QUIET_FOR = 2.0;       // wall seconds before the progress line appears
    constexpr double REDRAW_EVERY = 0.25;
    // Part of a frame counts as a whole one: 0.51 s is 30.6 frames and becomes 31. The small
    // subtraction keeps a rounding error just above a whole number from adding a frame, so 3 s
    // stays 180, and 0 s gives 0.
    const long long frames = static_cast<long long>(std::ceil(seconds * 60.0 - 1e-5));
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const auto start = std::chrono::steady_clock::now();
    double lastDraw = 0.0;
    bool drawn = false;
    long long done = 0;
    engine::Engine& engine = game.engine();
    while (done < frames && !g_interrupted && !engine.quitRequested()) {
        game.Frame();
        ++done;
        // The clock is read only on every 16th frame, and not at all when standard error is no
        // terminal.
        if (!terminal || (done & 15) != 0) continue;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (wall < QUIET_FOR || wall - lastDraw < REDRAW_EVERY) continue;
        lastDraw = wall;
        drawn = true;
        // Assumes the rest runs at the average pace so far: 600 of 1800 frames in 4 s leaves 1200
        // frames, about 8 s.
        const double left = wall / static_cast<double>(done) * static_cast<double>(frames - done);
        fmt::print(stderr, "\rmyriad shot: {} of {} game time played, about {} left (Ctrl-C takes the picture now)\x1b[K",
                   Clock(done * FRAME), Clock(frames * FRAME), Clock(left));
    }
    // Clears the progress line so that later messages start on an empty one.
    if (drawn) fmt::print(stderr, "\r\x1b[2K");
    // Runs after an interrupt or with 0 seconds too, so there is a frame to take the picture of.
    // It is left out of the returned time: 3 s runs 181 frames and returns 3.
    game.Frame();
    return static_cast<double>(done) * FRAME;
}

}  // namespace

// The options keep references into o, so o has to outlive the parsing of app.
CLI::App* AddShotCommand(CLI::App& app, ShotOptions& o) {
    CLI::App* shot = app.add_subcommand("shot", "draw one picture of the running game offscreen (no display needed)");
    shot->add_option("--out", o.out, "the PNG file to write")->required();
    shot->add_option("--seconds", o.seconds, "game seconds to play before the picture (default 3)")
        ->check(CLI::Range(0.0, 3600.0));
    // The validator follows CLI11's convention: an empty string accepts the value, any other text
    // is the error shown.
    shot->add_option("--open", o.open, "a popup to open before the picture:" + PopupList())
        ->check([](const std::string& name) {
            return OffscreenGame::IsPopup(name) ? std::string() : fmt::format("no popup named '{}' (see --help)", name);
        });
    shot->add_option("--width", o.width, "picture width in pixels (default 1920)")->check(CLI::Range(16, 8192));
    shot->add_option("--height", o.height, "picture height in pixels (default 1080)")->check(CLI::Range(16, 8192));
    shot->add_option("--stage", o.stage, "stage index to play, 0 (1-1) to 79 (8-10)")->check(CLI::Range(0, 79));
    shot->add_flag("--boss", o.boss, "call the stage boss before the picture");
    shot->add_flag("--wear", o.wear, "the character wears artifact wings and a pet (the phoenix wings and the dragon)");
    shot->add_flag("--verbose", o.verbose, "show the game's log on the console");
    shot->add_option("--server", o.server, "play online against a shared server (http://HOST:PORT); --open ranking and "
                                           "--open name play online against the game's own server without it")
        ->type_name("URL");
    return shot;
}

int Shot(const ShotOptions& o, const std::string& dataDir, const PrepareStartFn& prepare) {
    // The last argument 0 keeps a value the user has already set. Both variables have to be in
    // place before the game starts, because SDL reads them when it initialises.
    if (!HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    if (!o.verbose) engine::Log::SetConsole(false);
    // Adds the hint about --verbose to a failure whose cause may be in the hidden log. The checks
    // before prepare return 1 directly, without it.
    auto finish = [&](int status) {
        if (status != 0 && !o.verbose) fmt::print(stderr, "myriad shot: --verbose shows the game's log\n");
        return status;
    };

    if (std::string problem = OutputProblem(o.out); !problem.empty()) {
        fmt::print(stderr, "myriad shot: {}\n", problem);
        return 1;
    }

    // Ctrl-C from here on stops the playing and takes the picture of what was played.
    struct sigaction interrupt{}, previous{};
    interrupt.sa_handler = OnShotInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, &previous);
    // Puts the old handler back on every return. It is declared before the folder, store and
    // services, so it is destroyed after them, and a Ctrl-C during cleanup cannot stop the
    // temporary folder from being removed.
    struct RestoreInterrupt {
        struct sigaction& previous;
        ~RestoreInterrupt() { sigaction(SIGINT, &previous, nullptr); }
    } restore{previous};

    // Declared before store and online so that it is destroyed after them: the folder is removed
    // only once they are gone.
    std::optional<TemporaryFolder> temporary;
    if (dataDir.empty()) {
        temporary.emplace();
        if (temporary->path().empty()) {
            fmt::print(stderr, "myriad shot: cannot make a temporary data folder in {}\n",
                       std::filesystem::temp_directory_path().string());
            return 1;
        }
    }
    engine::Settings settings;
    std::unique_ptr<engine::KeyValueStore> store;
    if (!prepare(temporary ? temporary->path().string() : dataDir, settings, store)) return finish(1);
    // Prefs gets a plain pointer while store keeps ownership, so each return after this line first
    // sets it back to null.
    engine::Prefs::Use(store.get());

    int status = 0;
    double played = 0.0;
    std::unique_ptr<OnlineServices> online;
    // The ranking and name popups need a server even when --server is not given.
    if (!o.server.empty() || o.open == "ranking" || o.open == "name") {
        std::string error;
        online = OnlineServices::Start(o.server, temporary ? temporary->path() : std::filesystem::path(dataDir), error);
        if (!online) {
            engine::Prefs::Use(nullptr);
            fmt::print(stderr, "myriad shot: cannot play online: {}\n", error);
            return finish(1);
        }
    }
    {
        std::string error;
        // The game lives in this inner block so that it is destroyed while Prefs still has its
        // store and online still exists. A player name is passed only for a temporary folder.
        auto game = OffscreenGame::Start({.width = o.width,
                                          .height = o.height,
                                          .stage = o.stage,
                                          .playerName = temporary ? "용사" : "",
                                          .seed = 1,
                                          .wear = o.wear,
                                          .databaseClient = online ? online->databaseClient() : DatabaseClientFactory()},
                                         error);
        if (!game) {
            fmt::print(stderr, "myriad shot: {}\n", error);
            status = 1;
        } else if (online && o.open != "name" && !game->RegisterName("용사", error)) {
            fmt::print(stderr, "myriad shot: {}\n", error);
            status = 1;
        } else {
            played = Play(*game, o.seconds);
            // True when no boss was asked for; ChallengeBoss is called only with --boss. An
            // interrupt ends the playing alone, so the boss, popup and picture steps still follow.
            const bool bossOut = !o.boss || game->ChallengeBoss(error);
            if (bossOut && o.boss) game->RunFor(1.5);   // the fight under way
            // Each step runs only if the one before it succeeded, and the picture comes last, so a
            // failed boss or popup writes no file.
            if (!bossOut) {
                fmt::print(stderr, "myriad shot: --boss: {}\n", error);
                status = 1;
            } else if (!o.open.empty() && !game->Open(o.open, error)) {
                fmt::print(stderr, "myriad shot: --open {}: {}\n", o.open, error);
                status = 1;
            } else if (!game->SavePicture(o.out, error)) {
                fmt::print(stderr, "myriad shot: {}\n", error);
                status = 1;
            } else {
                fmt::print("wrote {} ({}x{}, {:g} game seconds{}{})\n", o.out, o.width, o.height, played,
                           o.stage ? fmt::format(", stage index {}", *o.stage) : std::string(),
                           o.open.empty() ? std::string() : ", " + o.open);
            }
        }
    }
    engine::Prefs::Use(nullptr);
    // 130 is the shell's convention for SIGINT, 128 + 2. It is returned only when the picture was
    // written; a failure keeps status 1 even after Ctrl-C.
    if (status == 0 && g_interrupted) {
        fmt::print(stderr, "myriad shot: stopped (interrupted) after {:g} of {:g} game seconds\n", played, o.seconds);
        return 130;
    }
    return finish(status);
}
