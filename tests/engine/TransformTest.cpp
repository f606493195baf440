/*
 * Checks how transforms combine through a parent and child hierarchy: rotation conventions, world
 * values, reparenting, sibling order and layers. The rotation test is plain math and needs no
 * engine, while the others build small object trees in the fixture's scene and read them back
 * through the same Transform references after each change. Most steps depend on the state left by
 * the step before, so the order of statements inside a test matters. Refused operations are
 * checked twice, by the unchanged state and by the error caught in a LogCapture.
 */
#include "EngineFixture.h"

#include "engine/core/LayerMask.h"
#include "engine/core/MathUtil.h"
#include "engine/log/Log.h"

#include <gmock/gmock.h>

using enginetest::EngineTest;
using ::testing::ElementsAre;

namespace {

// Compares component by component with an absolute tolerance. The checks are non-fatal, so one
// call can report x, y and z together and the test goes on.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

std::vector<std::string> ChildNames(const engine::Transform& t) {
    std::vector<std::string> names;
    for (const engine::Transform* c : t.children()) names.push_back(c->name());
    return names;
}

TEST(Rotation, EulerAnglesFollowTheEnginesFrame) {
    // Yaw +90 turns forward (+Z) to the right (+X); pitch +90 turns it down (-Y).
    ExpectNear(engine::Euler(0, 90, 0) * engine::kForward, {1, 0, 0});
    ExpectNear(engine::Euler(90, 0, 0) * engine::kForward, {0, -1, 0});
    ExpectNear(engine::Euler(0, 0, 90) * engine::kRight, {0, 1, 0});
    // The angles must come back in the form they went in, which pins the range: 350, 300 and 270
    // are expected as they stand and not as -10, -60 and -90.
    const glm::vec3 cases[] = {{10, 20, 30}, {0, 180, 0}, {350, 45, 5}, {80, 300, 270}, {0, 0, 0}};
    for (const glm::vec3& angles : cases) ExpectNear(engine::EulerAngles(engine::Euler(angles)), angles, 1e-2f);
    // Straight down: the roll folds into the yaw, and the rotation is the same.
    const glm::quat down = engine::Euler(90, 30, 20);
    // At pitch 90 yaw and roll turn about the same axis, so many angle triples give one rotation.
    // Comparing angles would fail here; two rotated axes, forward and up, are enough to fix the
    // whole rotation.
    const glm::quat back = engine::Euler(engine::EulerAngles(down));
    ExpectNear(back * engine::kForward, down * engine::kForward);
    ExpectNear(back * engine::kUp, down * engine::kUp);
    ExpectNear(engine::LookRotation({0, 0, -1}) * engine::kForward, {0, 0, -1});
}

TEST_F(EngineTest, WorldValuesComposeThroughTheHierarchy) {
    engine::Transform& parent = scene().CreateGameObject("Parent").transform();
    parent.SetLocalPosition({1, 2, 3});
    parent.SetLocalEulerAngles({0, 90, 0});
    parent.SetLocalScale({2, 2, 2});
    engine::Transform& child = scene().CreateGameObject("Child", &parent).transform();
    child.SetLocalPosition({1, 0, 0});

    // The order is scale, rotate, translate: (1, 0, 0) doubles to (2, 0, 0), the yaw of 90 turns
    // it to (0, 0, -2), and adding (1, 2, 3) gives (1, 2, 1).
    ExpectNear(child.position(), {1, 2, 1});
    ExpectNear(child.lossyScale(), {2, 2, 2});
    ExpectNear(child.forward(), {1, 0, 0});
    ExpectNear(child.right(), {0, 0, -1});
    // The parent's own scale counts too: (0, 0, 1) becomes (0, 0, 2), turns to (2, 0, 0) and lands
    // on (3, 2, 3).
    ExpectNear(parent.TransformPoint({0, 0, 1}), {3, 2, 3});
    ExpectNear(parent.InverseTransformPoint(child.position()), {1, 0, 0});

    // Moving the parent moves the child (cached world values are refreshed).
    parent.SetPosition({0, 0, 0});
    ExpectNear(child.position(), {0, 0, -2});
    child.SetPosition({5, 5, 5});
    ExpectNear(child.position(), {5, 5, 5});
    child.SetRotation(engine::Euler(0, 0, 0));
    ExpectNear(child.forward(), {0, 0, 1});
    // A world rotation of zero under a parent yawed by 90 needs a local yaw of -90, which is
    // reported as 270.
    ExpectNear(child.localEulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST_F(EngineTest, ReparentingKeepsWorldOrLocalValuesOnRequest) {
    engine::Transform& a = scene().CreateGameObject("A").transform();
    a.SetLocalPosition({10, 0, 0});
    a.SetLocalScale({2, 1, 1});
    engine::Transform& b = scene().CreateGameObject("B").transform();
    b.SetLocalPosition({1, 1, 1});
    engine::Transform& c = scene().CreateGameObject("C").transform();
    c.SetLocalPosition({1, 1, 1});

    // To stay at world x 1 under a parent at x 10 with x scale 2, the local x must become (1 - 10)
    // / 2 = -4.5, and the local x scale must become 0.5 for the world scale to remain 1.
    b.SetParent(&a);  // the world position stays
    ExpectNear(b.position(), {1, 1, 1});
    ExpectNear(b.lossyScale(), {1, 1, 1});
    c.SetParent(&a, false);  // the local position stays
    // The local x of 1 is now stretched and shifted by the parent: 10 + 2 * 1 = 12.
    ExpectNear(c.position(), {12, 1, 1});
    EXPECT_THAT(ChildNames(a), ElementsAre("B", "C"));
    EXPECT_EQ(scene().rootTransforms().size(), 1u);

    // The capture has to exist before the call that logs the error.
    engine::LogCapture log;
    // Accepting this would make a loop, and walking up from either object would never reach a
    // root. The call is refused and A remains a root.
    a.SetParent(&c);  // into its own child
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot become a child"));

    // A null parent makes C a root again. The world position is kept by default, so x is still 12.
    c.SetParent(nullptr);
    ExpectNear(c.position(), {12, 1, 1});
    EXPECT_EQ(&c.root(), &c);
    EXPECT_TRUE(b.IsChildOf(a));
    EXPECT_FALSE(c.IsChildOf(a));
}

TEST_F(EngineTest, SiblingOrderCanBeChanged) {
    engine::Transform& list = scene().CreateGameObject("List").transform();
    for (const char* n : {"Cell 0", "Cell 1", "Cell 2", "Cell 3"}) scene().CreateGameObject(n, &list);
    // The reference stays bound to the same cell while its index changes, so the later calls move
    // "Cell 0" wherever it stands.
    engine::Transform& cell0 = *list.GetChild(0);
    cell0.SetAsLastSibling();
    EXPECT_THAT(ChildNames(list), ElementsAre("Cell 1", "Cell 2", "Cell 3", "Cell 0"));
    list.Find("Cell 2")->SetAsFirstSibling();
    EXPECT_THAT(ChildNames(list), ElementsAre("Cell 2", "Cell 1", "Cell 3", "Cell 0"));
    // The index counts in the list without the moved cell: taking out "Cell 0" leaves 2, 1, 3, and
    // putting it in at 1 gives 2, 0, 1, 3.
    cell0.SetSiblingIndex(1);
    EXPECT_THAT(ChildNames(list), ElementsAre("Cell 2", "Cell 0", "Cell 1", "Cell 3"));
    cell0.SetSiblingIndex(99);  // clamped
    EXPECT_EQ(cell0.GetSiblingIndex(), 3);
    EXPECT_EQ(list.GetChild(4), nullptr);
    EXPECT_EQ(list.childCount(), 4);
    // Roots are ordered siblings too.
    scene().CreateGameObject("Second");
    list.SetAsLastSibling();
    EXPECT_EQ(scene().rootTransforms().back(), &list);
}

TEST_F(EngineTest, LayersAreNamedAndSetPerObject) {
    EXPECT_EQ(engine::LayerMask::NameToLayer("Default"), 0);
    const int monster = engine::LayerMask::NameToLayer("Monster");
    EXPECT_GT(monster, 0);
    EXPECT_GT(engine::LayerMask::NameToLayer("BG"), 0);
    EXPECT_GT(engine::LayerMask::NameToLayer("FEVER_EFFECT"), 0);
    EXPECT_EQ(engine::LayerMask::NameToLayer("Nope"), -1);
    const int added = engine::LayerMask::AddLayer("UI");
    // Adding a name that exists returns its index and takes no second layer.
    EXPECT_EQ(engine::LayerMask::AddLayer("UI"), added);
    EXPECT_EQ(engine::LayerMask::LayerToName(added), "UI");
    // The unknown name adds no bit to the mask. In particular it does not fall back to layer 0,
    // which the last check would catch.
    const engine::LayerMask mask = engine::LayerMask::GetMask({"Monster", "Nope"});
    EXPECT_TRUE(mask.Contains(monster));
    EXPECT_FALSE(mask.Contains(0));

    engine::GameObject& model = scene().CreateGameObject("Model");
    scene().CreateGameObject("Part", &model.transform());
    model.SetLayerRecursively(monster);
    EXPECT_EQ(model.transform().GetChild(0)->gameObject().layer(), monster);
    engine::LogCapture log;
    // An index out of range is refused as a whole: the object keeps the layer it had.
    model.SetLayer(40);
    EXPECT_EQ(model.layer(), monster);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "40 is not a layer"));
}

}  // namespace
