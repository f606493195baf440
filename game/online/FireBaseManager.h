// The game's client of the hosted database (SingletonMono): it signs the player in, reads the newest
// client version and publishes the player's battle points and rebirth count. Every operation
// returns at once; its callback runs later, on the main thread (a stored id is the exception: it
// completes the sign-in inside FireBaseInit).
//
//   onCompleteInit                     the sign-in completion, set before FireBaseInit
//   FireBaseInit(customAuthID)         first call: points the client at the database location and
//                                      either takes the stored id (completes at once with true) or
//                                      signs in anonymously; a later call reports this run's
//                                      sign-in: true once signed in (or given an id), false after
//                                      a failed one (the run stays offline), and nothing while it
//                                      is under way (its completion reports to onCompleteInit)
//   GetVersion(callBack)               callBack(serverVersion): the version read, or the previous
//                                      value (-1 before any read) when the read failed
//   UpdateScore / SetScore(score, rebirth, callBack)   updates "rank/<userID>" score and rebirth;
//                                      callBack(success), may be absent
//   CheckRegistedName(name, callBack)  callBack(count of entries whose "username" is exactly the
//                                      name), -1 when the query failed
//   RegistNewUser / RegistName(name, callBack)   writes the whole entry {"username","score":0,
//                                      "rebirth":0} under "rank/<userID>"; callBack(success)
//   GetRank(callback, limit)           the `limit` entries with the highest scores, ascending
//                                      score (insertion order); empty on a failure
//
// A write the server refuses for its credential (HTTP 401 or 403: the kept sign-in belongs to another
// server, or to a store that was set up afresh, or the stored id is not the kept sign-in's) signs
// in anew and goes on (when the client keeps a sign-in of another id than the refused one, that one
// is the player's own and is taken first, once): userID becomes the new sign-in's id, onSignedInAnew (when set) lets the game
// take the new id into the record and put the player's entry back under it, and the write is sent
// once more under the new id. Writes refused meanwhile wait for that one sign-in; a run signs in
// anew at most MAX_SIGN_INS_ANEW times.
//
// RequestsInFlight() counts the requests whose answers have not yet been handed to the main
// thread's queue (all managers together); when it is 0, the next frame's main-thread phase
// delivers every answer that came (the sim waits for it, so a seed plays the same game online).
//
// Names are drawn by a rich-text label: the name is trimmed, and one longer than 16 characters or
// holding '<', '>' or a control character is refused here (false, no request), as the server
// refuses it too. A write without a userID never goes out (it would name "rank/" itself).
//
// The location is DATA_BASE_URL_FORMAT with {0} replaced by projectID, both deployment settings
// ("online.projectID", "online.databaseURLFormat"; OnlineConfig). With no location, or no client
// for it, the game is offline: the anonymous sign-in fails (logged), reads keep serverVersion and
// writes report false — each on the main thread, like a real failure.
#pragma once

#include "core/SingletonMono.h"
#include "online/DatabaseClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One entry of the ranking: the name (none when the entry has none), battle points, rebirths.
struct Rank {
    std::optional<std::string> username;
    int score = 0;
    int rebirth = 0;
    Rank() = default;
    Rank(std::optional<std::string> username, int score, int rebirth)
        : username(std::move(username)), score(score), rebirth(rebirth) {}
};

// The reply of GetRank: user id to entry, enumerated in the order the entries were added.
using RankDictionary = std::vector<std::pair<std::string, Rank>>;

// The deployment settings of the hosted database (set from the settings when the content loads).
struct OnlineConfig {
    std::string projectID;
    std::string databaseURLFormat;   // "{0}" stands for the project id
    static OnlineConfig& current();
};

// What stands in the way of a name, as CheckName finds it (the name popup words it).
enum class NameIssue { None, Empty, TooLong, BadCharacter };

class FireBaseManager : public SingletonMono<FireBaseManager> {
public:
    static constexpr int MAX_SIGN_INS_ANEW = 3;
    static constexpr int MAX_NAME_CHARACTERS = 16;

    // Makes the database client for a location: PlatformServices::databaseClient, by the GameManager
    // of the scene (none: offline). Read once, by the first FireBaseInit.
    DatabaseClientFactory clientFactory;

    std::string projectID;
    std::function<void(bool)> onCompleteInit;
    SignInReply authUserInfo;
    bool isInit = false;
    // Set by the game: runs after a sign-in anew (userID is the new id), before the refused write
    // is sent again; it calls `resume` once when it is done.
    std::function<void(std::function<void()> resume)> onSignedInAnew;

    const std::string& userID() const { return userID_; }
    void SetUserID(std::string value) { userID_ = std::move(value); }
    int serverVersion() const { return serverVersion_; }
    void SetServerVersion(int value) { serverVersion_ = value; }

    void FireBaseInit(const std::string& customAuthID);
    void GetVersion(std::function<void(int)> callBack);
    void SetScore(int score, int rebirth, std::function<void(bool)> callBack);
    void UpdateScore(int score, int rebirth, std::function<void(bool)> callBack);
    void CheckRegistedName(const std::string& name, std::function<void(int)> callBack);
    void RegistName(const std::string& name, std::function<void(bool)> callBack);
    void RegistNewUser(const std::string& name, std::function<void(bool)> callBack);
    void GetRank(std::function<void(const RankDictionary&)> callback, int limit);
    // The player's own entry ("rank/<userID>"); nullopt when there is none or the read failed.
    void GetOwnEntry(std::function<void(std::optional<Rank>)> callBack);

    // The name as it would be registered (trimmed) and what, if anything, refuses it.
    static NameIssue CheckName(const std::string& name);
    static std::string RegisteredName(const std::string& name);
    static int RequestsInFlight();
    // Waits (sleeping, on the calling thread) until RequestsInFlight() is 0 or `maxSeconds` of wall
    // time have passed; false when it gave up. A run at fixed frames calls it before each frame, so
    // an answer arrives in the frame after its request whatever the network's speed.
    static bool WaitForAnswers(double maxSeconds);

    // The database location formed from the settings ("" when none is configured).
    std::string DatabaseLocation() const;
    bool isOnline() const { return client_ != nullptr; }

protected:
    void Awake() override;

private:
    using Send = std::function<void(DatabaseClient&, const std::string& userID, std::function<void(DatabaseReply)>)>;
    // Sends a write of the player's entry (now, under userID) and reports to callBack; a refusal of
    // the credential signs in anew and sends it once more when `mayRetry`.
    void SendWrite(Send send, std::function<void(bool)> callBack, bool mayRetry);
    void SignInAnew(std::string refusedID, std::function<void(bool)> then);
    void AfterSignIn(std::function<void(FireBaseManager&, bool)> release);

    enum class SignIn { None, Pending, Done, Failed };
    SignIn signIn_ = SignIn::None;
    bool signingInAnew_ = false;
    int signInsAnew_ = 0;
    bool adoptedKept_ = false;
    std::vector<std::function<void(bool)>> waitingForSignIn_;
    std::string userID_;
    int serverVersion_ = -1;
    std::shared_ptr<DatabaseClient> client_;
};
