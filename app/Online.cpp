/*
 * Settles on one base URL, either the given server's or that of a server opened here on loopback,
 * points the shared OnlineConfig at it and builds one games client for it. The destructor undoes
 * this in turn: the settings are cleared, the client is let go and the embedded server is stopped
 * last.
 */
#include "app/Online.h"

#include "online/FireBaseManager.h"
#include "online/HttpDatabaseClient.h"
#include "online/HttpGamesClient.h"
#include "server/Backend.h"

std::unique_ptr<OnlineServices> OnlineServices::Start(const std::string& sharedServer,
                                                      const std::filesystem::path& dataDir, std::string& error) {
    std::unique_ptr<OnlineServices> online(new OnlineServices());
    if (!sharedServer.empty()) {
        if (sharedServer.rfind("http://", 0) != 0 && sharedServer.rfind("https://", 0) != 0) {
            error = "the server \"" + sharedServer + "\" is no http:// or https:// address";
            return nullptr;
        }
        // Trailing slashes are cut, so an address ending in "//" loses both and paths can be
        // joined to it uniformly.
        online->url_ = sharedServer;
        while (!online->url_.empty() && online->url_.back() == '/') online->url_.pop_back();
    } else {
        server::Settings settings;
        settings.dataDir = (dataDir / "server").string();
        online->embedded_ = server::Backend::Open(settings, error);
        if (!online->embedded_) return nullptr;
        // Port 0 asks the system for a free port, so the URL must be built from the number
        // returned here.
        const int port = online->embedded_->Start("127.0.0.1", 0);
        if (port <= 0) {
            error = "the game's own server cannot listen on 127.0.0.1";
            return nullptr;
        }
        online->url_ = "http://127.0.0.1:" + std::to_string(port);
    }
    OnlineConfig::current() = {.projectID = "myriad", .databaseURLFormat = online->url_};
    online->credential_ = (dataDir / "online-signin.json").string();
    auto games = HttpGamesClient::Make(online->url_, {.credentialFile = (dataDir / "games-signin.json").string()});
    online->games_ = games;
    online->cloud_ = games;
    return online;
}

DatabaseClientFactory OnlineServices::databaseClient() const {
    // The path is captured by value, so the factory does not depend on this object's lifetime.
    return [credential = credential_](const std::string& location) -> std::unique_ptr<DatabaseClient> {
        return std::make_unique<HttpDatabaseClient>(location, HttpClientOptions{.credentialFile = credential});
    };
}

OnlineServices::~OnlineServices() {
    OnlineConfig::current() = {};
    games_.reset();   // its requests end before the server they speak to
    // Both pointers hold the same client, so dropping just one would leave it alive while the
    // server stops.
    cloud_.reset();
    if (embedded_) embedded_->Stop();
}
