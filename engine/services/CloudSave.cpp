/*
 * Gives each saved-game status its name and refuses every request of the offline storage. Open,
 * Commit and Read wrap `done` in a closure, and Later posts it; when the post is refused, `done`
 * runs inside the call. An empty `done` is accepted.
 */
#include "engine/services/CloudSave.h"

#include "engine/time/MainThread.h"

#include <utility>

namespace engine {

std::string_view ToString(SavedGameStatus status) {
    switch (status) {
        case SavedGameStatus::Success: return "Success";
        case SavedGameStatus::TimeoutError: return "TimeoutError";
        case SavedGameStatus::InternalError: return "InternalError";
        case SavedGameStatus::AuthenticationError: return "AuthenticationError";
        case SavedGameStatus::BadInputError: return "BadInputError";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "InternalError";
}

namespace {

// Runs `report` in the main-thread phase, or at once without a running engine's queue.
void Later(std::function<void()> report) {
    // Passed without std::move, so that `report` can still be called when Post returns false.
    if (!MainThread::Post(report)) report();
}

}  // namespace

void OfflineCloudSave::Open(std::string_view name, std::function<void(SavedGameStatus, SavedGame)> done) {
    // The name is copied into the closure because the caller's view may be gone when the report
    // runs.
    Later([done = std::move(done), game = SavedGame{.name = std::string(name)}] {
        if (done) done(SavedGameStatus::AuthenticationError, game);
    });
}

void OfflineCloudSave::Commit(const SavedGame& game, std::string, long long, std::function<void(SavedGameStatus, SavedGame)> done) {
    Later([done = std::move(done), game] {
        if (done) done(SavedGameStatus::AuthenticationError, game);
    });
}

void OfflineCloudSave::Read(const SavedGame&, std::function<void(SavedGameStatus, std::string)> done) {
    Later([done = std::move(done)] {
        if (done) done(SavedGameStatus::AuthenticationError, std::string());
    });
}

}  // namespace engine
