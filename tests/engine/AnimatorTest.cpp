/*
 * Plays a small JSON controller on a two-object model and checks parameters, poses, state changes
 * and the order of events, then checks the parser's error messages and the spawn animation. Most
 * tests call Advance themselves to control time exactly; the others run the engine's frames.
 * Events reach one list by two routes, the Listener component and a handler registered by name, so
 * a single comparison covers both what fired and in which order.
 */
#include "engine/assets/Resources.h"
#include "engine/core/MathUtil.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/ModelRecipe.h"

#include "tests/engine/EngineFixture.h"

#include <glm/geometric.hpp>

namespace {

using engine::AnimationEvent;
using engine::Animator;
using engine::Resources;

// Idle loops (1 s, a "Step" at 0.5). Attack (0.8 s, once) is picked by Index and started by Go, with
// three events; Spin (1 s, once) ends into Idle through an explicit transition.
constexpr const char* kController = R"({
  "parameters": [{"name": "Index", "type": "int"}, {"name": "Go", "type": "trigger"},
                 {"name": "Speed", "type": "float", "default": 0.5}, {"name": "Flag", "type": "bool"}],
  "defaultState": "Idle",
  "clips": {
    "Idle": {"length": 1, "loop": true, "events": [{"time": 0.5, "name": "Step"}],
             "tracks": [{"bone": "Arm", "rotation": [[0, 0, 0, 0], [1, 0, 0, 90]],
                         "position": [[0, 0, 1, 0], [0.5, 0, 2, 0], [1, 0, 1, 0]]}]},
    "Attack": {"length": 0.8, "events": [{"time": 0.1, "name": "On"}, {"time": 0.3, "name": "Hit", "argument": "big"},
                                          {"time": 0.8, "name": "Off"}]},
    "Spin": {"length": 1, "events": [{"time": 0, "name": "SpinStart"}]}
  },
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Attack", "clip": "Attack"}, {"name": "Spin", "clip": "Spin", "speed": 2}],
  "transitions": [
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Go"}, {"parameter": "Index", "op": "==", "value": 0}]},
    {"from": "Idle", "to": "Spin", "conditions": [{"parameter": "Go"}, {"parameter": "Index", "op": "==", "value": 1}]},
    {"from": "Spin", "to": "Idle", "atEnd": true}
  ]
})";

// Records the events it accepts into a list owned by the test. The pointer is used unchecked, so
// it must be set before the first event arrives, as is done right after each AddComponent.
class Listener : public engine::Behaviour, public engine::AnimationEventReceiver {
public:
    std::vector<std::string>* out = nullptr;
    // Returning false declines the event; Step then enters the list only through the handler that
    // SetUp registers. An argument is joined with a colon, so Hit with "big" is recorded as
    // "Hit:big".
    bool OnAnimationEvent(const AnimationEvent& e) override {
        if (e.name == "Step") return false;  // not ours
        out->push_back(e.argument.empty() ? e.name : e.name + ":" + e.argument);
        return true;
    }
};

class AnimatorTest : public enginetest::EngineTest {
protected:
    std::vector<std::string> events;
    Animator* animator = nullptr;
    engine::Transform* arm = nullptr;

    // Also called by hand below to get a fresh animator for each case, so it must reassign both
    // pointers.
    void SetUp() override {
        Resources::Reset();
        std::string error;
        auto controller = engine::ParseAnimatorController(kController, "Test/Anim", &error);
        ASSERT_NE(controller, nullptr) << error;
        auto& root = scene().CreateGameObject("Model");
        arm = &scene().CreateGameObject("Arm", &root.transform()).transform();
        // Set before the controller is attached. This is the rest pose that an untracked arm must
        // return to, and it differs from the origin so that a reset to zero would show.
        arm->SetLocalPosition({0, 1, 0});
        root.AddComponent<Listener>().out = &events;
        animator = &root.AddComponent<Animator>();
        animator->SetController(std::shared_ptr<const engine::AnimatorController>(std::move(controller)));
        animator->AddEventHandler("Step", [this](const std::string&) { events.push_back("Step"); });
    }
    void TearDown() override { Resources::Reset(); }
};

TEST_F(AnimatorTest, ParametersByNameAndType) {
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.5f);
    animator->SetInteger("Index", 2);
    animator->SetBool("Flag", true);
    animator->SetTrigger("Go");
    EXPECT_EQ(animator->GetInteger("Index"), 2);
    EXPECT_TRUE(animator->GetBool("Flag"));
    EXPECT_TRUE(animator->GetTrigger("Go"));
    animator->ResetTrigger("Go");
    EXPECT_FALSE(animator->GetTrigger("Go"));
    engine::LogCapture log;
    animator->SetInteger("Speed", 3);  // wrong type
    animator->SetFloat("Nope", 1.0f);
    // A second use of the same unknown name must not log again: the count below stays at one.
    animator->SetFloat("Nope", 2.0f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.5f);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "\"Nope\""), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "\"Speed\""), 1);
}

TEST_F(AnimatorTest, KeysAreInterpolatedAndUntrackedBonesRest) {
    // A quarter second lies half-way between the position keys at 0 and 0.5, so y goes from 1
    // towards 2 and reaches 1.5. The rotation has keys only at 0 and 1, so it is a quarter of the
    // way to 90 degrees.
    animator->Advance(0.25f);
    EXPECT_NEAR(arm->localPosition().y, 1.5f, 1e-4f);
    const glm::quat expected = glm::slerp(glm::quat(1, 0, 0, 0), engine::Euler(0, 0, 90), 0.25f);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(arm->localRotation(), expected)), 1.0f, 1e-4f);
    // Attack moves no bone: the arm goes back to its rest pose.
    animator->SetTrigger("Go");
    // Index was not set and starts at 0, so the trigger leads to Attack. Had Idle's tracks gone
    // on, the arm would be near y = 1.6 instead of 1.
    animator->Advance(0.05f);
    EXPECT_EQ(animator->currentState(), "Attack");
    EXPECT_NEAR(arm->localPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(std::abs(arm->localRotation().w), 1.0f, 1e-4f);
}

TEST_F(AnimatorTest, AnAttackFiresItsEventsOnceInOrderThenReturnsToTheDefault) {
    animator->SetInteger("Index", 0);
    animator->SetTrigger("Go");
    // Sixty steps make one second, which covers the 0.8 s attack and the return to Idle.
    for (int i = 0; i < 60; ++i) animator->Advance(1.0f / 60.0f);
    const std::vector<std::string> expected{"On", "Hit:big", "Off"};
    // The min keeps the range valid when fewer than three events fired, so the comparison fails
    // cleanly instead of reading past the end.
    std::vector<std::string> attack(events.begin(), events.begin() + std::min<std::size_t>(3, events.size()));
    EXPECT_EQ(attack, expected);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FALSE(animator->GetTrigger("Go"));  // consumed
    // 0.2 s into idle after the attack: no Step yet.
    EXPECT_EQ(events.size(), 3u);
}

// Speed times step times count is 2.5 in each case, for example 4 * 0.025 * 25, so the results
// must match however the time is cut up. A single step of 2.5 has to cross the attack's end and a
// whole idle pass. What remains is 2.5 - 0.8 - 1 = 0.7 s in Idle.
TEST_F(AnimatorTest, LargeAndSpedUpStepsStillFireEveryEventOncePerPass) {
    struct Case {
        float speed;
        float step;
        int steps;
    } cases[] = {{1, 1.0f / 60, 150}, {1, 2.5f, 1}, {4, 0.025f, 25}, {10, 0.25f, 1}, {1, 0.1f, 25}};
    for (const Case& c : cases) {
        SetUp();
        // The list belongs to the fixture and outlives each animator, so the previous case's
        // events would otherwise still be in it.
        events.clear();
        animator->speed = c.speed;
        animator->SetTrigger("Go");
        for (int i = 0; i < c.steps; ++i) animator->Advance(c.step);
        // 2.5 s of animation time: the attack (0.8 s), then idle passes with Steps at 1.3 and 2.3.
        const std::vector<std::string> expected{"On", "Hit:big", "Off", "Step", "Step"};
        EXPECT_EQ(events, expected) << "speed " << c.speed << " step " << c.step;
        EXPECT_EQ(animator->currentState(), "Idle");
        EXPECT_NEAR(animator->stateTime(), 0.7f, 1e-3f);
    }
}

TEST_F(AnimatorTest, TriggersWaitForAStateThatTakesThem) {
    animator->SetInteger("Index", 0);
    animator->SetTrigger("Go");
    animator->Advance(0.5f);  // attacking, past the hit
    // Attack has no transition that uses Go, so the trigger stays set until Idle is reached and
    // can take it.
    animator->SetTrigger("Go");  // the next attack is asked for before this one ends
    animator->Advance(0.5f);  // 0.3 s to the end, then at once the next attack, 0.2 s into it
    EXPECT_EQ(animator->currentState(), "Attack");
    EXPECT_NEAR(animator->stateTime(), 0.2f, 1e-4f);
    // The second attack is 0.2 s old, past On at 0.1 but short of Hit at 0.3. No Step appears,
    // because no time is spent in Idle between the two.
    const std::vector<std::string> expected{"On", "Hit:big", "Off", "On"};
    EXPECT_EQ(events, expected);
}

TEST_F(AnimatorTest, ExplicitEndTransitionsAndStateSpeed) {
    animator->SetInteger("Index", 1);
    animator->SetTrigger("Go");
    // State time is counted in clip seconds: 0.25 s at speed 2 gives 0.5.
    animator->Advance(0.25f);  // Spin plays at double speed: half-way
    EXPECT_EQ(animator->currentState(), "Spin");
    EXPECT_NEAR(animator->stateTime(), 0.5f, 1e-4f);
    animator->Advance(0.25f);
    EXPECT_EQ(animator->currentState(), "Idle");
    // An event at time 0 fires on entry, and once only, although the state is advanced twice.
    EXPECT_EQ(events, std::vector<std::string>{"SpinStart"});
    // Play enters the state directly, with no trigger or condition, and the event at time 0 must
    // still fire.
    animator->Play("Spin");
    animator->Advance(0.01f);
    EXPECT_EQ(events.back(), "SpinStart");
}

TEST_F(AnimatorTest, RunsInTheLoopWithThePlaybackSpeed) {
    animator->speed = 2.0f;
    Frames(30);  // half a second of frames at double speed: one idle pass
    // One second of clip time passes the Step at 0.5 and stops well before the next at 1.5, so
    // small rounding in the frame times cannot change the count.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Step"), 1);
}

TEST_F(AnimatorTest, ControllerFaultsNameTheField) {
    // Each text is refused for one fault, and the expected fragment holds the path of the field or
    // the reason, so the author of a controller can find the place.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"clips": {}, "states": []})", "clips: expected an object"},
        {R"({"clips": {"A": {"length": 0}}, "states": [{"name": "A", "clip": "A"}], "defaultState": "A"})", "clips.A.length"},
        {R"({"clips": {"A": {"length": 1, "events": [{"time": 2, "name": "E"}]}}, "states": [{"name": "A", "clip": "A"}], "defaultState": "A"})", "clips.A.events[0].time"},
        {R"({"clips": {"A": {"length": 1, "tracks": [{"bone": "B", "rotation": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]}}, "states": [{"name": "A", "clip": "A"}], "defaultState": "A"})", "rotation[1][0]: keys go in time order"},
        {R"({"clips": {"A": {"length": 1}}, "states": [{"name": "A", "clip": "X"}], "defaultState": "A"})", "states[0].clip: no clip \"X\""},
        {R"({"clips": {"A": {"length": 1}}, "states": [{"name": "A", "clip": "A"}], "defaultState": "Z"})", "defaultState: no state \"Z\""},
        {R"({"clips": {"A": {"length": 1}}, "states": [{"name": "A", "clip": "A"}], "defaultState": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "P"}]}]})", "conditions[0].parameter: no parameter \"P\""},
        {R"({"parameters": [{"name": "P", "type": "int"}], "clips": {"A": {"length": 1}}, "states": [{"name": "A", "clip": "A"}], "defaultState": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "P", "op": "~", "value": 1}]}]})", "conditions[0].op"},
        {R"({"clips": {"A": {"length": 1}}, "states": [{"name": "A", "clip": "A"}], "defaultState": "A", "transitions": [{"to": "A"}]})", "transitions[0]: a transition needs conditions"},
        {R"({"clips": {"A": {"length": 1, "speed": 2}}, "states": [{"name": "A", "clip": "A"}], "defaultState": "A"})", "clips.A.speed: unknown field"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(engine::ParseAnimatorController(c.text, "Anim/Bad", &error), nullptr) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error: " << error;
        // Searching backwards from position 0 can match only at the start, so the message must
        // open with the asset's name.
        EXPECT_EQ(error.rfind("Anim/Bad", 0), 0u) << error;
    }
}

// Needs no controller or model, so it builds on the plain engine fixture and reuses Listener for
// the closing event.
class SpawnAnimationTest : public enginetest::EngineTest {};

TEST_F(SpawnAnimationTest, PopsInThenSendsTheClosingEventOnce) {
    auto& go = scene().CreateGameObject("Monster");
    std::vector<std::string> events;
    go.AddComponent<Listener>().out = &events;
    auto& spawn = go.AddComponent<engine::SpawnAnimation>();
    spawn.duration = 0.5f;
    spawn.targetScale = glm::vec3(2.0f);
    int completed = 0;
    spawn.onComplete = [&] { ++completed; };
    Frames(1);
    spawn.Play();
    // Play itself sets the scale to zero, before any frame runs, so the object is not seen at full
    // size first.
    EXPECT_EQ(go.transform().localScale(), glm::vec3(0.0f));
    float largest = 0.0f;
    // 29 frames are about 0.483 s, just short of the 0.5 s duration, so the animation must still
    // be running. The largest scale is kept because the overshoot is gone again by the end.
    for (int i = 0; i < 29; ++i) {
        Frames(1);
        largest = std::max(largest, go.transform().localScale().x);
    }
    EXPECT_TRUE(spawn.isPlaying());
    EXPECT_EQ(completed, 0);
    EXPECT_GT(largest, 2.0f);  // it overshoots a little
    // These bring the total to 31 frames, about 0.517 s, past the end.
    Frames(2);
    EXPECT_FALSE(spawn.isPlaying());
    // An exact comparison: the end sets the target scale itself, not a value close to it.
    EXPECT_EQ(go.transform().localScale(), glm::vec3(2.0f));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(events, std::vector<std::string>{"SpawnComplete"});
    Frames(30);
    EXPECT_EQ(completed, 1);
    // Play restarts; Stop without completing sends nothing; Stop(true) completes at once.
    spawn.Play();
    Frames(5);
    spawn.Stop(false);
    // Longer than the whole animation, so a run that had survived the Stop would have completed by
    // now.
    Frames(40);
    EXPECT_EQ(completed, 1);
    spawn.Play();
    // No frame runs between Play and Stop, so the callback and the final scale must come from the
    // call itself.
    spawn.Stop(true);
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(go.transform().localScale(), glm::vec3(2.0f));
}

}  // namespace
