// RewardedVideo: the platform service that shows a rewarded video for a named placement ("watch this
// and get more"). The game asks two things of it:
//
//   IsReady(placement)          a video can be shown now for this placement
//   Show(placement, done)       show it; `done(result)` runs later, on the main thread, exactly once,
//                               with Finished (watched to the end), Skipped (the viewer left early)
//                               or Failed (nothing could be shown). Asked while a video is showing,
//                               or for a placement that is not ready, it reports Failed.
//   isShowing()                 a video is on screen: from Show until its `done` has run (the
//                               game keeps its own keys, Escape say, away from it meanwhile)
//
// The game holds its service among its platform services (game/scene/PlatformServices.h), built by
// whoever runs it; the engine holds none. A ScriptedRewardedVideo with no placements is the service
// of a build without videos: nothing is ever ready.
//
// ScreenRewardedVideo (ScreenRewardedVideo.h) is the desktop's: a presentation drawn on screen.
// ScriptedRewardedVideo is the service of headless runs: the placements it serves, whether they are
// ready and the outcome every Show reports are settings, so tests and the simulation can take every
// branch. `delaySeconds` of game time pass before the outcome is reported (0: in the main-thread
// phase of the frame that asked). `shown` counts the videos started.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class VideoResult { Failed, Skipped, Finished };

std::string_view ToString(VideoResult result);   // "failed", "skipped", "finished"
// "failed", "skipped", "finished" (any case); false for any other text.
bool ParseVideoResult(std::string_view text, VideoResult& out);

class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    virtual bool IsReady(std::string_view placement) const = 0;
    virtual void Show(std::string_view placement, std::function<void(VideoResult)> done) = 0;
    virtual bool isShowing() const { return false; }
};

class ScriptedRewardedVideo final : public RewardedVideo {
public:
    std::vector<std::string> placements;    // the placements served
    bool ready = true;                      // whether a served placement has a video now
    VideoResult outcome = VideoResult::Finished;
    float delaySeconds = 0.0f;
    int shown = 0;

    bool IsReady(std::string_view placement) const override;
    void Show(std::string_view placement, std::function<void(VideoResult)> done) override;
    bool isShowing() const override { return showing_; }

private:
    bool showing_ = false;
};

}  // namespace engine
