// Animation: keyframed clips of named bones, a small state machine driven by parameters, clip events,
// and a pop-in spawn animation.
//
// AnimatorController (asset; Resources::Load<AnimatorController>("Animators/Hero") reads
// <root>/models/Animators/Hero.json, registered by the engine at start). Format (unknown keys are errors):
//   {
//     "parameters": [{"name": "AttackIndex", "type": "int", "default": 0},
//                    {"name": "AttackTriger", "type": "trigger"}],       types: int, float, bool, trigger
//     "defaultState": "Idle",
//     "clips": {"Idle": {"length": 1.6, "loop": true,
//                        "tracks": [{"bone": "Spine", "rotation": [[0, 0,0,0], [0.8, 4,0,0], ...],
//                                    "position": [[t, x, y, z], ...]}],
//                        "events": [{"time": 0.3, "name": "EnableEffect", "argument": ""}]}},
//     "states": [{"name": "Idle", "clip": "Idle", "speed": 1}],
//     "transitions": [{"from": "*" or a state, "to": "Attack0", "atEnd": false,
//                      "conditions": [{"parameter": "AttackTriger"},
//                                     {"parameter": "AttackIndex", "op": "==", "value": 0}]}]
//   }
//   A key is [time, x, y, z]: a local position, or a local rotation in Euler degrees; keys go in time
//   order within [0, length]. Between keys positions are lerped and rotations slerped; before the first
//   key and after the last the nearest key holds. Bones a clip does not move keep their rest pose.
//   Conditions: a trigger or bool alone means "set"; ops ==, !=, >, < compare a number; "false" with a
//   bool. A transition fires when all its conditions hold (and, with "atEnd", when its state's clip
//   finishes a pass); the triggers it used are consumed. A state whose clip plays once and has no
//   "atEnd" transition returns to the default state when the clip ends.
//
// Animator (behaviour on a model's root): binds the bones (descendants by name) when it wakes.
//   controller (set with SetController, or by a model recipe)    speed (playback speed, 1)
//   SetInteger/SetFloat/SetBool/SetTrigger/ResetTrigger(name, ...), GetInteger/GetFloat/GetBool/
//   GetTrigger(name); an unknown name is a logged warning (once per name) and changes nothing.
//   currentState(), stateTime() (seconds into the current pass), Play(stateName) (jump, time 0)
//   Advance(seconds) steps by seconds × speed × the state's speed: Update calls it with the frame's
//   scaled delta. Inside one step the machine follows every transition and clip end in order, so a
//   large step fires each event of each pass exactly once, in time order (at most 1000 passes per
//   step; more is dropped with a warning).
//   Events go to every AnimationEventReceiver component on the animator's object and to the
//   handlers added with AddEventHandler(name, fn(argument)); an event nobody takes is a warning
//   (once per name).
//
// SpawnAnimation (behaviour): pops its object in, scaling its local scale from 0 to `targetScale`
//   over `duration` seconds (an overshooting ease), then sends the closing event `closingEvent`
//   (default "SpawnComplete") to the object's AnimationEventReceivers and calls `onComplete`.
//   Play() restarts it from 0; isPlaying(); Stop(complete) ends it, at the target with the callbacks
//   when `complete`. `playOnEnable` (false) plays it whenever the object is enabled.
#pragma once

#include "engine/assets/Resources.h"
#include "engine/core/Behaviour.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AnimationEvent {
    float time = 0.0f;
    std::string name;
    std::string argument;
};

// Implemented by components that take a model's animation events.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // True when the event was taken.
    virtual bool OnAnimationEvent(const AnimationEvent& event) = 0;
};

struct AnimationKey {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};

struct AnimationTrack {
    std::string bone;
    std::vector<AnimationKey> position;
    std::vector<AnimationKey> rotation;  // Euler degrees
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // in time order
};

enum class AnimatorParameterType { Int, Float, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f;
};

struct AnimatorCondition {
    enum class Op { IsSet, IsNotSet, Equals, NotEquals, Greater, Less };
    int parameter = -1;
    Op op = Op::IsSet;
    float value = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // -1: any state
    int to = 0;
    bool atEnd = false;
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    int clip = 0;
    float speed = 1.0f;
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
    const AnimationClip* FindClip(std::string_view name) const;
};

// nullptr with `error` naming the file and the field on a fault.
std::unique_ptr<AnimatorController> ParseAnimatorController(std::string_view text, std::string_view file,
                                                            std::string* error);
void RegisterAnimatorControllerKind();

class Animator : public Behaviour {
public:
    float speed = 1.0f;

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return controller_.get(); }

    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool GetTrigger(std::string_view name) const;

    std::string_view currentState() const;
    float stateTime() const { return time_; }
    void Play(std::string_view stateName);
    void Advance(float seconds);

    void AddEventHandler(std::string name, std::function<void(const std::string& argument)> handler);
    // Finds the bones again (after the model's hierarchy changed).
    void Rebind();

protected:
    void Awake() override;
    void Update() override;

private:
    struct Bone {
        Transform* transform = nullptr;
        glm::vec3 restPosition{0.0f};
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    int Param(std::string_view name, AnimatorParameterType type) const;
    bool TryTransitions(bool atEnd);
    void Enter(int state);
    void FireEvents(float from, float to, bool includeEnd);
    void Deliver(const AnimationEvent& event);
    void Pose();

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<float> values_;
    int state_ = -1;
    float time_ = 0.0f;
    bool bound_ = false;
    std::map<std::string, Bone, std::less<>> bones_;
    std::map<std::string, std::vector<std::function<void(const std::string&)>>, std::less<>> handlers_;
    mutable std::set<std::string, std::less<>> warned_;
};

class SpawnAnimation : public Behaviour {
public:
    glm::vec3 targetScale{1.0f};
    float duration = 0.35f;
    std::string closingEvent = "SpawnComplete";
    std::function<void()> onComplete;
    bool playOnEnable = false;

    void Play();
    void Stop(bool complete);
    bool isPlaying() const { return playing_; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Finish();
    bool playing_ = false;
    float elapsed_ = 0.0f;
};

}  // namespace engine
