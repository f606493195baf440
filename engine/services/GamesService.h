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
// OfflineGamesService is the service of a build without one: nobody is ever signed in, a sign-in
// reports false at once, and Activate logs that the service is not part of this build.
#pragma once

#include <functional>

namespace engine {

class GamesService {
public:
    virtual ~GamesService() = default;
    virtual void Activate() = 0;
    virtual bool isSignedIn() const = 0;
    virtual void SignIn(std::function<void(bool)> done) = 0;
    virtual void SignOut() = 0;
};

class OfflineGamesService final : public GamesService {
public:
    void Activate() override;
    bool isSignedIn() const override { return false; }
    void SignIn(std::function<void(bool)> done) override;
    void SignOut() override {}
};

}  // namespace engine
