#include "Autoplay.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Engine.h"
#include "engine/time/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiDriver.h"

#include <algorithm>

namespace {

// Where the player's thumb may rest when it touches the battlefield (1920x1080 canvas units): low in
// the middle, between the sleep control (bottom left) and the buff corner (bottom right), else the
// middle of the screen, else high up. Only a spot where nothing takes clicks is touched.
constexpr glm::vec2 BATTLEFIELD_POINTS[] = {{960.0f, 240.0f}, {960.0f, 540.0f}, {960.0f, 800.0f}};

bool TakesClicks(const engine::GameObject* go) {
    for (const engine::Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (t->gameObject().GetComponent<engine::IPointerClickHandler>()) return true;
    return false;
}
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

bool Autoplay::AtLastStage() {
    engine::GameObject* go = stageLabel_.Get();
    const engine::Label* label = go ? go->GetComponent<engine::Label>() : nullptr;
    return label && label->text() == LAST_STAGE_TEXT;
}

bool Autoplay::Touch(glm::vec2 point) {
    engine::ui::PointerDown(point, TOUCH_POINTER);
    touchPoint_ = point;
    touching_ = true;
    return true;
}

void Autoplay::Look() {
    if (--framesToLook_ > 0) return;
    framesToLook_ = settings_.lookFrames;
    Decide(engine::Time::unscaledTimeAsDouble());
}

void Autoplay::Decide(double now) {
    if (touching_) {
        engine::ui::PointerUp(touchPoint_, TOUCH_POINTER);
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
        ReleaseHold();
        // A finger held on the sleep screen until the next look: the release wakes the game, and
        // the hold tells it someone is there (a tap within one frame would put it back to sleep).
        // The screen takes a moment to fade away after a wake.
        if (now - lastWake_ >= WAKE_FADE && Touch(engine::ui::CenterOf(*sleep_.Get()))) {
            ++counts_.wakes;
            lastWake_ = now;
        }
        lastTouch_ = now;
        return;
    }
    if (AnswerAlert(now)) return;
    // The fever button stays lit while the fever runs (presses then do nothing): the fever's look
    // on the battlefield tells the player it is on.
    if (!Shown(feverLook_) && Clickable(fever_)) {
        if (Press(fever_)) ++counts_.fevers;
        return;
    }
    if (open) {
        ReleaseHold();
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
        // On the last stage there is no next one: the player fights on where they are.
        if (AtLastStage() && Clickable(again_)) {
            Press(again_);
            return;
        }
        if (Clickable(next_)) Press(next_);
        return;
    }
    if (Spend(now)) return;
    if (settings_.policy != AutoplayPolicy::Idle && now >= restUntil_ && Clickable(boss_)) {
        if (Press(boss_)) ++counts_.bossAttempts;
        return;
    }
    if (now - lastTouch_ >= TOUCH_EVERY) {
        lastTouch_ = now;
        for (glm::vec2 point : BATTLEFIELD_POINTS) {
            if (TakesClicks(engine::ui::HitTest(point))) continue;
            if (Touch(point)) ++counts_.touches;
            break;
        }
    }
}
