#include "Autoplay.h"

#include "engine/core/Scene.h"
#include "engine/time/Engine.h"
#include "engine/time/Time.h"
#include "engine/ui/UiDriver.h"

#include <algorithm>

namespace {

// Where the player's thumb rests when it touches the battlefield: low in the middle of the
// 1920x1080 canvas, between the sleep control (bottom left) and the buff corner (bottom right).
constexpr glm::vec2 BATTLEFIELD_POINT{960.0f, 240.0f};
// The battlefield touch is a second finger, so it never gets in the way of a press on a control.
constexpr int TOUCH_POINTER = 1;

}  // namespace

bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out) {
    for (AutoplayPolicy p : {AutoplayPolicy::Boss, AutoplayPolicy::Farm, AutoplayPolicy::Idle}) {
        if (text == ToString(p)) {
            out = p;
            return true;
        }
    }
    return false;
}

std::string_view ToString(AutoplayPolicy policy) {
    switch (policy) {
        case AutoplayPolicy::Boss: return "boss";
        case AutoplayPolicy::Farm: return "farm";
        case AutoplayPolicy::Idle: return "idle";
    }
    return "boss";
}

Autoplay::Autoplay(AutoplaySettings settings) : settings_(settings) {
    settings_.lookFrames = std::max(1, settings_.lookFrames);
}

engine::GameObject* Autoplay::Control::Get() {
    if (!object) object = engine::Engine::current().scenes().activeScene().FindIncludingInactive(path);
    return object.get();
}

bool Autoplay::Shown(Control& control) {
    engine::GameObject* go = control.Get();
    return go && go->activeInHierarchy();
}

bool Autoplay::Clickable(Control& control) {
    engine::GameObject* go = control.Get();
    return go && engine::ui::IsClickable(*go);
}

bool Autoplay::Press(Control& control) {
    engine::GameObject* go = control.Get();
    return go && engine::ui::Click(*go);
}

void Autoplay::Look() {
    if (--framesToLook_ > 0) return;
    framesToLook_ = settings_.lookFrames;
    Decide(engine::Time::unscaledTimeAsDouble());
}

void Autoplay::Decide(double now) {
    if (touching_) {
        engine::ui::PointerUp(BATTLEFIELD_POINT, TOUCH_POINTER);
        touching_ = false;
    }

    // What the screen shows: is a boss fight on, has it ended, how.
    const bool open = Shown(result_);
    if (open && !resultOpen_) {
        ++counts_.bossWins;
        resultThisFight_ = true;
        rest_ = FIRST_REST;
        videoAskedAt_ = -1.0;
    }
    resultOpen_ = open;
    const bool fighting = Shown(runAway_);
    if (fighting && !fighting_) resultThisFight_ = open;
    if (!fighting && fighting_ && !resultThisFight_) {
        ++counts_.bossLosses;
        restUntil_ = now + rest_;
        rest_ = std::min(rest_ * 2.0, LONGEST_REST);
    }
    fighting_ = fighting;

    // The first row that applies.
    if (Shown(sleep_)) {
        if (Press(sleep_)) ++counts_.wakes;
        lastTouch_ = now;
        return;
    }
    // The fever button stays lit while the fever runs (presses then do nothing): the fever's look
    // on the battlefield tells the player it is on.
    if (!Shown(feverLook_) && Clickable(fever_)) {
        if (Press(fever_)) ++counts_.fevers;
        return;
    }
    if (open) {
        if (settings_.policy == AutoplayPolicy::Farm) {
            if (Clickable(again_)) Press(again_);
            return;
        }
        if (settings_.watchVideo && videoAskedAt_ < 0.0) {
            if (Clickable(ad_) && Press(ad_)) {
                ++counts_.videos;
                videoAskedAt_ = now;
            }
            return;
        }
        if (videoAskedAt_ >= 0.0 && now - videoAskedAt_ < VIDEO_PATIENCE) return;   // the video plays
        if (Clickable(next_)) Press(next_);
        return;
    }
    if (settings_.policy != AutoplayPolicy::Idle && now >= restUntil_ && Clickable(boss_)) {
        if (Press(boss_)) ++counts_.bossAttempts;
        return;
    }
    if (now - lastTouch_ >= TOUCH_EVERY) {
        engine::ui::PointerDown(BATTLEFIELD_POINT, TOUCH_POINTER);
        touching_ = true;
        lastTouch_ = now;
        ++counts_.touches;
    }
}
