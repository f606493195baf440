// A headless engine with fixed 1/60 s frames and a fixed seed, one per test, plus a behaviour that
// writes its lifecycle calls into a journal.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/runtime/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace enginetest {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // Lines that start with `prefix`, in order.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
    void Clear() { lines.clear(); }
};

// Records "<object name>:<Hook>" for every hook; optional actions run inside the hooks.
class Probe : public engine::Behaviour {
public:
    explicit Probe(Journal* j = nullptr) : journal(j) {}
    Journal* journal;
    int value = 0;
    int valueSeenInAwake = -1;
    bool noteFixedUpdate = false;  // physics steps fall on some frames only; most tests leave them out
    std::function<void(Probe&)> onAwake, onStart, onUpdate, onDisable, onDestroy;

    void Note(const char* hook) {
        if (journal) journal->Add(name() + ":" + hook);
    }

protected:
    void Awake() override {
        valueSeenInAwake = value;
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override {
        if (noteFixedUpdate) Note("FixedUpdate");
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override {
        Note("OnDisable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
};

class EngineTest : public ::testing::Test {
protected:
    Journal journal;  // before the engine: objects write to it while the engine shuts down
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 1234)};

    engine::Scene& scene() { return engine.scenes().activeScene(); }
    // A new object with a Probe wired to the journal.
    Probe& MakeProbe(const std::string& name, engine::Transform* parent = nullptr) {
        return scene().CreateGameObject(name, parent).AddComponent<Probe>(&journal);
    }
    void Frames(int n) { engine.RunFrames(n); }
};

}  // namespace enginetest
