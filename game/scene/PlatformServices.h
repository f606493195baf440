// The platform services of one run of the game, in one struct: the rewarded video, the client of
// the hosted database, the games service and its cloud save. Whoever runs the game builds it —
// `myriad play`, `shot` and `sim` (app/) and the tests — keeps it alive as long as its engine, and
// hands it to the main scene, which gives each manager the service it uses as a scene setting:
//
//   PlatformServices services;                        // the offline defaults
//   services.rewardedVideo = std::make_shared<engine::ScreenRewardedVideo>(GameVideoScreen());
//   engine.LoadScene([&services](engine::Scene& s) { BuildMainScene(s, services); });
//
// No service is reached through a static or through the engine. The defaults are the services of a
// build without the platform: a video service serving nothing (no video is ever ready), no database
// client (the game plays offline), the games service and cloud save that nobody can sign in to.
// The scene shares each service with the manager that uses it, so a service lives as long as the
// scene that uses it; replacing one in the struct reaches the scenes built after (a stage change
// reloads the scene). A test that changes a service while a scene runs changes the service itself
// (a ScriptedRewardedVideo's settings, say).
//
//   rewardedVideo   BossResultPopup::ShowAd; PopupEscape leaves Escape to a video on screen
//   databaseClient  FireBaseManager (through GameManager, before the sign-in): makes the client for
//                   the configured database location
//   gamesService    GameManager: SetPlayGamesPlatform, CheckPlayGamesPlatformLogin,
//                   LoginPlayGames, LogoutPlayGames
//   cloudSave       the saved game of the cloud copy
//   wallClock       the machine's calendar clock: UserDataManager stamps each save with it, and the
//                   time away since the last save is paid at start (features/away/)
#pragma once

#include "online/DatabaseClient.h"

#include "engine/services/CloudSave.h"
#include "engine/services/GamesService.h"
#include "engine/services/RewardedVideo.h"
#include "engine/services/WallClock.h"

#include <memory>

struct PlatformServices {
    std::shared_ptr<engine::RewardedVideo> rewardedVideo = std::make_shared<engine::ScriptedRewardedVideo>();
    DatabaseClientFactory databaseClient;
    std::shared_ptr<engine::GamesService> gamesService = std::make_shared<engine::OfflineGamesService>();
    std::shared_ptr<engine::CloudSave> cloudSave = std::make_shared<engine::OfflineCloudSave>();
    std::shared_ptr<engine::WallClock> wallClock = std::make_shared<engine::SystemWallClock>();
};
