/*
 * Feeds small JSON model descriptions to the recipe parser and loader, then checks the object
 * trees, bounds, colliders, colours and fault texts that come back. The usual path registers a
 * text under "models/" plus a name, loads it by the name alone, instantiates it into the fixture's
 * scene and inspects the result by part name or renderer order. Faulty texts go straight to
 * ParseModelRecipe, or through Check, which hands the fault back as a string where Load logs it
 * and returns null. Texts sit in the shared Resources store, so whatever a recipe names has to be
 * registered before that recipe is loaded.
 */
#include "engine/assets/Resources.h"
#include "engine/core/LayerMask.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/scene3d/Physics.h"

#include "tests/engine/EngineFixture.h"

#include <glm/geometric.hpp>

namespace {

using engine::ModelRecipe;
using engine::Resources;

// A little figure: a body box, a head sphere on a neck bone turned 90 degrees, a socket on the head.
constexpr const char* kFigure = R"({
  "layer": "Monster",
  "colors": {"skin": "#FF0000", "eye": "#FFFFFF"},
  "variants": {"Blue": {"skin": "#0000FF"}},
  "parts": [
    {"name": "Body", "position": [0, 0.5, 0], "shapes": [{"kind": "Box", "color": "skin", "size": [1, 1, 0.5]}]},
    {"name": "Neck", "parent": "Body", "position": [0, 0.5, 0], "rotation": [0, 90, 0], "scale": 2,
     "shapes": [{"kind": "Sphere", "color": "#00FF0080", "offset": [0, 0.25, 0], "size": [0.5, 0.5, 0.5]},
                {"kind": "Box", "color": "eye", "offset": [0.5, 0.25, 0], "size": [0.2, 0.2, 0.2]}]}
  ],
  "sockets": [{"name": "HitPoint", "parent": "Neck", "position": [0, 0.25, 0]}]
})";

class ModelRecipeTest : public enginetest::EngineTest {
protected:
    // The store outlives a single test, so it is reset on both sides: no test sees another's
    // recipes, and none leaves its own behind.
    void SetUp() override { Resources::Reset(); }
    void TearDown() override { Resources::Reset(); }
    // Parses a text that must fail and hands back the fault message. A text that parses after all
    // fails the test here, but the helper still returns, so the caller's remaining cases run.
    // "Test/Bad" is the recipe path that messages have to start with.
    static std::string ErrorOf(const std::string& text) {
        std::string error;
        EXPECT_EQ(engine::ParseModelRecipe(text, "Test/Bad", &error), nullptr) << text;
        return error;
    }
};

TEST_F(ModelRecipeTest, BuildsTheHierarchyWithRenderersSocketsLayerAndAFittedCollider) {
    Resources::RegisterText("models/Test/Figure", kFigure);
    ModelRecipe* recipe = Resources::Load<ModelRecipe>("Test/Figure");
    ASSERT_NE(recipe, nullptr);
    engine::GameObject& root = recipe->Instantiate(scene(), nullptr);
    // The JSON gives the root no name; it takes the last segment of the recipe's path, so
    // "Test/Figure" becomes "Figure".
    EXPECT_EQ(root.name(), "Figure");
    const int monster = engine::LayerMask::NameToLayer("Monster");
    EXPECT_EQ(root.layer(), monster);

    engine::Transform* neck = ModelRecipe::FindPart(root.transform(), "Neck");
    engine::Transform* hit = ModelRecipe::FindPart(root.transform(), "HitPoint");
    ASSERT_NE(neck, nullptr);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(neck->parent(), ModelRecipe::FindPart(root.transform(), "Body"));
    // The layer is set once for the whole recipe and has to reach the sockets too, not just the
    // root.
    EXPECT_EQ(hit->gameObject().layer(), monster);
    // The socket: body 0.5 up, neck 0.5 more, then 0.25 in the neck's space scaled by 2.
    EXPECT_NEAR(hit->position().y, 1.5f, 1e-4f);
    // Renderers come in part order and, inside a part, in shape order: 0 is the body box, 1 the
    // neck's sphere, 2 the eye box. The indices here and in the variant test depend on that.
    auto renderers = root.GetComponentsInChildren<engine::MeshRenderer>();
    ASSERT_EQ(renderers.size(), 3u);
    EXPECT_EQ(renderers[0]->color, glm::vec4(1, 0, 0, 1));
    // The last two hex digits of "#00FF0080" are alpha: 0x80 is 128 of 255, about 0.502.
    EXPECT_NEAR(renderers[1]->color.a, 128.0f / 255.0f, 1e-4f);

    // Bounds: the neck's eye box sits 0.5 × 2 along the neck's x, which the 90-degree turn makes -z.
    const engine::Bounds b = recipe->bounds();
    // The body box is 1 high and centred at y = 0.5, so it stands exactly on 0.
    EXPECT_NEAR(b.min().y, 0.0f, 1e-4f);
    // The neck's origin is at y = 1. The sphere's centre offset and half height give 0.5, doubled
    // by the scale, so the top is at 2.0; the eye box ends lower, at 1 + 0.35 × 2 = 1.7.
    EXPECT_NEAR(b.max().y, 1.0f + (0.25f + 0.25f) * 2.0f, 1e-4f);
    // The eye box's far face is 0.6 along the neck's x, so 1.2 after scaling. That passes the
    // sphere, which ends at z = -0.5, and the body, which ends at -0.25.
    EXPECT_NEAR(b.min().z, -(0.5f + 0.1f) * 2.0f, 1e-4f);
    EXPECT_NEAR(b.max().x, 0.5f, 1e-4f);
    auto* collider = root.GetComponent<engine::BoxCollider>();
    ASSERT_NE(collider, nullptr);
    // The collider sits on the unmoved, unscaled root, so its local box equals the recipe's
    // bounds: y runs from 0 to 2 and z from -1.2 to 0.5, giving centre (0, 1, -0.35) and size (1,
    // 2, 1.7).
    EXPECT_EQ(collider->center, b.center);
    EXPECT_EQ(collider->size, b.size);
    // A ray from the camera side finds the model on its layer.
    engine::RaycastHit rayHit;
    // The box begins at z = -1.2, so the ray meets it after 8.8 of its 20 units. The mask admits
    // Monster alone, so a root left on another layer would be missed.
    ASSERT_TRUE(engine::Physics::Raycast({{0, 0.5f, -10}, {0, 0, 1}}, 20.0f, engine::LayerMask::GetMask({"Monster"}), rayHit));
    EXPECT_EQ(rayHit.collider, collider);
}

// A variant overrides palette entries by name. "Blue" redefines just "skin", so the eye keeps its
// base white.
TEST_F(ModelRecipeTest, VariantsRecolourNamedColoursOnly) {
    Resources::RegisterText("models/Test/Figure", kFigure);
    ModelRecipe* recipe = Resources::Load<ModelRecipe>("Test/Figure");
    ASSERT_NE(recipe, nullptr);
    auto renderers = recipe->Instantiate(scene(), nullptr, "Blue").GetComponentsInChildren<engine::MeshRenderer>();
    EXPECT_EQ(renderers[0]->color, glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(renderers[2]->color, glm::vec4(1, 1, 1, 1));
    // Opened after the "Blue" build, so a warning found here comes from the unknown variant. Such
    // a name is no failure: the model is built in its base colours and the log names the variant
    // asked for.
    engine::LogCapture log;
    auto plain = recipe->Instantiate(scene(), nullptr, "Purple").GetComponentsInChildren<engine::MeshRenderer>();
    EXPECT_EQ(plain[0]->color, glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Purple"));
}

TEST_F(ModelRecipeTest, AnAttachmentsColliderStartsDisabled) {
    Resources::RegisterText("models/Test/Cape", R"({"collider": false, "parts": [{"name": "Cloth",
        "shapes": [{"kind": "Box", "size": [1, 1, 0.1]}]}]})");
    ModelRecipe* recipe = Resources::Load<ModelRecipe>("Test/Cape");
    ASSERT_NE(recipe, nullptr);
    auto* collider = recipe->Instantiate(scene(), nullptr).GetComponent<engine::BoxCollider>();
    // With "collider": false the box is still created and fitted to the shapes; it is merely
    // switched off.
    ASSERT_NE(collider, nullptr);
    EXPECT_FALSE(collider->enabled);
    EXPECT_EQ(collider->size, glm::vec3(1, 1, 0.1f));
    engine::RaycastHit hit;
    // The ray runs straight through the cloth and the mask lets every layer in, so the disabled
    // flag alone keeps this from being a hit.
    EXPECT_FALSE(engine::Physics::Raycast({{0, 0, -5}, {0, 0, 1}}, 10.0f, engine::LayerMask::Everything(), hit));
}

TEST_F(ModelRecipeTest, TemplatesBuildUnderAParent) {
    Resources::RegisterText("models/Test/Figure", kFigure);
    auto recipe = Resources::Acquire<ModelRecipe>("Test/Figure");
    ASSERT_NE(recipe, nullptr);
    auto& holder = scene().CreateGameObject("Holder");
    holder.transform().SetPosition({3, 0, 0});
    // AsTemplate lets a recipe go through the general Object::Instantiate call, with the parent
    // given as a transform.
    engine::GameObject& copy = engine::Object::Instantiate(recipe->AsTemplate(), &holder.transform());
    EXPECT_EQ(copy.transform().parent(), &holder.transform());
    // Body, neck and socket all have x = 0 in the recipe, so the 3 can come only from the holder:
    // the copy is placed in its parent's space.
    EXPECT_NEAR(ModelRecipe::FindPart(copy.transform(), "HitPoint")->position().x, 3.0f, 1e-4f);
}

// Each row pairs a faulty text with a fragment its message must contain. The fragment gives the
// JSON path down to the field, with zero-based indices, so "parts[0].position[1]" is the y of the
// first part. Parents must be listed before their children, and parts and sockets share one set of
// names.
TEST_F(ModelRecipeTest, FaultsNameTheFileAndTheField) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{", "Test/Bad: not valid JSON"},
        {R"({"parts": []})", "Test/Bad: parts: expected a list of parts"},
        {R"({"part": [{"name": "A"}]})", "Test/Bad.part: unknown field"},
        {R"({"parts": [{"name": "A", "colour": "#FFFFFF"}]})", "parts[0].colour: unknown field"},
        {R"({"parts": [{"name": "A", "parent": "B"}]})", "parts[0].parent: no part \"B\" before this one"},
        {R"({"parts": [{"name": "A"}, {"name": "A"}]})", "parts[1].name: \"A\" is used twice"},
        {R"({"parts": [{"name": "A", "position": [0, "1", 0]}]})", "parts[0].position[1]: expected a number"},
        {R"({"parts": [{"name": "A", "position": [0, 1]}]})", "parts[0].position: expected 3 numbers"},
        {R"({"parts": [{"name": "A", "scale": 0}]})", "parts[0].scale: a scale of 0"},
        {R"({"parts": [{"name": "A", "position": [0, 1e300, 0]}]})", "parts[0].position[1]: number out of range"},
        {R"({"parts": [{"name": "A", "shapes": [{"kind": "Torus"}]}]})", "parts[0].shapes[0].kind: unknown primitive"},
        {R"({"parts": [{"name": "A", "shapes": [{"kind": "Box", "color": "skin"}]}]})", "shapes[0].color: no colour named \"skin\""},
        {R"({"parts": [{"name": "A", "shapes": [{"kind": "Box", "color": "#12345"}]}]})", "shapes[0].color: expected a colour"},
        {R"({"parts": [{"name": "A", "shapes": [{"kind": "Box", "size": [1, -1, 1]}]}]})", "shapes[0].size: sizes are not negative"},
        {R"({"layer": "Nowhere", "parts": [{"name": "A"}]})", "layer: unknown layer \"Nowhere\""},
        {R"({"colors": {"a": "#FFFFFF"}, "variants": {"V": {"b": "#000000"}}, "parts": [{"name": "A"}]})", "variants.V.b: no colour"},
        {R"({"parts": [{"name": "A"}], "sockets": [{"name": "A"}]})", "sockets[0].name: \"A\" is used twice"},
        {R"({"parts": [{"name": "A"}], "sockets": [{"name": "S", "parent": "Z"}]})", "sockets[0].parent: no part \"Z\""},
        {R"({"animator": "../x", "parts": [{"name": "A"}]})", "animator: not a resource path"},
        {R"({"collider": 0, "parts": [{"name": "A"}]})", "collider: expected true or false"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.text);
        EXPECT_NE(error.find(c.expected), std::string::npos) << "text: " << c.text << "\nerror: " << error;
        // rfind with start 0 can match only at the very beginning, so this demands that the
        // message opens with the recipe's path.
        EXPECT_EQ(error.rfind("Test/Bad", 0), 0u) << error;
    }
}

TEST_F(ModelRecipeTest, CheckAndLoadReportMissingAndBrokenRecipes) {
    EXPECT_NE(ModelRecipe::Check("Test/Missing").find("Test/Missing: no model recipe"), std::string::npos);
    {
        // The capture has its own scope, so an error logged by this load cannot satisfy the later
        // check on the broken recipe.
        engine::LogCapture log;
        EXPECT_EQ(Resources::Load<ModelRecipe>("Test/Missing"), nullptr);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Test/Missing"));
    }
    Resources::RegisterText("models/Test/Broken", R"({"parts": [{"name": "A", "shapes": [{"kind": "Blob"}]}]})");
    EXPECT_NE(ModelRecipe::Check("Test/Broken").find("Test/Broken: parts[0].shapes[0].kind"), std::string::npos);
    {
        engine::LogCapture log;
        EXPECT_EQ(Resources::Load<ModelRecipe>("Test/Broken"), nullptr);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "parts[0].shapes[0].kind"));
    }
    // A recipe naming a controller that is missing, or one that moves a bone the model lacks.
    Resources::RegisterText("models/Test/Animated", R"({"animator": "Anim/Wave", "parts": [{"name": "Arm"}]})");
    // The same recipe is checked three times while only its controller changes: absent, then
    // moving a bone the model lacks, then fitting. Registering "models/Anim/Wave" again has to
    // replace the earlier text for the next check to see it.
    EXPECT_NE(ModelRecipe::Check("Test/Animated").find("no controller \"Anim/Wave\""), std::string::npos);
    Resources::RegisterText("models/Anim/Wave", R"({"defaultState": "Wave", "states": [{"name": "Wave", "clip": "Wave"}],
        "clips": {"Wave": {"length": 1, "loop": true, "tracks": [{"bone": "Leg", "rotation": [[0, 0, 0, 0]]}]}}})");
    EXPECT_NE(ModelRecipe::Check("Test/Animated").find("moves bone \"Leg\""), std::string::npos);
    Resources::RegisterText("models/Anim/Wave", R"({"defaultState": "Wave", "states": [{"name": "Wave", "clip": "Wave"}],
        "clips": {"Wave": {"length": 1, "loop": true, "tracks": [{"bone": "Arm", "rotation": [[0, 0, 0, 0], [1, 0, 0, 90]]}]}}})");
    EXPECT_EQ(ModelRecipe::Check("Test/Animated"), "");
    // Built, it carries a running animator.
    ModelRecipe* recipe = Resources::Load<ModelRecipe>("Test/Animated");
    ASSERT_NE(recipe, nullptr);
    auto* animator = recipe->Instantiate(scene(), nullptr).GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    // No frame has run since Instantiate, so the animator must already have entered the
    // controller's default state.
    EXPECT_EQ(animator->currentState(), "Wave");
}

// A scene made of props: a part may hold another recipe, built under it in the holder's layer.
TEST_F(ModelRecipeTest, PartsHoldOtherRecipesWithTheirVariantsInTheHoldersLayer) {
    // The tree asks for layer Monster while the grove below uses BG, so the layer checks can tell
    // whose setting wins.
    Resources::RegisterText("models/Props/Tree", R"({"layer": "Monster", "colors": {"leaf": "#00FF00"},
        "variants": {"Autumn": {"leaf": "#FF8000"}},
        "parts": [{"name": "Trunk", "shapes": [{"kind": "Cylinder", "size": [0.2, 1, 0.2], "offset": [0, 0.5, 0]}]},
                  {"name": "Crown", "parent": "Trunk", "position": [0, 1.5, 0],
                   "shapes": [{"kind": "Icosahedron", "color": "leaf", "size": [1, 1, 1], "emission": 0.25}]}],
        "sockets": [{"name": "Top", "parent": "Crown", "position": [0, 0.5, 0]}]})");
    Resources::RegisterText("models/Test/Grove", R"({"layer": "BG", "collider": false, "parts": [
        {"name": "Ground", "shapes": [{"kind": "Plane", "size": [10, 0, 10]}]},
        {"name": "Tree1", "model": "Props/Tree", "position": [3, 0, 0]},
        {"name": "Tree2", "model": "Props/Tree", "variant": "Autumn", "position": [-3, 0, 2], "scale": 2}]})");
    ModelRecipe* grove = Resources::Load<ModelRecipe>("Test/Grove");
    ASSERT_NE(grove, nullptr);
    engine::GameObject& root = grove->Instantiate(scene(), nullptr);
    const int bg = engine::LayerMask::NameToLayer("BG");
    engine::Transform* tree2 = ModelRecipe::FindPart(root.transform(), "Tree2");
    ASSERT_NE(tree2, nullptr);
    // Both trees contain a "Top", so the search starts at Tree2 rather than at the root.
    engine::Transform* top = ModelRecipe::FindPart(*tree2, "Top");
    ASSERT_NE(top, nullptr);
    // The holding part's scale applies to the whole held recipe: the crown at 1.5 plus the
    // socket's 0.5, doubled, is 4.
    EXPECT_NEAR(top->position().y, (1.5f + 0.5f) * 2.0f, 1e-4f);
    EXPECT_EQ(top->gameObject().layer(), bg);
    auto renderers = root.GetComponentsInChildren<engine::MeshRenderer>();
    // One ground plane, then trunk and crown for each tree: 1 and 2 belong to Tree1, 3 and 4 to
    // Tree2.
    ASSERT_EQ(renderers.size(), 5u);
    for (auto* r : renderers) EXPECT_EQ(r->gameObject().layer(), bg);
    EXPECT_EQ(renderers[2]->primitive, engine::PrimitiveKind::Icosahedron);
    EXPECT_FLOAT_EQ(renderers[2]->emission, 0.25f);
    EXPECT_EQ(renderers[2]->color, glm::vec4(0, 1, 0, 1));
    // Tree2's crown wears the Autumn leaf, "#FF8000", while Tree1's at index 2 stays green: a
    // variant belongs to the one part that names it.
    EXPECT_EQ(renderers[4]->color, glm::vec4(1, 128.0f / 255.0f, 0, 1));
    EXPECT_FLOAT_EQ(renderers[0]->emission, 0.0f);
    // One collider, the grove's, around everything: the scaled tree reaches 4 units up.
    EXPECT_EQ(root.GetComponentsInChildren<engine::BoxCollider>().size(), 1u);
    EXPECT_NEAR(grove->bounds().max().y, 4.0f, 1e-4f);
    // Here the ground decides: a plane 10 wide reaches -5, while Tree2's crown ends at -3 - 0.5 ×
    // 2 = -4.
    EXPECT_NEAR(grove->bounds().min().x, -5.0f, 1e-4f);
    EXPECT_NEAR(grove->bounds().max().z, 5.0f, 1e-4f);
    EXPECT_EQ(ModelRecipe::Check("Test/Grove"), "");
}

TEST_F(ModelRecipeTest, HeldRecipesMustLoadAndNeverHoldThemselves) {
    Resources::RegisterText("models/Props/Rock", R"({"variants": {}, "parts": [{"name": "R", "shapes": [{"kind": "Octahedron"}]}]})");
    // Loop1 and Loop2 hold each other, so following held models without remembering the path taken
    // would never end.
    Resources::RegisterText("models/Test/Loop1", R"({"parts": [{"name": "A", "model": "Test/Loop2"}]})");
    Resources::RegisterText("models/Test/Loop2", R"({"parts": [{"name": "B", "model": "Test/Loop1"}]})");
    Resources::RegisterText("models/Test/Self", R"({"parts": [{"name": "A", "model": "Test/Self"}]})");
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"Test/Self", "Test/Self: parts[0].model: \"Test/Self\" holds itself"},
        {"Test/Loop1", "Test/Loop1: parts[0].model: Test/Loop2: parts[0].model: \"Test/Loop1\" holds itself"},
    };
    // The whole message is compared, since each recipe on the way adds its own path and field:
    // Loop1's part leads to Loop2, whose part leads back to Loop1.
    for (const Case& c : cases) EXPECT_EQ(ModelRecipe::Check(c.path), c.expected);
    // In this table the path member carries JSON text, which goes to ErrorOf rather than Check.
    // Props/Rock must be registered by now, or the "Mossy" row would fail on the model and not on
    // the variant.
    const Case texts[] = {
        {R"({"parts": [{"name": "A", "model": "Props/Missing"}]})", "parts[0].model: Props/Missing: no model recipe"},
        {R"({"parts": [{"name": "A", "model": "../Rock"}]})", "parts[0].model: not a resource path"},
        {R"({"parts": [{"name": "A", "variant": "Mossy"}]})", "parts[0].variant: a variant needs a \"model\""},
        {R"({"parts": [{"name": "A", "model": "Props/Rock", "variant": "Mossy"}]})", "parts[0].variant: the model \"Props/Rock\" has no variant \"Mossy\""},
        {R"({"parts": [{"name": "A", "shapes": [{"kind": "Box", "emission": 2}]}]})", "shapes[0].emission: expected 0 to 1"},
    };
    for (const Case& c : texts) {
        const std::string error = ErrorOf(c.path);
        EXPECT_NE(error.find(c.expected), std::string::npos) << "text: " << c.path << "\nerror: " << error;
    }
    engine::LogCapture log;
    EXPECT_EQ(Resources::Load<ModelRecipe>("Test/Loop1"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "holds itself"));
}

}  // namespace
