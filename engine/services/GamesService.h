// GamesService: the platform's games service, where a player signs in with an account of the
// platform (the cloud copy of the progress, CloudSave.h, lives in its saved games). The game asks
// four things of it:
//
//   Activate()          configures the service with saved games and makes it the platform's games
//                       interface, then asks it to sign the player in (its prompt may show); the
//                       outcome is not reported (the player asks again through SignIn)
//   isSignedIn()        a player is signed in now
//   SignIn(done)        an interactive sign-in; `done(success)` runs once, on the main thread or at
//                       once within the call
//   SignOut()           signs the player out
//
// A service that draws no prompt of its own asks through the game's: SetSignInPrompt lends it the
// game's sign-in popup (the scene does, while its popup lives; nullptr takes it back). The prompt asks
// for an account's name and password, to sign in to it or to create it; the service never keeps or
// logs the password, only what the service answers (its session).
//
// OfflineGamesService is the service of a build without one: nobody is ever signed in, a sign-in
// reports false at once, and Activate logs that the service is not part of this build.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

// The game's sign-in popup, as a games service sees it. Main thread only.
class SignInPrompt {
public:
    struct Answer {
        bool createAccount = false;   // make a new account with this name, else sign in to it
        std::string name;
        std::string password;
    };
    virtual ~SignInPrompt() = default;
    // Shows the prompt (again), with `problem` in words when the last answer was refused ("" the
    // first time). `answer` runs once: with the player's answer, or nullopt when they close the prompt.
    virtual void AskAccount(std::string problem, std::function<void(std::optional<Answer>)> answer) = 0;
    // The answer worked (or the service gave up): the prompt goes away.
    virtual void CloseAccountPrompt() = 0;
};

class GamesService {
public:
    virtual ~GamesService() = default;
    virtual void Activate() = 0;
    virtual bool isSignedIn() const = 0;
    virtual void SignIn(std::function<void(bool)> done) = 0;
    virtual void SignOut() = 0;
    // The account signed in ("" when nobody is).
    virtual std::string playerName() const { return {}; }
    virtual void SetSignInPrompt(SignInPrompt* prompt) { (void)prompt; }
    virtual SignInPrompt* signInPrompt() const { return nullptr; }
};

class OfflineGamesService final : public GamesService {
public:
    void Activate() override;
    bool isSignedIn() const override { return false; }
    void SignIn(std::function<void(bool)> done) override;
    void SignOut() override {}
};

}  // namespace engine
