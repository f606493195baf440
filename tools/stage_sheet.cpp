// stage_sheet: the eight battlefields and the fever look, drawn by the game's renderer offscreen
// from the battle camera, side by side in one picture:
//
//   stage_sheet OUT.png [--assets DIR] [--panel WxH] [--eye X,Y,Z] [--look X,Y,Z] [--fov DEG] [--yaw DEG]
//               [--bare] [--keep-panels DIR] [--time N]
//
// Panel k (1..8) is background k of BuildBackgrounds with the hero at the origin (holding an entry
// of the weapon list, a different one in each panel) and the monster of stage 10k at (0, 0, 3.5),
// turned to face the hero,
// at its table scale; panel 9 is the fever look (BuildFeverEffect on the solid fever colour, the
// camera's "BG" layer off, "FEVER_EFFECT" on) with the monster of stage 80. Each panel runs two
// seconds of game time first, so the particles are up and the hero breathes.
//   --panel WxH        panel size (960x540); the sheet is 3 by 3 panels
//   --eye X,Y,Z --look X,Y,Z --fov DEG   the battle camera: where it is, where it looks, its
//                      vertical field of view ((0, 2.2, -3.2), (0, 1, 2.5), 50 unless given)
//   --yaw DEG          that camera orbited DEG degrees about the hero (as the player drags it);
//                      0 is straight behind, 180 in front of the hero looking back past it
//   --bare             the fighters alone under each look's sky, without the background's objects
//                      (the cost of the fighters, for comparing frame times)
//   --keep-panels DIR  also writes every panel as DIR/panel<k>.png
//   --time N           instead of the sheet: draws panel N (1..9) at the panel size for 300 frames
//                      and prints the median, the 90th percentile and the worst frame time (each
//                      frame ends with glFinish) and the processor time a frame takes over all
//                      threads (steadier than the clock on a busy machine);
//                      `--panel 1280x720 --time 1` is the budget check
#include "scene/AssetsDir.h"
#include "core/WeaponDataScriptAble.h"
#include "data/MonsterDB.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/ModelRecipe.h"
#include "engine/runtime/Engine.h"
#include "scene/Backgrounds.h"

#include <string_view>
#include <epoxy/gl.h>
#include <glm/gtc/quaternion.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int PANELS = 9;
// The weapon the hero holds in each panel: the looks that are not swords first.
constexpr std::size_t WEAPON_OF_PANEL[PANELS] = {2, 4, 5, 6, 9, 11, 13, 14, 10};

struct Options {
    std::string out;
    std::filesystem::path assets = BuiltInAssetsDir();
    int width = 960, height = 540;
    std::string keepPanels;
    int timePanel = 0;
    float yaw = 0.0f;
    bool bare = false;
    glm::vec3 eye{0.0f, 2.2f, -3.2f};
    glm::vec3 look{0.0f, 1.0f, 2.5f};
    float fov = 50.0f;
};

bool ParseVec3(const char* text, glm::vec3& v) { return text && std::sscanf(text, "%f,%f,%f", &v.x, &v.y, &v.z) == 3; }

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Cast {
    std::vector<std::string> monsterModel;   // by stage 1..80
    std::vector<float> monsterScale;
    std::vector<std::string> weaponModel;
    std::vector<float> weaponScale;
};

bool ReadCast(const std::filesystem::path& assets, Cast& cast) {
    const auto monsters = nlohmann::json::parse(ReadFile(assets / "tables/monsterDB.json"), nullptr, false);
    const auto weapons = nlohmann::json::parse(ReadFile(assets / "config/weapons.json"), nullptr, false);
    if (!monsters.is_array() || !weapons.is_object() || !weapons.contains("myWeapons")) return false;
    for (const auto& row : monsters) {
        cast.monsterModel.push_back(row.value("monsterModel", ""));
        cast.monsterScale.push_back(row.value("monsterScale", 1.0f));
    }
    for (const auto& w : weapons["myWeapons"]) {
        cast.weaponModel.push_back(w.value("weaponModel", ""));
        cast.weaponScale.push_back(w.value("scale", 1.0f));
    }
    return cast.monsterModel.size() >= 80 && !cast.weaponModel.empty();
}

// The fighters, the backgrounds and the battle camera, with panel `k` showing.
struct Stage {
    engine::Camera* camera = nullptr;
    std::vector<engine::GameObject*> backgrounds;
    engine::GameObject* fever = nullptr;
    std::vector<engine::GameObject*> monsters;  // one per panel
    std::vector<engine::GameObject*> weapons;   // one per panel
    int defaultMask = -1;
    int missing = 0;

    void Build(engine::Scene& scene, const Cast& cast, const Options& o) {
        engine::GameObject& eye = scene.CreateGameObject("Main Camera");
        const glm::quat orbit = glm::angleAxis(glm::radians(o.yaw), glm::vec3(0, 1, 0));
        eye.transform().SetPosition(orbit * o.eye);
        eye.transform().LookAt(orbit * o.look);
        camera = &eye.AddComponent<engine::Camera>();
        camera->isMainCamera = true;
        camera->fieldOfView = o.fov;
        camera->backgroundColor = FEVER_CLEAR_COLOR;
        camera->cullingMask = static_cast<int>(engine::LayerMask::GetMask({"Default", "BG", "Monster"}).value);
        defaultMask = camera->cullingMask;

        backgrounds = BuildBackgrounds(scene);
        fever = &BuildFeverEffect(scene);

        engine::Transform* hand = nullptr;
        if (auto* hero = engine::Resources::Load<engine::ModelRecipe>("Characters/Hero")) {
            engine::GameObject& made = hero->Instantiate(scene, nullptr);
            hand = engine::ModelRecipe::FindPart(made.transform(), "RightHand");
        } else {
            ++missing;
        }
        for (int k = 1; k <= PANELS; ++k) {
            const int stage = std::min(k, 8) * 10;  // the last stage of the range: its second kind
            const auto* recipe = engine::Resources::Load<engine::ModelRecipe>(cast.monsterModel[stage - 1]);
            engine::GameObject* monster = nullptr;
            if (recipe) {
                monster = &recipe->Instantiate(scene, nullptr);
                monster->transform().SetPosition({0.0f, 0.0f, 3.5f});
                monster->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
                monster->transform().SetLocalScale(glm::vec3(cast.monsterScale[stage - 1]));
                monster->SetActive(false);
            } else {
                ++missing;
            }
            monsters.push_back(monster);
            const std::size_t w = std::min<std::size_t>(WEAPON_OF_PANEL[k - 1], cast.weaponModel.size() - 1);
            engine::GameObject* weapon = nullptr;
            if (const auto* wr = engine::Resources::Load<engine::ModelRecipe>(cast.weaponModel[w]); wr && hand) {
                weapon = &wr->Instantiate(scene, hand);
                weapon->transform().SetLocalScale(glm::vec3(cast.weaponScale[w]));
                weapon->SetActive(false);
            } else {
                ++missing;
            }
            weapons.push_back(weapon);
        }
    }

    bool bare = false;

    void Show(int k) {
        for (auto* m : monsters)
            if (m) m->SetActive(false);
        for (auto* w : weapons)
            if (w) w->SetActive(false);
        for (auto* b : backgrounds) b->SetActive(false);
        fever->SetActive(false);
        if (monsters[k - 1]) monsters[k - 1]->SetActive(true);
        if (weapons[k - 1]) weapons[k - 1]->SetActive(true);
        if (k <= 8) {
            camera->clearFlags = engine::Camera::ClearFlags::Skybox;
            camera->cullingMask = defaultMask;
            engine::GameObject& b = *backgrounds[static_cast<std::size_t>(k)];
            b.SetActive(true);
            if (bare)
                for (engine::Transform* child : b.transform().children()) child->gameObject().SetActive(false);
        } else {
            camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
            const std::uint32_t bg = 1u << engine::LayerMask::NameToLayer("BG");
            const std::uint32_t fx = 1u << engine::LayerMask::NameToLayer("FEVER_EFFECT");
            camera->cullingMask = static_cast<int>((static_cast<std::uint32_t>(defaultMask) & ~bg) | fx);
            fever->SetActive(true);
            if (bare)
                for (engine::Transform* child : fever->transform().children()) child->gameObject().SetActive(false);
        }
    }
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--assets") {
            const char* v = next();
            if (!v) return false;
            o.assets = v;
        } else if (a == "--panel") {
            const char* v = next();
            if (!v || std::sscanf(v, "%dx%d", &o.width, &o.height) != 2 || o.width < 64 || o.height < 64) return false;
        } else if (a == "--yaw") {
            const char* v = next();
            if (!v) return false;
            o.yaw = static_cast<float>(std::atof(v));
        } else if (a == "--eye") {
            if (!ParseVec3(next(), o.eye)) return false;
        } else if (a == "--look") {
            if (!ParseVec3(next(), o.look)) return false;
        } else if (a == "--fov") {
            const char* v = next();
            if (!v) return false;
            o.fov = static_cast<float>(std::atof(v));
        } else if (a == "--bare") {
            o.bare = true;
        } else if (a == "--keep-panels") {
            const char* v = next();
            if (!v) return false;
            o.keepPanels = v;
        } else if (a == "--time") {
            const char* v = next();
            if (!v) return false;
            o.timePanel = std::atoi(v);
            if (o.timePanel < 1 || o.timePanel > PANELS) return false;
        } else if (o.out.empty() && !a.empty() && a[0] != '-') {
            o.out = a;
        } else {
            return false;
        }
    }
    return !o.out.empty();
}

// Processor time of the whole process, every thread (the software GL's among them): the work a frame
// takes, whatever else the machine is doing.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

std::unique_ptr<engine::Engine> MakeEngine(int width, int height, engine::SdlBackend*& sdl, std::string& error) {
    engine::SdlOptions options;
    options.offscreen = true;
    options.audio = false;
    options.width = width;
    options.height = height;
    auto backend = engine::SdlBackend::Create(options, error);
    if (!backend) return nullptr;
    sdl = backend.get();
    engine::EngineOptions engineOptions = engine::EngineOptions::Headless();
    engineOptions.backend = std::move(backend);
    return std::make_unique<engine::Engine>(std::move(engineOptions));
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    const char* usage =
        "usage: stage_sheet OUT.png [--assets DIR] [--panel WxH] [--eye X,Y,Z] [--look X,Y,Z] [--fov DEG] [--yaw DEG]\n"
        "                   [--bare] [--keep-panels DIR] [--time N]\n";
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    if (!ParseOptions(argc, argv, o)) {
        std::fputs(usage, stderr);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::Resources::SetRoot(o.assets);
    Cast cast;
    if (!ReadCast(o.assets, cast)) {
        std::fprintf(stderr, "stage_sheet: cannot read the monster table or the weapon list under %s\n", o.assets.string().c_str());
        return 1;
    }

    std::string error;
    engine::SdlBackend* sdl = nullptr;
    auto engine = MakeEngine(o.width, o.height, sdl, error);
    if (!engine) {
        std::fprintf(stderr, "stage_sheet: %s\n", error.c_str());
        return 1;
    }
    Stage stage;
    stage.bare = o.bare;
    engine->LoadScene([&](engine::Scene& scene) { stage.Build(scene, cast, o); });

    if (o.timePanel > 0) {
        stage.Show(o.timePanel);
        engine->RunFrames(120);
        glFinish();
        std::vector<double> ms;
        const double cpu0 = CpuSeconds();
        for (int i = 0; i < 300; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            engine->Frame();
            glFinish();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        const double cpuMs = (CpuSeconds() - cpu0) * 1000.0 / 300.0;
        std::sort(ms.begin(), ms.end());
        const engine::RenderStats& st = sdl->renderer().stats();
        fmt::print("panel {} at {}x{}: median {:.2f} ms, p90 {:.2f} ms, worst {:.2f} ms, {:.1f} ms of processor time a frame "
                   "({} meshes, {} triangles, {} particles, {} draw calls)\n",
                   o.timePanel, o.width, o.height, ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), cpuMs, st.meshes,
                   st.triangles, st.particles, st.drawCalls);
        return stage.missing == 0 ? 0 : 1;
    }

    const int cols = 3, rows = 3;
    const int sheetW = o.width * cols, sheetH = o.height * rows;
    std::vector<std::uint8_t> sheet(static_cast<std::size_t>(sheetW) * sheetH * 4, 0);
    std::vector<std::uint8_t> pixels;
    glm::ivec2 size{0};
    for (int k = 1; k <= PANELS; ++k) {
        stage.Show(k);
        engine->RunFrames(45);
        if (!sdl->ReadPixels(pixels, size) || size != glm::ivec2(o.width, o.height)) {
            std::fprintf(stderr, "stage_sheet: could not read panel %d\n", k);
            return 1;
        }
        if (!o.keepPanels.empty()) {
            std::filesystem::create_directories(o.keepPanels);
            const std::string file = (std::filesystem::path(o.keepPanels) / fmt::format("panel{}.png", k)).string();
            stbi_write_png(file.c_str(), size.x, size.y, 4, pixels.data(), size.x * 4);
        }
        const int px = ((k - 1) % cols) * o.width, py = ((k - 1) / cols) * o.height;
        for (int y = 0; y < o.height; ++y)
            std::memcpy(&sheet[(static_cast<std::size_t>(py + y) * sheetW + px) * 4], &pixels[static_cast<std::size_t>(y) * o.width * 4],
                        static_cast<std::size_t>(o.width) * 4);
        const engine::RenderStats& st = sdl->renderer().stats();
        fmt::print("panel {}: {} meshes ({} triangles, {} off screen), {} particles, {} draw calls\n", k, st.meshes, st.triangles,
                   st.culled, st.particles, st.drawCalls);
    }
    if (!stbi_write_png(o.out.c_str(), sheetW, sheetH, 4, sheet.data(), sheetW * 4)) {
        std::fprintf(stderr, "stage_sheet: could not write %s\n", o.out.c_str());
        return 1;
    }
    fmt::print("{}: {} panels, {} models missing\n", o.out, PANELS, stage.missing);

    return stage.missing == 0 ? 0 : 1;
}
