// The rewarded video of the desktop game: the engine's video screen (ScreenRewardedVideo) serving
// the boss result's placement "stageClear", in the game's words.
//
//   services.rewardedVideo = std::make_shared<engine::ScreenRewardedVideo>(GameVideoScreen());   (PlatformServices)
//
// Five seconds, the skip control after two; "광고" on the tag, "보상까지 N초", "건너뛰기".
#pragma once

#include "engine/services/ScreenRewardedVideo.h"

engine::ScreenVideoOptions GameVideoScreen();
