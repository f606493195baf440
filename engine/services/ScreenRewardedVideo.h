// ScreenRewardedVideo: the rewarded video service of the desktop. It serves its placements with a
// short full-screen presentation drawn by the engine's own interface, on a canvas of its own over
// everything else: a dark screen that takes every touch, an animated card, a countdown, a progress
// bar and, after a moment, a skip control.
//
//   ScreenVideoOptions o;
//   o.placements = {"stageClear"};
//   o.texts = {.tag = "AD", .countdown = "Reward in {0}s", .skip = "Skip"};   the game's own words
//   auto videos = std::make_shared<ScreenRewardedVideo>(std::move(o));   // the game's platform services hold it
//
//   IsReady(placement)    a served placement, and no presentation is on screen
//   Show(placement, done) starts the presentation; `done` runs once, on the main thread, in the
//                         main-thread phase of the frame the presentation ends in:
//                           Finished   the countdown ran out (durationSeconds of unscaled game time)
//                           Skipped    the skip control was pressed (or Escape, once it shows)
//                           Failed     nothing could be shown: a placement not served, a presentation
//                                      already on screen, or the presentation taken away before its
//                                      end (the service replaced). Reported the same way, later.
//   isShowing()           from Show until `done` has run
//
// The objects (under the persistent scene, so a scene load does not cut a presentation short):
//   RewardedVideo                  the canvas (sortingOrder options.sortingOrder), removed at the end
//     Backdrop                     the dark full screen; catches every touch
//       Tag                        top left: texts.tag
//       Countdown                  top right: texts.countdown with {0} = whole seconds left
//       Card                       the animated card (Glow, Shine, Dots, Headline, Tagline)
//       SkipButton                 bottom right: texts.skip; inactive for skipAfterSeconds
//       Progress/Fill              the bar along the bottom, filling with the time watched
// Main thread only.
#pragma once

#include "engine/core/Object.h"
#include "engine/services/RewardedVideo.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct VideoScreenTexts {
    std::string tag = "AD";
    std::string headline;                      // the card's big line (may be empty)
    std::string tagline;                       // the line under it (may be empty)
    std::string countdown = "Reward in {0}s";  // {0}: whole seconds left
    std::string skip = "Skip";
};

struct ScreenVideoOptions {
    std::vector<std::string> placements;
    float durationSeconds = 5.0f;
    float skipAfterSeconds = 2.0f;
    int sortingOrder = 1000;
    VideoScreenTexts texts;
};

namespace detail {
class VideoPresenter;
}

class ScreenRewardedVideo final : public RewardedVideo {
public:
    explicit ScreenRewardedVideo(ScreenVideoOptions options);
    ~ScreenRewardedVideo() override;
    ScreenRewardedVideo(const ScreenRewardedVideo&) = delete;
    ScreenRewardedVideo& operator=(const ScreenRewardedVideo&) = delete;

    bool IsReady(std::string_view placement) const override;
    void Show(std::string_view placement, std::function<void(VideoResult)> done) override;
    bool isShowing() const override { return *showing_; }

    const ScreenVideoOptions& options() const { return options_; }
    int shown() const { return shown_; }   // presentations started

private:
    friend class detail::VideoPresenter;
    bool Serves(std::string_view placement) const;
    void Report(VideoResult result);

    ScreenVideoOptions options_;
    std::function<void(VideoResult)> done_;
    Ref<detail::VideoPresenter> presenter_;
    std::shared_ptr<bool> showing_ = std::make_shared<bool>(false);
    int shown_ = 0;
};

}  // namespace engine
