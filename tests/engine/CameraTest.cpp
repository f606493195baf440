// The camera: screen conversions in the engine's left-handed, y-up frame, the matrices the renderer
// uses, the main camera, the culling mask and the screen size from the backend.
#include "EngineFixture.h"

#include "engine/core/LayerMask.h"
#include "engine/core/MathUtil.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Camera;

// Screen points mix units: x and y are pixels while z is a distance in world units, and one
// tolerance serves all three. A tolerance of 0 asks for equal values.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public enginetest::EngineTest {
protected:
    // The name has no effect on which camera is main; that takes the isMainCamera flag. By default
    // the camera stands at the origin and looks along +z.
    Camera& MakeCamera(const char* name, glm::vec3 position = {}, glm::vec3 euler = {}) {
        engine::GameObject& go = scene().CreateGameObject(name);
        go.transform().SetPosition(position);
        go.transform().SetEulerAngles(euler);
        return go.AddComponent<Camera>();
    }
    engine::HeadlessBackend& backend() { return static_cast<engine::HeadlessBackend&>(engine.backend()); }
};

TEST_F(CameraTest, APointAheadIsTheScreenCentreAndTheEdgesFollowTheFieldOfView) {
    // The point is 10 units ahead on the camera's axis, so it lands in the middle of 1920 x 1080
    // and its z is the depth, 10.
    Camera& cam = MakeCamera("Main Camera", {0, 1, -10});
    ExpectNear(cam.WorldToScreenPoint({0, 1, 0}), {960, 540, 10}, 1e-3f);
    // Half the visible height at depth 10 is 10 * tan(30°), about 5.77. The half width is that
    // times the aspect ratio, 16/9.
    const float half = 10.0f * std::tan(glm::radians(30.0f));  // 60 degrees, vertical
    ExpectNear(cam.WorldToScreenPoint({0, 1 + half, 0}), {960, 1080, 10}, 1e-2f);           // top edge (y grows upwards)
    ExpectNear(cam.WorldToScreenPoint({half * 16.0f / 9.0f, 1, 0}), {1920, 540, 10}, 1e-2f);  // right edge
    EXPECT_LT(cam.WorldToScreenPoint({0, 1, -20}).z, 0.0f);  // behind the camera

    // A positive turn about y looks towards +x: the camera's forward is its transform's forward.
    cam.transform().SetEulerAngles({0, 90, 0});
    // From (0, 1, -10), looking along +x, this point is 5 units straight ahead.
    ExpectNear(cam.WorldToScreenPoint({5, 1, -10}), {960, 540, 5}, 1e-3f);
    ExpectNear(cam.transform().forward(), {1, 0, 0}, 1e-6f);
}

TEST_F(CameraTest, ConversionsRoundTripAndAgreeWithTheMatrices) {
    Camera& cam = MakeCamera("Main Camera", {3, 2, -5}, {20, -35, 0});
    // An angle other than the 60 degrees of the other tests, so a conversion with a fixed angle
    // would fail.
    cam.fieldOfView = 45.0f;
    // The points lie roughly 6, 9 and 12 units in front of the camera. They must not lie at depth
    // 0, since the projection divides by the depth.
    for (const glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(-2, 1.5f, 3), glm::vec3(1, -1, 8)}) {
        SCOPED_TRACE(p.x);
        const glm::vec3 screen = cam.WorldToScreenPoint(p);
        // The z of the screen point is the depth to go back to; without it a pixel stands for a
        // whole ray.
        ExpectNear(cam.ScreenToWorldPoint(screen), p, 1e-3f);
        const glm::vec3 viewport = cam.WorldToViewportPoint(p);
        ExpectNear(cam.ViewportToWorldPoint(viewport), p, 1e-3f);
        ExpectNear(cam.ViewportToScreenPoint(viewport), screen, 1e-2f);

        const glm::vec4 clip = cam.viewProjectionMatrix() * glm::vec4(p, 1.0f);
        EXPECT_NEAR(clip.w, viewport.z, 1e-4f);  // clip w is the depth
        // Dividing by w gives -1 to 1, and * 0.5 + 0.5 brings that to the viewport's 0 to 1.
        EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, viewport.x, 1e-5f);
        EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, viewport.y, 1e-5f);
        const glm::vec4 view = cam.worldToCameraMatrix() * glm::vec4(p, 1.0f);
        EXPECT_NEAR(view.z, viewport.z, 1e-4f);  // no mirror: +z is in front
    }
    // Depth after the division runs from -1 on the near plane to 1 on the far plane, the range
    // OpenGL uses by default. The off-centre x and y show that it holds across the whole plane.
    const glm::vec4 onNear = cam.viewProjectionMatrix() * glm::vec4(cam.ViewportToWorldPoint({0.3f, 0.7f, cam.nearClipPlane}), 1.0f);
    EXPECT_NEAR(onNear.z / onNear.w, -1.0f, 1e-4f);
    const glm::vec4 onFar = cam.viewProjectionMatrix() * glm::vec4(cam.ViewportToWorldPoint({0.3f, 0.7f, cam.farClipPlane}), 1.0f);
    EXPECT_NEAR(onFar.z / onFar.w, 1.0f, 1e-3f);
}

TEST_F(CameraTest, ARayThroughAScreenPointStartsOnTheNearPlaneAndMeetsThePoint) {
    Camera& cam = MakeCamera("Main Camera", {0, 5, -5}, {45, 10, 0});
    const glm::vec3 target{1.0f, 0.5f, 2.0f};
    const engine::Ray ray = cam.ScreenPointToRay(cam.WorldToScreenPoint(target));
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    // The ray begins on the near plane and not at the camera's position, so distances along it are
    // not distances from the camera.
    EXPECT_NEAR(cam.WorldToViewportPoint(ray.origin).z, cam.nearClipPlane, 1e-4f);
    // The dot product is the distance along the ray because the direction has length 1, as checked
    // above. If the ray missed the target, GetPoint would return the nearest point on the line and
    // the comparison would fail.
    const float along = glm::dot(target - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), target, 1e-3f);

    const engine::Ray centre = cam.ViewportPointToRay({0.5f, 0.5f, 0.0f});
    ExpectNear(centre.direction, cam.transform().forward(), 1e-5f);
    // The y axis is flipped by the screen height: 1080 - 50 = 1030. x passes through and z is 0.
    ExpectNear(cam.PointerToScreenPoint({100, 50}), {100, 1030, 0}, 0.0f);  // window pixels count down from the top
}

TEST_F(CameraTest, TheScreenSizeComesFromTheBackend) {
    Camera& cam = MakeCamera("Main Camera");
    EXPECT_EQ(cam.pixelWidth(), 1920);
    EXPECT_EQ(cam.pixelHeight(), 1080);
    ASSERT_TRUE(backend().SetResolution(1000, 1000, false));
    EXPECT_FLOAT_EQ(cam.aspect(), 1.0f);
    // In a square window the half width equals the half height, so this x offset at depth 4 lands
    // on the right edge. The field of view stays vertical and the size is read anew after the
    // change.
    const float half = 4.0f * std::tan(glm::radians(30.0f));
    ExpectNear(cam.WorldToScreenPoint({half, 0, 4}), {1000, 500, 4}, 1e-2f);
}

TEST_F(CameraTest, MainIsTheFirstTaggedEnabledCameraElseTheFirstEnabledOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& ui = MakeCamera("UI Camera");
    // An untagged camera serves as main as long as no enabled camera has the flag.
    EXPECT_EQ(Camera::main(), &ui);
    Camera& battle = MakeCamera("Main Camera");
    battle.isMainCamera = true;
    // The flag wins although this camera was made later.
    EXPECT_EQ(Camera::main(), &battle);
    battle.gameObject().SetActive(false);  // the sleep screen turns the battlefield camera off
    EXPECT_EQ(Camera::main(), &ui);
    // An inactive camera also leaves the list, so a loop over allCameras does not meet it.
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    battle.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), &battle);
    ui.SetEnabled(false);
    battle.SetEnabled(false);
    // The flag does not help a disabled camera, so callers must be ready for null even when
    // cameras exist.
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, TheCullingMaskDrawsLayersByBit) {
    Camera& cam = MakeCamera("Main Camera");
    const int bg = engine::LayerMask::NameToLayer("BG");
    const int fever = engine::LayerMask::NameToLayer("FEVER_EFFECT");
    const int monster = engine::LayerMask::NameToLayer("Monster");
    // The default mask draws every layer tried, including 31, the sign bit of the int.
    for (int layer : {0, bg, fever, monster, 31}) EXPECT_TRUE(cam.DrawsLayer(layer)) << layer;
    // Layers outside 0 to 31 are answered with false; shifting an int by such a count would be
    // undefined.
    EXPECT_FALSE(cam.DrawsLayer(-1));
    EXPECT_FALSE(cam.DrawsLayer(32));

    // The fever look swaps the background for the fever layer with plain int arithmetic.
    cam.cullingMask = static_cast<int>(engine::LayerMask::GetMask({"Default", "BG", "Monster"}).value);
    // This works because the BG bit is set and the fever bit is clear. Subtracting a clear bit
    // would borrow from higher ones, and adding a set bit would carry into them.
    cam.cullingMask = cam.cullingMask - (1 << bg) + (1 << fever);
    EXPECT_FALSE(cam.DrawsLayer(bg));
    EXPECT_TRUE(cam.DrawsLayer(fever));
    EXPECT_TRUE(cam.DrawsLayer(monster));
    // The mask is now a negative int, so the test for layer 31 must look at the bit and not at the
    // sign or size of the value.
    cam.cullingMask = 1 << 31;
    EXPECT_TRUE(cam.DrawsLayer(31));
    EXPECT_FALSE(cam.DrawsLayer(0));

    // One layer on or off, the rest untouched; twice is the same as once.
    cam.cullingMask = -1;
    // Clearing bit 0 of -1 gives ~1, which is -2. Toggling or subtracting would change the mask
    // again on the second call.
    cam.SetDrawsLayer(0, false);
    cam.SetDrawsLayer(0, false);
    EXPECT_EQ(cam.cullingMask, ~1);
    cam.SetDrawsLayer(31, false);
    EXPECT_FALSE(cam.DrawsLayer(31));
    EXPECT_TRUE(cam.DrawsLayer(30));
    cam.SetDrawsLayer(0, true);
    cam.SetDrawsLayer(31, true);
    EXPECT_EQ(cam.cullingMask, -1);
    // Out-of-range layers leave the mask as it is.
    cam.SetDrawsLayer(32, false);
    cam.SetDrawsLayer(-1, false);
    EXPECT_EQ(cam.cullingMask, -1);
}

TEST(MeshRenderer, BoundsHoldTheTurnedPrimitive) {
    // This test stands outside the fixture, so it makes its own engine. The mesh reference below
    // points into that engine's scene and is good as long as the engine lives.
    engine::Engine engine{engine::EngineOptions::Headless()};
    auto& mesh = engine.scenes().activeScene().CreateGameObject("Slime").AddComponent<engine::MeshRenderer>();
    mesh.size = {2, 1, 4};
    mesh.offset = {0, 0.5f, 0};
    mesh.rotation = engine::Euler(0, 90, 0);
    const engine::Bounds b = mesh.localBounds();
    ExpectNear(b.center, {0, 0.5f, 0}, 1e-6f);
    // A quarter turn about y swaps the x and z extents, 2 x 4 to 4 x 2. The centre stays at the
    // offset, so the offset is not scaled.
    ExpectNear(b.size, {4, 1, 2}, 1e-5f);
    mesh.transform().SetPosition({10, 0, 0});
    // The corner (0.5, 0.5, 0.5) of the unit cube is scaled to (1, 0.5, 2), turned to (2, 0.5,
    // -1), moved by the offset to (2, 1, -1) and by the object to (12, 1, -1). Another order of
    // steps would give another point.
    ExpectNear(glm::vec3(mesh.localToWorld() * glm::vec4(0.5f, 0.5f, 0.5f, 1.0f)), {12, 1, -1}, 1e-5f);

    mesh.primitive = engine::PrimitiveKind::Plane;
    mesh.rotation = engine::Euler(0, 0, 0);
    // A plane is flat: its bounds have no height although size.y is still 1.
    EXPECT_EQ(mesh.localBounds().size.y, 0.0f);
}

}  // namespace
