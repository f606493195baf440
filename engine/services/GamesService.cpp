/*
 * Refuses sign-in for a build without a games service; `done` runs before SignIn returns.
 */
#include "engine/services/GamesService.h"

#include "engine/log/Log.h"

namespace engine {

void OfflineGamesService::Activate() { Log::Info("Games service: not available in this build"); }

void OfflineGamesService::SignIn(std::function<void(bool)> done) {
    if (done) done(false);
}

}  // namespace engine
