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
// ToString gives each status the name the games service gives it, which the player's messages show
// ("Error Saving  TimeoutError"):
//   Success               the request was done
//   TimeoutError          no answer in time (also: the service could not be reached)
//   InternalError         the service failed, or its answer was not understood
//   AuthenticationError   nobody is signed in, or the sign-in is no longer valid
//   BadInputError         the service refused the request (a bad name, a saved game not opened)
// A game records how long it has been played (`playedTimeMs`): a commit sends it along, and on a
// conflict (another device committed since this one opened the saved game) the service keeps the
// version played longest. Open and Commit report the saved game as the service keeps it, with its
// played time.
//
// OfflineCloudSave is the storage of a build without a games service: every request reports
// AuthenticationError (no player can sign in there), in the main-thread phase of the frame that
// asked.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class SavedGameStatus { Success, TimeoutError, InternalError, AuthenticationError, BadInputError };

std::string_view ToString(SavedGameStatus status);

struct SavedGame {
    std::string name;
    bool isOpen = false;
    long long revision = 0;       // the version opened (a commit names it)
    long long playedTimeMs = 0;   // the played time of the version kept
};

class CloudSave {
public:
    virtual ~CloudSave() = default;
    virtual void Open(std::string_view name, std::function<void(SavedGameStatus, SavedGame)> done) = 0;
    // `playedTimeMs`: how long the progress in `bytes` has been played.
    virtual void Commit(const SavedGame& game, std::string bytes, long long playedTimeMs,
                        std::function<void(SavedGameStatus, SavedGame)> done) = 0;
    virtual void Read(const SavedGame& game, std::function<void(SavedGameStatus, std::string)> done) = 0;
};

class OfflineCloudSave final : public CloudSave {
public:
    void Open(std::string_view name, std::function<void(SavedGameStatus, SavedGame)> done) override;
    void Commit(const SavedGame& game, std::string bytes, long long playedTimeMs,
                std::function<void(SavedGameStatus, SavedGame)> done) override;
    void Read(const SavedGame& game, std::function<void(SavedGameStatus, std::string)> done) override;
};

}  // namespace engine
