// The phases call only the behaviours that have them, and an engine that presents nothing
// (EngineOptions::present false) leaves out the work that only serves pictures and sound: the
// per-frame hooks of presentation-only behaviours, the in-between values of presentation-only
// tweens, bone poses. Everything the game's state can read goes on exactly as with pictures.
#include "engine/scene3d/Animator.h"
#include "engine/core/Routine.h"
#include "engine/time/Tween.h"

#include "tests/engine/AllocationCounter.h"
#include "tests/engine/EngineFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using enginetest::Journal;

// Notes its phases as "<name>:<phase>"; which ones it has is chosen by the subclass.
class Noting : public engine::Behaviour {
public:
    Journal* journal = nullptr;
    void Note(const char* what) { journal->Add(name() + ":" + what); }

protected:
    void Start() override { Note("Start"); }
};

class UpdateOnly : public Noting {
protected:
    void Update() override { Note("Update"); }
};

class LateOnly : public Noting {
protected:
    void LateUpdate() override { Note("LateUpdate"); }
};

class FixedOnly : public Noting {
protected:
    void FixedUpdate() override { Note("FixedUpdate"); }
};

class Nothing : public Noting {};

class AllPhases : public Noting {
protected:
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
};

// Serves only the picture: per-frame hooks that move nothing else; a routine that the game might
// rely on (it runs either way).
class Decor : public AllPhases {
public:
    Decor() { ServesPresentationOnly(); }
    int ticks = 0;

protected:
    void OnEnable() override {
        Note("OnEnable");
        StartCoroutine(Tick());
    }
    engine::Routine Tick() {
        for (;;) {
            ++ticks;
            co_await engine::WaitForSeconds(0.1f);
        }
    }
};

std::unique_ptr<engine::Engine> MakeEngine(bool present) {
    engine::EngineOptions options = engine::EngineOptions::Headless();
    options.present = present;
    options.fixedDeltaTime = 1.0 / 60.0;  // one physics step per frame
    return std::make_unique<engine::Engine>(std::move(options));
}

template <class T>
T& Add(engine::Scene& scene, const char* name, Journal& journal) {
    T& b = scene.CreateGameObject(name).AddComponent<T>();
    b.journal = &journal;
    return b;
}

}  // namespace

TEST(PhaseDispatch, EachPhaseCallsItsBehavioursOnceAFrameInTheOrderTheyStartedRunning) {
    auto engine = MakeEngine(true);
    Journal journal;
    AllPhases* all = nullptr;
    engine->LoadScene([&](engine::Scene& s) {
        all = &Add<AllPhases>(s, "all", journal);
        Add<Nothing>(s, "none", journal);
        Add<UpdateOnly>(s, "update", journal);
        Add<FixedOnly>(s, "fixed", journal);
        Add<LateOnly>(s, "late", journal);
    });
    engine->RunFrames(1);
    EXPECT_EQ(journal.With("none:"), (std::vector<std::string>{"none:Start"}));  // it starts all the same
    for (int frame = 0; frame < 3; ++frame) {
        journal.Clear();
        engine->RunFrames(1);
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"all:FixedUpdate", "fixed:FixedUpdate", "all:Update",
                                                           "update:Update", "all:LateUpdate", "late:LateUpdate"}))
            << frame;
    }
    // Off and on again: it goes to the end of every phase it has, and only of those.
    all->SetEnabled(false);
    journal.Clear();
    engine->RunFrames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"fixed:FixedUpdate", "update:Update", "late:LateUpdate"}));
    all->SetEnabled(true);
    journal.Clear();
    engine->RunFrames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"fixed:FixedUpdate", "all:FixedUpdate", "update:Update",
                                                       "all:Update", "late:LateUpdate", "all:LateUpdate"}));
}

TEST(PhaseDispatch, SteadyFramesAllocateNothingWhileBehavioursComeAndGo) {
    auto engine = MakeEngine(true);
    Journal journal;
    std::vector<engine::GameObject*> objects;
    engine->LoadScene([&](engine::Scene& s) {
        for (int i = 0; i < 200; ++i) {
            if (i % 2) objects.push_back(&Add<Nothing>(s, "n", journal).gameObject());
            else objects.push_back(&Add<AllPhases>(s, "a", journal).gameObject());
        }
    });
    auto cycle = [&](int frame) {
        objects[static_cast<std::size_t>(frame % 200)]->SetActive(frame % 3 != 0);
        engine->RunFrames(1);
        journal.Clear();
    };
    for (int frame = 0; frame < 400; ++frame) cycle(frame);  // every list has its working size
    journal.lines.reserve(4096);
    enginetest::AllocationCounter counter;
    for (int frame = 400; frame < 800; ++frame) cycle(frame);
    EXPECT_EQ(counter.count(), 0u);
}

TEST(Presentation, APresentationOnlyBehaviourGetsNoFrameHooksWhenNothingIsPresented) {
    for (bool present : {true, false}) {
        auto engine = MakeEngine(present);
        Journal journal;
        Decor* decor = nullptr;
        engine->LoadScene([&](engine::Scene& s) {
            decor = &Add<Decor>(s, "decor", journal);
            Add<AllPhases>(s, "game", journal);
        });
        engine->RunFrames(60);
        EXPECT_EQ(journal.Count("decor:OnEnable"), 1) << present;
        EXPECT_EQ(journal.Count("decor:Start"), 1) << present;
        EXPECT_EQ(decor->ticks, 11) << present;  // its routine runs either way: at once, then every 0.1 s
        for (const char* phase : {"FixedUpdate", "Update", "LateUpdate"}) {
            EXPECT_EQ(journal.Count(std::string("decor:") + phase), present ? 60 : 0) << phase << " " << present;
            EXPECT_EQ(journal.Count(std::string("game:") + phase), 60) << phase << " " << present;
        }
        // Re-enabled, it stays out of the phases all the same.
        decor->SetEnabled(false);
        decor->SetEnabled(true);
        journal.Clear();
        engine->RunFrames(2);
        EXPECT_EQ(journal.Count("decor:Update"), present ? 2 : 0) << present;
    }
}

// A presentation-only tween without pictures: no in-between values, but the end value and the
// completion come on the very frame they come with pictures. A shake draws random numbers as it
// goes, so it shakes either way and leaves the random sequence where it would be.
TEST(Presentation, PresentationOnlyTweensEndOnTheSameFrameWithTheirEndValue) {
    struct Seen {
        std::vector<float> values;
        std::int64_t completedOn = -1;
        int shakes = 0;
        float nextRandom = 0.0f;
    };
    auto run = [](bool present) {
        auto engine = MakeEngine(present);
        Seen seen;
        engine::Tween::Float(0.0f, 10.0f, 0.5f, [&](float v) { seen.values.push_back(v); })
            .SetDelay(0.1f)
            .SetPresentationOnly()
            .OnComplete([&] { seen.completedOn = engine::Time::frameCount(); });
        glm::vec3 shaken(0.0f);
        engine::Tween::Shake([&] { return shaken; }, [&](glm::vec3 v) { shaken = v; ++seen.shakes; }, 0.3f,
                             glm::vec3(1.0f), {})
            .SetPresentationOnly();
        engine->RunFrames(60);
        seen.nextRandom = engine::Random::Range(0.0f, 1.0f);
        return seen;
    };
    const Seen shown = run(true);
    const Seen hidden = run(false);
    ASSERT_GT(shown.values.size(), 10u);
    EXPECT_EQ(hidden.values, (std::vector<float>{10.0f}));
    EXPECT_EQ(shown.values.back(), 10.0f);
    EXPECT_GT(shown.completedOn, 0);
    EXPECT_EQ(hidden.completedOn, shown.completedOn);
    EXPECT_EQ(hidden.shakes, shown.shakes);
    EXPECT_EQ(hidden.nextRandom, shown.nextRandom);
}

// Without pictures the animator keeps its clock, its transitions and its events, and leaves the
// bones alone.
TEST(Presentation, TheAnimatorFiresTheSameEventsWithoutMovingBones) {
    constexpr const char* kController = R"({
      "parameters": [{"name": "Go", "type": "trigger"}],
      "defaultState": "Idle",
      "clips": {
        "Idle": {"length": 1, "loop": true, "events": [{"time": 0.5, "name": "Step"}],
                 "tracks": [{"bone": "Arm", "position": [[0, 0, 1, 0], [0.5, 0, 2, 0], [1, 0, 1, 0]]}]},
        "Attack": {"length": 0.4, "events": [{"time": 0.2, "name": "Hit"}],
                   "tracks": [{"bone": "Arm", "rotation": [[0, 0, 0, 0], [0.4, 0, 0, 90]]}]}
      },
      "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Attack", "clip": "Attack"}],
      "transitions": [{"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Go"}]}]
    })";
    struct Seen {
        std::vector<std::string> events;
        glm::vec3 arm{0.0f};
        bool armMoved = false;
    };
    auto run = [&](bool present) {
        auto engine = MakeEngine(present);
        Seen seen;
        std::string error;
        auto controller = engine::ParseAnimatorController(kController, "Test/Present", &error);
        EXPECT_NE(controller, nullptr) << error;
        engine::Animator* animator = nullptr;
        engine::Transform* arm = nullptr;
        engine->LoadScene([&](engine::Scene& s) {
            auto& root = s.CreateGameObject("Model");
            arm = &s.CreateGameObject("Arm", &root.transform()).transform();
            animator = &root.AddComponent<engine::Animator>();
            animator->SetController(std::shared_ptr<const engine::AnimatorController>(std::move(controller)));
            for (const char* name : {"Step", "Hit"}) {
                animator->AddEventHandler(name, [&seen, name](const std::string&) {
                    seen.events.push_back(std::string(name) + "@" + std::to_string(engine::Time::frameCount()));
                });
            }
        });
        const glm::vec3 rest = arm->localPosition();
        for (int frame = 0; frame < 240; ++frame) {
            if (frame % 70 == 0) animator->SetTrigger("Go");
            engine->RunFrames(1);
            seen.armMoved = seen.armMoved || arm->localPosition() != rest;
        }
        seen.arm = arm->localPosition();
        return seen;
    };
    const Seen shown = run(true);
    const Seen hidden = run(false);
    EXPECT_GE(shown.events.size(), 6u);
    EXPECT_EQ(hidden.events, shown.events);
    EXPECT_TRUE(shown.armMoved);
    EXPECT_FALSE(hidden.armMoved);
}
