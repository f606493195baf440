/*
 * Converts video results to and from text, and plays scripted videos that draw nothing. Show
 * either posts a Failed report or marks a video as showing and reports `outcome` later, through
 * the main-thread queue or, after a delay, through a routine.
 */
#include "engine/services/RewardedVideo.h"

#include "engine/core/EngineContext.h"
#include "engine/core/Routine.h"
#include "engine/log/Log.h"
#include "engine/time/MainThread.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace engine {

std::string_view ToString(VideoResult result) {
    switch (result) {
        case VideoResult::Failed: return "failed";
        case VideoResult::Skipped: return "skipped";
        case VideoResult::Finished: return "finished";
    }
    return "failed";
}

// Compares against ToString, so both directions share one set of names. `out` is left untouched
// when false is returned.
bool ParseVideoResult(std::string_view text, VideoResult& out) {
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (VideoResult r : {VideoResult::Failed, VideoResult::Skipped, VideoResult::Finished}) {
        if (lower == ToString(r)) {
            out = r;
            return true;
        }
    }
    return false;
}

bool ScriptedRewardedVideo::IsReady(std::string_view placement) const {
    return ready && !showing_ && std::find(placements.begin(), placements.end(), placement) != placements.end();
}

namespace {
// `report` is taken by value, so the coroutine keeps it through the wait.
Routine ReportLater(float seconds, std::function<void()> report) {
    co_await WaitForSeconds(seconds);
    report();
}
}  // namespace

void ScriptedRewardedVideo::Show(std::string_view placement, std::function<void(VideoResult)> done) {
    if (!IsReady(placement)) {
        Log::Warning("Rewarded video: no video ready for placement '{}'", placement);
        MainThread::Post([done = std::move(done)] {
            if (done) done(VideoResult::Failed);
        });
        return;
    }
    ++shown;
    showing_ = true;
    // `outcome` is captured now, so changing it later does not affect this video. The flag is
    // cleared before `done` runs, so `done` may call Show again.
    std::function<void()> report = [this, result = outcome, done = std::move(done)] {
        showing_ = false;
        if (done) done(result);
    };
    if (delaySeconds <= 0.0f) {
        MainThread::Post(std::move(report));
        return;
    }
    EngineContext* engine = EngineContext::current();
    if (!engine) {
        Log::Error("No engine is running: make an engine::Engine before showing a rewarded video");
        std::abort();
    }
    engine->routines->Start(ReportLater(delaySeconds, std::move(report)), nullptr);
}

}  // namespace engine
