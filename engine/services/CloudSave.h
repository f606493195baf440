// CloudSave: the saved-game storage of the games service (GamesService.h), one saved game per name
// and player account, holding bytes. A copy is made in two steps, as the platforms make them: open
// the saved game by name, then commit new bytes to it or read its bytes.
//
//   Open(name, done)              done(status, game): the saved game opened (created when missing),
//                                 keeping the version with the longest play time on a conflict
//   Commit(game, bytes, done)     replaces its contents; done(status, game)
//   Read(game, done)              done(status, bytes)
//
// Every completion runs once, on the main thread. Only SavedGameStatus::Success is a success;
// ToString names each status for the player's messages ("success", "not signed in", ...).
//
// OfflineCloudSave is the storage of a build without a games service: every request reports
// NotSignedIn (no player can sign in there), in the main-thread phase of the frame that asked.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class SavedGameStatus { Success, NotSignedIn, NetworkError, Timeout, InternalError };

std::string_view ToString(SavedGameStatus status);

struct SavedGame {
    std::string name;
    bool isOpen = false;
};

class CloudSave {
public:
    virtual ~CloudSave() = default;
    virtual void Open(std::string_view name, std::function<void(SavedGameStatus, SavedGame)> done) = 0;
    virtual void Commit(const SavedGame& game, std::string bytes, std::function<void(SavedGameStatus, SavedGame)> done) = 0;
    virtual void Read(const SavedGame& game, std::function<void(SavedGameStatus, std::string)> done) = 0;
};

class OfflineCloudSave final : public CloudSave {
public:
    void Open(std::string_view name, std::function<void(SavedGameStatus, SavedGame)> done) override;
    void Commit(const SavedGame& game, std::string bytes, std::function<void(SavedGameStatus, SavedGame)> done) override;
    void Read(const SavedGame& game, std::function<void(SavedGameStatus, std::string)> done) override;
};

}  // namespace engine
