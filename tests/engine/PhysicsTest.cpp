#include "engine/core/MathUtil.h"
#include "engine/scene3d/Physics.h"

#include "tests/engine/EngineFixture.h"

#include <glm/geometric.hpp>

namespace {

using engine::BoxCollider;
using engine::LayerMask;
using engine::Physics;
using engine::Ray;
using engine::RaycastHit;

class PhysicsTest : public enginetest::EngineTest {
protected:
    BoxCollider& Box(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f), int layer = 0) {
        auto& go = scene().CreateGameObject(name);
        go.transform().SetPosition(position);
        go.SetLayer(layer);
        auto& c = go.AddComponent<BoxCollider>();
        c.size = size;
        return c;
    }
    static constexpr float kEps = 1e-3f;
};

TEST_F(PhysicsTest, RaycastFindsTheNearestBoxWithPointNormalAndDistance) {
    Box("far", {0, 0, 10});
    BoxCollider& near = Box("near", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 100.0f, LayerMask::Everything(), hit));
    EXPECT_EQ(hit.collider, &near);
    EXPECT_NEAR(hit.distance, 4.5f, kEps);
    EXPECT_NEAR(hit.point.z, 4.5f, kEps);
    EXPECT_NEAR(hit.normal.z, -1.0f, kEps);
    // Too short, pointing away, or a zero direction: nothing.
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 4.0f, LayerMask::Everything(), hit));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, -1}}, 100.0f, LayerMask::Everything(), hit));
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 0}}, 100.0f, LayerMask::Everything(), hit));
    // A ray passing beside the boxes misses.
    EXPECT_FALSE(Physics::Raycast(Ray{{0.6f, 0, 0}, {0, 0, 1}}, 100.0f, LayerMask::Everything(), hit));
    // Distances are along the normalised direction.
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 3}}, 100.0f, LayerMask::Everything(), hit));
    EXPECT_NEAR(hit.distance, 4.5f, kEps);
}

TEST_F(PhysicsTest, MaskInactiveAndDisabledCollidersAreSkipped) {
    const int monster = LayerMask::NameToLayer("Monster");
    BoxCollider& wall = Box("wall", {0, 0, 3});
    BoxCollider& mob = Box("mob", {0, 0, 6}, glm::vec3(1.0f), monster);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 10.0f, LayerMask::GetMask({"Monster"}), hit));
    EXPECT_EQ(hit.collider, &mob);
    mob.gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 10.0f, LayerMask::GetMask({"Monster"}), hit));
    wall.enabled = false;
    EXPECT_FALSE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 10.0f, LayerMask::Everything(), hit));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10.0f, LayerMask::Everything(), hit));
}

TEST_F(PhysicsTest, RayFromInsideABoxSeesTheNextOne) {
    Box("around", {0, 0, 0}, glm::vec3(2.0f));
    BoxCollider& next = Box("next", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, 0}, {0, 0, 1}}, 10.0f, LayerMask::Everything(), hit));
    EXPECT_EQ(hit.collider, &next);
}

TEST_F(PhysicsTest, RotatedAndScaledBoxesUseTheirWorldShape) {
    // A long thin box, scaled 2 along its local x and turned 90 degrees about y: it now lies along z.
    BoxCollider& c = Box("beam", {0, 0, 0}, {1.0f, 0.2f, 0.2f});
    c.transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    c.transform().SetRotation(engine::Euler(0, 90, 0));
    RaycastHit hit;
    // From the side (along x) it is only 0.2 thick.
    ASSERT_TRUE(Physics::Raycast(Ray{{-5, 0, 0}, {1, 0, 0}}, 10.0f, LayerMask::Everything(), hit));
    EXPECT_NEAR(hit.distance, 4.9f, kEps);
    EXPECT_NEAR(hit.normal.x, -1.0f, kEps);
    // Along z it reaches 1 unit each way.
    ASSERT_TRUE(Physics::Raycast(Ray{{0, 0, -5}, {0, 0, 1}}, 10.0f, LayerMask::Everything(), hit));
    EXPECT_NEAR(hit.distance, 4.0f, kEps);
    EXPECT_TRUE(Physics::Raycast(Ray{{-5, 0, 0.9f}, {1, 0, 0}}, 10.0f, LayerMask::Everything(), hit));
    EXPECT_FALSE(Physics::Raycast(Ray{{-5, 0, 1.1f}, {1, 0, 0}}, 10.0f, LayerMask::Everything(), hit));
    // A child inherits its parent's turn and a collider centre offset moves the box.
    auto& parent = scene().CreateGameObject("parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(engine::Euler(0, 90, 0));
    auto& child = scene().CreateGameObject("child", &parent.transform());
    auto& offset = child.AddComponent<BoxCollider>();
    offset.center = {1, 0, 0};  // local +x of a parent turned 90 about y is world -z
    ASSERT_TRUE(Physics::Raycast(Ray{{10, 5, -1}, {0, -1, 0}}, 10.0f, LayerMask::Everything(), hit));
    EXPECT_EQ(hit.collider, &offset);
    EXPECT_FALSE(Physics::Raycast(Ray{{10, 5, 1}, {0, -1, 0}}, 10.0f, LayerMask::Everything(), hit));
}

TEST_F(PhysicsTest, SphereCastTouchesFacesEdgesAndStopsAtTheNearest) {
    BoxCollider& box = Box("box", {0, 0, 5});
    Box("behind", {0, 0, 9});
    RaycastHit hit;
    // Head on: the sphere's front touches the face at z = 4.5.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.0f, LayerMask::Everything(), hit));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.distance, 4.0f, kEps);
    EXPECT_NEAR(hit.point.z, 4.5f, kEps);
    EXPECT_NEAR(hit.normal.z, -1.0f, kEps);
    // Passing beside the box at 0.8 from its side: a ray misses, a sphere of radius 0.5 grazes it.
    EXPECT_FALSE(Physics::Raycast(Ray{{0.8f, 0, 0}, {0, 0, 1}}, 20.0f, LayerMask::Everything(), hit));
    ASSERT_TRUE(Physics::SphereCast({0.8f, 0, 0}, 0.5f, {0, 0, 1}, 20.0f, LayerMask::Everything(), hit));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.point.x, 0.5f, kEps);
    // At the corner region: the touch comes later than the face would, on the edge itself.
    ASSERT_TRUE(Physics::SphereCast({0.8f, 0.8f, 0}, 0.5f, {0, 0, 1}, 20.0f, LayerMask::Everything(), hit));
    const float dz = std::sqrt(0.25f - 2 * 0.09f);  // 0.3 off in x and y: the edge at distance 0.5
    EXPECT_NEAR(hit.distance, 4.5f - dz, 1e-3f);
    EXPECT_NEAR(glm::length(hit.point - glm::vec3(0.5f, 0.5f, 4.5f)), 0.0f, 1e-3f);
    // Far enough out that even the sphere misses; too short; negative radius.
    EXPECT_FALSE(Physics::SphereCast({1.1f, 1.1f, 0}, 0.5f, {0, 0, 1}, 3.0f, LayerMask::Everything(), hit));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 3.9f, LayerMask::Everything(), hit));
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, -1.0f, {0, 0, 1}, 20.0f, LayerMask::Everything(), hit));
    // Straight up from under a ceiling.
    Box("ceiling", {0, 3, 0}, {10, 0.2f, 10});
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.3f, {0, 1, 0}, 5.0f, LayerMask::Everything(), hit));
    EXPECT_NEAR(hit.distance, 2.9f - 0.3f, kEps);
}

}  // namespace

namespace {

// Colliders belong to the engine whose scene holds them: a query made while another engine runs
// sees only that engine's boxes, and each engine's boxes come back when it runs again.
TEST_F(PhysicsTest, AQuerySeesOnlyTheRunningEnginesColliders) {
    BoxCollider& here = Box("here", {0, 0, 5});
    const Ray ahead{{0, 0, 0}, {0, 0, 1}};
    RaycastHit hit;
    {
        engine::Engine other(engine::EngineOptions::Headless());
        EXPECT_FALSE(Physics::Raycast(ahead, 100.0f, LayerMask::Everything(), hit));
        EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100.0f, LayerMask::Everything(), hit));

        auto& there = other.scenes().activeScene().CreateGameObject("there");
        there.transform().SetPosition({0, 0, 8});
        there.AddComponent<BoxCollider>();
        ASSERT_TRUE(Physics::Raycast(ahead, 100.0f, LayerMask::Everything(), hit));
        EXPECT_EQ(hit.collider->gameObject().name(), "there");
    }
    ASSERT_TRUE(Physics::Raycast(ahead, 100.0f, LayerMask::Everything(), hit));
    EXPECT_EQ(hit.collider, &here);
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100.0f, LayerMask::Everything(), hit));
    EXPECT_EQ(hit.collider, &here);
}

}  // namespace
