// A headless engine with a canvas holding one button ("Canvas/Under", in the middle of the screen,
// beneath everything) and the three message popups built over it by the scene piece.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiDriver.h"
#include "scene/MessagePopups.h"
#include "ui/AlertPopup.h"
#include "ui/LoadingPopup.h"
#include "ui/NotiPopup.h"

#include <gtest/gtest.h>

#include <string>

namespace gametest {

class PopupSceneTest : public ::testing::Test {
protected:
    PopupSceneTest() {
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& canvas = engine::ui::MakeCanvas(scene, "Canvas");
            engine::Button& under = engine::ui::MakeButton(canvas, "Under", {.size = {400.0f, 160.0f}}, "Under");
            under.onClick = [this] { ++underClicks; };
            BuildMessagePopups(canvas);
        });
        engine.RunFrames(1);
    }

    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 7)};
    int underClicks = 0;

    static AlertPopup& alert() { return *AlertPopup::instance; }
    static NotiPopup& noti() { return *NotiPopup::instance; }
    static LoadingPopup& loading() { return *LoadingPopup::instance; }

    // A player's tap on the object at `path`, and the frame that delivers it.
    void Tap(const char* path) {
        ASSERT_TRUE(engine::ui::Click(path)) << path;
        engine.RunFrames(1);
    }
    void Wait(double seconds) { engine.RunFor(seconds); }

    static bool Active(const char* path) { return engine::GameObject::Find(path) != nullptr; }
    static std::string Text(const engine::Ref<engine::Label>& label) { return label ? label->text() : "<none>"; }
    static std::string AlertText() { return Text(alert().messageLabel); }
    static std::string NoticeText() { return Text(noti().messageLabel); }
};

}  // namespace gametest
