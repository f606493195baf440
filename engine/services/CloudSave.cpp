#include "engine/services/CloudSave.h"

#include "engine/time/MainThread.h"

#include <utility>

namespace engine {

std::string_view ToString(SavedGameStatus status) {
    switch (status) {
        case SavedGameStatus::Success: return "success";
        case SavedGameStatus::NotSignedIn: return "not signed in";
        case SavedGameStatus::NetworkError: return "network error";
        case SavedGameStatus::Timeout: return "timeout";
        case SavedGameStatus::InternalError: return "internal error";
    }
    return "internal error";
}

namespace {

// Runs `report` in the main-thread phase, or at once without a running engine's queue.
void Later(std::function<void()> report) {
    if (!MainThread::Post(report)) report();
}

}  // namespace

void OfflineCloudSave::Open(std::string_view name, std::function<void(SavedGameStatus, SavedGame)> done) {
    Later([done = std::move(done), game = SavedGame{.name = std::string(name)}] {
        if (done) done(SavedGameStatus::NotSignedIn, game);
    });
}

void OfflineCloudSave::Commit(const SavedGame& game, std::string, std::function<void(SavedGameStatus, SavedGame)> done) {
    Later([done = std::move(done), game] {
        if (done) done(SavedGameStatus::NotSignedIn, game);
    });
}

void OfflineCloudSave::Read(const SavedGame&, std::function<void(SavedGameStatus, std::string)> done) {
    Later([done = std::move(done)] {
        if (done) done(SavedGameStatus::NotSignedIn, std::string());
    });
}

}  // namespace engine
