/*
 * Builds each battlefield as an inactive root from one table row: a model, drifting particles, and
 * a BackgroundLook holding the row's sky and fog. The fever root is put together the same way from
 * values written out in its own function, with turning parts added. A root is switched off before
 * anything is hung on it, so its components find their final values when the root is first shown.
 * A model that fails to load is logged and the rest of the root is still built.
 */
#include "scene/Backgrounds.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/time/Time.h"
#include "scene/BackgroundLook.h"

#include <algorithm>
#include <glm/trigonometric.hpp>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Splits 0xRRGGBB into channels from 0 to 1, with alpha given apart: 0x4FA8EC has the bytes 79,
// 168 and 236 and becomes about (0.31, 0.66, 0.93, 1).
constexpr glm::vec4 Hex(std::uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

// Ambient particles of a background: motes, fireflies, snow, embers. Placed in the background's
// space; a Cone emitter opens along the object's +Z, so a turn of (90, 0, 0) points it down and
// (-90, 0, 0) up, with the cone's disc (of `radius`) lying flat.
struct Drift {
    // Borrowed, not owned: the text has to live until MakeDrift has returned.
    const char* name;
    glm::vec3 position;
    glm::vec3 rotation;          // Euler degrees
    int maxParticles;
    float rate;                  // per second
    engine::MinMax lifetime, speed, size;
    glm::vec4 color, colorMax;
    float gravity = 0.0f;
    engine::EmitterShape shape = engine::EmitterShape::Cone;
    float radius = 10.0f;
    float angle = 20.0f;
    float sizeAtDeath = 1.0f;
    std::vector<engine::ColorKey> colors = {};  // over the life; empty: fade in and out
};

// Makes one looping emitter as a child of `parent` from the description. Position and rotation are
// local to the parent, and the layer is set here because the child is made after the root got its
// own.
engine::ParticleEffect& MakeDrift(engine::GameObject& parent, int layer, const Drift& d) {
    engine::GameObject& go = parent.scene().CreateGameObject(d.name, &parent.transform());
    go.SetLayer(layer);
    go.transform().SetLocalPosition(d.position);
    go.transform().SetLocalEulerAngles(d.rotation);
    engine::ParticleEffect& effect = go.AddComponent<engine::ParticleEffect>();
    engine::ParticleEmitter& e = effect.emitter;
    // The cap has to cover rate times lifetime, or the flow thins out: Pollen at 8 a second,
    // living up to 9 seconds, needs 72 of its 80.
    e.maxParticles = d.maxParticles;
    e.duration = 5.0f;
    e.looping = true;
    e.rateOverTime = d.rate;
    e.startLifetime = d.lifetime;
    e.startSpeed = d.speed;
    e.startSize = d.size;
    e.startColor = d.color;
    e.startColorMax = d.colorMax;
    e.gravityModifier = d.gravity;
    e.shape = d.shape;
    e.radius = d.radius;
    e.angle = d.angle;
    e.sizeOverLifetimeEnd = d.sizeAtDeath;
    // Fade in and out, so nothing pops.
    e.colorOverLifetime = d.colors;
    // The default keys start at zero alpha, reach full at 20% of the life, hold to 75% and end at
    // zero. A mote living 6 seconds is thus at full strength from 1.2 to 4.5 seconds.
    if (e.colorOverLifetime.empty())
        e.colorOverLifetime = {{0.0f, glm::vec4(1, 1, 1, 0)}, {0.2f, glm::vec4(1)}, {0.75f, glm::vec4(1)}, {1.0f, glm::vec4(1, 1, 1, 0)}};
    e.simulationSpace = engine::SimulationSpace::World;
    e.playOnAwake = true;
    return effect;
}

// Ambient particles start as if they had been drifting for a while when the background is shown.
class PrewarmDrifts : public engine::Behaviour {
protected:
    void Start() override {
        // Sixty steps of 0.1 add up to 6 seconds for each emitter, by which time Pollen at 8 a
        // second has emitted about 48. The effects are looked up in Start, so they must be under
        // the root by then.
        for (engine::ParticleEffect* effect : gameObject().GetComponentsInChildren<engine::ParticleEffect>())
            for (int step = 0; step < 60; ++step) effect->Simulate(0.1f);
    }
};

// Turns its object about the vertical axis.
class Spin : public engine::Behaviour {
public:
    Spin() { ServesPresentationOnly(); }  // decor

    float degreesPerSecond = 30.0f;

protected:
    void Update() override {
        // Scaled by the frame time, so the turn doesn't depend on the frame rate: 24 degrees a
        // second goes round in 15 seconds, and a negative speed turns the other way.
        angle_ += degreesPerSecond * engine::Time::deltaTime();
        // Replaces the whole local rotation, so a tilt or starting yaw set on the part is lost.
        transform().SetLocalEulerAngles({0.0f, angle_, 0.0f});
    }

private:
    float angle_ = 0.0f;
};

// One row of the table below. Its place in the table becomes the index of the built root.
struct Environment {
    const char* name;   // the root's name and the model's: "Backgrounds/<name>"
    // The load path is made from this and not from `name`, which lets two rows share a model:
    // Field loads "Backgrounds/Meadow".
    const char* model;
    glm::vec4 skyTop, skyHorizon, skyGround;
    glm::vec4 fogColor;
    float fogStart, fogEnd;
    std::vector<Drift> drifts;
};

// The table is built on the first call and kept for the rest of the run, so references to its rows
// stay valid. The row order is a contract with the stage flow, so a new row must not shift the
// existing ones.
const std::vector<Environment>& Environments() {
    using engine::EmitterShape;
    // Rotation and speed decide where particles travel. Sand starts at x = -14 and is turned 90
    // degrees about Y, so its cone opens along +X; at 3 to 5 units a second for 4 to 6 seconds, a
    // grain crosses 12 to 30 units. Snow starts 9 units up with its cone turned down.
    static const std::vector<Environment> list = {
        {"Field", "Meadow", Hex(0x4FA8EC), Hex(0xD4F0FF), Hex(0x9AD0A0), Hex(0xD4F0FF), 30, 120,
         {{"Pollen", {0, 0.2f, 12}, {-90, 0, 0}, 80, 8, {6, 9}, {0.15f, 0.4f}, {0.06f, 0.12f}, Hex(0xFFF6C0, 0.9f), Hex(0xFFFFFF, 0.8f)}}},
        {"Meadow", "Meadow", Hex(0x4FA8EC), Hex(0xD4F0FF), Hex(0x9AD0A0), Hex(0xD4F0FF), 30, 120,
         {{"Pollen", {0, 0.2f, 12}, {-90, 0, 0}, 80, 8, {6, 9}, {0.15f, 0.4f}, {0.06f, 0.12f}, Hex(0xFFF6C0, 0.9f), Hex(0xFFFFFF, 0.8f)}}},
        {"NightForest", "NightForest", Hex(0x070C24), Hex(0x2C3A66), Hex(0x101A24), Hex(0x1A2440), 14, 70,
         {{"Fireflies", {0, 0.3f, 11}, {-90, 0, 0}, 90, 9, {6, 10}, {0.1f, 0.35f}, {0.06f, 0.12f}, Hex(0xE8FF8A), Hex(0xB8FFD0), 0.0f,
           engine::EmitterShape::Cone, 8.0f}}},
        {"Cave", "Cave", Hex(0x0E0A16), Hex(0x2A2036), Hex(0x140E18), Hex(0x241C30), 10, 55,
         {{"Motes", {0, 0.2f, 11}, {-90, 0, 0}, 70, 7, {7, 10}, {0.1f, 0.3f}, {0.05f, 0.1f}, Hex(0x7AF0E0, 0.9f), Hex(0xC8FFF8, 0.7f)}}},
        {"Desert", "Desert", Hex(0x3E94DC), Hex(0xFFE2A8), Hex(0xE8B070), Hex(0xFFE2A8), 28, 120,
         {{"Sand", {-14, 2.5f, 10}, {0, 90, 0}, 90, 14, {4, 6}, {3.0f, 5.0f}, {0.08f, 0.2f}, Hex(0xF4D49A, 0.7f), Hex(0xFFE8C0, 0.5f), 0.0f,
           EmitterShape::Cone, 6.0f, 6.0f, 1.6f}}},
        {"Swamp", "Swamp", Hex(0x4A5A48), Hex(0xA8B48E), Hex(0x48583A), Hex(0x96A27E), 10, 60,
         {{"Wisps", {0, 0.1f, 11}, {-90, 0, 0}, 60, 6, {5, 8}, {0.2f, 0.5f}, {0.08f, 0.18f}, Hex(0xC8FF8A, 0.9f), Hex(0x8AE8A0, 0.7f)}}},
        {"Snowfield", "Snowfield", Hex(0x6AA6DC), Hex(0xEAF4FF), Hex(0xC8D8EA), Hex(0xE4EEFA), 22, 100,
         {{"Snow", {0, 9, 12}, {90, 0, 0}, 260, 40, {5, 7}, {1.0f, 1.6f}, {0.06f, 0.12f}, Hex(0xFFFFFF, 0.95f), Hex(0xE8F2FF, 0.85f), 0.0f,
           EmitterShape::Cone, 12.0f, 8.0f}}},
        {"Volcano", "Volcano", Hex(0x240808), Hex(0xB0421A), Hex(0x3A120E), Hex(0x7A2A14), 14, 80,
         {{"Embers", {0, 0.2f, 11}, {-90, 0, 0}, 120, 16, {3, 5}, {0.6f, 1.4f}, {0.05f, 0.12f}, Hex(0xFFB040), Hex(0xFF6A20), -0.02f,
           EmitterShape::Cone, 9.0f, 12.0f, 0.3f}}},
        {"SkyCastle", "SkyCastle", Hex(0x3A2A78), Hex(0xF4B4C4), Hex(0xE8D0E8), Hex(0xF0C0D0), 26, 110,
         {{"Sparkles", {0, 0.3f, 11}, {-90, 0, 0}, 80, 8, {5, 8}, {0.1f, 0.3f}, {0.05f, 0.12f}, Hex(0xFFF0C0), Hex(0xFFFFFF)}}},
    };
    return list;
}

// Always returns a root, even when the model is missing: leaving one out would move every later
// environment to a wrong index.
engine::GameObject& BuildEnvironment(engine::Scene& scene, const Environment& env, int layer) {
    engine::GameObject& root = scene.CreateGameObject(env.name);
    root.SetActive(false);  // nothing of it runs until the stage flow turns it on
    root.SetLayer(layer);
    const std::string path = std::string("Backgrounds/") + env.model;
    if (const engine::ModelRecipe* recipe = engine::Resources::Load<engine::ModelRecipe>(path)) {
        // The model brings its own tree of objects, so the layer has to be set on all of them, not
        // only on the top one.
        recipe->Instantiate(scene, &root.transform()).SetLayerRecursively(layer);
    } else {
        engine::Log::Error("BuildBackgrounds: no model at \"{}\"; the background {} is empty", path, env.name);
    }
    for (const Drift& d : env.drifts) MakeDrift(root, layer, d);
    root.AddComponent<PrewarmDrifts>();
    // The root is still inactive here, so the look takes hold of the camera only after the fields
    // below are filled in.
    BackgroundLook& look = root.AddComponent<BackgroundLook>();
    look.skyTopColor = env.skyTop;
    look.skyHorizonColor = env.skyHorizon;
    look.skyGroundColor = env.skyGround;
    look.fog = true;
    look.fogColor = env.fogColor;
    look.fogStartDistance = env.fogStart;
    look.fogEndDistance = env.fogEnd;
    return root;
}

}  // namespace

// The result follows the table row by row: stage index 25 gives 25 / 10 + 1 = 3, the Cave.
std::vector<engine::GameObject*> BuildBackgrounds(engine::Scene& scene) {
    const int layer = engine::LayerMask::NameToLayer("BG");
    std::vector<engine::GameObject*> made;
    // This only reserves room. The length comes from the table, so BACKGROUND_COUNT and the number
    // of rows have to be changed together.
    made.reserve(BACKGROUND_COUNT);
    for (const Environment& env : Environments()) made.push_back(&BuildEnvironment(scene, env, layer));
    return made;
}

// Unlike the environments, this root gets no PrewarmDrifts, so its flames and sparks build up from
// nothing when it is switched on.
engine::GameObject& BuildFeverEffect(engine::Scene& scene) {
    const int layer = engine::LayerMask::NameToLayer("FEVER_EFFECT");
    engine::GameObject& root = scene.CreateGameObject("FeverEffect");
    root.SetActive(false);
    root.SetLayer(layer);
    if (const engine::ModelRecipe* recipe = engine::Resources::Load<engine::ModelRecipe>("Backgrounds/Fever")) {
        engine::GameObject& model = recipe->Instantiate(scene, &root.transform());
        model.SetLayerRecursively(layer);
        const struct {
            const char* part;
            float speed;
        } spinning[] = {{"RuneRing", 24.0f}, {"OuterRing", -14.0f}, {"Beams", 8.0f}, {"HaloRing", 20.0f}};
        // Parts are found by name in the model. One that isn't there is skipped without a log, so
        // renaming a part in the model quietly stops its turning.
        for (const auto& s : spinning)
            if (engine::Transform* t = engine::ModelRecipe::FindPart(model.transform(), s.part))
                t->gameObject().AddComponent<Spin>().degreesPerSecond = s.speed;
    } else {
        engine::Log::Error("BuildFeverEffect: no model at \"Backgrounds/Fever\"; the fever shows only its particles");
    }
    using engine::EmitterShape;
    // Flames licking up from the far half of the rune ring (a wall of fire behind and beside the
    // fighters, never between them and the camera), golden sparks shooting up, embers drifting.
    const std::vector<engine::ColorKey> fire = {{0.0f, Hex(0xFFFFF0, 0.0f)}, {0.12f, Hex(0xFFF4A0)}, {0.45f, Hex(0xFFA040, 0.9f)},
                                                {1.0f, Hex(0xE0301A, 0.0f)}};
    // Eleven emitters, 21 degrees apart from -105 to 105, stand on a circle of radius 3.5 around z
    // = 1.75, midway between the fighters. Flame 6 has angle 0 and stands at z = 5.25, behind the
    // monster; the end ones stand at about x = -3.4 and 3.4, z = 0.84, so none is on the camera's
    // side of the hero.
    for (int k = 0; k < 11; ++k) {
        const float a = glm::radians(-105.0f + 21.0f * static_cast<float>(k));
        // Kept in a local because the description below holds only a pointer into it.
        const std::string name = "Flames" + std::to_string(k + 1);
        MakeDrift(root, layer, {name.c_str(), {3.5f * std::sin(a), 0.05f, 1.75f + 3.5f * std::cos(a)}, {-90, 0, 0}, 30, 34,
                                {0.45f, 0.8f}, {2.0f, 3.4f}, {0.14f, 0.3f}, Hex(0xFFFFFF), Hex(0xFFFFFF), -0.1f,
                                EmitterShape::Cone, 0.4f, 8.0f, 0.3f, fire});
    }
    // The positive gravity slows the fast sparks as they climb, while the flames and embers have a
    // slightly negative one that keeps them rising.
    MakeDrift(root, layer, {"Sparks", {0, 0.1f, 1.75f}, {-90, 0, 0}, 160, 40, {0.8f, 1.6f}, {3.0f, 6.0f}, {0.05f, 0.11f},
                            Hex(0xFFF0A0), Hex(0xFFFFFF), 0.2f, EmitterShape::Cone, 5.5f, 12.0f, 0.5f});
    MakeDrift(root, layer, {"Embers", {0, 0.1f, 10}, {-90, 0, 0}, 120, 20, {3.0f, 5.0f}, {0.3f, 0.8f}, {0.07f, 0.15f},
                            Hex(0xFF5AC8, 0.8f), Hex(0xB070FF, 0.8f), -0.02f, EmitterShape::Cone, 9.0f, 10.0f});
    BackgroundLook& look = root.AddComponent<BackgroundLook>();
    // All three sky bands and the fog share one colour, so no horizon line shows behind the floor.
    look.skyTopColor = look.skyHorizonColor = look.skyGroundColor = FEVER_CLEAR_COLOR;
    look.fog = true;
    look.fogColor = FEVER_CLEAR_COLOR;
    look.fogStartDistance = 14.0f;
    look.fogEndDistance = 40.0f;
    return root;
}

// Reads the same table as the build, so a new row is covered without a change here.
std::vector<std::string> BackgroundModelPaths() {
    std::vector<std::string> paths;
    for (const Environment& env : Environments()) {
        std::string path = std::string("Backgrounds/") + env.model;
        // Field and Meadow share a model and must give one path: the nine rows yield eight, and
        // the fever makes nine.
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
    }
    paths.emplace_back("Backgrounds/Fever");
    return paths;
}
