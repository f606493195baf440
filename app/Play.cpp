/*
 * Runs the game in a window, from the parsed flags to the saves on the way out. Play looks for a
 * display, has `prepare` fill the settings and the store, merges the kept window state with the
 * flags, then hands the backend to an engine whose Run lasts until the game ends. The store is put
 * into Prefs before the scene is built and taken out after the engine is gone, so the last saves
 * still have somewhere to go.
 */
#include "app/Play.h"

#include "app/WindowState.h"

#include "scene/ApplicationQuit.h"
#include "scene/MainScene.h"
#include "scene/Sound.h"
#include "scene/VideoScreen.h"

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/config/Paths.h"
#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

// An empty variable counts as unset, so `DISPLAY=` does not pass for a display.
bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

CLI::App* AddPlayCommand(CLI::App& app, PlayOptions& o) {
    CLI::App* play = app.add_subcommand("play", "play the game in a window");
    CLI::Option* fullscreen =
        play->add_flag("--fullscreen", o.fullscreen, "start in full screen (F11 or Alt+Enter switches; default: as last left)");
    // The parser refuses both flags together, so Play need not choose between them.
    play->add_flag("--windowed", o.windowed, "start in a window (default: as last left)")->excludes(fullscreen);
    // Runs for a value parsed from the command line, which tells a typed 1280 from the default
    // 1280.
    auto sized = [&o](const std::string&) { o.sizeGiven = true; };
    play->add_option("--width", o.width, "window width (default 1280, or as last left)")->check(CLI::Range(640, 16384))->each(sized);
    play->add_option("--height", o.height, "window height (default 720, or as last left)")->check(CLI::Range(360, 16384))->each(sized);
    play->add_flag("--game-resolution", o.gameResolution,
                   "let the game's start-up set the window to 1920x1080 full screen, as on a phone");
    play->add_flag("--no-audio", o.noAudio, "open no audio device");
    return play;
}

int Play(const PlayOptions& o, const std::string& dataDir, const PrepareStartFn& prepare, PlatformServices& services) {
    // A chosen SDL driver is enough by itself, since it may need neither X nor Wayland.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("SDL_VIDEODRIVER")) {
        fmt::print(stderr,
                   "myriad play: no display to open the game window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                   "`myriad sim` plays the game headless and `myriad shot --out F.png` draws a picture offscreen\n");
        return 1;
    }
    engine::Settings settings;
    std::unique_ptr<engine::KeyValueStore> store;
    if (!prepare(dataDir, settings, store)) return 1;
    if (!engine::Log::OpenFile(engine::Paths::LogFile().string()))
        engine::Log::Warning("cannot write the log file {}", engine::Paths::LogFile().string());
    if (store->IsReadOnly()) {
        engine::Log::Warning("the save {} is read-only: nothing can be saved ({})", store->path(), store->readOnlyReason());
    }
    engine::Log::Info("data folder (the save and the log): {}", engine::Paths::DataDir().string());
    // The battle music is synthesised while the window and GL come up, not in the first frame.
    engine::RegisterEngineAssetKinds();
    std::thread music([] {
        if (engine::AudioClipPtr clip = engine::Resources::Acquire<engine::AudioClip>(BATTLE_MUSIC)) clip->Prepare();
    });
    // Joins on every way out, including the early return when no backend can be made: destroying a
    // thread that is still joinable ends the program. It is declared after `music`, so it runs
    // before that thread object is destroyed.
    struct Join {
        std::thread& t;
        ~Join() { t.join(); }
    } joinMusic{music};

    // The window as the last run left it, unless the flags say otherwise.
    const std::filesystem::path windowFile = WindowStateFile(engine::Paths::DataDir());
    std::string problem;
    WindowState kept = ReadWindowState(windowFile, problem).value_or(WindowState{});
    if (!problem.empty()) engine::Log::Warning("the kept window size is not used: {}", problem);
    // Either flag replaces both sides: `--width 1600` alone gives 1600x720, whatever height was
    // kept.
    if (o.sizeGiven) {
        kept.width = o.width;
        kept.height = o.height;
    }
    // With neither flag the kept mode stands; with --windowed, o.fullscreen is false and turns a
    // kept full screen off.
    if (o.fullscreen || o.windowed) kept.fullscreen = o.fullscreen;
    engine::SdlOptions window;
    window.width = kept.width;
    window.height = kept.height;
    window.fullscreen = kept.fullscreen;
    window.audio = !o.noAudio;
    window.resolutionRequests = o.gameResolution ? engine::ResolutionRequests::Apply : engine::ResolutionRequests::KeepWindow;
    std::string error;
    auto backend = engine::SdlBackend::Create(window, error);
    if (!backend) {
        fmt::print(stderr, "myriad play: {}\n", error);
        return 1;
    }

    engine::Prefs::Use(store.get());
    {
        // Taken before the move below empties `backend`. It is read after Run, so that must happen
        // while the engine still exists, inside this block.
        engine::SdlBackend& sdl = *backend;
        services.rewardedVideo = std::make_shared<engine::ScreenRewardedVideo>(GameVideoScreen());
        engine::EngineOptions eo;   // the real clock
        eo.backend = std::move(backend);
        engine::Engine engine(std::move(eo));
        engine.LoadScene([&services](engine::Scene& scene) { BuildMainScene(scene, services); });
        engine.Run();
        // The window closed (or the game quit): what the periodic saves have not written yet.
        SaveOnApplicationQuit();
        // A window left in full screen keeps the windowed size it had before.
        kept.fullscreen = sdl.fullscreen();
        if (!kept.fullscreen) {
            const glm::ivec2 size = sdl.screenSize();
            // The limits are the smallest sizes the flags accept. A window of 500x400 is therefore
            // not kept: the earlier size stays, with full screen off.
            if (size.x >= 640 && size.y >= 360) kept = {size.x, size.y, false};
        }
        if (!WriteWindowState(windowFile, kept, problem)) engine::Log::Warning("the window size is not kept: {}", problem);
    }
    // Prefs holds a plain pointer, so it must let go before `store` is destroyed at the end of the
    // function.
    engine::Prefs::Use(nullptr);
    return 0;
}
