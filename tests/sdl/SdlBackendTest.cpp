// The desktop backend drawn offscreen: a small scene of boxes and an interface rendered at 640x360,
// read back and written as PNG; input translation from SDL events; platform requests.
// The test sets SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy itself: it needs Mesa's EGL and
// no display. When GL cannot be had, the tests fail and say why.
#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/log/Log.h"
#include "engine/platform/sdl/GlRenderer.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Build.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

// Mesa's software rasteriser (llvmpipe) keeps some of its code generator's allocations until the
// process ends; they are the driver's, not ours.
extern "C" const char* __lsan_default_suppressions() {
    // Each entry is a LeakSanitizer suppression: "leak:" and a piece of a library or function
    // name, matched against the allocation's stack. The sanitizer looks the function up by its
    // plain name, hence the extern "C".
    return "leak:libLLVM\nleak:libgallium\nleak:swrast_dri\nleak:libEGL_mesa\nleak:libglapi\n";
}

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Holds SDL's video subsystem and its GL library for the whole run, so the GL driver is loaded once
// (and what it keeps is reported against a library that is still loaded).
class OffscreenVideo : public ::testing::Environment {
public:
    // SDL counts the users of its video subsystem and of the GL library. The hold taken here keeps
    // both loaded when a test's backend lets go of its own. A failure is not raised here; Start
    // reports it with the backend's reason.
    void SetUp() override {
        // SDL picks its drivers when a subsystem starts, so the variables must be set before the
        // call below. The 1 overwrites a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            video_ = true;
            gl_ = SDL_GL_LoadLibrary(nullptr) == 0;
        }
    }
    // Nothing to undo: the process ends with the driver still loaded, on purpose.

private:
    bool video_ = false, gl_ = false;
};
// The initialiser is what matters: it registers the environment before main runs the tests.
// GoogleTest owns the object from then on, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const g_video = ::testing::AddGlobalTestEnvironment(new OffscreenVideo);

// Ints rather than bytes, because a failure message would print a uint8_t as a character. Alpha is
// left out.
struct Rgb {
    int r, g, b;
};

// A test calls Start, loads a scene, runs at least one frame and then calls Read, which copies the
// picture into pixels_. At and CountIn look at that copy, so they show the last Read and not what
// was drawn since.
class SdlBackendTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 360;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The process id keeps test processes running side by side out of each other's folder.
        tmp_ = fs::temp_directory_path() / ("myriad-sdl-test-" + std::to_string(::getpid()));
        fs::create_directories(tmp_);
    }
    void TearDown() override {
        // The engine owns the backend, so backend_ dangles after this line and must not be used.
        engine_.reset();
        std::error_code ec;
        // With the error code the call does not throw, and a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(tmp_, ec);
    }

    // Makes the engine on an offscreen backend; fails the test with the backend's reason otherwise.
    void Start(int width = kWidth, int height = kHeight, ResolutionRequests requests = ResolutionRequests::Apply) {
        // A failed ASSERT leaves this function only, not the test that called it. engine_ then
        // stays null, which is why the callers check it straight after Start.
        SdlOptions o;
        o.offscreen = true;
        o.resolutionRequests = requests;
        o.width = width;
        o.height = height;
        std::string error;
        auto backend = SdlBackend::Create(o, error);
        ASSERT_NE(backend, nullptr) << "offscreen GL (SDL_VIDEODRIVER=offscreen, Mesa EGL) unavailable: " << error;
        // Taken before the pointer is moved into the options. The engine owns the backend from
        // there on, and this plain pointer is good for as long as engine_ lives.
        backend_ = backend.get();
        EngineOptions eo = EngineOptions::Headless();
        eo.backend = std::move(backend);
        engine_ = std::make_unique<Engine>(std::move(eo));
    }

    // The size goes to the renderer and not to the transform. The renderer is returned so that a
    // test can go on to set its emission or its primitive.
    MeshRenderer& AddBox(Scene& s, const char* name, glm::vec3 at, glm::vec3 size, glm::vec4 color, int layer = 0) {
        GameObject& go = s.CreateGameObject(name);
        go.transform().SetPosition(at);
        go.SetLayer(layer);
        auto& r = go.AddComponent<MeshRenderer>();
        r.size = size;
        r.color = color;
        return r;
    }

    // Accepts the fixture's standard size and no other, so a test that changes the resolution
    // calls ReadPixels with its own buffers. As in Start, a failed ASSERT ends this helper and not
    // the test.
    void Read() {
        ASSERT_TRUE(backend_->ReadPixels(pixels_, size_));
        ASSERT_EQ(size_, glm::ivec2(kWidth, kHeight));
    }
    // A pixel at a screen point (origin bottom-left, y up).
    Rgb At(int x, int y) const {
        // The rows are stored top first, so y is turned over. At(3, 357) in a 640x360 picture
        // reads row 2, at byte (2 * 640 + 3) * 4 = 5132. There is no range check: the point must
        // lie inside the picture.
        const std::size_t i = (static_cast<std::size_t>(size_.y - 1 - y) * size_.x + x) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    // Pixels inside a screen rect for which pred holds.
    template <class P>
    int CountIn(int x0, int y0, int x1, int y1, P pred) const {
        // The rect is clipped to the picture, and its right and top edges are left out, so two
        // rects that share an edge do not count a pixel twice.
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, size_.y); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, size_.x); ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    }

    fs::path tmp_;
    SdlBackend* backend_ = nullptr;
    std::unique_ptr<Engine> engine_;
    // RGBA, four bytes to a pixel, top row first, with size_ as its width and height.
    std::vector<std::uint8_t> pixels_;
    glm::ivec2 size_{0};
};

TEST_F(SdlBackendTest, DrawsTheSceneAndTheInterface) {
    Start();
    ASSERT_NE(engine_, nullptr);
    // These are filled in while the scene is built and read after the frame. The scene owns the
    // objects, so the pointers hold while it stays loaded.
    Camera* camera = nullptr;
    MeshRenderer* red = nullptr;
    Label* label = nullptr;
    Image* fill = nullptr;
    Image* picture = nullptr;
    const int bg = LayerMask::NameToLayer("BG");
    engine_->LoadScene([&](Scene& s) {
        GameObject& cam = s.CreateGameObject("Camera");
        cam.transform().SetPosition({0, 3, -10});
        // Looking straight at the origin puts the red box in the middle of the picture, clear of
        // the interface in the corners.
        cam.transform().LookAt({0, 0, 0}, {0, 1, 0});
        camera = &cam.AddComponent<Camera>();
        camera->isMainCamera = true;
        // Clears the one bit of the BG layer and keeps the rest. The sight line from (0, 3, -10)
        // to the origin passes z -3 at height 0.9, and the Hidden box spans -0.25 to 1.25 there.
        // If its layer were drawn, yellow would cover the red.
        camera->cullingMask = ~(1 << bg);
        red = &AddBox(s, "Red", {0, 0, 0}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
        AddBox(s, "Green", {-4, 0, 2}, {1.5f, 3, 1.5f}, {0.2f, 0.8f, 0.2f, 1});
        AddBox(s, "Blue", {4, 0, 2}, {1.5f, 1.5f, 1.5f}, {0.2f, 0.3f, 0.9f, 1});
        AddBox(s, "Ground", {0, -1.1f, 0}, {30, 0.2f, 30}, {0.75f, 0.7f, 0.6f, 1});
        // On a layer the camera leaves out: it must not hide the red box.
        AddBox(s, "Hidden", {0, 0.5f, -3}, {1.5f, 1.5f, 0.5f}, {1, 1, 0, 1}, bg);

        GameObject& canvas = ui::MakeCanvas(s);
        ui::MakeImage(canvas, "Panel", {.anchor = Anchor::TopLeft, .pos = {40, -40}, .size = {600, 200},
                                        .pivot = glm::vec2(0, 1)},
                      Color{0.1f, 0.1f, 0.15f, 0.9f});
        label = &ui::MakeLabel(canvas, "Title", {.anchor = Anchor::TopLeft, .pos = {40, -40}, .size = {600, 200},
                                                 .pivot = glm::vec2(0, 1)},
                               "보스도전", 120);
        label->color = Color{1.0f, 0.85f, 0.1f, 1};
        fill = &ui::MakeImage(canvas, "Fill", {.anchor = Anchor::BottomRight, .pos = {-40, 40}, .size = {400, 80},
                                               .pivot = glm::vec2(1, 0)},
                              Color{0.1f, 0.9f, 0.9f, 1});
        // Half of 400 units is filled from the left, so the bar's colour ends 200 units in. The
        // checks below sample at 100 and at 300 units, far from that edge.
        fill->type = ImageType::Filled;
        fill->fillMethod = FillMethod::Horizontal;
        fill->SetFillAmount(0.5f);
        auto sprite = std::make_shared<Sprite>("test/magenta", 2, 2);
        // Starts as four opaque white pixels. Taking the green byte out of each, at offsets 1, 5,
        // 9 and 13, leaves magenta with its alpha still at 255.
        sprite->rgba.assign(2 * 2 * 4, 255);
        for (int i = 0; i < 4; ++i) sprite->rgba[i * 4 + 1] = 0;  // magenta
        picture = &ui::MakeImage(canvas, "Picture", {.anchor = Anchor::BottomLeft, .pos = {40, 40}, .size = {160, 160},
                                                     .pivot = glm::vec2(0, 0)});
        picture->SetSprite(sprite);
    });
    engine_->RunFrames(1);
    Read();

    std::set<int> colours;
    // Each pixel becomes one number, 0xRRGGBB, without its alpha. A frame that was merely cleared
    // to one colour would put a single entry in the set.
    for (std::size_t i = 0; i < pixels_.size(); i += 4)
        colours.insert(pixels_[i] << 16 | pixels_[i + 1] << 8 | pixels_[i + 2]);
    EXPECT_GT(colours.size(), 50u) << "the frame is (nearly) a single colour";

    // The red box at its projected centre, lit but still plainly red.
    const glm::vec3 c = camera->WorldToScreenPoint({0, 0, 0});
    // The point is already in pixels with y up, the same origin At uses, so it needs no flip.
    const Rgb boxPixel = At(static_cast<int>(c.x), static_cast<int>(c.y));
    EXPECT_GT(boxPixel.r, 120);
    EXPECT_LT(boxPixel.g, 70);
    EXPECT_LT(boxPixel.b, 70);
    // Sky above: bluish, brighter in blue than red.
    const Rgb sky = At(kWidth / 2, kHeight - 3);
    EXPECT_GT(sky.b, sky.r);

    // The label's glyphs: text-coloured pixels inside its rect, on the dark panel.
    Canvas* canvasComp = label->rectTransform()->canvas();
    ASSERT_NE(canvasComp, nullptr);
    // Rects of the interface are in canvas units; multiplied by this factor they become pixels of
    // the picture.
    const float scale = canvasComp->scaleFactor();
    const Rect lr = label->rectTransform()->GetWorldRect();
    // The label's own colour is about (255, 217, 26) and passes. The ground's unshaded colour,
    // about (191, 179, 153), fails on red and on blue.
    const auto textColoured = [](Rgb p) { return p.r > 200 && p.g > 160 && p.b < 90; };
    const int textPixels = CountIn(static_cast<int>(lr.x * scale), static_cast<int>(lr.y * scale),
                                   static_cast<int>(lr.xMax() * scale), static_cast<int>(lr.yMax() * scale), textColoured);
    EXPECT_GT(textPixels, 200);
    // Searches the full width beneath the label. Stopping 2 pixels short of its lower edge keeps
    // glyph pixels that the rounding of the rect lets through out of the count.
    EXPECT_EQ(CountIn(0, 0, kWidth, static_cast<int>(lr.y * scale) - 2, textColoured), 0)
        << "text-coloured pixels outside the label";

    // The half-filled bar: coloured on its left half, the scene on its right.
    const Rect fr = fill->rectTransform()->GetWorldRect();
    const Rgb left = At(static_cast<int>((fr.x + fr.width * 0.25f) * scale), static_cast<int>(fr.center().y * scale));
    const Rgb right = At(static_cast<int>((fr.x + fr.width * 0.75f) * scale), static_cast<int>(fr.center().y * scale));
    EXPECT_LT(left.r, 60);
    EXPECT_GT(left.g, 200);
    EXPECT_GT(left.b, 200);
    // What shows here is whatever part of the scene lies behind, so the check is just that it is
    // not the bar's colour.
    EXPECT_FALSE(right.r < 60 && right.g > 200 && right.b > 200);

    // The sprite made in code, as a texture.
    const glm::vec2 pc = picture->rectTransform()->GetWorldRect().center() * scale;
    const Rgb mag = At(static_cast<int>(pc.x), static_cast<int>(pc.y));
    EXPECT_GT(mag.r, 240);
    EXPECT_LT(mag.g, 20);
    EXPECT_GT(mag.b, 240);

    // The picture file decodes to what was drawn.
    const fs::path png = tmp_ / "frame.png";
    ASSERT_TRUE(backend_->SaveScreenshot(png));
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file holds, which gives the decoded bytes the layout of
    // pixels_ and lets them be compared one by one. `n` receives the file's own channel count.
    stbi_uc* decoded = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    EXPECT_TRUE(std::equal(pixels_.begin(), pixels_.end(), decoded));
    stbi_image_free(decoded);
    // TearDown deletes the temporary folder, so a picture to look at afterwards has to be saved to
    // a path of one's own.
    if (const char* keep = std::getenv("MYRIAD_KEEP_SHOT")) backend_->SaveScreenshot(keep);
}

// Each primitive shows its own colour at its projected centre (so every unit mesh is there and
// faces the light sensibly); particles show over the sky; a radial fill covers its share.
TEST_F(SdlBackendTest, DrawsEveryPrimitiveParticlesAndRadialFills) {
    Start();
    ASSERT_NE(engine_, nullptr);
    Camera* camera = nullptr;
    Image* dial = nullptr;
    // One table drives both halves of the test: the scene is built from it, and the same entry
    // later says where to look and which colour to expect.
    struct Shape {
        PrimitiveKind kind;
        glm::vec3 at, size;
        glm::vec4 color;
    };
    const Shape shapes[] = {
        {PrimitiveKind::Box, {-5, 0, 0}, {1.4f, 1.4f, 1.4f}, {0.9f, 0.15f, 0.15f, 1}},
        {PrimitiveKind::Sphere, {-3, 0, 0}, {1.6f, 1.6f, 1.6f}, {0.15f, 0.8f, 0.2f, 1}},
        {PrimitiveKind::Cylinder, {-1, 0, 0}, {1.4f, 2, 1.4f}, {0.15f, 0.3f, 0.9f, 1}},
        {PrimitiveKind::Capsule, {1, 0, 0}, {1.2f, 2.4f, 1.2f}, {0.9f, 0.85f, 0.1f, 1}},
        {PrimitiveKind::Cone, {3, 0, 0}, {1.6f, 2, 1.6f}, {0.85f, 0.15f, 0.85f, 1}},
        {PrimitiveKind::Pyramid, {-4, 2.2f, 0}, {1.6f, 1.6f, 1.6f}, {0.95f, 0.55f, 0.1f, 1}},
        {PrimitiveKind::Octahedron, {-1.5f, 2.2f, 0}, {1.4f, 2.0f, 1.4f}, {0.2f, 0.9f, 0.9f, 1}},
        {PrimitiveKind::Icosahedron, {1.5f, 2.2f, 0}, {1.6f, 1.6f, 1.6f}, {0.55f, 0.35f, 0.95f, 1}},
        {PrimitiveKind::Plane, {0, -1.5f, 0}, {40, 1, 40}, {0.1f, 0.8f, 0.8f, 1}},
    };
    engine_->LoadScene([&](Scene& s) {
        GameObject& cam = s.CreateGameObject("Camera");
        cam.transform().SetPosition({0, 2, -10});
        cam.transform().LookAt({0, 0, 0}, {0, 1, 0});
        camera = &cam.AddComponent<Camera>();
        for (const Shape& sh : shapes) {
            // Starts as a box and is then switched to the wanted shape, with its place, size and
            // colour kept.
            auto& r = AddBox(s, "Shape", sh.at, sh.size, sh.color);
            r.primitive = sh.kind;
        }
        GameObject& fxObject = s.CreateGameObject("Sparks");
        fxObject.transform().SetPosition({5.5f, 3.0f, 0});
        auto& fx = fxObject.AddComponent<ParticleEffect>();
        // Nothing may move or fade before the picture is taken: no start speed, a radius of 0.01
        // and a lifetime of 10 seconds leave the 20 particles stacked on one point, where the
        // check can find them.
        fx.emitter.playOnAwake = false;
        fx.emitter.shape = EmitterShape::Sphere;
        fx.emitter.radius = 0.01f;
        fx.emitter.startSpeed = 0.0f;
        fx.emitter.startSize = 1.2f;
        fx.emitter.startLifetime = 10.0f;
        fx.emitter.startColor = {1.0f, 0.55f, 0.1f, 1.0f};
        fx.Emit(20);

        GameObject& canvas = ui::MakeCanvas(s);
        dial = &ui::MakeImage(canvas, "Dial", {.anchor = Anchor::TopLeft, .pos = {40, -40}, .size = {300, 300},
                                               .pivot = glm::vec2(0, 1)},
                              Color{1, 1, 1, 1});
        dial->type = ImageType::Filled;
        dial->fillMethod = FillMethod::Radial360;
        // A quarter turn about the centre covers exactly a quarter of a square, whatever angle the
        // fill starts from. That is why the share of white pixels can be compared with 0.25 below.
        dial->SetFillAmount(0.25f);
    });
    engine_->RunFrames(1);
    Read();

    // Compares the mix of the channels and not the brightness, since the light darkens each face
    // differently. Both colours are divided by their largest channel: (0.95, 0.55, 0.1) becomes
    // about (1, 0.58, 0.11), and a shaded pixel (120, 70, 15) becomes (1, 0.58, 0.13), a match.
    // The 1 among the maxima avoids dividing by zero on a black pixel, which then fails because
    // the brightest channel wanted is 1.
    const auto hueMatches = [](Rgb p, glm::vec4 want) {
        const float m = static_cast<float>(std::max({p.r, p.g, p.b, 1}));
        const float wm = std::max({want.r, want.g, want.b});
        return std::abs(p.r / m - want.r / wm) < 0.3f && std::abs(p.g / m - want.g / wm) < 0.3f &&
               std::abs(p.b / m - want.b / wm) < 0.3f;
    };
    for (const Shape& sh : shapes) {
        // The plane in front of the shapes; the upper facets of the diamond and the ball, which face
        // the key light.
        const bool faceted = sh.kind == PrimitiveKind::Octahedron || sh.kind == PrimitiveKind::Icosahedron;
        // For the two faceted solids the point is inside them, 0.45 above the centre. The diamond
        // is 2 high, so that is a little under halfway to its tip, and the pixel found there
        // belongs to the upper facet in front of the point.
        const glm::vec3 at = sh.kind == PrimitiveKind::Plane ? glm::vec3(0, -1.5f, -4)
                             : faceted                       ? sh.at + glm::vec3(0, 0.45f, 0)
                                                             : sh.at;
        const glm::vec3 sp = camera->WorldToScreenPoint(at);
        const Rgb p = At(static_cast<int>(sp.x), static_cast<int>(sp.y));
        EXPECT_TRUE(hueMatches(p, sh.color)) << "primitive " << static_cast<int>(sh.kind) << " shows " << p.r << ","
                                             << p.g << "," << p.b;
        // The hue test accepts a nearly black pixel of the right mix, so brightness needs a floor
        // of its own.
        EXPECT_GT(std::max({p.r, p.g, p.b}), 90) << "primitive " << static_cast<int>(sh.kind) << " is too dark";
    }
    const glm::vec3 fxAt = camera->WorldToScreenPoint({5.5f, 3.0f, 0});
    const Rgb spark = At(static_cast<int>(fxAt.x), static_cast<int>(fxAt.y));
    EXPECT_GT(spark.r, 200);
    EXPECT_LT(spark.b, 120);

    const float scale = dial->rectTransform()->canvas()->scaleFactor();
    const Rect dr = dial->rectTransform()->GetWorldRect();
    const int x0 = static_cast<int>(dr.x * scale), y0 = static_cast<int>(dr.y * scale);
    const int x1 = static_cast<int>(dr.xMax() * scale), y1 = static_cast<int>(dr.yMax() * scale);
    const int white = CountIn(x0, y0, x1, y1, [](Rgb p) { return p.r > 245 && p.g > 245 && p.b > 245; });
    // The tolerance of 0.04 takes up the softened edges of the fill and the rounding of the rect
    // to whole pixels.
    EXPECT_NEAR(static_cast<double>(white) / ((x1 - x0) * (y1 - y0)), 0.25, 0.04);
    if (const char* keep = std::getenv("MYRIAD_KEEP_SHOT_PRIMITIVES")) backend_->SaveScreenshot(keep);
}

// The sky takes the camera's colours, fog covers what is far, and an emissive mesh shows its own
// colour whatever the light.
TEST_F(SdlBackendTest, SkyColoursFogAndEmission) {
    Start();
    ASSERT_NE(engine_, nullptr);
    Camera* camera = nullptr;
    const glm::vec4 sky{0.10f, 0.60f, 0.20f, 1}, fogColor{0.90f, 0.30f, 0.60f, 1}, glow{0.20f, 0.40f, 1.00f, 1};
    engine_->LoadScene([&](Scene& s) {
        GameObject& cam = s.CreateGameObject("Camera");
        camera = &cam.AddComponent<Camera>();
        // Three equal colours make the gradient flat, so a sky pixel has one known value wherever
        // it is taken.
        camera->skyTopColor = camera->skyHorizonColor = camera->skyGroundColor = sky;
        camera->fog = true;
        camera->fogColor = fogColor;
        // Between these two distances the fog goes from nothing to full. The near boxes, under 5
        // units away, stay clear of it, and the far one at about 40 is covered completely.
        camera->fogStartDistance = 10;
        camera->fogEndDistance = 20;
        // This box and the next share size, colour and distance, and differ in emission alone. The
        // second shows that a plain lit face would not pass the same colour check.
        AddBox(s, "Glowing", {-1.5f, 0, 5}, {1, 1, 1}, glow).emission = 1.0f;
        AddBox(s, "Lit", {1.5f, 0, 5}, {1, 1, 1}, glow);
        AddBox(s, "Far", {0, 3, 40}, {6, 3, 1}, {1, 1, 1, 1});
    });
    engine_->RunFrames(1);
    Read();
    // Turns the wanted 0 to 1 colour into bytes and allows 3 steps per channel. The glow colour,
    // for example, is wanted as (51, 102, 255).
    const auto near = [](Rgb p, glm::vec4 want) {
        return std::abs(p.r - want.r * 255) <= 3 && std::abs(p.g - want.g * 255) <= 3 && std::abs(p.b - want.b * 255) <= 3;
    };
    const auto at = [&](glm::vec3 world) {
        const glm::vec3 p = camera->WorldToScreenPoint(world);
        return At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The points are on the faces turned to the camera: a box of depth 1 at z 5 has its front at
    // 4.5, and the far one at z 40 has it at 39.5.
    const Rgb corner = At(3, kHeight - 3), glowing = at({-1.5f, 0, 4.5f}), lit = at({1.5f, 0, 4.5f}), far = at({0, 3, 39.5f});
    EXPECT_TRUE(near(corner, sky)) << corner.r << "," << corner.g << "," << corner.b;
    EXPECT_TRUE(near(glowing, glow)) << glowing.r << "," << glowing.g << "," << glowing.b;
    EXPECT_FALSE(near(lit, glow)) << "a lit face is shaded";
    EXPECT_TRUE(near(far, fogColor)) << far.r << "," << far.g << "," << far.b;
    // Without fog the far box shows its own white, lit.
    camera->fog = false;
    // The change reaches the picture with the next frame, and Read then replaces the old pixels.
    // The colours sampled before are copies and stay as they were.
    engine_->RunFrames(1);
    Read();
    const Rgb clear = at({0, 3, 39.5f});
    // Under full fog the green channel would be near 77, so a smallest channel above 150 shows
    // that the fog is gone.
    EXPECT_GT(std::min({clear.r, clear.g, clear.b}), 150);
}

// Translucent meshes blend far to near whatever order they were made in, over a solid-colour clear.
TEST_F(SdlBackendTest, TranslucentMeshesBlendFarToNear) {
    Start();
    ASSERT_NE(engine_, nullptr);
    Camera* camera = nullptr;
    engine_->LoadScene([&](Scene& s) {
        GameObject& cam = s.CreateGameObject("Camera");
        cam.transform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
        // On black nothing is added from behind, so the colours read below come from the two boxes
        // alone.
        camera->clearFlags = Camera::ClearFlags::SolidColor;
        camera->backgroundColor = {0, 0, 0, 1};
        // The near box is made first on purpose: drawn in the order of making, the far box would
        // land on top of it and the test would fail.
        AddBox(s, "Near", {0, 0, -2}, {2, 2, 0.2f}, {0.1f, 0.9f, 0.1f, 0.5f});
        AddBox(s, "Far", {0, 0, 2}, {4, 4, 0.2f}, {0.1f, 0.1f, 0.9f, 0.5f});
    });
    engine_->RunFrames(1);
    Read();
    const Rgb clear = At(2, 2);
    EXPECT_EQ(clear.r + clear.g + clear.b, 0);
    const glm::vec3 c = camera->WorldToScreenPoint({0, 0, -2});
    const Rgb both = At(static_cast<int>(c.x), static_cast<int>(c.y));
    // With both faces of each box blended at half and before any shading, far first gives about
    // 177 green and 62 blue. In the wrong order the blue would be the stronger one, so the margin
    // of 20 tells the two orders apart.
    EXPECT_GT(both.g, both.b + 20) << "the near box is blended over the far one";
    EXPECT_GT(both.b, 15) << "the far box shows through";
}

// Under a sky the translucent meshes are still meshes: drawn where they are, blended over the sky,
// and nowhere else.
TEST_F(SdlBackendTest, TranslucentMeshesOverTheSky) {
    Start();
    ASSERT_NE(engine_, nullptr);
    Camera* camera = nullptr;
    const glm::vec4 sky{0.2f, 0.3f, 0.9f, 1};
    engine_->LoadScene([&](Scene& s) {
        GameObject& cam = s.CreateGameObject("Camera");
        cam.transform().SetPosition({0, 0, -10});
        camera = &cam.AddComponent<Camera>();
        camera->skyTopColor = camera->skyHorizonColor = camera->skyGroundColor = sky;
        // Full emission takes the lighting out of the colour, so the result of the blend can be
        // worked out exactly.
        AddBox(s, "Glass", {0, 0, 0}, {2, 2, 0.2f}, {1.0f, 0.1f, 0.1f, 0.5f}).emission = 1.0f;
    });
    engine_->RunFrames(1);
    Read();
    // The box is 0.2 deep, so its front face is at z -0.1.
    const glm::vec3 c = camera->WorldToScreenPoint({0, 0, -0.1f});
    const Rgb glass = At(static_cast<int>(c.x), static_cast<int>(c.y)), corner = At(3, 3);
    // Both faces of the thin box blend at half: three quarters of its colour over a quarter of sky.
    EXPECT_NEAR(glass.r, (0.75f * 1.0f + 0.25f * sky.r) * 255, 6) << glass.r << "," << glass.g << "," << glass.b;
    // Blue comes to (0.075 + 0.225) * 255 = 76.5, and red in the same way to 204. A box with one
    // face drawn would give about 128 blue, far outside the tolerance.
    EXPECT_NEAR(glass.b, (0.75f * 0.1f + 0.25f * sky.b) * 255, 6);
    EXPECT_NEAR(corner.r, sky.r * 255, 3) << "nothing but sky outside the box";
    EXPECT_NEAR(corner.b, sky.b * 255, 3);
}

// Pictures from PNG files are decoded once; a file that is not a picture is one logged error and
// the image shows its colour.
TEST_F(SdlBackendTest, DecodesPngSpritesAndReportsBadOnes) {
    const fs::path good = tmp_ / "green.png", bad = tmp_ / "broken.png";
    std::vector<std::uint8_t> green(8 * 8 * 4);
    for (std::size_t i = 0; i < green.size(); i += 4) {
        green[i] = 20;
        green[i + 1] = 220;
        green[i + 2] = 40;
        green[i + 3] = 255;
    }
    // The last argument is the length of a row in bytes: 8 pixels of 4 bytes.
    ASSERT_TRUE(stbi_write_png(good.string().c_str(), 8, 8, 4, green.data(), 8 * 4));
    { std::ofstream(bad) << "not a picture"; }
    Start();
    ASSERT_NE(engine_, nullptr);
    // Has to exist before the frames run, because the error about the broken file must fall within
    // its lifetime to be counted.
    LogCapture log;
    Image* a = nullptr;
    Image* b = nullptr;
    engine_->LoadScene([&](Scene& s) {
        GameObject& canvas = ui::MakeCanvas(s);
        a = &ui::MakeImage(canvas, "Good", {.anchor = Anchor::Left, .pos = {300, 0}, .size = {300, 300}});
        b = &ui::MakeImage(canvas, "Bad", {.anchor = Anchor::Right, .pos = {-300, 0}, .size = {300, 300}},
                           Color{0.9f, 0.2f, 0.2f, 1});
        // The sprite gets its size and a file but no pixels, so what appears on the screen must
        // have been decoded from that file.
        auto goodSprite = std::make_shared<Sprite>("green", 8, 8);
        goodSprite->file = good;
        a->SetSprite(goodSprite);
        auto badSprite = std::make_shared<Sprite>("broken", 8, 8);
        badSprite->file = bad;
        b->SetSprite(badSprite);
    });
    // More than one frame, so that a file tried and reported again on each frame would show up as
    // more than the one error expected below.
    engine_->RunFrames(3);
    Read();
    const float scale = a->rectTransform()->canvas()->scaleFactor();
    const glm::vec2 ca = a->rectTransform()->GetWorldRect().center() * scale;
    const glm::vec2 cb = b->rectTransform()->GetWorldRect().center() * scale;
    const Rgb pa = At(static_cast<int>(ca.x), static_cast<int>(ca.y));
    const Rgb pb = At(static_cast<int>(cb.x), static_cast<int>(cb.y));
    EXPECT_NEAR(pa.r, 20, 3);
    EXPECT_NEAR(pa.g, 220, 3);
    // The image's own colour as bytes: 0.9 * 255 is 229.5 and 0.2 * 255 is 51. The missing picture
    // must neither blank nor tint it.
    EXPECT_NEAR(pb.r, 230, 3);
    EXPECT_NEAR(pb.g, 51, 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "broken.png"), 1);
}

// Two ways the interface is drawn cheaper must not show: an outlined label is baked with its outline
// into one picture (drawn with a faint tint of its own colour, it takes the five quads as before;
// a fading one is faded as one piece, so only opaque ones are compared),
// and an opaque panel hides the 3D and the interface under it (at an alpha of 0.999 it hides
// nothing). Both frames are the same to within the rounding of the blends.
TEST_F(SdlBackendTest, BakedOutlinesAndOpaquePanelsLookAsTheyDid) {
    Start();
    ASSERT_NE(engine_, nullptr);
    // Index 0 holds the frame drawn the cheap way and index 1 the reference. The loop below builds
    // the same scene twice, and the passes differ in two places: the tint on the labels and the
    // alpha of the panel.
    std::vector<std::uint8_t> frames[2];
    int occluders[2] = {0, 0}, splits[2] = {0, 0};
    Rect panelRect;
    float scale = 1.0f;
    for (int reference = 0; reference < 2; ++reference) {
        Image* panel = nullptr;
        engine_->LoadScene([&](Scene& s) {
            GameObject& cam = s.CreateGameObject("Camera");
            cam.transform().SetPosition({0, 3, -10});
            cam.transform().LookAt({0, 0, 0}, {0, 1, 0});
            cam.AddComponent<Camera>().isMainCamera = true;
            AddBox(s, "Red", {0, 0, 0}, {3, 3, 3}, {0.9f, 0.1f, 0.1f, 1});
            AddBox(s, "Ground", {0, -1.6f, 0}, {30, 0.2f, 30}, {0.75f, 0.7f, 0.6f, 1});
            GameObject& canvas = ui::MakeCanvas(s);
            // Under the panel: a see-through bar across it and an outlined label half under it.
            ui::MakeImage(canvas, "Bar", {.anchor = Anchor::Center, .pos = {0, 40}, .size = {1500, 120}},
                          Color{0.2f, 0.3f, 0.9f, 0.6f});
            // Makes a label with a dark outline and a coloured run inside its text, so a baked
            // picture has to keep more than one colour. The outline is itself partly see-through,
            // which makes the order of blending visible.
            auto outlined = [&](const char* name, glm::vec2 at, float alpha) {
                Label& l = ui::MakeLabel(canvas, name, {.anchor = Anchor::Center, .pos = at, .size = {700, 110}},
                                         "<color=#80ff80>보스</color> 도전 12만", 64);
                l.color = Color{1.0f, 0.85f, 0.1f, alpha};
                auto& outline = l.gameObject().AddComponent<Outline>();
                outline.effectColor = Color{0, 0, 0, 0.8f};
                outline.effectDistance = {3, -3};
                if (reference) {
                    // The tint's colour is the label's own, so a factor of 0.01 hardly alters the
                    // look while it keeps the label off the baked path.
                    auto& tint = l.gameObject().AddComponent<TintEffect>();
                    tint.color = Color{1.0f, 0.85f, 0.1f, 1};
                    tint.SetFactor(0.01f);
                }
            };
            // The label's rect spans x from -850 to -150 and the panel starts at -400. The label
            // is therefore cut by the panel's edge: its left part must stay visible while the rest
            // is hidden.
            outlined("Under", {-500, 40}, 1.0f);
            panel = &ui::MakeImage(canvas, "Panel", {.anchor = Anchor::Center, .pos = {0, 0}, .size = {800, 500}},
                                   Color{0.3f, 0.32f, 0.4f, reference ? 0.999f : 1.0f});
            // The rounded corners let through what is beneath, so the panel must not hide its
            // whole rectangle, or the two frames would differ there.
            panel->SetSprite(ui::RoundedRect({800, 500}, 40));
            outlined("Over", {0, 120}, 1.0f);
        });
        engine_->RunFrames(1);
        Read();
        // Picture, counts and rect are copied out in each pass, because the next pass loads a new
        // scene and draws over them. The pointer to the panel is not used beyond its own pass.
        frames[reference] = pixels_;
        occluders[reference] = backend_->renderer().stats().uiOccluders;
        splits[reference] = backend_->renderer().stats().uiSplits;
        panelRect = panel->rectTransform()->GetWorldRect();
        scale = panel->rectTransform()->canvas()->scaleFactor();
    }
    // These counts show that the first frame really took the shortcut and the reference did not.
    // Without them two equal frames could mean that the shortcut was never tried.
    EXPECT_EQ(occluders[0], 1);
    EXPECT_GT(splits[0], 0);
    EXPECT_EQ(occluders[1], 0);
    EXPECT_EQ(splits[1], 0);
    ASSERT_EQ(frames[0].size(), frames[1].size());
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < frames[0].size(); ++i) {
        // Every fourth byte is alpha, which is not part of how the frame looks.
        if (i % 4 == 3) continue;
        const int d = std::abs(frames[0][i] - frames[1][i]);
        worst = std::max(worst, d);
        // A difference of 1 is passed over as rounding and larger ones are counted. The limit
        // below is 640 * 360 * 4 / 200 = 4608 channel values.
        differing += d > 1 ? 1 : 0;
    }
    EXPECT_LE(worst, 3) << "the frames differ by more than rounding";
    EXPECT_LT(differing, static_cast<int>(frames[0].size()) / 200);
    // Inside the panel, away from its labels: the panel's own colour, nothing of the box behind.
    pixels_ = frames[0];
    // At reads pixels_, which is why the first frame was put back there. The point is 60 units
    // inside the left edge, past the 40 units of rounding and below the upper label. The bar and
    // the hidden label lie beneath it, so a leak from either would shift the colour.
    const Rgb inside = At(static_cast<int>((panelRect.x + 60) * scale), static_cast<int>((panelRect.center().y) * scale));
    // The panel's colour (0.3, 0.32, 0.4) as bytes, rounded: 77, 82 and 102.
    EXPECT_NEAR(inside.r, 77, 2);
    EXPECT_NEAR(inside.g, 82, 2);
    EXPECT_NEAR(inside.b, 102, 2);
}

TEST_F(SdlBackendTest, LabelTexturesAreMadeOnlyWhenTheTextChanges) {
    Start();
    ASSERT_NE(engine_, nullptr);
    Label* label = nullptr;
    engine_->LoadScene([&](Scene& s) {
        GameObject& canvas = ui::MakeCanvas(s);
        label = &ui::MakeLabel(canvas, "Gold", {.size = {800, 120}}, "<color=yellow>1,234</color> 골드", 60);
    });
    engine_->RunFrames(1);
    EXPECT_EQ(backend_->renderer().stats().labelTexturesMade, 1);
    engine_->RunFrames(3);
    // The count tells of the latest frame and not of the whole run: it was 1 after the first frame
    // and is back at 0 here, with the label unchanged.
    EXPECT_EQ(backend_->renderer().stats().labelTexturesMade, 0);
    label->SetAlpha(0.5f);  // a fade reuses the texture
    engine_->RunFrames(1);
    EXPECT_EQ(backend_->renderer().stats().labelTexturesMade, 0);
    // One digit is different, which is enough to need a new texture.
    label->SetText("<color=yellow>1,235</color> 골드");
    engine_->RunFrames(1);
    EXPECT_EQ(backend_->renderer().stats().labelTexturesMade, 1);
}

TEST_F(SdlBackendTest, InstallsRealFontMetrics) {
    // Measured before a backend exists, so this is the built-in estimate that the end of the test
    // compares with.
    const float estimate = CurrentTextMeasurer().Width("Myriad 보스", 40, false, false, "");
    Start();
    ASSERT_NE(engine_, nullptr);
    // This reference belongs to the time the backend is alive. After the engine is reset the
    // measurer is fetched anew instead of using `m`.
    const TextMeasurer& m = CurrentTextMeasurer();
    const float real = m.Width("Myriad 보스", 40, false, false, "");
    EXPECT_NE(real, estimate);
    EXPECT_GT(real, 100.0f);
    EXPECT_GT(m.Width("보스", 40, true, false, ""), 0.0f);
    // Widths must grow in step with the font size, so twice the size gives twice the width to
    // within 0.01.
    EXPECT_NEAR(m.Width("ab", 80, false, false, ""), 2 * m.Width("ab", 40, false, false, ""), 0.01f);
    EXPECT_GT(m.LineHeight(40, ""), 40.0f);
    engine_.reset();
    EXPECT_EQ(CurrentTextMeasurer().Width("Myriad 보스", 40, false, false, ""), estimate)
        << "the estimate is back once the backend is gone";
}

TEST_F(SdlBackendTest, TranslatesSdlInput) {
    Start();
    ASSERT_NE(engine_, nullptr);
    std::vector<InputEvent> drained;
    // Without this the events left from opening the window would come first and upset both the
    // count and the indices below.
    backend_->PollEvents(drained);  // whatever the window's creation queued

    // SDL copies the event into its queue, so the caller may clear and reuse `e` at once. A return
    // of 1 means queued; 0 would mean that a filter dropped it.
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // The right button is reported as pointer 1, the number the second finger gets further down.
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 100;
    e.button.y = 50;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;  // SDL's mouse copy of a touch: dropped
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    push(e);
    // SDL's finger ids can be any number; the backend hands out small pointer numbers in order of
    // arrival, here 0 for finger 70 and 1 for finger 71. Finger positions come as fractions of the
    // window.
    for (SDL_FingerID f : {SDL_FingerID{70}, SDL_FingerID{71}}) {
        e = {};
        e.type = SDL_FINGERDOWN;
        e.tfinger.fingerId = f;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.25f;
        push(e);
    }
    e = {};
    e.type = SDL_FINGERUP;
    // Frees pointer 0 while finger 71 still holds pointer 1.
    e.tfinger.fingerId = 70;
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;  // takes the freed pointer 0 again
    e.tfinger.fingerId = 72;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_BACKSPACE;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F13;  // no engine code: ignored
    push(e);
    e = {};
    e.type = SDL_TEXTEDITING;
    // SDL's text fields are small fixed arrays, so a string copied in must be short. These take 3
    // and 6 bytes of UTF-8 plus the closing zero.
    std::strcpy(e.edit.text, "보");
    push(e);
    e = {};
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "보스");
    push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.0f;
    e.wheel.y = 1;
    push(e);

    std::vector<InputEvent> events;
    backend_->PollEvents(events);
    // Eleven events went in and nine come out: the mouse copy of the touch and the F13 key are
    // dropped. The ASSERT matters because the lines below index up to 8.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].type, InputEventType::PointerDown);
    EXPECT_EQ(events[0].pointerId, 1);
    // Input positions keep SDL's origin at the top left with y down, unlike the points given to
    // At.
    EXPECT_EQ(events[0].position, glm::vec2(100, 50));
    EXPECT_EQ(events[1].pointerId, 0);
    // The fractions times the window size: 0.5 * 640 = 320 and 0.25 * 360 = 90.
    EXPECT_EQ(events[1].position, glm::vec2(320, 90));
    EXPECT_EQ(events[2].pointerId, 1);
    EXPECT_EQ(events[3].type, InputEventType::PointerUp);
    EXPECT_EQ(events[3].pointerId, 0);
    EXPECT_EQ(events[4].type, InputEventType::PointerDown);
    EXPECT_EQ(events[4].pointerId, 0);
    EXPECT_EQ(events[5].type, InputEventType::KeyDown);
    EXPECT_EQ(events[5].key, Key::Backspace);
    EXPECT_EQ(events[6].type, InputEventType::TextEditing);
    EXPECT_EQ(events[6].text, "보");
    EXPECT_EQ(events[7].type, InputEventType::Text);
    EXPECT_EQ(events[7].text, "보스");
    EXPECT_EQ(events[8].type, InputEventType::Scroll);
    EXPECT_EQ(events[8].delta.y, 1.0f);

    e = {};
    e.type = SDL_QUIT;
    push(e);
    // The request to quit is noticed while the events are polled, so ShouldQuit answers true after
    // this call.
    backend_->PollEvents(events);
    EXPECT_TRUE(backend_->ShouldQuit());
}

TEST_F(SdlBackendTest, PlatformRequests) {
    Start();
    ASSERT_NE(engine_, nullptr);
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "https://x y", ""})
        EXPECT_FALSE(backend_->OpenURL(url)) << url;
    EXPECT_TRUE(backend_->SetScreenSleep(false));
    EXPECT_TRUE(backend_->SetScreenSleep(true));
    // A size with a zero side is refused, and the valid request that follows must still go
    // through.
    EXPECT_FALSE(backend_->SetResolution(0, 100, false));
    ASSERT_TRUE(backend_->SetResolution(320, 200, false));
    EXPECT_EQ(backend_->screenSize(), glm::ivec2(320, 200));
    // A frame is drawn after the change, so that the picture read back is one made at the new
    // size. It is read directly because Read insists on 640x360.
    engine_->RunFrames(1);
    std::vector<std::uint8_t> rgba;
    glm::ivec2 size{0};
    ASSERT_TRUE(backend_->ReadPixels(rgba, size));
    EXPECT_EQ(size, glm::ivec2(320, 200));
    // The dummy audio device pulls the mixer at 44.1 kHz stereo.
    EXPECT_TRUE(backend_->audioDeviceOpen());
    EXPECT_EQ(backend_->audio().sampleRate(), 44100);
    EXPECT_EQ(backend_->audio().channels(), 2);
}

TEST_F(SdlBackendTest, KeepingThePlayersWindowRefusesTheGamesResolutionOnceLogged) {
    // The one test that does not let the game's requests through; the default in Start is to apply
    // them.
    Start(kWidth, kHeight, ResolutionRequests::KeepWindow);
    ASSERT_NE(engine_, nullptr);
    // Both refusals below must fall within the life of this capture, since the point is that two
    // requests leave a single line in the log.
    LogCapture log;
    EXPECT_FALSE(backend_->SetResolution(1920, 1080, true));
    EXPECT_FALSE(backend_->SetResolution(1920, 1080, true));
    EXPECT_EQ(backend_->screenSize(), glm::ivec2(kWidth, kHeight));
    EXPECT_EQ(log.Count(LogLevel::Info, "the game asks for 1920x1080 full screen; the window keeps the player's 640x360"), 1);
    engine_->RunFrames(1);
    std::vector<std::uint8_t> rgba;
    glm::ivec2 size{0};
    ASSERT_TRUE(backend_->ReadPixels(rgba, size));
    // Checks the drawn picture as well as the reported size, so a refusal that still resized the
    // render target would be noticed.
    EXPECT_EQ(size, glm::ivec2(kWidth, kHeight));
    EXPECT_FALSE(backend_->fullscreen());
    EXPECT_FALSE(backend_->SetFullscreen(true)) << "an offscreen picture has no screen to fill";
}

TEST(SdlBackendFonts, AMissingFontIsOneClearError) {
    // This test does not use the fixture, so it sets the drivers for itself before it creates the
    // backend.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlOptions o;
    o.offscreen = true;
    // Without audio, the missing font is left as the reason for the failure.
    o.audio = false;
    o.regularFont = "/nonexistent/NanumGothic.ttf";
    std::string error;
    // Failure comes back as a null pointer with the reason in `error`. The two checks below want
    // both the path that was tried and the words "fonts-nanum" in that text.
    EXPECT_EQ(SdlBackend::Create(o, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/NanumGothic.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-nanum"), std::string::npos) << error;
}

}  // namespace
