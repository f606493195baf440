#include "app/Shot.h"

#include "app/OffscreenGame.h"

#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/store/KeyValueStore.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdlib>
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
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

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
            featureWhat = p.what;
        } else {
            list += fmt::format("\n  {:<11} {}", p.name, p.what);
        }
    }
    if (!features.empty()) list += fmt::format("\n  {}:\n  {:<11} {}", features, "", featureWhat);
    return list;
}

}  // namespace

CLI::App* AddShotCommand(CLI::App& app, ShotOptions& o) {
    CLI::App* shot = app.add_subcommand("shot", "draw one picture of the running game offscreen (no display needed)");
    shot->add_option("--out", o.out, "the PNG file to write")->required();
    shot->add_option("--seconds", o.seconds, "game seconds to play before the picture (default 3)")
        ->check(CLI::Range(0.0, 3600.0));
    shot->add_option("--open", o.open, "a popup to open before the picture:" + PopupList())
        ->check([](const std::string& name) {
            return OffscreenGame::IsPopup(name) ? std::string() : fmt::format("no popup named '{}' (see --help)", name);
        });
    shot->add_option("--width", o.width, "picture width in pixels (default 1920)")->check(CLI::Range(16, 8192));
    shot->add_option("--height", o.height, "picture height in pixels (default 1080)")->check(CLI::Range(16, 8192));
    shot->add_option("--stage", o.stage, "stage index to play, 0 (1-1) to 79 (8-10)")->check(CLI::Range(0, 79));
    shot->add_flag("--boss", o.boss, "call the stage boss before the picture");
    shot->add_flag("--verbose", o.verbose, "show the game's log on the console");
    return shot;
}

int Shot(const ShotOptions& o, const std::string& dataDir, const PrepareStartFn& prepare) {
    if (!HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    if (!o.verbose) engine::Log::SetConsole(false);
    auto finish = [&](int status) {
        if (status != 0 && !o.verbose) fmt::print(stderr, "myriad shot: --verbose shows the game's log\n");
        return status;
    };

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
    engine::Prefs::Use(store.get());

    int status = 0;
    {
        std::string error;
        auto game = OffscreenGame::Start({.width = o.width,
                                          .height = o.height,
                                          .stage = o.stage,
                                          .playerName = temporary ? "용사" : "",
                                          .seed = 1},
                                         error);
        if (!game) {
            fmt::print(stderr, "myriad shot: {}\n", error);
            status = 1;
        } else {
            game->RunFor(o.seconds);
            const bool bossOut = !o.boss || game->ChallengeBoss(error);
            if (bossOut && o.boss) game->RunFor(1.5);   // the fight under way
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
                fmt::print("wrote {} ({}x{}, {} game seconds{}{})\n", o.out, o.width, o.height, o.seconds,
                           o.stage ? fmt::format(", stage index {}", *o.stage) : std::string(),
                           o.open.empty() ? std::string() : ", " + o.open);
            }
        }
    }
    engine::Prefs::Use(nullptr);
    return finish(status);
}
