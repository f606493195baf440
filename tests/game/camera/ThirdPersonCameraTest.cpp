// The battle camera: the rig of the main scene (camera, pivot on the character, touch panel under a
// HUD with a button over it) driven by fingers through the engine's pointer events, walls that block
// the view, and the camera's arithmetic.
#include "camera/ThirdPersonCamera.h"
#include "camera/ThirdPersonCameraController.h"
#include "camera/TouchArea.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Scene.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Physics.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiDriver.h"
#include "scene/CameraPiece.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace ui = engine::ui;
using engine::Anchor;

namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The main scene's camera rig on a headless engine: a HUD on a 1920x1080 canvas with the boss
// button (made before the rig, so the touch panel has to go under it), the character at the origin
// facing +Z, and BuildCamera. One frame has run: everything has started.
struct Rig {
    explicit Rig(double frameSeconds = 0.02) : engine(engine::EngineOptions::Headless(frameSeconds, 7)) {
        engine::Scene& scene = engine.scenes().activeScene();
        engine::GameObject& canvas = ui::MakeCanvas(scene, "Canvas");
        hud = &ui::MakeRect(canvas, "Hud", {.anchor = Anchor::Stretch, .size = {0, 0}});
        button = &ui::MakeButton(*hud, "BossButton", {.anchor = Anchor::TopRight, .pos = {-120, -220}, .size = {220, 90}},
                                 "보스도전");
        button->onClick = [this] { ++clicks; };
        player = &scene.CreateGameObject("Player");
        piece = BuildCamera(scene, *hud, player->transform());
        engine.RunFrames(1);
    }

    ThirdPersonCamera& cam() { return *piece.tpCamera; }
    TouchArea& touch() { return *piece.touchArea; }
    void Frames(int n) { engine.RunFrames(n); }

    engine::Engine engine;
    engine::GameObject* hud = nullptr;
    engine::Button* button = nullptr;
    engine::GameObject* player = nullptr;
    CameraPiece piece;
    int clicks = 0;
};

TEST(BattleCamera, RestsBehindAndAboveTheCharacterWithBothFightersInView) {
    Rig rig;
    rig.Frames(60);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_EQ(camera, rig.piece.camera);
    EXPECT_FALSE(camera->DrawsLayer(engine::LayerMask::NameToLayer("FEVER_EFFECT")));
    for (const char* layer : {"Default", "BG", "Monster"}) EXPECT_TRUE(camera->DrawsLayer(engine::LayerMask::NameToLayer(layer)));

    const glm::vec3 eye = camera->transform().position();
    EXPECT_LT(eye.z, -2.0f);  // behind
    EXPECT_GT(eye.y, 2.5f);   // above the head
    EXPECT_NEAR(rig.cam().viewDistance, rig.cam().defaultDistance, 1e-3f);
    // The drawn view: the character in the lower left-centre, the monster (at 3.5 ahead) mid-screen.
    const glm::vec3 feet = camera->WorldToViewportPoint({0, 0, 0});
    const glm::vec3 head = camera->WorldToViewportPoint({0, 1.9f, 0});
    const glm::vec3 monster = camera->WorldToViewportPoint({0, 0.6f, 3.5f});
    const glm::vec3 bossTop = camera->WorldToViewportPoint({0, 3.3f, 3.5f});  // a boss slime, three times the size
    EXPECT_GT(feet.y, 0.0f);
    EXPECT_LT(head.y, 0.6f);
    for (const glm::vec3& p : {feet, head}) {
        EXPECT_GT(p.x, 0.25f);
        EXPECT_LT(p.x, 0.45f);
    }
    EXPECT_GT(monster.x, head.x + 0.1f);
    EXPECT_GT(monster.y, 0.35f);
    EXPECT_LT(monster.y, 0.65f);
    EXPECT_GT(monster.z, 0.0f);
    EXPECT_LT(bossTop.y, 1.0f);
    // At rest the camera looks along the orbit's turn (the pivot's pitch and yaw).
    ExpectNear(camera->transform().forward(), engine::Euler(rig.cam().mouseY, rig.cam().mouseX, 0) * engine::kForward, 1e-3f);
}

TEST(BattleCamera, OneFingerDragTurnsTheCameraBySensitivityWithinThePitchLimits) {
    Rig rig;
    ThirdPersonCamera& cam = rig.cam();
    const float yaw = cam.mouseX;
    const float pitch = cam.mouseY;

    ui::PointerDown({900, 500});
    rig.Frames(1);
    ui::PointerMove({800, 500});  // 100 pixels left: deltaPos -1, so 3 degrees of yaw per step
    rig.Frames(1);
    EXPECT_FLOAT_EQ(rig.touch().deltaPos.x, -1.0f);
    EXPECT_NEAR(cam.mouseX, yaw - cam.xMouseSensitivity, 1e-4f);
    rig.Frames(4);  // the finger held still keeps turning at the last drag's rate
    EXPECT_NEAR(cam.mouseX, yaw - 5 * cam.xMouseSensitivity, 1e-4f);
    EXPECT_FLOAT_EQ(cam.mouseY, pitch);

    ui::PointerMove({800, 300});  // 200 pixels down: the pitch grows by 6 degrees a step, up to the limit
    rig.Frames(30);
    EXPECT_FLOAT_EQ(cam.mouseY, cam.yMaxLimit);
    EXPECT_NEAR(cam.mouseX, yaw - 5 * cam.xMouseSensitivity, 1e-4f);
    ui::PointerMove({800, 700});  // up: the pitch falls to the lower limit and stops there
    rig.Frames(30);
    EXPECT_FLOAT_EQ(cam.mouseY, cam.yMinLimit);

    ui::PointerUp({800, 700});
    rig.Frames(1);
    EXPECT_EQ(rig.touch().deltaPos, glm::vec2(0.0f));
    const float settledYaw = cam.mouseX;
    rig.Frames(60);
    EXPECT_FLOAT_EQ(cam.mouseX, settledYaw);
    ExpectNear(rig.piece.camera->transform().forward(), engine::Euler(cam.mouseY, cam.mouseX, 0) * engine::kForward, 1e-3f);
}

TEST(BattleCamera, TwoFingerPinchZoomsWithinTheDistanceLimits) {
    Rig rig;
    ThirdPersonCamera& cam = rig.cam();
    const float rest = cam.cameraDistance();

    ui::PointerDown({700, 500}, 0);
    ui::PointerDown({1100, 500}, 1);
    rig.Frames(1);
    EXPECT_FLOAT_EQ(rig.touch().pointDistance, 400.0f);
    EXPECT_FLOAT_EQ(cam.cameraDistance(), rest);

    ui::PointerMove({600, 500}, 0);  // spread to 500: -100, one unit closer every step
    rig.Frames(1);
    EXPECT_FLOAT_EQ(rig.touch().deltaDistance, -100.0f);
    EXPECT_EQ(rig.touch().deltaPos, glm::vec2(0.0f));  // two fingers never orbit
    EXPECT_NEAR(cam.cameraDistance(), rest - 1.0f, 1e-4f);
    rig.Frames(10);
    EXPECT_FLOAT_EQ(cam.cameraDistance(), cam.minDistance);

    ui::PointerMove({800, 500}, 1);  // pinched to 200: +300, three units further every step
    rig.Frames(10);
    EXPECT_FLOAT_EQ(rig.touch().deltaDistance, 300.0f);
    EXPECT_FLOAT_EQ(cam.cameraDistance(), cam.maxDistance);
    rig.Frames(60);
    EXPECT_NEAR(cam.viewDistance, cam.maxDistance, 1e-2f);  // the camera eased out after the zoom

    ui::PointerUp({600, 500}, 0);  // lifting either finger ends the pinch
    rig.Frames(1);
    EXPECT_EQ(rig.touch().deltaDistance, 0.0f);
    EXPECT_EQ(rig.touch().pressedPointerIDDic.size(), 1u);
    rig.Frames(5);
    EXPECT_FLOAT_EQ(cam.cameraDistance(), cam.maxDistance);
}

// The desktop's wheel is a pinch: each step zooms by a fixed amount once, and never past the limits.
TEST(BattleCamera, TheWheelZoomsByItsStepsOnce) {
    Rig rig;
    ThirdPersonCamera& cam = rig.cam();
    const float rest = cam.cameraDistance();
    ui::Scroll({960, 500}, {0.0f, 1.0f});  // one step away from the user: closer
    rig.Frames(10);
    EXPECT_NEAR(cam.cameraDistance(), rest - TouchArea::WHEEL_STEP_PIXELS / 100.0f, 1e-4f);
    ui::Scroll({960, 500}, {0.0f, -20.0f});  // many steps back: out to the limit, no further
    rig.Frames(10);
    EXPECT_FLOAT_EQ(cam.cameraDistance(), cam.maxDistance);
}

TEST(BattleCamera, MovesInFixedStepsOfTheStepLength) {
    Rig rig(0.05);  // frames of 0.05 s: two or three physics steps of 0.02 s each
    ThirdPersonCamera& cam = rig.cam();
    ui::PointerDown({900, 500});
    rig.Frames(1);
    ui::PointerMove({800, 500});
    std::set<int> stepsPerFrame;
    int steps = 0;
    for (int frame = 0; frame < 10; ++frame) {
        const float before = cam.mouseX;
        rig.Frames(1);
        const int n = static_cast<int>(std::lround((before - cam.mouseX) / cam.xMouseSensitivity));
        stepsPerFrame.insert(n);
        steps += n;
    }
    EXPECT_EQ(stepsPerFrame, (std::set<int>{2, 3}));
    EXPECT_EQ(steps, 25);  // 0.5 s
}

TEST(BattleCamera, AWallOnTheDefaultLayerPullsTheCameraInAndItEasesBackOut) {
    Rig rig;
    rig.Frames(30);
    ThirdPersonCamera& cam = rig.cam();
    const float rest = cam.viewDistance;
    const glm::vec3 centre = cam.current_cPos;
    const glm::vec3 eye = rig.piece.camera->transform().position();

    // A thin wall across the view halfway between the orbit centre and the camera.
    engine::GameObject& wall = rig.engine.scenes().activeScene().CreateGameObject("Wall");
    wall.transform().SetPosition((centre + eye) * 0.5f);
    wall.transform().SetRotation(engine::LookRotation(eye - centre));
    wall.AddComponent<engine::BoxCollider>().size = {6.0f, 6.0f, 0.1f};

    struct Case {
        const char* layer;
        bool blocks;
    };
    for (const Case& c : {Case{"Monster", false}, Case{"BG", false}, Case{"Default", true}}) {
        SCOPED_TRACE(c.layer);
        wall.SetLayer(engine::LayerMask::NameToLayer(c.layer));
        rig.Frames(3);
        if (c.blocks) {
            EXPECT_NEAR(cam.viewDistance, rest * 0.5f, 0.1f);  // just in front of the wall
            EXPECT_LT(glm::distance(rig.piece.camera->transform().position(), centre), rest * 0.5f + 0.1f);
        } else {
            EXPECT_FLOAT_EQ(cam.viewDistance, rest);
        }
    }

    const float pulled = cam.viewDistance;
    wall.SetActive(false);
    rig.Frames(1);
    EXPECT_NEAR(cam.viewDistance, pulled + (rest - pulled) * cam.smoothFollow * 0.02f, 1e-3f);
    rig.Frames(60);
    EXPECT_NEAR(cam.viewDistance, rest, 1e-3f);
}

TEST(BattleCamera, TouchesOnAButtonAboveTheTouchAreaDoNotMoveTheCamera) {
    Rig rig;
    ASSERT_EQ(rig.hud->transform().GetChild(0), &rig.touch().transform());  // drawn first, under every HUD control
    ThirdPersonCamera& cam = rig.cam();
    const float yaw = cam.mouseX;
    const glm::vec2 onButton = ui::CenterOf(rig.button->gameObject());

    ui::PointerDown(onButton);
    rig.Frames(1);
    ui::PointerMove(onButton - glm::vec2(300, 0));
    rig.Frames(10);
    EXPECT_TRUE(rig.touch().pressedPointerIDDic.empty());
    EXPECT_FLOAT_EQ(cam.mouseX, yaw);
    ui::PointerUp(onButton - glm::vec2(300, 0));
    rig.Frames(1);

    ASSERT_TRUE(ui::Click(rig.button->gameObject()));
    rig.Frames(1);
    EXPECT_EQ(rig.clicks, 1);
    EXPECT_FLOAT_EQ(cam.mouseX, yaw);

    // A press beside the button is the touch panel's.
    ui::PointerDown(onButton - glm::vec2(300, 0));
    rig.Frames(1);
    EXPECT_EQ(rig.touch().pressedPointerIDDic.size(), 1u);
}

TEST(BattleCamera, AHiddenTouchAreaForgetsTheFingersOnIt) {
    Rig rig;
    ThirdPersonCamera& cam = rig.cam();
    ui::PointerDown({900, 500});
    ui::PointerMove({800, 500});
    rig.Frames(1);
    ASSERT_FLOAT_EQ(rig.touch().deltaPos.x, -1.0f);

    rig.hud->SetActive(false);  // the finger's release can no longer reach the panel
    const float yaw = cam.mouseX;
    rig.Frames(10);
    EXPECT_FLOAT_EQ(cam.mouseX, yaw);
    rig.hud->SetActive(true);
    ui::PointerMove({700, 500});  // the forgotten finger moves on: still nothing
    rig.Frames(5);
    EXPECT_FLOAT_EQ(cam.mouseX, yaw);
    EXPECT_TRUE(rig.touch().pressedPointerIDDic.empty());
}

TEST(BattleCamera, TheYawFollowsTheCharactersTurnsOneToOne) {
    Rig rig;
    ThirdPersonCamera& cam = rig.cam();
    const auto Turned = [&](float from) { return engine::NormalizeAngle(cam.mouseX - from); };

    float yaw = cam.mouseX;
    rig.player->transform().SetEulerAngles({0, 30, 0});
    rig.Frames(1);
    EXPECT_NEAR(Turned(yaw), 30.0f, 1e-3f);

    yaw = cam.mouseX;
    rig.player->transform().SetEulerAngles({0, 350, 0});  // 40 degrees back, across north
    rig.Frames(1);
    EXPECT_NEAR(cam.mouseX - yaw, -40.0f, 1e-3f);

    // A new parent turned by 90 degrees: no jump; its later turns count.
    engine::GameObject& mount = rig.engine.scenes().activeScene().CreateGameObject("Mount");
    mount.transform().SetEulerAngles({0, 90, 0});
    rig.piece.controller->transform().SetParent(&mount.transform());
    yaw = cam.mouseX;
    rig.Frames(3);
    EXPECT_FLOAT_EQ(cam.mouseX, yaw);
    mount.transform().SetEulerAngles({0, 100, 0});
    rig.Frames(1);
    EXPECT_NEAR(cam.mouseX - yaw, 10.0f, 1e-3f);
}

// An unturned target with the camera's own defaults.
TEST(OrbitCamera, WithDefaultsSettlesBehindAndAboveTheTarget) {
    engine::Engine engine(engine::EngineOptions::Headless(0.02, 7));
    engine::Scene& scene = engine.scenes().activeScene();
    engine::GameObject& eye = scene.CreateGameObject("Main Camera");
    eye.AddComponent<engine::Camera>();
    ThirdPersonCamera& cam = eye.AddComponent<ThirdPersonCamera>();
    ThirdPersonCameraController& controller = scene.CreateGameObject("Player").AddComponent<ThirdPersonCameraController>();
    engine.RunFrames(30);

    EXPECT_EQ(ThirdPersonCamera::instance(), &cam);
    ASSERT_TRUE(cam.targetLookAt);
    cam.SetMainTarget(&controller.transform());  // a second set-up reuses the one orbit object
    int orbits = 0;
    for (const engine::GameObject* root : scene.GetRootGameObjects()) orbits += root->name() == "targetLookAt";
    EXPECT_EQ(orbits, 1);
    ExpectNear(eye.transform().position(), {0.0f, 1.4f, -2.5f}, 1e-4f);
    ExpectNear(eye.transform().forward(), {0.0f, 0.0f, 1.0f}, 1e-4f);  // level, over the target's head

    // The zoom: stored clamped; a zoom set beyond the limits comes back at the next step.
    cam.SetCameraDistance(10);
    EXPECT_FLOAT_EQ(cam.cameraDistance(), 7.0f);
    cam.SetCameraDistance(0.1f);
    EXPECT_FLOAT_EQ(cam.cameraDistance(), 0.5f);
    controller.SetZoom(20);
    EXPECT_FLOAT_EQ(cam.defaultDistance, 20.0f);
    engine.RunFrames(1);
    EXPECT_FLOAT_EQ(cam.defaultDistance, 7.0f);

    // Direct angles go through the limits.
    controller.SetAngle(90, 100);
    EXPECT_FLOAT_EQ(cam.rotateX(), 90.0f);
    EXPECT_FLOAT_EQ(cam.rotateY(), 80.0f);
    controller.SetAngle(-30, -50);
    EXPECT_FLOAT_EQ(cam.rotateX(), -30.0f);
    EXPECT_FLOAT_EQ(cam.rotateY(), -40.0f);
}

TEST(OrbitCamera, ClampAngleWrapsPastAFullTurnThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {370, -360, 360, 10},   {-370, -360, 360, -10}, {725, -360, 360, 5}, {-1085, -360, 360, -5},
        {360, -360, 360, 360},  {100, -40, 80, 80},     {-50, -40, 80, -40}, {10, -40, 80, 10},
        {430, -40, 80, 70},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ThirdPersonCamera::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle << " in " << c.min << ".." << c.max;
}

}  // namespace
