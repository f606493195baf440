// OffscreenGame: the real main scene drawn by the real renderer into an offscreen framebuffer (SDL's
// offscreen video driver over Mesa's EGL: no X server), at fixed frames. `myriad shot` takes its
// pictures with it; the screenshot test and the battle benchmark run it the same way.
//
//   LoadContent(...) and engine::Prefs::Use(store) first (the caller keeps both for the game's life)
//   std::string error;
//   auto game = OffscreenGame::Start({.width = 1280, .height = 720, .stage = 25}, error);
//   game->RunFor(3.0);                  game seconds at 1/60 s frames
//   game->Open("bossresult", error);    a popup put up the way the game puts it up (Popups())
//   game->SavePicture("battle.png", error);
//
// Start sets the record up first when asked (the stage index, a stand-in player name for a record
// without one; offline only), then builds the main scene with the periodic saves off; the game's request for
// 1920x1080 full screen leaves the framebuffer at the size asked for. The rewarded video is the
// desktop's video screen (scene/VideoScreen.h).
#pragma once

#include "scene/PlatformServices.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
class SdlBackend;
}  // namespace engine
namespace server {
class Backend;
}
class HttpGamesClient;

struct OffscreenGameOptions {
    int width = 1920;
    int height = 1080;
    std::optional<int> stage;     // stage index 0..79 stored in the record before the start (and open)
    std::string playerName;       // stored in the record when it has no name (empty: left alone)
    std::uint32_t seed = 1;
    bool audio = false;           // open the (dummy) audio device
    bool wear = false;            // the character wears artifact wings and a pet (owned after a rebirth)
    // The hosted database's client (PlatformServices::databaseClient); none: the game plays offline.
    // Online, every frame first waits for the answers of the requests before it, so a picture shows
    // the same game whatever the network's speed; the stand-in name is then registered through the
    // name popup, as a player registers it (RegisterName), not written into the record.
    DatabaseClientFactory databaseClient;
};

struct ShotPopup {
    const char* name;
    const char* what;
};

class OffscreenGame {
public:
    static std::unique_ptr<OffscreenGame> Start(const OffscreenGameOptions& options, std::string& error);
    ~OffscreenGame();
    OffscreenGame(const OffscreenGame&) = delete;
    OffscreenGame& operator=(const OffscreenGame&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::SdlBackend& backend() { return *backend_; }

    // One frame (online: after the answers of the requests before it).
    void Frame();
    // Game seconds at fixed 1/60 s frames, then one more frame, so a picture follows the time.
    void RunFor(double seconds);
    // Online: waits for the start-up's sign-in; when it asks for a name, types `name` into the name
    // popup and presses its button, then waits for the stage to start. False with the reason.
    bool RegisterName(const std::string& name, std::string& error);
    // The stage boss is called and stands ready to fight (at most a few seconds of frames).
    bool ChallengeBoss(std::string& error);
    // For `--open mission` on a new save: counters and levels of a player some way in.
    void ShowMissionsUnderWay();
    // Puts up one of Popups() as the game does; false with the reason (an unknown name, a popup this
    // build's scene lacks).
    bool Open(std::string_view popup, std::string& error);
    bool SavePicture(const std::filesystem::path& file, std::string& error);

    // What Open knows, in the order `myriad shot --help` lists them.
    static const std::vector<ShotPopup>& Popups();
    static bool IsPopup(std::string_view name);
    static bool IsFeaturePopup(std::string_view name);   // one of the HUD's feature popups

private:
    bool newSave_ = false;   // the store held no record when the game started
    OffscreenGame();
    bool WaitForMonster(double seconds);
    // The options panel of a player on the games service of a server of its own (in a temporary
    // folder, gone with the game): `signIn` makes the account through the sign-in popup as a player
    // does (name, password, "계정 만들기"); otherwise the popup is left up with a wrong password
    // answered.
    bool CloudPanel(bool signIn, std::string& error);
    // Frames in real time until `done` (the games service answers from its worker thread).
    bool Until(const std::function<bool()>& done, double seconds);

    bool online_ = false;
    std::filesystem::path cloudFolder_;
    std::unique_ptr<server::Backend> cloudServer_;   // before the services: it outlives their client
    PlatformServices services_;   // declared first: it outlives the engine
    std::unique_ptr<engine::Engine> engine_;
    engine::SdlBackend* backend_ = nullptr;
};
