// The games service of myriad-server over HTTP (the shared server, or the one started inside the
// game): accounts, the sign-in and the saved games of the cloud copy, as engine::GamesService and
// engine::CloudSave. One object serves as both (PlatformServices::gamesService and ::cloudSave).
//
// Account. A player signs in once, through the game's sign-in popup (engine::SignInPrompt, lent by
// the scene): an account's name and password, to sign in to it or to create it. The password goes
// to the server in the request's body and nowhere else: it is never logged, never kept, and wiped
// from the request once sent. What is kept is the server's answer, the session (account name,
// player id, token), in `credentialFile` in the data folder, readable by its owner only (mode
// 0600), written beside and moved over the old one. Later runs are signed in from that file
// without a prompt (Activate). A request the server refuses as unauthenticated (the token was
// revoked) ends the session: the file goes, and the player signs in again.
//
// The start-up's sign-in (a SignIn in the frame of Activate) may show the prompt, once: a player who
// closes it (or signs out) is not asked at start again, and the file keeps only that answer
// ({"declined": true}); the options panel's sign-in always asks.
//
// Every request runs on a worker thread with a time limit (`requestSeconds` from its start to its
// answer; a dead or silent server reports TimeoutError in that time) and reports on the main thread
// (engine::MainThread), only while the client lives. Requests made while nobody is signed in report
// AuthenticationError there too, without going out.
//
// Saved games are opened with the conflict policy "longestPlaytime": a commit sends the played time
// of its progress, and when another device committed since this one opened, the server keeps the
// version played longest.
#pragma once

#include "engine/services/CloudSave.h"
#include "engine/services/GamesService.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GamesClientOptions {
    double connectSeconds = 3;
    double requestSeconds = 8;
    std::string credentialFile;   // where the session is kept ("": not kept)
};

class HttpGamesClient final : public engine::GamesService,
                              public engine::CloudSave,
                              public std::enable_shared_from_this<HttpGamesClient> {
public:
    // `baseUrl`: "http://127.0.0.1:8080". Reads the kept session, if any.
    static std::shared_ptr<HttpGamesClient> Make(std::string baseUrl, GamesClientOptions options);
    ~HttpGamesClient() override;
    HttpGamesClient(const HttpGamesClient&) = delete;
    HttpGamesClient& operator=(const HttpGamesClient&) = delete;

    // engine::GamesService
    void Activate() override;
    bool isSignedIn() const override;
    void SignIn(std::function<void(bool)> done) override;
    void SignOut() override;
    std::string playerName() const override;
    void SetSignInPrompt(engine::SignInPrompt* prompt) override;
    engine::SignInPrompt* signInPrompt() const override { return prompt_; }

    // engine::CloudSave
    void Open(std::string_view name, std::function<void(engine::SavedGameStatus, engine::SavedGame)> done) override;
    void Commit(const engine::SavedGame& game, std::string bytes, long long playedTimeMs,
                std::function<void(engine::SavedGameStatus, engine::SavedGame)> done) override;
    void Read(const engine::SavedGame& game, std::function<void(engine::SavedGameStatus, std::string)> done) override;

    // What a refused account answer tells the player (the prompt shows it), by the server's status.
    static std::string ProblemText(int httpStatus, bool createAccount);
    // Why an account answer cannot be sent, in the player's words ("" when it can).
    static std::string AnswerProblem(const engine::SignInPrompt::Answer& answer);

private:
    struct Http;
    HttpGamesClient(std::string baseUrl, GamesClientOptions options);

    // The request's reply on the main thread: the HTTP status (0: none), its JSON body, and the
    // status the service named in it (TimeoutError when none came).
    using Reply = std::function<void(int httpStatus, const std::string& body, engine::SavedGameStatus status)>;
    void Send(std::string method, std::string target, std::string body, bool authorised, Reply reply);
    void Answered(std::optional<engine::SignInPrompt::Answer> answer);
    void FinishSignIn(bool ok);
    void Keep(const std::string& player, const std::string& name, const std::string& token);
    void Forget(const char* why);

    GamesClientOptions options_;
    std::unique_ptr<Http> http_;
    // Main thread only.
    std::string player_, name_, token_;
    engine::SignInPrompt* prompt_ = nullptr;
    std::vector<std::function<void(bool)>> waiting_;   // SignIn calls waiting for the prompt
    bool asking_ = false;
    bool startUp_ = false;    // the next SignIn is the start-up's
    bool declined_ = false;   // the player closed the prompt without an account (kept)
    void KeepDeclined();
};
