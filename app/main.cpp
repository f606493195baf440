// myriad: the game's command line.
//
//   myriad check [--assets DIR] [--data-dir DIR] [--config FILE]
//       loads the game's content and reads the player's save exactly as the game does when it
//       starts, changing nothing on disk (app/SaveCheck.h); reports the first problem that would
//       keep the content from loading (exit status 1), every finding about the save (exit status
//       2), or "status: ok" (exit status 0).
//
//   myriad sim [--seconds S | --hours H] [--seed N] [--policy P] [--csv FILE] [--video V] [--fresh]
//       plays the real game headless with an autoplay, faster than real time (app/Sim.h)
//   myriad play ...   the game in a window (app/Play.h)
//   myriad shot ...   one picture of the game, drawn offscreen (app/Shot.h)
#include "scene/AssetsDir.h"
#include "app/Online.h"
#include "app/Play.h"
#include "app/SaveCheck.h"
#include "app/SaveFile.h"
#include "app/Shot.h"
#include "app/Sim.h"

#include "data/GameDataBase.h"
#include "scene/Content.h"

#include "engine/config/Paths.h"
#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

struct CommonOptions {
    std::string assets = BuiltInAssetsDir();
    std::string dataDir;
    std::string config;
};

// The settings and the content: prints the one reason the game cannot start and returns false.
bool PrepareContent(const CommonOptions& o, engine::Settings& settings) {
    if (!o.dataDir.empty()) engine::Paths::SetDataDir(o.dataDir);
    if (!o.config.empty()) {
        // A settings file the player names must be there (the default one may be missing).
        std::error_code ec;
        if (!std::filesystem::exists(o.config, ec)) {
            fmt::print(stderr, "myriad: cannot start: the settings file '{}' named by --config does not exist\n", o.config);
            return false;
        }
        engine::Paths::SetConfigFile(o.config);
    }

    if (auto error = settings.Load(engine::Paths::ConfigFile())) {
        fmt::print(stderr, "myriad: cannot start: {}\n", *error);
        return false;
    }
    ContentResult content = LoadContent({.assetsRoot = o.assets, .settings = &settings});
    if (!content.ok()) {
        fmt::print(stderr, "myriad: cannot start: {}\n", content.error);
        return false;
    }
    return true;
}

// Everything the game needs before its first frame: settings, content, the save, opened with the
// data folder's lock held (a second copy of the game on the folder is refused here). Prints the one
// reason it cannot start and returns false; a save that can be read but not written is said here.
bool PrepareStart(const CommonOptions& o, engine::Settings& settings, std::unique_ptr<engine::KeyValueStore>& store) {
    if (!PrepareContent(o, settings)) return false;
    auto opened = engine::KeyValueStore::Open(engine::Paths::PrefsFile().string(),
                                              {.lockFile = engine::Paths::LockFile().string()});
    if (!opened) {
        fmt::print(stderr, "myriad: cannot start: {}\n", opened.error);
        return false;
    }
    store = std::move(opened.store);
    if (store->IsReadOnly()) {
        fmt::print(stderr, "myriad: the save {} is read-only: nothing can be saved ({})\n", store->path(),
                   store->readOnlyReason());
    }
    return true;
}

// Exit status: 0 when the content loads and all of the save reads; 1 when the game cannot start
// on its content or settings; 2 when the save has findings (lost, damaged or unsavable progress).
int Check(const CommonOptions& o) {
    engine::Log::SetConsole(false);
    engine::Settings settings;
    if (!PrepareContent(o, settings)) return 1;

    engine::Engine engine(engine::EngineOptions::Headless());
    GameDataBase& db = GameDataBase::instance();
    FillGameDataBase(db);
    fmt::print("content: {}\n", o.assets);
    fmt::print("stages: {}\n", db.monsterData().size());
    fmt::print("upgrade levels: {}\n", db.upgradeDatas().size());
    fmt::print("items: {}\n", db.itemDatas().size());
    fmt::print("artifacts: {}\n", db.artifactDatas().size());
    return CheckSave(engine::Paths::DataDir()) == 0 ? 0 : 2;
}

// The command named on the line, when it is none of the app's: the first word that is neither an
// option nor the value of one of the common options.
std::optional<std::string> UnknownCommand(const CLI::App& app, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--assets" || a == "--data-dir" || a == "--config") {
            ++i;
            continue;
        }
        if (a.starts_with("-")) continue;
        for (const CLI::App* sub : app.get_subcommands({})) {
            if (sub->check_name(std::string(a))) return std::nullopt;
        }
        return std::string(a);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Myriad: an idle battle game"};
    app.require_subcommand(1);
    app.fallthrough();  // the common options may also follow the command
    CommonOptions options;
    app.add_option("--assets", options.assets, "the game's content folder")->check(CLI::ExistingDirectory);
    app.add_option("--data-dir", options.dataDir, "where the save and the log live");
    app.add_option("--config", options.config, "the settings file (myriad.toml)");

    CLI::App* check = app.add_subcommand("check", "check the content and the save, as at start, then exit");
    PlayOptions playOptions;
    CLI::App* play = AddPlayCommand(app, playOptions);
    std::string sharedServer;
    play->add_option("--server", sharedServer,
                     "a shared server of the ranking (http://HOST:PORT; also [online] server in myriad.toml); "
                     "without one the game runs its own on 127.0.0.1");
    ShotOptions shotOptions;
    CLI::App* shot = AddShotCommand(app, shotOptions);

    SimOptions simOptions;
    CLI::App* sim = AddSimCommand(app, simOptions);

    CLI::App* save = app.add_subcommand("save", "copy the save (record, missions, buffs) to a file and back");
    save->require_subcommand(1);
    std::string saveFile;
    CLI::App* saveExport = save->add_subcommand("export", "write the save of the data folder to FILE (the game must be closed)");
    saveExport->add_option("FILE", saveFile, "the save file to write")->required();
    CLI::App* saveImport = save->add_subcommand(
        "import", "check FILE, keep the current save aside and make FILE the save of the data folder (the game must be closed)");
    saveImport->add_option("FILE", saveFile, "a save file written by myriad save export")->required();
    save->footer("The file is readable JSON: \"format\": \"myriad save\", a \"version\", a sha256 \"checksum\" of its "
                 "\"entries\" (UserInfoKey, MissionKey, BuffTimeKey, ActiveBuffKey). Import checks all of it as the game "
                 "reads a save and refuses a damaged, foreign, newer, truncated or changed file, saying why and changing "
                 "nothing; otherwise it keeps the current store as prefs.sqlite3.before-import-<time> (rename it back to "
                 "undo) and writes the entries in one transaction. Both need the game closed on the data folder.");
    app.set_version_flag("--version", "myriad " MYRIAD_VERSION);

    if (auto unknown = UnknownCommand(app, argc, argv)) {
        std::string names;
        for (const CLI::App* sub : app.get_subcommands({})) names += (names.empty() ? "" : ", ") + sub->get_name();
        fmt::print(stderr, "myriad: there is no command '{}' (the commands: {}; see myriad --help)\n", *unknown, names);
        return 1;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 1;   // --help is no mistake; every other one is status 1
    }
    auto prepare = [&options](const std::string& dataDir, engine::Settings& settings,
                              std::unique_ptr<engine::KeyValueStore>& store) {
        CommonOptions start = options;
        start.dataDir = dataDir;
        return PrepareStart(start, settings, store);
    };
    if (check->parsed()) return Check(options);
    if (save->parsed()) {
        if (!options.dataDir.empty()) engine::Paths::SetDataDir(options.dataDir);
        const std::filesystem::path dir = engine::Paths::DataDir();
        return saveExport->parsed() ? ExportSave(dir, saveFile, stdout, stderr) : ImportSave(dir, saveFile, stdout, stderr);
    }
    if (sim->parsed()) return RunSim(simOptions, options.dataDir, prepare);
    if (play->parsed()) {
        // The ranking's database: the shared server, or the game's own one in the data folder.
        std::unique_ptr<OnlineServices> online;
        PlatformServices services;   // Play adds the video screen; outlives the game
        auto preparePlay = [&](const std::string& dataDir, engine::Settings& settings,
                               std::unique_ptr<engine::KeyValueStore>& store) {
            if (!prepare(dataDir, settings, store)) return false;
            if (!sharedServer.empty()) settings.Set("online.server", sharedServer);
            std::string error;
            online = OnlineServices::Start(settings.GetString("online.server"), engine::Paths::DataDir(), error);
            if (!online) {
                fmt::print(stderr, "myriad: playing offline: {}\n", error);
            } else {
                engine::Log::Info("Hosted database: {}{}", online->url(), online->embedded() ? " (the game's own server)" : "");
                services.databaseClient = online->databaseClient();
                services.gamesService = online->gamesService();
                services.cloudSave = online->cloudSave();
            }
            return true;
        };
        return Play(playOptions, options.dataDir, preparePlay, services);
    }
    if (shot->parsed()) return Shot(shotOptions, options.dataDir, prepare);
    return 0;
}
