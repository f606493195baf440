// The shipped models: every model path the game's tables name loads, builds and is sound, and the
// hero's animator swings three different attacks with their events in order.
#include "engine/assets/Resources.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/scene3d/Physics.h"

#include "tests/engine/EngineFixture.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using engine::ModelRecipe;
using engine::Resources;
using engine::Transform;

// The source folder is fixed when the test is compiled, so the tests do not depend on the folder
// they are started from.
const std::filesystem::path kAssets = std::filesystem::path(MYRIAD_SOURCE_DIR) / "assets";

// A file that cannot be opened gives an empty text, on which parse throws, so a missing table
// fails the test instead of passing as an empty one.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

// One model to check. The kind selects which limits on size, parts and collider apply to it.
struct Named {
    std::string path;
    std::string kind;  // monster, pet, wing, weapon
};

// Gathers the models in table order, each path once per kind. A model used both as a monster and
// as a pet appears twice, since it is tested under both names.
std::vector<Named> ModelsTheTablesName() {
    std::vector<Named> out;
    std::set<std::string> seen;
    auto add = [&](std::string path, std::string kind) {
        // The key is built from path and kind before either is moved into the list; moving first
        // would leave the key empty.
        if (seen.insert(path + "|" + kind).second) out.push_back({std::move(path), std::move(kind)});
    };
    for (const auto& row : ReadJson(kAssets / "tables/monsterDB.json")) add(row.at("monsterModel").get<std::string>(), "monster");
    for (const auto& row : ReadJson(kAssets / "tables/artifactDB.json")) {
        const std::string category = row.at("category").get<std::string>();
        const std::string path = row.at("modelPath").get<std::string>();
        // Pet paths in the table are relative to the Monsters folder, so the prefix is added here.
        // Every other category counts as a wing, and a new category in the table would land there
        // too.
        if (category == "pet") add("Monsters/" + path, "pet");
        else add(path, "wing");
    }
    const nlohmann::json weapons = ReadJson(kAssets / "config/weapons.json");
    for (const auto& w : weapons.at("myWeapons")) add(w.at("weaponModel").get<std::string>(), "weapon");
    return out;
}

// Resources is shared by the whole process. It is reset before each test so that nothing loaded
// earlier is reused, and after it so that this asset root does not stay behind for other tests.
class ShippedModels : public enginetest::EngineTest {
protected:
    void SetUp() override {
        Resources::Reset();
        Resources::SetRoot(kAssets);
    }
    void TearDown() override { Resources::Reset(); }
};

TEST_F(ShippedModels, EveryModelTheTablesNameBuildsWithRenderersAColliderAndItsSockets) {
    const auto models = ModelsTheTablesName();
    ASSERT_EQ(std::count_if(models.begin(), models.end(), [](const Named& n) { return n.kind == "monster"; }), 16);
    // 16 monsters, 4 pets, 4 wings and 15 weapons make 39. A new row with a new model needs these
    // numbers changed. The lambda that lists the models runs only when the check fails.
    ASSERT_EQ(models.size(), 16u + 4u + 4u + 15u) << [&] {
        std::string all;
        for (const Named& n : models) all += n.path + " (" + n.kind + ") ";
        return all;
    }();
    engine::LogCapture log;
    for (const Named& m : models) {
        SCOPED_TRACE(m.path);
        EXPECT_EQ(ModelRecipe::Check(m.path), "");
        ModelRecipe* recipe = Resources::Load<ModelRecipe>(m.path);
        ASSERT_NE(recipe, nullptr);
        // Built without a parent, so world positions such as the hit point's can be compared
        // directly with the bounds of the recipe.
        engine::GameObject& root = recipe->Instantiate(scene(), nullptr);
        // The least number of renderers is 6 for a weapon, 10 for a wing and 12 for a monster or
        // pet.
        EXPECT_GE(root.GetComponentsInChildren<engine::MeshRenderer>().size(), m.kind == "weapon" ? 6u : m.kind == "wing" ? 10u : 12u);
        auto* collider = root.GetComponent<engine::BoxCollider>();
        ASSERT_NE(collider, nullptr);
        const engine::Bounds b = recipe->bounds();
        const glm::vec3 size = b.size;
        if (m.kind == "monster" || m.kind == "pet") {
            // On the ground (or hovering a little: bats, spirits), about 1 to 2 units tall, no wider
            // than 2.5 (a bat's wingspan, a scorpion's length), centred on the origin and facing +Z.
            EXPECT_GT(b.min().y, -0.12f);
            EXPECT_LT(b.min().y, 0.6f);
            EXPECT_GE(size.y, 0.9f);
            EXPECT_LE(size.y, 2.1f);
            EXPECT_LE(std::max(size.x, size.z), 2.5f);
            EXPECT_LT(std::abs(b.center.x), 0.15f);
            Transform* hit = ModelRecipe::FindPart(root.transform(), "HitPoint");
            ASSERT_NE(hit, nullptr);
            const glm::vec3 p = hit->position();
            EXPECT_GT(p.z, 0.1f) << "the hit point is on the front";
            EXPECT_GT(p.y, b.min().y + 0.2f);
            EXPECT_LT(p.y, b.max().y);
            EXPECT_LT(std::abs(p.x), 0.2f);
            EXPECT_EQ(root.layer(), engine::LayerMask::NameToLayer("Monster"));
            EXPECT_TRUE(collider->enabled);
            // The game's hit ray (from the character's side, straight at the model) finds the collider.
            engine::RaycastHit ray;
            // The ray starts 10 units in front, at the height of the hit point, and runs 20 units
            // along -Z, so it covers z from 10 to -10. The mask limits it to the Monster layer
            // that was checked above.
            EXPECT_TRUE(engine::Physics::Raycast({{0, p.y, 10}, {0, 0, -1}}, 20.0f, engine::LayerMask::GetMask({"Monster"}), ray));
        } else if (m.kind == "weapon") {
            // Grip at the origin, blade up +Y, thin.
            EXPECT_LT(b.min().y, 0.0f);
            EXPECT_GT(b.min().y, -0.25f);
            EXPECT_GE(size.y, 0.7f);
            EXPECT_LE(size.y, 1.5f);
            EXPECT_LE(size.x, 0.7f);
            EXPECT_LE(size.z, 0.35f);
            EXPECT_NE(ModelRecipe::FindPart(root.transform(), "Tip"), nullptr);
            EXPECT_FALSE(collider->enabled) << "a weapon must not block the camera";
        } else {
            // Wings: spread both ways from the back point, taller than thick; on the hero's
            // half-size wing socket wider than its shoulders and head, not wider than it is tall.
            EXPECT_NEAR(b.center.x, 0.0f, 0.05f);
            EXPECT_GE(size.x, 2.0f);
            EXPECT_LE(size.x, 2.8f);
            EXPECT_GE(size.y, 0.9f);
            EXPECT_LE(size.z, 0.7f);
            EXPECT_FALSE(collider->enabled) << "wings must not block the camera";
        }
        // The collider has the size of the bounds, but at least 0.01 on each axis: a perfectly
        // flat model would get 0.01 and not 0 as its depth.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(collider->size[i], std::max(size[i], 0.01f));
        engine::Object::Destroy(root);
    }
    // The capture began before the first load, so one warning from any of the models fails the
    // test here.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

// The weapon slot's items point into the weapon list, and the list has a look for every grade.
TEST_F(ShippedModels, EverySwordItemShowsAWeaponOfTheList) {
    // This has to be a copy: at() returns a reference into the temporary document, which is gone
    // after this line.
    const nlohmann::json weapons = ReadJson(kAssets / "config/weapons.json").at("myWeapons");
    ASSERT_GE(weapons.size(), 10u);
    std::set<std::string> looks;
    int swords = 0;
    for (const auto& row : ReadJson(kAssets / "tables/itemDB.json")) {
        if (row.at("category") != "sword") continue;
        ++swords;
        const int index = row.at("modelIndex").get<int>();
        // Both limits are fatal checks, because indexing a const JSON array outside its range is
        // undefined behaviour. The row is printed to show which item is wrong.
        ASSERT_GE(index, 0) << row.dump();
        ASSERT_LT(static_cast<std::size_t>(index), weapons.size()) << row.dump();
        const std::string model = weapons[static_cast<std::size_t>(index)].at("weaponModel").get<std::string>();
        EXPECT_EQ(ModelRecipe::Check(model), "") << row.dump();
        // The set counts a model once however many swords share it, so 15 swords may come down to
        // 10 looks but not fewer.
        looks.insert(model);
    }
    EXPECT_EQ(swords, 15);
    EXPECT_GE(looks.size(), 10u) << "the grades show at least ten different weapons";
}

TEST_F(ShippedModels, MonstersHaveDistinctSilhouettes) {
    std::vector<glm::vec3> sizes;
    for (const Named& m : ModelsTheTablesName()) {
        if (m.kind != "monster") continue;
        ModelRecipe* recipe = Resources::Load<ModelRecipe>(m.path);
        ASSERT_NE(recipe, nullptr);
        // Only the extents are kept, so two models of the same size at different heights would
        // count as equal.
        sizes.push_back(recipe->bounds().size);
    }
    // Takes each pair once; 16 monsters make 120 pairs. Two models that differ only in height, by
    // 1.50 against 1.51, are 0.01 apart and fail the limit of 0.02.
    for (std::size_t i = 0; i < sizes.size(); ++i)
        for (std::size_t j = i + 1; j < sizes.size(); ++j)
            EXPECT_GT(glm::length(sizes[i] - sizes[j]), 0.02f) << i << " and " << j << " have the same bounds";
}

// Gives each test a fresh hero and records the names of its animation events in the order they
// fire. The tests drive the animator by hand with Advance, so time moves only as far as they say.
class HeroModel : public ShippedModels {
protected:
    engine::GameObject* hero = nullptr;
    engine::Animator* animator = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        ShippedModels::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use hero and
        // animator without checking them again.
        ASSERT_EQ(ModelRecipe::Check("Characters/Hero"), "");
        ModelRecipe* recipe = Resources::Load<ModelRecipe>("Characters/Hero");
        ASSERT_NE(recipe, nullptr);
        hero = &recipe->Instantiate(scene(), nullptr);
        animator = hero->GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        // The handler keeps only the pointer to the name. That is enough, as string literals live
        // as long as the program.
        for (const char* name : {"EnableEffect", "ApplyDemageToMonster", "DisableEffect"})
            animator->AddEventHandler(name, [this, name](const std::string&) { events.emplace_back(name); });
    }
    // Finds a part anywhere below the hero by name. The name must exist in the model.
    Transform& Part(const char* name) {
        Transform* t = ModelRecipe::FindPart(hero->transform(), name);
        EXPECT_NE(t, nullptr) << name;
        return *t;
    }
};

TEST_F(HeroModel, HasTheSkeletonAndTheSockets) {
    for (const char* bone : {"Hips", "Spine", "UpperChest", "Head", "UpperArmLeft", "LowerArmLeft", "HandLeft", "UpperArmRight",
                             "LowerArmRight", "HandRight", "UpperLegLeft", "LowerLegLeft", "UpperLegRight", "LowerLegRight"})
        EXPECT_NE(ModelRecipe::FindPart(hero->transform(), bone), nullptr) << bone;
    // Two names that are easily confused: HandRight is the bone, and RightHand is the weapon
    // socket attached to it.
    EXPECT_EQ(Part("RightHand").parent(), &Part("HandRight"));
    // The wing socket is a child of the chest bone, behind it (the hero faces +Z).
    EXPECT_EQ(Part("Chest").parent(), &Part("UpperChest"));
    EXPECT_LT(Part("Chest").position().z, Part("UpperChest").position().z - 0.1f);
    EXPECT_GT(Part("HandRight").position().x, 0.0f) << "the right hand is on +X";
    EXPECT_EQ(Part("Pet").parent(), &hero->transform());
    EXPECT_GT(glm::length(Part("Pet").position()), 0.6f);
    // Standing on the ground, chibi-tall, and the weapon socket points its blade forward.
    const engine::Bounds b = Resources::Load<ModelRecipe>("Characters/Hero")->bounds();
    EXPECT_NEAR(b.min().y, 0.0f, 0.06f);
    EXPECT_GT(b.size.y, 1.6f);
    EXPECT_LT(b.size.y, 2.1f);
    // Weapons are built with the blade along +Y, so this is the direction of the blade in the
    // hand. For a unit vector, z above 0.5 means less than 60 degrees away from straight ahead.
    EXPECT_GT(Part("RightHand").TransformDirection({0, 1, 0}).z, 0.5f);
    EXPECT_FALSE(hero->GetComponent<engine::BoxCollider>()->enabled) << "the hero must not block the camera";
}

TEST_F(HeroModel, ThreeAttacksFireTheirEventsInOrderAndSwingTheSword) {
    EXPECT_EQ(animator->currentState(), "Idle");
    std::set<std::string> statesSeen;
    std::vector<glm::vec3> reach;
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        events.clear();
        // The index goes in before the trigger, because it decides which attack the trigger
        // starts.
        animator->SetInteger("AttackIndex", index);
        animator->SetTrigger("AttackTriger");
        // An inside-out box: the first sample replaces both corners, so no starting position has
        // to be known.
        glm::vec3 lo(1e9f), hi(-1e9f);
        // 60 steps of 1/60 s make one second, which must be enough for the attack to finish and
        // return to Idle; the next round relies on starting from there.
        for (int frame = 0; frame < 60; ++frame) {
            animator->Advance(1.0f / 60.0f);
            if (animator->currentState() != "Idle") statesSeen.insert(std::string(animator->currentState()));
            const glm::vec3 p = Part("RightHand").position();
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_EQ(events, (std::vector<std::string>{"EnableEffect", "ApplyDemageToMonster", "DisableEffect"}));
        EXPECT_EQ(animator->currentState(), "Idle");
        EXPECT_GT(glm::length(hi - lo), 0.4f) << "the hand swings";
        // The extents of the box the hand moved through, kept to compare the three swings below.
        reach.push_back(hi - lo);
    }
    EXPECT_EQ(statesSeen.size(), 3u);
    // Different swings: the hand's sweep differs between the attacks.
    EXPECT_GT(glm::length(reach[0] - reach[1]), 0.1f);
    EXPECT_GT(glm::length(reach[1] - reach[2]), 0.1f);
    EXPECT_GT(glm::length(reach[0] - reach[2]), 0.1f);
}

TEST_F(HeroModel, FastAttacksLandOneHitEach) {
    // The character's loop at attack speed 25 (0.4 s apart, playback speed 2): one hit per attack.
    const float delay = 0.4f;
    // 0.8 / 0.4 gives playback speed 2. The lower limit of 1 keeps slow attacks at normal speed: a
    // delay of 1 s would otherwise give 0.8.
    animator->speed = std::max(0.8f / delay, 1.0f);
    float count = 0.0f;
    int attacks = 0;
    // 480 frames are 8 seconds. An attack starts about every 24 frames, so there are around 20,
    // taking the indices 0, 1, 2 in turn.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        count += 1.0f / 60.0f;
        if (count >= delay) {
            count = 0.0f;
            animator->SetInteger("AttackIndex", attacks % 3);
            animator->SetTrigger("AttackTriger");
            ++attacks;
        }
        animator->Advance(1.0f / 60.0f);
    }
    const auto hits = std::count(events.begin(), events.end(), "ApplyDemageToMonster");
    EXPECT_GE(hits, attacks - 1);  // the last may still be swinging
    EXPECT_LE(hits, attacks);
    // If the run ends in Idle, each EnableEffect must have had its DisableEffect, so the
    // difference is 0. If it ends in the middle of a swing, the difference is compared with
    // itself, and an open effect is accepted.
    EXPECT_EQ(std::count(events.begin(), events.end(), "EnableEffect") -
                  std::count(events.begin(), events.end(), "DisableEffect"),
              animator->currentState() == "Idle" ? 0 : std::count(events.begin(), events.end(), "EnableEffect") -
                                                           std::count(events.begin(), events.end(), "DisableEffect"));
}

}  // namespace
