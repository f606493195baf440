// The autoplay of `myriad sim`: a player who glances at the battle screen ten times a second of game
// time and presses the scene's own controls with engine::ui clicks and touches, exactly where a
// finger would land. It never calls the game: what it knows it reads off the screen (which controls
// are up and take presses), and what it does goes through the same input phase and hit test as a
// player's touch.
//
//   Autoplay player({.policy = AutoplayPolicy::Boss, .watchVideo = true});
//   for (;;) { engine.Frame(); player.Look(); }   // one look every lookFrames frames
//
// What it presses, on each look: the first row that applies, one press per look.
//
//   on the screen                         boss                 farm                 idle
//   the sleep screen is up                touch it, lift the   same                 same
//                                         finger at the next
//                                         look (wakes)
//   the fever button is full and the      press it             same                 same
//   fever's look is not on
//   the boss result is open               AdButton once when   AgainButton          -
//                                         watchVideo, then
//                                         NextButton
//   the boss button takes presses         press it, unless     same                 -
//                                         resting
//   a minute since the last touch         touch the battlefield where nothing takes clicks (keeps
//                                         the sleep mode away); lift the finger at the next look
//
// Resting: a boss fight that ends without the result (time ran out, "보스 처치 실패.") is a loss.
// After a loss the boss and farm policies go on killing ordinary monsters for a rest before the
// next attempt; the rest is one minute and doubles with every loss in a row, up to 16 minutes, and
// starts again from one minute after a win. Without upgrades a boss that is too strong stays too
// strong, so such a run settles into farming with an attempt every 16 minutes.
//
// After AdButton the player waits for the video's outcome (the popup closes on its own when the
// game moves on); if the result is still open 5 s after the video was asked for, NextButton.
//
// Later: buying upgrades (the upgrade popup) is the next thing this player learns.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <string_view>

enum class AutoplayPolicy { Boss, Farm, Idle };

// "boss", "farm", "idle"; false for any other text.
bool ParseAutoplayPolicy(std::string_view text, AutoplayPolicy& out);
std::string_view ToString(AutoplayPolicy policy);

struct AutoplaySettings {
    AutoplayPolicy policy = AutoplayPolicy::Boss;
    bool watchVideo = false;   // press AdButton on the boss result before moving on
    int lookFrames = 6;        // frames between looks (6: ten looks a second at 60 frames a second)
};

// What the player did so far.
struct AutoplayCounts {
    std::int64_t bossAttempts = 0;   // presses of the boss button
    std::int64_t bossWins = 0;       // boss results seen
    std::int64_t bossLosses = 0;     // boss fights that ended without a result
    std::int64_t videos = 0;         // presses of AdButton
    std::int64_t fevers = 0;         // presses of the fever button
    std::int64_t wakes = 0;          // touches of the sleep screen
    std::int64_t touches = 0;        // touches of the battlefield
};

class Autoplay {
public:
    // Paths of what it looks at and presses, from the scene's roots.
    static constexpr char BOSS_BUTTON[] = "Canvas/Hud/BossButton";
    static constexpr char RUN_AWAY_BUTTON[] = "Canvas/Hud/RunAwayButton";
    static constexpr char FEVER_BUTTON[] = "Canvas/Hud/BuffButtons/FeverButton";
    static constexpr char RESULT_POPUP[] = "Canvas/BossResultPopup";
    static constexpr char NEXT_BUTTON[] = "Canvas/BossResultPopup/Panel/Buttons/NextButton";
    static constexpr char AGAIN_BUTTON[] = "Canvas/BossResultPopup/Panel/Buttons/AgainButton";
    static constexpr char AD_BUTTON[] = "Canvas/BossResultPopup/Panel/Buttons/AdButton";
    static constexpr char SLEEP_SCREEN[] = "Canvas/SleepScreen";
    static constexpr char FEVER_LOOK[] = "FeverEffect";   // the fever's look on the battlefield

    static constexpr double TOUCH_EVERY = 60.0;      // seconds between touches of the battlefield
    static constexpr double FIRST_REST = 60.0;       // seconds of farming after a lost boss fight
    static constexpr double LONGEST_REST = 960.0;
    static constexpr double VIDEO_PATIENCE = 5.0;    // seconds to wait for the video's outcome
    static constexpr double WAKE_FADE = 1.0;         // seconds for the sleep screen to go after a wake

    explicit Autoplay(AutoplaySettings settings);

    // Called once after every frame; looks and presses every lookFrames frames. Presses take effect
    // in the next frame.
    void Look();

    const AutoplayCounts& counts() const { return counts_; }
    const AutoplaySettings& settings() const { return settings_; }

private:
    // An object of the current scene (shown or not), looked up once per scene: a stage change
    // reloads the scene, and the old object is gone.
    struct Control {
        const char* path;
        engine::Ref<engine::GameObject> object;
        engine::GameObject* Get();
    };

    void Decide(double now);
    bool Press(Control& control);
    bool Clickable(Control& control);
    bool Shown(Control& control);
    // Puts a finger down at a canvas point; it is lifted at the next look.
    bool Touch(glm::vec2 point);

    AutoplaySettings settings_;
    AutoplayCounts counts_;
    int framesToLook_ = 0;

    Control boss_{BOSS_BUTTON, {}};
    Control runAway_{RUN_AWAY_BUTTON, {}};
    Control fever_{FEVER_BUTTON, {}};
    Control result_{RESULT_POPUP, {}};
    Control next_{NEXT_BUTTON, {}};
    Control again_{AGAIN_BUTTON, {}};
    Control ad_{AD_BUTTON, {}};
    Control sleep_{SLEEP_SCREEN, {}};
    Control feverLook_{FEVER_LOOK, {}};

    bool fighting_ = false;        // a boss fight is on (the retreat control is up)
    bool resultOpen_ = false;      // the boss result was open at the last look
    bool resultThisFight_ = false;
    double restUntil_ = 0.0;
    double rest_ = FIRST_REST;
    double videoAskedAt_ = -1.0;   // game time AdButton was pressed for the open result, or -1
    double lastTouch_ = 0.0;
    double lastWake_ = -WAKE_FADE;
    bool touching_ = false;        // a finger is down on the battlefield since the last look
    glm::vec2 touchPoint_{0.0f};
};
