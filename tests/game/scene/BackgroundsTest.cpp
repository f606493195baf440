// The battlefield's backgrounds and the fever look, built from the shipped models as the main scene
// builds them: sound, on their layers, inactive until the game turns them on, clear of the fighters,
// and putting their sky on the camera while they show.
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/runtime/Engine.h"
#include "scene/BackgroundLook.h"
#include "scene/Backgrounds.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

class BackgroundsTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the log is already listening and the
    // engine exists when the scene is built. The resource root is process-wide state and has to
    // point at the shipped assets before the builders ask for their models.
    BackgroundsTest() {
        engine::Resources::Reset();
        engine::Resources::SetRoot(MYRIAD_SOURCE_DIR "/assets");
        engine.LoadScene([this](engine::Scene& scene) {
            engine::GameObject& eye = scene.CreateGameObject("Main Camera");
            camera = &eye.AddComponent<engine::Camera>();
            camera->isMainCamera = true;
            backgrounds = BuildBackgrounds(scene);
            fever = &BuildFeverEffect(scene);
        });
    }
    // This body runs before the members are destroyed, so the resources are reset while the engine
    // is still alive. The next test then starts without this root.
    ~BackgroundsTest() override { engine::Resources::Reset(); }

    // Every object under `root`, root included, active or not.
    static std::vector<engine::GameObject*> Objects(engine::GameObject& root) {
        std::vector<engine::GameObject*> out{&root};
        // Walks breadth first, with the list serving as its own queue: children appended here are
        // visited by later turns of the loop. It goes by index because push_back may move the
        // storage and would invalidate iterators.
        for (std::size_t i = 0; i < out.size(); ++i)
            for (engine::Transform* child : out[i]->transform().children()) out.push_back(&child->gameObject());
        return out;
    }

    engine::LogCapture log;  // made first: it sees the build
    engine::Engine engine{engine::EngineOptions::Headless(1.0 / 60.0, 7)};
    engine::Camera* camera = nullptr;
    std::vector<engine::GameObject*> backgrounds;
    engine::GameObject* fever = nullptr;
};

// The world-space box around a renderer's primitive (the corners of its own turned box; a plane
// has no thickness).
struct WorldBox {
    // Starts inside out, so the first corner sets both ends whatever its coordinates are.
    glm::vec3 lo{1e9f}, hi{-1e9f};
};
// Gives an axis-aligned box, which can be larger than the turned primitive: a unit cube turned 45
// degrees about y reaches 0.707 along x and z, not 0.5. The box encloses the primitive, so a
// distance measured to it is never more than the real one, and the clearance test errs on the
// strict side.
WorldBox BoxOf(const engine::MeshRenderer& r) {
    const glm::mat4 m = r.localToWorld();
    const float half = r.primitive == engine::PrimitiveKind::Plane ? 0.0f : 0.5f;
    WorldBox box;
    for (int c = 0; c < 8; ++c) {
        // The three low bits of c pick the sides: c = 5 (binary 101) is +x, -y, +z. For a plane
        // the y bit changes nothing, so its four corners are simply visited twice.
        const glm::vec4 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? half : -half, (c & 4) ? 0.5f : -0.5f, 1.0f);
        const glm::vec3 w(m * corner);
        box.lo = glm::min(box.lo, w);
        box.hi = glm::max(box.hi, w);
    }
    return box;
}

// How near a box comes, seen from above, to the line x = 0 from the clear area's back to its front,
// and to the hero.
float DistanceToTheFightersLine(const WorldBox& b) {
    // The gap along x, zero when the box straddles the line. A box from 2 to 3 gives max(0, 2, -3)
    // = 2, one from -3 to -2 also gives 2, and one from -1 to 1 gives 0.
    const float dx = std::max({0.0f, b.lo.x, -b.hi.x});
    // The same idea against a stretch instead of a point: the first term is positive for a box
    // wholly beyond the front end, the second for one wholly behind the back end. This relies on
    // the back value being no greater than the front one.
    const float dz = std::max({0.0f, b.lo.z - BACKGROUND_CLEAR_FRONT, BACKGROUND_CLEAR_BACK - b.hi.z});
    return std::hypot(dx, dz);
}
float DistanceToTheHero(const WorldBox& b) {
    // The line shrunk to one point: the hero is taken to stand at x = 0, z = 0.
    const float dx = std::max({0.0f, b.lo.x, -b.hi.x});
    const float dz = std::max({0.0f, b.lo.z, -b.hi.z});
    return std::hypot(dx, dz);
}

}  // namespace

TEST_F(BackgroundsTest, NineBackgroundsAndTheFeverLookBuildOnTheirLayersAndWaitInactive) {
    ASSERT_EQ(backgrounds.size(), static_cast<std::size_t>(BACKGROUND_COUNT));
    // The log was capturing during the build in the constructor, so these counts cover everything
    // reported while the models were loaded and placed.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    const int bg = engine::LayerMask::NameToLayer("BG"), feverLayer = engine::LayerMask::NameToLayer("FEVER_EFFECT");
    std::set<std::string> names;
    for (std::size_t i = 0; i < backgrounds.size(); ++i) {
        SCOPED_TRACE(i);
        engine::GameObject& root = *backgrounds[i];
        names.insert(root.name());
        EXPECT_FALSE(root.activeSelf());
        EXPECT_NE(root.GetComponent<BackgroundLook>(), nullptr);
        for (engine::GameObject* go : Objects(root)) EXPECT_EQ(go->layer(), bg) << go->name();
        // The argument asks for inactive objects as well, which is needed here because the root is
        // still switched off.
        const auto renderers = root.GetComponentsInChildren<engine::MeshRenderer>(true);
        EXPECT_GE(renderers.size(), 120u) << "a designed place, not a bare field";
        EXPECT_LE(renderers.size(), 700u) << "a frame the software renderer can afford";
        EXPECT_FALSE(root.GetComponentsInChildren<engine::ParticleEffect>(true).empty());
    }
    // The set drops duplicates, so two roots sharing a name would bring the count below nine.
    EXPECT_EQ(names.size(), 9u) << "every entry has its own root";
    ASSERT_NE(fever, nullptr);
    EXPECT_FALSE(fever->activeSelf());
    for (engine::GameObject* go : Objects(*fever)) EXPECT_EQ(go->layer(), feverLayer) << go->name();
    EXPECT_GE(fever->GetComponentsInChildren<engine::MeshRenderer>(true).size(), 60u);
    EXPECT_GE(fever->GetComponentsInChildren<engine::ParticleEffect>(true).size(), 3u);

    // Turned on, every one runs without a complaint.
    for (engine::GameObject* root : backgrounds) {
        // One look at a time, each switched off again before the next. The log counts are never
        // cleared, so the checks at the end cover the build and all of these runs together.
        root->SetActive(true);
        engine.RunFrames(2);
        root->SetActive(false);
    }
    fever->SetActive(true);
    engine.RunFrames(2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(BackgroundsTest, NothingStandsInTheFightersClearArea) {
    std::vector<engine::GameObject*> looks = backgrounds;
    looks.push_back(fever);
    for (engine::GameObject* root : looks) {
        SCOPED_TRACE(root->name());
        int checked = 0;
        for (engine::MeshRenderer* r : root->GetComponentsInChildren<engine::MeshRenderer>(true)) {
            const WorldBox box = BoxOf(*r);
            // Both skips judge the whole box: a low piece must have its top within the ground
            // cover, and an overhead piece its bottom at or above the clear height. A tall piece
            // that starts at the ground is measured like the rest.
            if (box.hi.y <= BACKGROUND_GROUND_COVER) continue;  // ground: the path, flowers, pools
            if (box.lo.y >= BACKGROUND_CLEAR_HEIGHT) continue;  // high above: a cave's roof
            ++checked;
            // Two separate limits: one keeps the whole line of the fight free, the other keeps a
            // radius around the hero free.
            const bool clear = DistanceToTheFightersLine(box) >= BACKGROUND_CLEAR_RADIUS &&
                               DistanceToTheHero(box) >= BACKGROUND_ORBIT_RADIUS;
            EXPECT_TRUE(clear) << r->gameObject().name() << " under " << r->transform().parent()->gameObject().name()
                               << " reaches (" << box.lo.x << ".." << box.hi.x << ", " << box.lo.z << ".." << box.hi.z << ")";
        }
        // Guards against an empty pass: if the skips swallowed nearly everything, the loop would
        // have proved nothing.
        EXPECT_GT(checked, 40);
    }
}

TEST_F(BackgroundsTest, EachLookPutsItsSkyOnTheMainCameraAndGivesTheOldOneBack) {
    const glm::vec4 defaultTop = camera->skyTopColor;
    std::vector<glm::vec4> tops;
    for (std::size_t i = 1; i < backgrounds.size(); ++i) {
        // No frame is run between switching and checking, so the look has to reach the camera
        // within SetActive itself, and let go of it the same way below.
        backgrounds[i]->SetActive(true);
        const BackgroundLook* look = backgrounds[i]->GetComponent<BackgroundLook>();
        EXPECT_EQ(look->appliedTo(), camera);
        EXPECT_EQ(camera->skyTopColor, look->skyTopColor);
        EXPECT_EQ(camera->skyHorizonColor, look->skyHorizonColor);
        EXPECT_TRUE(camera->fog);
        EXPECT_EQ(camera->fogColor, look->fogColor);
        EXPECT_LT(camera->fogStartDistance, camera->fogEndDistance);
        tops.push_back(camera->skyTopColor);
        backgrounds[i]->SetActive(false);
        EXPECT_EQ(camera->skyTopColor, defaultTop);
        EXPECT_FALSE(camera->fog);
    }
    // The first loop began at index 1, so tops[i] came from backgrounds[i + 1], which is why the
    // message adds one. Eight skies make 28 pairs.
    for (std::size_t i = 0; i < tops.size(); ++i)
        for (std::size_t j = i + 1; j < tops.size(); ++j) EXPECT_NE(tops[i], tops[j]) << "environments " << i + 1 << " and " << j + 1;

    // The fever look over the volcano, and the volcano's sky back when the fever ends.
    backgrounds[7]->SetActive(true);
    const glm::vec4 volcanoFog = camera->fogColor;
    // Two looks are now on at once. Ending the later one must bring back the colours of the look
    // beneath it, with fog still on, and not the camera's defaults.
    fever->SetActive(true);
    EXPECT_EQ(camera->fogColor, FEVER_CLEAR_COLOR);
    fever->SetActive(false);
    EXPECT_EQ(camera->fogColor, volcanoFog);
    EXPECT_TRUE(camera->fog);
}

TEST_F(BackgroundsTest, ALookTurnedOnBeforeTheCameraWaitsForIt) {
    // With the only camera switched off, the look finds nothing to apply itself to when it is
    // enabled. It has to keep trying in later frames, which is why a frame is run after the camera
    // returns and before the final checks.
    camera->gameObject().SetActive(false);
    backgrounds[4]->SetActive(true);
    const BackgroundLook* look = backgrounds[4]->GetComponent<BackgroundLook>();
    EXPECT_EQ(look->appliedTo(), nullptr);
    engine.RunFrames(1);
    EXPECT_NE(camera->skyTopColor, look->skyTopColor);
    camera->gameObject().SetActive(true);
    engine.RunFrames(1);
    EXPECT_EQ(look->appliedTo(), camera);
    EXPECT_EQ(camera->skyTopColor, look->skyTopColor);
}
