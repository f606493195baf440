// GlRenderer: draws the running engine's scenes with GL 3.3 core (through epoxy) into the bound
// framebuffer. It needs a current GL context for its whole life.
//
//   GlRenderer::Create(fonts, error)   shaders, the unit primitive meshes and the white texture;
//                                      nullptr and a one-line error when GL refuses
//   Render(engine, size)               one frame at `size` pixels:
//     3D, for every enabled camera in rising depth: the first one clears to its sky (a vertical
//       gradient of the camera's sky colours that follows the view's pitch) or its solid colour,
//       later ones clear only depth and draw over; then every enabled MeshRenderer on an active
//       object whose layer the camera draws, lit by a warm key light, a soft cool fill and a
//       sky/ground ambient and mixed towards its own colour by its emission (opaque ones first, then
//       the translucent ones blended far to near), and the live particles of every ParticleEffect as soft
//       camera-facing quads, alpha blended; both faded into the camera's fog when it has one.
//       Meshes of one primitive go in one instanced draw. Meshes wholly outside the view are
//       skipped, and round ones (spheres, cylinders, cones, capsules) are drawn with fewer segments
//       the smaller they are on screen (three levels; the finest only within 30 units, the medium
//       within 60).
//     interface, every enabled canvas from the bottom up (EventSystem::canvases() reversed): the
//       canvas's draw list (Canvas::CollectDrawItems) in order, scaled to the screen by the canvas's
//       own scale factor; images as solid colour or sprite texture with fill amount (horizontal,
//       vertical, radial), colour and tint effect, outlines behind; labels from textures drawn by the
//       FontLibrary and cached by content (text, runs, layout, size on screen, colour), so an
//       unchanged label costs a lookup; an outlined label (without a tint of its own) is baked with
//       its outline into one premultiplied picture, one quad instead of five. RectMask clipping
//       uses the scissor. Opaque panels (an image at full alpha whose picture is solid inside a
//       border, the largest few of at least 48 pixels a side) hide what lies under them: their
//       inside is written into the depth buffer before each camera's meshes, so the 3D there is
//       never shaded, and interface quads drawn before them are cut around them.
//   stats()                            counters of the last frame (draw calls, textures made, ...)
//
// Sprites become textures on first use: pixels made in code (Sprite::rgba) or the PNG file decoded
// with stb_image; a picture that cannot be decoded is logged once and drawn as its colour.
// Textures of labels and sprites not drawn for a while are freed. A steady frame allocates nothing.
#pragma once

#include "engine/core/Color.h"
#include "engine/platform/sdl/FontLibrary.h"
#include "engine/ui/Canvas.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class Engine;
class Image;
class Label;
class MeshRenderer;
class ParticleEffect;
class Sprite;

struct RenderStats {
    int cameras = 0;
    int meshes = 0;             // drawn
    int culled = 0;             // off screen, skipped
    int triangles = 0;          // of the meshes drawn
    int particles = 0;
    int uiItems = 0;
    int drawCalls = 0;
    int uiOccluders = 0;         // opaque panels that hide what is under them (the 3D and the interface)
    int uiSplits = 0;            // interface quads cut around one of them
    int labelTexturesMade = 0;   // this frame
    int spriteTexturesMade = 0;  // this frame
    std::size_t labelTexturesCached = 0;
};

class GlRenderer {
public:
    static std::unique_ptr<GlRenderer> Create(FontLibrary& fonts, std::string& error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Render(Engine& engine, glm::ivec2 size);
    const RenderStats& stats() const { return stats_; }

private:
    explicit GlRenderer(FontLibrary& fonts) : fonts_(fonts) {}
    bool Init(std::string& error);

    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        bool flat = false;    // flat-faced: shaded with its face normals, its corners shared
        bool closed = false;  // a closed solid: its back faces are never seen when it is opaque
    };
    struct Instance {
        float model[16];
        float normal[12];  // three columns of the normal matrix, padded to vec4
        float color[4];
    };
    struct UiVertex {
        float x, y, u, v;
        float r, g, b, a;
        float tr, tg, tb, tf;
    };
    struct ParticleVertex {
        float x, y, z, u, v;
        float r, g, b, a;
    };
    struct Texture {
        unsigned id = 0;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };
    struct LabelTexture {
        Texture texture;  // width, height: of the label itself, without the room of a baked outline
        float left = 0, top = 0, unitWidth = 0, unitHeight = 0;
        int padX = 0, padY = 0;     // pixels of room around the label for its baked outline
        bool premultiplied = false;  // baked with its outline
    };
    struct SpriteTexture {
        std::weak_ptr<Sprite> owner;
        const Sprite* raw = nullptr;
        Texture texture;  // id 0: could not be decoded
        int opaqueInset = -1;  // texels from each side within which it is wholly opaque; -1: nowhere
    };
    struct UiLayer {
        std::vector<DrawItem> items;
        float scale = 1.0f;
    };
    // An opaque panel's inside, in screen pixels: what was drawn before it there is never seen.
    struct Occluder {
        int order;  // of its item, counted over every canvas from the bottom up
        int x0, y0, x1, y1;
        long long area() const { return static_cast<long long>(x1 - x0) * (y1 - y0); }
    };
    static constexpr std::size_t kMaxOccluders = 8;
    static constexpr int kOccluderMinSide = 48;

    void BuildMeshes();
    int MeshFor(const MeshRenderer& renderer, int level) const;
    void DrawCamera(Engine& engine, Camera& camera, bool first, glm::ivec2 size);
    void DrawSky(const Camera& camera);
    void DrawMeshes(const glm::mat4& viewProj, bool translucent);
    void DrawParticles(const Camera& camera, const glm::mat4& viewProj);
    void CollectUi(Engine& engine);
    void FindOccluder(const DrawItem& item, const Image& image, float scale, int order);
    void DrawOccludersToDepth();
    void DrawCanvas(const UiLayer& layer, glm::ivec2 size);
    void DrawImage(const DrawItem& item, const Image& image, float scale);
    void DrawLabel(const DrawItem& item, const Label& label, float scale);
    // A convex polygon (triangle fan) in canvas units, its texture coordinates from its place in uvRect.
    void PushPolygon(const std::vector<glm::vec2>& poly, const Rect& uvRect, float scale, glm::vec2 offset,
                     const Color& color, const Color& tint, float tintFactor);
    // A textured rectangle in pixels (x0, y0 bottom-left), the whole texture.
    void PushQuadPixels(float x0, float y0, float x1, float y1, const Color& color, const Color& tint,
                        float tintFactor);
    // A textured rectangle in pixels with its texture coordinates, less whatever the opaque panels
    // from `occluder` on hide of it.
    void PushRect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Color& color,
                  const Color& tint, float tintFactor, std::size_t occluder);
    void UseTexture(unsigned texture);
    void SetClip(bool clipped, const Rect& clip, float scale);
    void FlushUi();
    unsigned SpriteTextureFor(const Image& image);
    void Sweep();

    FontLibrary& fonts_;
    RenderStats stats_;
    std::uint64_t frame_ = 0;

    struct MeshProgram {
        unsigned program = 0;
        int viewProj = -1, cameraPos = -1, fogColor = -1, fog = -1;
    };
    MeshProgram meshPrograms_[2];  // round primitives, flat-faced ones
    unsigned skyProgram_ = 0, particleProgram_ = 0, uiProgram_ = 0;
    int skyRight_ = -1, skyUp_ = -1, skyForward_ = -1, skyTop_ = -1, skyHorizon_ = -1, skyGround_ = -1;
    int particleViewProj_ = -1, particleCameraPos_ = -1, particleFogColor_ = -1, particleFog_ = -1;
    int uiScreen_ = -1, uiTexture_ = -1, uiDepth_ = -1;
    unsigned emptyVao_ = 0;
    unsigned instanceVbo_ = 0;
    std::size_t instanceCapacity_ = 0;
    unsigned particleVao_ = 0, particleVbo_ = 0;
    std::size_t particleCapacity_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    std::size_t uiCapacity_ = 0;
    unsigned whiteTexture_ = 0;

    std::vector<Mesh> meshes_;                     // the flat-faced primitives, then the round ones by level
    struct Queued {
        float distance;  // squared, from the camera
        int mesh;
        bool mirrored;
        Instance instance;
    };
    struct Run {
        int mesh;
        bool mirrored;
        std::size_t first, count;
    };
    std::vector<Instance> instances_[2];           // what is uploaded: opaque, translucent
    std::vector<std::vector<Queued>> opaqueByMesh_;
    std::vector<Queued> translucent_;
    std::vector<Run> runs_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleEffect*> effects_;
    std::vector<Camera*> cameras_;
    std::vector<ParticleVertex> particleVerts_;
    std::vector<UiLayer> uiLayers_;
    std::size_t uiLayerCount_ = 0;
    std::vector<Occluder> occluders_;
    std::size_t nextOccluder_ = 0;
    int order_ = 0;
    std::vector<glm::vec2> polygon_;
    std::vector<UiVertex> uiVerts_;
    bool viewFlipsWinding_ = false;
    unsigned boundTexture_ = 0;
    bool scissorOn_ = false;
    int scissor_[4] = {0, 0, 0, 0};
    glm::ivec2 screen_{0};

    std::unordered_map<std::uint64_t, LabelTexture> labels_;
    std::unordered_map<const Sprite*, SpriteTexture> sprites_;
    LabelBitmap bitmap_;
    std::vector<float> bakeScratch_;
    std::vector<std::uint8_t> baked_;
};

}  // namespace engine
