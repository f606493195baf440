// model_sheet: renders every model recipe the game ships side by side into one picture, for looking
// at the battlefield's cast without playing: `model_sheet OUT.png [ASSETS_DIR]`.
// Each model stands on the ground facing the camera (recipes face +Z; the camera looks toward -Z),
// sixteen monsters, the hero, the weapons and the wings, in rows.
#include "scene/AssetsDir.h"
#include "tools/ToolArgs.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/runtime/Engine.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each inner list is one row of the picture, the first nearest the camera, and each name is a
// recipe path passed to Resources::Load. Keep the rows equally long: the centring and the printed
// total both take the length of the first row for all of them.
const std::vector<std::vector<std::string>> ROWS = {
    {"Monsters/Slime", "Monsters/Mushroom", "Monsters/Bat", "Monsters/Wolf", "Monsters/Goblin", "Monsters/Spider",
     "Monsters/Skeleton", "Monsters/Scorpion"},
    {"Monsters/Orc", "Monsters/Treant", "Monsters/Yeti", "Monsters/Golem", "Monsters/Minotaur", "Monsters/Demon",
     "Monsters/Lich", "Monsters/Dragon"},
    {"Characters/Hero", "Weapons/Sword01", "Weapons/Sword03", "Weapons/Sword05", "Weapons/Sword08",
     "Wings/FeatherWing", "Wings/DemonWing", "Wings/PhoenixWing"},
    {"Weapons/Spear01", "Weapons/Axe01", "Weapons/Staff01", "Weapons/Hammer01", "Weapons/Katana01", "Weapons/Staff02",
     "Weapons/Axe02", "Weapons/Sword06"},
};
// Distance between neighbours in a row, in world units; rows lie 1.4 times as far apart, 4.2.
constexpr float SPACING = 3.0f;

}  // namespace

int main(int argc, char** argv) {
    HandleToolArgs(argc, argv, "usage: model_sheet OUT.png [ASSETS_DIR]\n  draws every model recipe into one picture\n");
    if (argc < 2) {
        std::fprintf(stderr, "usage: model_sheet OUT.png [ASSETS_DIR]\n");
        return 2;
    }
    // The last argument 0 keeps a value already set in the environment, so a caller can still
    // choose another driver. Both must be set before the backend is created below.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Resources::SetRoot(argc > 2 ? argv[2] : BuiltInAssetsDir());

    engine::SdlOptions options;
    options.offscreen = true;
    options.audio = false;
    options.width = 1920;
    options.height = 1080;
    std::string error;
    auto backend = engine::SdlBackend::Create(options, error);
    if (!backend) {
        std::fprintf(stderr, "model_sheet: %s\n", error.c_str());
        return 1;
    }
    // The next lines move ownership of the backend into the engine, so this plain pointer is kept
    // for the screenshot and must not be used after the engine is gone.
    engine::SdlBackend* sdl = backend.get();
    engine::EngineOptions engineOptions = engine::EngineOptions::Headless();
    engineOptions.backend = std::move(backend);
    engine::Engine engine(std::move(engineOptions));

    int missing = 0;
    engine.LoadScene([&](engine::Scene& scene) {
        engine::GameObject& ground = scene.CreateGameObject("Ground");
        auto& plane = ground.AddComponent<engine::MeshRenderer>();
        plane.primitive = engine::PrimitiveKind::Plane;
        plane.size = {60.0f, 0.0f, 30.0f};
        plane.color = {0.55f, 0.62f, 0.45f, 1.0f};

        // Eight models leave seven gaps, 7 * 3 = 21 units, so a row runs from x = 10.5 to -10.5,
        // centred on the camera.
        const float width = (ROWS[0].size() - 1) * SPACING;
        for (size_t r = 0; r < ROWS.size(); ++r) {
            for (size_t c = 0; c < ROWS[r].size(); ++c) {
                const engine::ModelRecipe* recipe = engine::Resources::Load<engine::ModelRecipe>(ROWS[r][c]);
                // A recipe that fails to load leaves its place empty; the others keep their
                // positions and the count decides the exit code.
                if (!recipe) {
                    ++missing;
                    continue;
                }
                engine::GameObject& model = recipe->Instantiate(scene, nullptr);
                // Seen from +Z looking back, +X is on the left: the first of a row stands at +X.
                model.transform().SetPosition({width / 2 - c * SPACING, 0.0f, -static_cast<float>(r) * SPACING * 1.4f});
            }
        }
        engine::GameObject& eye = scene.CreateGameObject("Camera");
        eye.AddComponent<engine::Camera>().fieldOfView = 38.0f;
        // Raised and tilted down so that the back rows, as far as z = -12.6, show above the front
        // one.
        eye.transform().SetPosition({0.0f, 9.0f, 17.0f});
        eye.transform().LookAt({0.0f, 0.6f, -3.5f});
    });
    // The screenshot needs drawn frames, so these run first.
    engine.RunFrames(2);
    if (!sdl->SaveScreenshot(argv[1])) {
        std::fprintf(stderr, "model_sheet: could not write %s\n", argv[1]);
        return 1;
    }
    fmt::print("{}: {} models, {} missing\n", argv[1], ROWS.size() * ROWS[0].size() - missing, missing);
    // The picture is written even when models are missing, but the exit code still reports
    // failure.
    return missing == 0 ? 0 : 1;
}
