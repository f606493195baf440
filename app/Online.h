// The hosted database the game speaks to, over HTTP through the game's own client: a shared
// server when one is set (`myriad play --server URL`, or "server" under [online] in myriad.toml),
// and otherwise the server library started inside the game, on 127.0.0.1 with a free port, its
// store in the data folder ("server/"). The sign-in the client keeps lives in the data folder too
// ("online-signin.json", mode 0600). The games service (accounts and the cloud copy's saved games)
// is the same server's: its session is kept in "games-signin.json" (mode 0600), never a password.
#pragma once

#include "online/DatabaseClient.h"

#include "engine/services/CloudSave.h"
#include "engine/services/GamesService.h"

#include <filesystem>
#include <memory>
#include <string>

namespace server { class Backend; }

class OnlineServices {
public:
    // Points the game's database settings at the database; nothing when the embedded server cannot
    // start (the reason in `error`; the game then plays offline). databaseClient() is the client
    // factory for the game's platform services (PlatformServices::databaseClient).
    static std::unique_ptr<OnlineServices> Start(const std::string& sharedServer, const std::filesystem::path& dataDir,
                                                 std::string& error);
    ~OnlineServices();   // stops the embedded server; the game is offline again
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    DatabaseClientFactory databaseClient() const;
    // The games service and the cloud save of the same server (PlatformServices::gamesService and
    // ::cloudSave): one client, made at Start.
    std::shared_ptr<engine::GamesService> gamesService() const { return games_; }
    std::shared_ptr<engine::CloudSave> cloudSave() const { return cloud_; }
    const std::string& url() const { return url_; }
    bool embedded() const { return embedded_ != nullptr; }

private:
    OnlineServices() = default;
    std::string url_;
    std::string credential_;   // the kept sign-in, in the data folder
    std::unique_ptr<server::Backend> embedded_;
    std::shared_ptr<engine::GamesService> games_;
    std::shared_ptr<engine::CloudSave> cloud_;
};
