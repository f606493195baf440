// How long this progress has been played, in game time: what a cloud copy tells the games service
// (its conflict policy keeps the copy played longest). Kept on the device under "PlayedTimeMs"
// (decimal text of milliseconds); a cloud load sets it to the loaded copy's played time, so the
// progress and its time travel together.
//
// PlayedTime counts, as a behaviour of the main scene (on the stage flow's object): every frame adds
// its time, stored every FLUSH_SECONDS and when the scene ends. TotalMs() is the stored time plus what
// the running scene has counted since; a store that refuses the write keeps the count for the next.
#pragma once

#include "engine/core/Behaviour.h"

#include <string_view>

class PlayedTime : public engine::Behaviour {
public:
    static constexpr char KEY[] = "PlayedTimeMs";
    static constexpr float FLUSH_SECONDS = 60;

    // The played time now: stored + counted and not yet stored (by the scene's counter, if any).
    static long long TotalMs();
    // The stored played time (0 when missing or unreadable).
    static long long StoredMs();
    // The counted time the running scene has not stored yet is dropped: the stored time was just
    // replaced (a cloud load stored its copy's time).
    static void Restart();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Flush();
    double unsavedMs_ = 0;
    float sinceFlush_ = 0;
};
