/*
 * Reads animation state machines from JSON, plays them on a model's bones, and pops spawned
 * objects up to size. ParseAnimatorController turns names into indices, so playback works on plain
 * lists. Rebind ties the controller's tracks to transforms below the animator; after that Advance
 * carries the flow: it tries transitions, moves time_ through the current clip, fires the events
 * passed on the way and calls Pose to write the bones. State, time and parameter values belong to
 * the Animator, while the controller is shared and read only. SpawnAnimation stands apart and
 * scales its own transform.
 */
#include "engine/scene3d/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/detail/JsonRead.h"
#include "engine/time/Time.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

using detail::CheckKeys;
using detail::Fail;
using detail::json;

// Bounds one Advance call: a 0.01 s clip in a step of 20 s would otherwise run 2000 passes, with
// their events.
constexpr int kMaxPassesPerStep = 1000;
// Transitions whose conditions stay true can lead round in a circle; after this many in a row the
// animator stays in the state it has reached.
constexpr int kMaxTransitionsPerPass = 8;

// SampleVec and SampleRotation rely on what is checked here: at least one key, in time order,
// inside the clip. Fail leaves by an exception, so no code after it sees bad input.
std::vector<AnimationKey> ParseKeys(const json& j, const std::string& where, float length) {
    if (!j.is_array() || j.empty()) Fail(where, "expected a list of keys [time, x, y, z]");
    std::vector<AnimationKey> keys;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const json& k = j[i];
        if (!k.is_array() || k.size() != 4) Fail(at, "expected [time, x, y, z]");
        AnimationKey key;
        key.time = detail::Number(k[0], at + "[0]");
        key.value = {detail::Number(k[1], at + "[1]"), detail::Number(k[2], at + "[2]"), detail::Number(k[3], at + "[3]")};
        if (key.time < 0.0f || key.time > length) Fail(at + "[0]", "key time outside the clip");
        // Equal times are allowed and make a jump: the earlier key ends one stretch, the later one
        // begins the next.
        if (!keys.empty() && key.time < keys.back().time) Fail(at + "[0]", "keys go in time order");
        keys.push_back(key);
    }
    return keys;
}

AnimationClip ParseClip(const std::string& name, const json& j, const std::string& where) {
    CheckKeys(j, where, {"length", "loop", "tracks", "events"});
    AnimationClip clip;
    clip.name = name;
    if (!j.contains("length")) Fail(where + ".length", "missing");
    clip.length = detail::Number(j["length"], where + ".length");
    // A clip without length would use up no time per pass, so Advance could not get through its
    // step. Written as a negation, the test also turns away NaN.
    if (!(clip.length > 0.0f)) Fail(where + ".length", "a clip lasts longer than 0 seconds");
    if (j.contains("loop")) clip.loop = detail::Flag(j["loop"], where + ".loop");
    if (j.contains("tracks")) {
        if (!j["tracks"].is_array()) Fail(where + ".tracks", "expected a list");
        for (std::size_t i = 0; i < j["tracks"].size(); ++i) {
            const std::string at = where + ".tracks[" + std::to_string(i) + "]";
            const json& t = j["tracks"][i];
            CheckKeys(t, at, {"bone", "position", "rotation"});
            AnimationTrack track;
            if (!t.contains("bone")) Fail(at + ".bone", "missing");
            track.bone = detail::Text(t["bone"], at + ".bone");
            // Two tracks for one bone would compete for the same transform, so a bone has its
            // position and rotation keys in a single track.
            for (const AnimationTrack& other : clip.tracks)
                if (other.bone == track.bone) Fail(at + ".bone", "\"" + track.bone + "\" has two tracks");
            if (t.contains("position")) track.position = ParseKeys(t["position"], at + ".position", clip.length);
            if (t.contains("rotation")) track.rotation = ParseKeys(t["rotation"], at + ".rotation", clip.length);
            clip.tracks.push_back(std::move(track));
        }
    }
    if (j.contains("events")) {
        if (!j["events"].is_array()) Fail(where + ".events", "expected a list");
        for (std::size_t i = 0; i < j["events"].size(); ++i) {
            const std::string at = where + ".events[" + std::to_string(i) + "]";
            const json& e = j["events"][i];
            CheckKeys(e, at, {"time", "name", "argument"});
            AnimationEvent event;
            if (!e.contains("time")) Fail(at + ".time", "missing");
            event.time = detail::Number(e["time"], at + ".time");
            // Both ends are valid: an event at 0 fires as a pass begins to move, one at the clip's
            // length as the pass ends.
            if (event.time < 0.0f || event.time > clip.length) Fail(at + ".time", "event time outside the clip");
            if (!e.contains("name")) Fail(at + ".name", "missing");
            event.name = detail::Text(e["name"], at + ".name");
            if (event.name.empty()) Fail(at + ".name", "missing");
            if (e.contains("argument")) event.argument = detail::Text(e["argument"], at + ".argument");
            clip.events.push_back(std::move(event));
        }
        // FireEvents walks the list from front to back, so it must be in time order. The stable
        // sort keeps events of the same time in the order of the text.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

// Needs the controller's parameters to be complete already, since the name is resolved here to an
// index. TryTransitions uses that index on values_ unchecked, so parameters must not be reordered
// afterwards.
AnimatorCondition ParseCondition(const AnimatorController& c, const json& j, const std::string& where) {
    CheckKeys(j, where, {"parameter", "op", "value"});
    AnimatorCondition cond;
    if (!j.contains("parameter")) Fail(where + ".parameter", "missing");
    const std::string name = detail::Text(j["parameter"], where + ".parameter");
    cond.parameter = c.FindParameter(name);
    if (cond.parameter < 0) Fail(where + ".parameter", "no parameter \"" + name + "\"");
    const AnimatorParameterType type = c.parameters[static_cast<std::size_t>(cond.parameter)].type;
    const std::string op = j.contains("op") ? detail::Text(j["op"], where + ".op") : std::string();
    // Without an op the condition asks for a set value. Only a bool can be tested for "false";
    // waiting for a trigger to be unset is refused.
    if (type == AnimatorParameterType::Trigger || type == AnimatorParameterType::Bool) {
        if (j.contains("value")) Fail(where + ".value", "a trigger or bool condition takes no value");
        if (op.empty() || op == "true") cond.op = AnimatorCondition::Op::IsSet;
        else if (op == "false" && type == AnimatorParameterType::Bool) cond.op = AnimatorCondition::Op::IsNotSet;
        else Fail(where + ".op", "a trigger takes no op; a bool takes \"true\" or \"false\"");
        return cond;
    }
    // Numbers have no default op: a missing one arrives here as an empty string and fails like an
    // unknown one.
    if (op == "==") cond.op = AnimatorCondition::Op::Equals;
    else if (op == "!=") cond.op = AnimatorCondition::Op::NotEquals;
    else if (op == ">") cond.op = AnimatorCondition::Op::Greater;
    else if (op == "<") cond.op = AnimatorCondition::Op::Less;
    else Fail(where + ".op", "expected ==, !=, > or < for a number");
    if (!j.contains("value")) Fail(where + ".value", "missing");
    cond.value = detail::Number(j["value"], where + ".value");
    return cond;
}

// The order of the sections matters, not their order in the text: states look up clips, the
// default state and the transitions look up states, and conditions look up parameters. A failure
// leaves the controller half filled, and the caller throws it away.
void ParseController(AnimatorController& c, const json& root, const std::string& file) {
    CheckKeys(root, file, {"parameters", "defaultState", "clips", "states", "transitions"});
    if (root.contains("parameters")) {
        if (!root["parameters"].is_array()) Fail(file + ": parameters", "expected a list");
        for (std::size_t i = 0; i < root["parameters"].size(); ++i) {
            const std::string at = file + ": parameters[" + std::to_string(i) + "]";
            const json& p = root["parameters"][i];
            CheckKeys(p, at, {"name", "type", "default"});
            AnimatorParameter param;
            if (!p.contains("name")) Fail(at + ".name", "missing");
            param.name = detail::Text(p["name"], at + ".name");
            // The parameter is added to the list only at the end of the loop body, so a hit here
            // is an earlier one of the same name.
            if (param.name.empty() || c.FindParameter(param.name) >= 0) Fail(at + ".name", "missing or used twice");
            if (!p.contains("type")) Fail(at + ".type", "missing");
            const std::string type = detail::Text(p["type"], at + ".type");
            if (type == "int") param.type = AnimatorParameterType::Int;
            else if (type == "float") param.type = AnimatorParameterType::Float;
            else if (type == "bool") param.type = AnimatorParameterType::Bool;
            else if (type == "trigger") param.type = AnimatorParameterType::Trigger;
            else Fail(at + ".type", "expected int, float, bool or trigger");
            if (p.contains("default")) {
                // Values of all four types are kept as floats; a bool is 1 or 0.
                if (param.type == AnimatorParameterType::Bool) param.defaultValue = detail::Flag(p["default"], at + ".default") ? 1.0f : 0.0f;
                else if (param.type == AnimatorParameterType::Trigger) Fail(at + ".default", "a trigger starts unset");
                else param.defaultValue = detail::Number(p["default"], at + ".default");
                // Drops the fraction toward zero: 2.7 becomes 2 and -2.7 becomes -2.
                if (param.type == AnimatorParameterType::Int) param.defaultValue = std::trunc(param.defaultValue);
            }
            c.parameters.push_back(std::move(param));
        }
    }
    if (!root.contains("clips") || !root["clips"].is_object() || root["clips"].empty())
        Fail(file + ": clips", "expected an object of named clips");
    for (auto it = root["clips"].begin(); it != root["clips"].end(); ++it)
        c.clips.push_back(ParseClip(it.key(), it.value(), file + ": clips." + it.key()));
    if (!root.contains("states") || !root["states"].is_array() || root["states"].empty())
        Fail(file + ": states", "expected a list of states");
    for (std::size_t i = 0; i < root["states"].size(); ++i) {
        const std::string at = file + ": states[" + std::to_string(i) + "]";
        const json& s = root["states"][i];
        CheckKeys(s, at, {"name", "clip", "speed"});
        AnimatorState state;
        if (!s.contains("name")) Fail(at + ".name", "missing");
        state.name = detail::Text(s["name"], at + ".name");
        // "*" is reserved because a transition's "from" uses it for any state; a state of that
        // name could not be told apart.
        if (state.name.empty() || state.name == "*" || c.FindState(state.name) >= 0) Fail(at + ".name", "missing, \"*\" or used twice");
        if (!s.contains("clip")) Fail(at + ".clip", "missing");
        const std::string clip = detail::Text(s["clip"], at + ".clip");
        const AnimationClip* found = c.FindClip(clip);
        if (!found) Fail(at + ".clip", "no clip \"" + clip + "\"");
        // The distance from the start of the list is the clip's index. An index stays valid where
        // a pointer would not if the list moved.
        state.clip = static_cast<int>(found - c.clips.data());
        if (s.contains("speed")) state.speed = detail::Number(s["speed"], at + ".speed");
        // Time runs only forwards through a clip. Speed 0 is allowed: the state then holds its
        // pose until a transition that does not wait for the end, or Play, leaves it.
        if (state.speed < 0.0f) Fail(at + ".speed", "speeds are not negative");
        c.states.push_back(std::move(state));
    }
    if (!root.contains("defaultState")) Fail(file + ": defaultState", "missing");
    const std::string def = detail::Text(root["defaultState"], file + ": defaultState");
    c.defaultState = c.FindState(def);
    if (c.defaultState < 0) Fail(file + ": defaultState", "no state \"" + def + "\"");
    if (root.contains("transitions")) {
        if (!root["transitions"].is_array()) Fail(file + ": transitions", "expected a list");
        for (std::size_t i = 0; i < root["transitions"].size(); ++i) {
            const std::string at = file + ": transitions[" + std::to_string(i) + "]";
            const json& t = root["transitions"][i];
            CheckKeys(t, at, {"from", "to", "atEnd", "conditions"});
            AnimatorTransition tr;
            // A missing "from" means the same as "*": tr.from keeps its initial value, and
            // TryTransitions lets a negative one match whatever state is current.
            const std::string from = t.contains("from") ? detail::Text(t["from"], at + ".from") : std::string("*");
            if (from != "*") {
                tr.from = c.FindState(from);
                if (tr.from < 0) Fail(at + ".from", "no state \"" + from + "\"");
            }
            if (!t.contains("to")) Fail(at + ".to", "missing");
            const std::string to = detail::Text(t["to"], at + ".to");
            tr.to = c.FindState(to);
            if (tr.to < 0) Fail(at + ".to", "no state \"" + to + "\"");
            if (t.contains("atEnd")) tr.atEnd = detail::Flag(t["atEnd"], at + ".atEnd");
            if (t.contains("conditions")) {
                if (!t["conditions"].is_array()) Fail(at + ".conditions", "expected a list");
                for (std::size_t k = 0; k < t["conditions"].size(); ++k)
                    tr.conditions.push_back(ParseCondition(c, t["conditions"][k], at + ".conditions[" + std::to_string(k) + "]"));
            }
            // With neither, the transition would hold at each check and be taken again and again.
            if (!tr.atEnd && tr.conditions.empty()) Fail(at, "a transition needs conditions or \"atEnd\"");
            c.transitions.push_back(std::move(tr));
        }
    }
}

// Clamps to the first and last key and blends linearly between neighbours. With keys at 0 s and
// 0.5 s whose y goes from 0 to 2, t = 0.125 gives f = 0.25 and y = 0.5.
glm::vec3 SampleVec(const std::vector<AnimationKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
            return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * f;
        }
    }
    return keys.back().value;
}

// `rotations` holds Euler(value) of every key, worked out once when the bones are bound.
glm::quat SampleRotation(const std::vector<AnimationKey>& keys, const std::vector<glm::quat>& rotations, float t) {
    // The two lists run in parallel, one rotation per key, and neither may be empty.
    if (t <= keys.front().time) return rotations.front();
    if (t >= keys.back().time) return rotations.back();
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            const float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
            // slerp takes the shorter way round: two keys 270 degrees apart on one axis turn 90
            // degrees backwards. A longer turn needs keys in between.
            return glm::slerp(rotations[i - 1], rotations[i], f);
        }
    }
    return rotations.back();
}

}  // namespace

// The index found here also addresses an animator's values_, which SetController fills in the same
// order; -1 means no such name.
int AnimatorController::FindParameter(std::string_view n) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the clips list and holds only as long as that list does not change.
const AnimationClip* AnimatorController::FindClip(std::string_view n) const {
    for (const AnimationClip& c : clips)
        if (c.name == n) return &c;
    return nullptr;
}

std::unique_ptr<AnimatorController> ParseAnimatorController(std::string_view text, std::string_view file,
                                                            std::string* error) {
    const std::string where(file);
    // With exceptions switched off, broken text comes back as a discarded value, which is tested
    // next.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        if (error) *error = where + ": not valid JSON";
        return nullptr;
    }
    auto controller = std::make_unique<AnimatorController>();
    // Only the part after the last slash becomes the name: "npc/guard" gives "guard". Error
    // messages keep the whole path.
    const auto slash = where.rfind('/');
    controller->name = slash == std::string::npos ? where : where.substr(slash + 1);
    try {
        ParseController(*controller, root, where);
    } catch (const detail::JsonFault& fault) {
        if (error) *error = fault.what();
        return nullptr;
    }
    // Cleared on success, so a caller that reuses one string does not read an old message.
    if (error) error->clear();
    return controller;
}

void RegisterAnimatorControllerKind() {
    Resources::RegisterBuiltInKind<AnimatorController>([](const std::string& path) -> std::unique_ptr<AnimatorController> {
        const std::string file = std::string(kModelFolder) + path;
        std::optional<std::string> text;
        // Asking first lets a missing text be reported below with both the path asked for and the
        // file looked for.
        if (Resources::HasText(file)) text = Resources::LoadText(file);
        if (!text) {
            Log::Error("animator controller {}: no such file ({}.json)", path, file);
            return nullptr;
        }
        std::string error;
        auto controller = ParseAnimatorController(*text, path, &error);
        if (!controller) Log::Error("animator controller {}", error);
        return controller;
    });
}

// ---- Animator ----

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Everything tied to the old controller is reset first: values_ must match the new parameter
    // list in length and order, and the old state index means nothing in the new one.
    controller_ = std::move(controller);
    values_.clear();
    state_ = -1;
    time_ = 0.0f;
    // With no controller the bones keep their last pose. Their rest poses stay in bones_, so the
    // next Rebind can still put them back.
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
    bound_ = false;
    Rebind();
    // Enter fires nothing, so events at time 0 wait for the first Advance, while Pose shows the
    // start of the default clip at once.
    Enter(controller_->defaultState);
    Pose();
}

// Covers an animator that already has a controller but no binding to bones; SetController leaves a
// bound one, which is not bound twice.
void Animator::Awake() {
    if (controller_ && !bound_) {
        Rebind();
        Pose();
    }
}

// Looks up the bones of all clips in one go, so changing state needs no search through the model.
// Has to run again when the controller changes, as poses_ points into the controller's tracks.
void Animator::Rebind() {
    // Put the bones back to rest before forgetting them, so a new binding captures the true rest pose.
    for (auto& [name, bone] : bones_) {
        if (bone.transform) bone.transform->SetLocalPositionAndRotation(bone.restPosition, bone.restRotation);
    }
    bones_.clear();
    poses_.clear();
    bound_ = true;
    if (!controller_) return;
    for (const AnimationClip& clip : controller_->clips) {
        for (const AnimationTrack& track : clip.tracks) {
            // Bones are shared between clips, so each name is searched for once, even when several
            // clips move it.
            if (bones_.count(track.bone)) continue;
            Bone bone;
            bone.transform = ModelRecipe::FindPart(transform(), track.bone);
            if (bone.transform) {
                bone.restPosition = bone.transform->localPosition();
                bone.restRotation = bone.transform->localRotation();
            } else if (!warned_.count("bone:" + track.bone)) {
                // warned_ also serves parameters and events; the prefix keeps a bone and a
                // parameter of the same name apart.
                warned_.insert("bone:" + track.bone);
                Log::Warning("animator on {}: no bone \"{}\" for clip \"{}\"", name(), track.bone, clip.name);
            }
            // A missing bone is stored too, with a null transform. That spares later clips the
            // search, and the loops over bones_ skip it.
            bones_.emplace(track.bone, bone);
        }
    }
    // What each clip does to each bound bone: the last track of the bone with position keys moves
    // it, the last with rotation keys turns it; without either it keeps its rest pose.
    poses_.resize(controller_->clips.size());
    for (std::size_t c = 0; c < controller_->clips.size(); ++c) {
        const AnimationClip& clip = controller_->clips[c];
        // Goes through the bones of all clips, not just this clip's tracks. If "walk" lifts an arm
        // and "idle" has no track for it, "idle" still gets an entry that returns the arm to rest.
        for (const auto& [boneName, bone] : bones_) {
            if (!bone.transform) continue;
            BonePose pose;
            // Points into bones_, which is complete by now and must stay unchanged until poses_ is
            // rebuilt.
            pose.bone = &bone;
            for (const AnimationTrack& track : clip.tracks) {
                if (track.bone != boneName) continue;
                if (!track.position.empty()) pose.position = &track.position;
                if (!track.rotation.empty()) pose.rotation = &track.rotation;
            }
            if (pose.rotation) {
                pose.rotations.reserve(pose.rotation->size());
                // Converting the angles here spares Pose the work each frame; the list has one
                // rotation per key, as SampleRotation expects.
                for (const AnimationKey& key : *pose.rotation) pose.rotations.push_back(Euler(key.value));
            }
            poses_[c].push_back(std::move(pose));
        }
    }
}

// Turns a name into an index into values_, or -1 when there is no controller, no such name or the
// type differs. The warning comes once per name, whatever type was asked for, so a call made each
// frame does not flood the log.
int Animator::Param(std::string_view paramName, AnimatorParameterType type) const {
    const int index = controller_ ? controller_->FindParameter(paramName) : -1;
    if (index >= 0 && controller_->parameters[static_cast<std::size_t>(index)].type == type) return index;
    const std::string key = "param:" + std::string(paramName);
    if (!warned_.count(key)) {
        warned_.insert(key);
        Log::Warning("animator on {}: no {} parameter \"{}\"", name(),
                     type == AnimatorParameterType::Int     ? "int"
                     : type == AnimatorParameterType::Float ? "float"
                     : type == AnimatorParameterType::Bool  ? "bool"
                                                            : "trigger",
                     paramName);
    }
    return -1;
}

// The value is kept as a float, which holds whole numbers exactly up to 16,777,216. An unknown
// name changes nothing.
void Animator::SetInteger(std::string_view n, int value) {
    if (int i = Param(n, AnimatorParameterType::Int); i >= 0) values_[static_cast<std::size_t>(i)] = static_cast<float>(value);
}
void Animator::SetFloat(std::string_view n, float value) {
    if (int i = Param(n, AnimatorParameterType::Float); i >= 0) values_[static_cast<std::size_t>(i)] = value;
}
void Animator::SetBool(std::string_view n, bool value) {
    if (int i = Param(n, AnimatorParameterType::Bool); i >= 0) values_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
// The trigger stays set over any number of frames until a transition that tests it is taken or
// ResetTrigger clears it.
void Animator::SetTrigger(std::string_view n) {
    if (int i = Param(n, AnimatorParameterType::Trigger); i >= 0) values_[static_cast<std::size_t>(i)] = 1.0f;
}
void Animator::ResetTrigger(std::string_view n) {
    if (int i = Param(n, AnimatorParameterType::Trigger); i >= 0) values_[static_cast<std::size_t>(i)] = 0.0f;
}
// The getters answer 0 or false for an unknown name or a wrong type, so the result alone does not
// tell that from a real 0.
int Animator::GetInteger(std::string_view n) const {
    const int i = Param(n, AnimatorParameterType::Int);
    return i >= 0 ? static_cast<int>(values_[static_cast<std::size_t>(i)]) : 0;
}
float Animator::GetFloat(std::string_view n) const {
    const int i = Param(n, AnimatorParameterType::Float);
    return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}
bool Animator::GetBool(std::string_view n) const {
    const int i = Param(n, AnimatorParameterType::Bool);
    return i >= 0 && values_[static_cast<std::size_t>(i)] != 0.0f;
}
bool Animator::GetTrigger(std::string_view n) const {
    const int i = Param(n, AnimatorParameterType::Trigger);
    return i >= 0 && values_[static_cast<std::size_t>(i)] != 0.0f;
}

std::string_view Animator::currentState() const {
    if (!controller_ || state_ < 0) return {};
    return controller_->states[static_cast<std::size_t>(state_)].name;
}

// Jumps without looking at transitions; the next Advance tries them before it moves time. Playing
// the current state starts it over from 0, and an unknown name leaves the animator as it was.
void Animator::Play(std::string_view stateName) {
    if (!controller_) return;
    const int s = controller_->FindState(stateName);
    if (s < 0) {
        Log::Warning("animator on {}: no state \"{}\"", name(), stateName);
        return;
    }
    Enter(s);
    Pose();
}

// Only moves the position: no events are fired and no bone is touched, so callers that need the
// picture at once call Pose themselves.
void Animator::Enter(int state) {
    state_ = state;
    time_ = 0.0f;
}

// Handlers of one name add up and run in the order they were added.
void Animator::AddEventHandler(std::string eventName, std::function<void(const std::string&)> handler) {
    handlers_[std::move(eventName)].push_back(std::move(handler));
}

// Takes the first transition in list order that fits, so earlier ones have priority. Those marked
// atEnd are tried only when a pass has ended, the others only at the remaining checks. A
// transition may lead back to its own state, which restarts the clip.
bool Animator::TryTransitions(bool atEnd) {
    for (const AnimatorTransition& tr : controller_->transitions) {
        if (tr.from >= 0 && tr.from != state_) continue;
        if (tr.atEnd != atEnd) continue;
        // All conditions must hold. An atEnd transition without conditions passes straight
        // through.
        bool ok = true;
        for (const AnimatorCondition& c : tr.conditions) {
            const float v = values_[static_cast<std::size_t>(c.parameter)];
            switch (c.op) {
                case AnimatorCondition::Op::IsSet: ok = v != 0.0f; break;
                case AnimatorCondition::Op::IsNotSet: ok = v == 0.0f; break;
                case AnimatorCondition::Op::Equals: ok = v == c.value; break;
                case AnimatorCondition::Op::NotEquals: ok = v != c.value; break;
                case AnimatorCondition::Op::Greater: ok = v > c.value; break;
                case AnimatorCondition::Op::Less: ok = v < c.value; break;
            }
            if (!ok) break;
        }
        if (!ok) continue;
        // Triggers are spent only by the transition taken. If one needs "jump" and grounded, and
        // grounded is false, "jump" stays set for a later check.
        for (const AnimatorCondition& c : tr.conditions)
            if (controller_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                values_[static_cast<std::size_t>(c.parameter)] = 0.0f;
        Enter(tr.to);
        return true;
    }
    return false;
}

void Animator::Deliver(const AnimationEvent& event) {
    bool taken = false;
    // The receivers in a list kept from event to event (a steady frame allocates nothing); an event
    // sent from inside a receiver gets a list of its own.
    std::vector<AnimationEventReceiver*> nested;
    std::vector<AnimationEventReceiver*>& receivers = delivering_ ? nested : receivers_;
    receivers.clear();
    gameObject().GetComponents(receivers);
    const bool outer = !delivering_;
    delivering_ = true;
    // The call stands before "|| taken" so that it is made for each receiver; the other way round,
    // the first to accept would cut off the rest.
    for (AnimationEventReceiver* receiver : receivers) taken = receiver->OnAnimationEvent(event) || taken;
    // Only the outermost delivery lowers the flag. If a nested one did, the next nested event
    // would clear the list still being walked.
    if (outer) delivering_ = false;
    auto it = handlers_.find(event.name);
    if (it != handlers_.end()) {
        // Copy: a handler may add handlers.
        auto handlers = it->second;
        for (auto& h : handlers) h(event.argument);
        taken = taken || !handlers.empty();
    }
    if (!taken) {
        const std::string key = "event:" + event.name;
        if (!warned_.count(key)) {
            warned_.insert(key);
            Log::Warning("animator on {}: nobody takes the event \"{}\"", name(), event.name);
        }
    }
}

// Covers from up to but not including to, so an event on the border between two steps fires once,
// in the later one: with steps 0 to 0.5 and 0.5 to 1, an event at 0.5 belongs to the second. At
// the end of a pass no later step would reach the clip's length, so includeEnd takes it in.
void Animator::FireEvents(float from, float to, bool includeEnd) {
    const AnimationClip& clip = controller_->clips[static_cast<std::size_t>(controller_->states[static_cast<std::size_t>(state_)].clip)];
    const int state = state_;
    for (const AnimationEvent& e : clip.events) {
        if (e.time >= from && (e.time < to || (includeEnd && e.time <= to))) {
            Deliver(e);
            if (state_ != state) return;  // a receiver jumped to another state
        }
    }
}

// Moves through as many passes of clips as the step covers. With a looping 1 s clip at 0.75 and a
// step of 0.5, the first round fires events from 0.75 to 1 and leaves 0.25, the clip starts again,
// and the second round fires those from 0 up to 0.25 and stops there.
void Animator::Advance(float seconds) {
    if (!controller_ || state_ < 0) return;
    if (!bound_) Rebind();
    // A negative step or speed counts as standing still. Transitions are tried even then.
    float remaining = std::max(0.0f, seconds * speed);
    int passes = 0;
    int hops = 0;
    // Tried before time moves, so a parameter set earlier in the frame acts in this very step.
    while (TryTransitions(false)) {
        if (++hops >= kMaxTransitionsPerPass) break;
    }
    while (true) {
        // Looked up afresh each round, since the end of a pass may have changed the state.
        const AnimatorState& state = controller_->states[static_cast<std::size_t>(state_)];
        const AnimationClip& clip = controller_->clips[static_cast<std::size_t>(state.clip)];
        const float step = remaining * state.speed;
        const float toEnd = clip.length - time_;
        // A step that lands exactly on the end counts as ending the pass. The speed test keeps the
        // division further down away from 0.
        if (step < toEnd || state.speed == 0.0f) {
            FireEvents(time_, time_ + step, false);
            time_ += step;
            break;
        }
        // This pass ends inside the step.
        const int before = state_;
        FireEvents(time_, clip.length, true);
        // A receiver moved the animator elsewhere; what is left of the step is dropped.
        if (state_ != before) break;
        // remaining is in time before the state's speed, toEnd in clip time. At state speed 2 with
        // 0.25 s of clip left, 0.125 s is used up.
        remaining -= toEnd / state.speed;
        if (++passes >= kMaxPassesPerStep) {
            Log::Warning("animator on {}: a step of {} s spans more than {} passes; the rest is dropped", name(), seconds,
                         kMaxPassesPerStep);
            time_ = 0.0f;
            break;
        }
        // Transitions marked atEnd come before looping, so they can end a looping clip. If none
        // fits, a clip that does not loop falls back to the default state, which may be the same
        // state again.
        if (!TryTransitions(true)) {
            if (clip.loop) Enter(state_);
            else Enter(controller_->defaultState);
        }
        // Each pass gets its full number of transitions again.
        hops = 0;
        while (TryTransitions(false)) {
            if (++hops >= kMaxTransitionsPerPass) break;
        }
        if (remaining <= 0.0f) {
            // Exactly at the end: the new pass starts now; its events at time 0 come with the next step.
            break;
        }
    }
    // Bone poses only serve the picture: an engine that presents nothing keeps the time, the
    // transitions and the events, and leaves the bones where they are.
    if (gameObject().scene().system().context().present) Pose();
}

// Depends only on the state and time_, so calling it again without a change gives the same pose.
void Animator::Pose() {
    if (!controller_ || state_ < 0) return;
    const auto clip = static_cast<std::size_t>(controller_->states[static_cast<std::size_t>(state_)].clip);
    // Without a binding poses_ is empty, and there is nothing to move.
    if (clip >= poses_.size()) return;
    for (const BonePose& pose : poses_[clip]) {
        const Bone& bone = *pose.bone;
        // Keys replace the bone's local position and rotation; they are not added to the rest
        // pose.
        const glm::vec3 position = pose.position ? SampleVec(*pose.position, time_) : bone.restPosition;
        const glm::quat rotation = pose.rotation ? SampleRotation(*pose.rotation, pose.rotations, time_) : bone.restRotation;
        // A bone already in place is left alone, so what hangs below it keeps its world pose.
        Transform& t = *bone.transform;
        if (t.localPosition() == position && t.localRotation() == glm::normalize(rotation)) continue;
        t.SetLocalPositionAndRotation(position, rotation);
    }
}

// Follows scaled time: at a timeScale of 0 the clip stands still, yet transitions are still tried.
void Animator::Update() { Advance(Time::deltaTime()); }

// ---- SpawnAnimation ----

namespace {
// Overshoots a little past 1 and settles back: a pop.
float BackOut(float t) {
    // The curve gives 0 at t = 0, passes 1, peaks at about 1.1 near t = 0.58 and comes back to
    // exactly 1 at t = 1.
    constexpr float s = 1.70158f;
    const float u = t - 1.0f;
    return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
}
}  // namespace

// Calling it during a run starts over. A duration of zero or less finishes at once, event and
// callback included, which also keeps Update from dividing by it.
void SpawnAnimation::Play() {
    playing_ = true;
    elapsed_ = 0.0f;
    if (duration <= 0.0f) {
        Finish();
        return;
    }
    // Set here and not in the first Update, so the object is not seen at full size before it
    // grows.
    transform().SetLocalScale(glm::vec3(0.0f));
}

// With complete the object jumps to targetScale and the end is announced. Otherwise it keeps the
// scale it has, with neither event nor callback. When nothing plays, nothing happens.
void SpawnAnimation::Stop(bool complete) {
    if (!playing_) return;
    if (complete) {
        Finish();
    } else {
        playing_ = false;
    }
}

void SpawnAnimation::OnEnable() {
    if (playOnEnable) Play();
}

void SpawnAnimation::Update() {
    if (!playing_) return;
    elapsed_ += Time::deltaTime();
    // The last frame rarely hits the duration exactly, so Finish sets the final scale instead of
    // the curve.
    if (elapsed_ >= duration) {
        Finish();
        return;
    }
    // The overshoot scales along: a targetScale of 2 reaches about 2.2 on the way.
    transform().SetLocalScale(targetScale * BackOut(elapsed_ / duration));
}

// playing_ drops before anyone is told, so a receiver or the callback may call Play again and the
// new run is not cancelled on return. Receivers hear of the end before onComplete runs.
void SpawnAnimation::Finish() {
    playing_ = false;
    transform().SetLocalScale(targetScale);
    if (!closingEvent.empty()) {
        AnimationEvent event;
        event.time = duration;
        event.name = closingEvent;
        // A list kept from spawn to spawn; a spawn finished from inside a receiver gets its own.
        std::vector<AnimationEventReceiver*> nested;
        std::vector<AnimationEventReceiver*>& receivers = finishing_ ? nested : receivers_;
        receivers.clear();
        gameObject().GetComponents(receivers);
        const bool outer = !finishing_;
        finishing_ = true;
        // The answers are ignored: unlike in Animator::Deliver, an event that nobody takes brings
        // no warning.
        for (AnimationEventReceiver* receiver : receivers) receiver->OnAnimationEvent(event);
        // As in Animator::Deliver, only the outermost call lowers the flag, since the shared list
        // is in use until then.
        if (outer) finishing_ = false;
    }
    if (onComplete) {
        auto callback = onComplete;  // the callback may replace onComplete
        callback();
    }
}

}  // namespace engine
