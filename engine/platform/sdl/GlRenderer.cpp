/*
 * Draws one frame of the scene and its interface with OpenGL 3.3. Create compiles the shaders and
 * builds the unit meshes once; Render then gathers the components, collects the interface's items
 * and draws each camera in rising depth before the interface goes over everything. The interface
 * is collected first because its opaque panels are written into the depth buffer ahead of the
 * meshes. Quads queue in one vertex list that has to be flushed before a texture, the scissor or
 * another piece of GL state changes. Label and sprite textures are cached by last use and swept
 * every 60 frames.
 */
#include "engine/platform/sdl/GlRenderer.h"

#include "engine/assets/Sprite.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine {
namespace {

// Mesh slots: the flat-faced primitives, then the round ones (sphere, cylinder, cone and capsules
// by height / width ratio) at three levels of detail: fine, medium and coarse.
enum : int { kBox, kPlane, kPyramid, kOctahedron, kIcosahedron, kRoundFirst };
// The ratios have to stay evenly spaced by 0.25 and in rising order: MeshFor finds the slot by
// dividing by that step, not by searching the table.
constexpr std::array<float, 13> kCapsuleRatios{1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f,
                                               2.75f, 3.0f, 3.25f, 3.5f, 3.75f, 4.0f};
constexpr int kCapsuleCount = static_cast<int>(kCapsuleRatios.size());
// Offsets within one level of detail. The capsules take the last thirteen places, one for each
// ratio, so a level holds 3 + 13 = 16 meshes.
enum : int { kSphereAt, kCylinderAt, kConeAt, kCapsuleAt, kRoundPerLevel = kCapsuleAt + kCapsuleCount };
constexpr int kLevels = 3;
// 5 flat-faced slots and 3 levels of 16 round ones make 53 meshes.
constexpr int kMeshCount = kRoundFirst + kLevels * kRoundPerLevel;
// Round meshes by level: segments around, and rings of a sphere (half of them for each end of a
// capsule); a round primitive is drawn at the first level whose size on screen (its largest
// diameter, in pixels) it reaches.
constexpr struct {
    // A capsule end gets rings / 2 bands, so the ring counts are kept even.
    int segments, rings;
    // The coarsest level starts at 0 pixels, so there is a level for even the smallest size.
    float fromPixels;
} kLevel[kLevels] = {{28, 16, 220.0f}, {18, 10, 56.0f}, {10, 6, 0.0f}};
// Beyond these distances even a big round primitive (a hill, a cloud) is drawn at the medium, then
// the coarse level: its outline is far, in the haze and usually half hidden.
constexpr float kFineWithin = 30.0f, kMediumWithin = 60.0f;
// Slot of a round mesh: the medium cone, for instance, is 5 + 1 * 16 + 2 = 23. BuildMeshes takes
// the number apart again by the same rule, so the two must change together.
constexpr int Round(int level, int at) { return kRoundFirst + level * kRoundPerLevel + at; }
constexpr float kPi = std::numbers::pi_v<float>;
// Ages are only looked at every 60 frames, so an unused label texture goes between 121 and 180
// frames after its last use.
constexpr std::uint64_t kLabelKeepFrames = 120;
// Sprites stay longer than labels, since bringing one back can mean decoding its file again.
constexpr std::uint64_t kSpriteKeepFrames = 600;

// The mesh shaders come in two forms. Round primitives interpolate their vertex normals; the
// flat-faced ones (FLAT defined) share each corner between its faces and take the face's normal
// from the screen-space change of the world position, which is exact on a flat face: their corners
// are shaded once instead of once per face, and software GL shades vertices on one thread.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iN0;
#ifndef FLAT
layout(location = 1) in vec3 aNormal;
layout(location = 7) in vec4 iN1;
layout(location = 8) in vec4 iN2;
out vec3 vNormal;
#endif
layout(location = 9) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
out float vEmission;
void main() {
    vec4 world = iModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
#ifndef FLAT
    vNormal = mat3(iN0.xyz, iN1.xyz, iN2.xyz) * aNormal;
#endif
    vColor = iColor;
    vEmission = iN0.w;  // the normal matrix's padding carries the emission
    gl_Position = uViewProj * world;
}
)";

// Like the vertex shader above it, this source has no version line: Init puts one in front, with
// or without the FLAT define. The normal is turned towards the eye before lighting, so both sides
// of an open surface such as the plane are lit, and the unknown sign of the derivative normal does
// not matter. Emission fades the lighting out towards the plain colour, and fog changes the colour
// but leaves the alpha alone.
const char* kMeshFs = R"(
#ifndef FLAT
in vec3 vNormal;
#endif
in vec3 vWorld;
in vec4 vColor;
in float vEmission;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, on (0 or 1)
out vec4 fragColor;
void main() {
    // Software GL shades every pixel on the CPU: one square root for the eye's distance and
    // direction, the highlight's 32nd power by squaring.
#ifdef FLAT
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
#else
    vec3 n = normalize(vNormal);
#endif
    vec3 eye = uCameraPos - vWorld;
    float distance = length(eye);
    vec3 toEye = eye / max(distance, 1e-6);
    if (dot(n, toEye) < 0.0) n = -n;
    const vec3 keyDir = normalize(vec3(-0.50, 0.75, -0.65));
    const vec3 keyColor = vec3(1.00, 0.93, 0.80) * 0.72;
    const vec3 fillDir = normalize(vec3(0.65, 0.25, 0.45));
    const vec3 fillColor = vec3(0.60, 0.70, 0.90) * 0.22;
    vec3 ambient = mix(vec3(0.38, 0.35, 0.32), vec3(0.56, 0.62, 0.72), n.y * 0.5 + 0.5) * 0.62;
    vec3 light = ambient + keyColor * max(dot(n, keyDir), 0.0) + fillColor * max(dot(n, fillDir), 0.0);
    vec3 h = normalize(keyDir + toEye);
    float shine = max(dot(n, h), 0.0);
    shine *= shine;
    shine *= shine;
    shine *= shine;
    shine *= shine;
    shine *= shine;
    vec3 c = mix(vColor.rgb * light + vec3(shine * 0.10), vColor.rgb, clamp(vEmission, 0.0, 1.0));
    float fog = uFog.z * clamp((distance - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, fog), vColor.a);
}
)";

// Needs no vertex buffer: vertex numbers 0, 1 and 2 give the points (-1, -1), (3, -1) and (-1, 3),
// one triangle that covers the whole screen. Its depth is exactly 1, equal to the cleared depth,
// so it passes only with a depth test that accepts equality.
const char* kSkyVs = R"(#version 330 core
uniform vec3 uRight;    // camera right x tan(half horizontal fov)
uniform vec3 uUp;       // camera up x tan(half vertical fov)
uniform vec3 uForward;
out vec3 vDir;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    // The view ray through a screen point is linear in the point: interpolating it is exact.
    vDir = uForward + uRight * p.x + uUp * p.y;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn only where no mesh is
}
)";

// Above the horizon the gradient runs to the top colour, below it to the ground colour, each with its
// own curve. The side is picked first and one power taken: the software rasteriser works on blocks
// of pixels and would otherwise pay for both powers on every pixel.
const char* kSkyFs = R"(#version 330 core
in vec3 vDir;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    float t = normalize(vDir).y;
    bool up = t >= 0.0;
    vec3 c = mix(uHorizon, up ? uTop : uGround, pow(abs(t), up ? 0.55 : 0.45));
    fragColor = vec4(c, 1.0);
}
)";

// Fog is worked out at the corners and interpolated, which is enough for small quads and cheaper
// than a square root per pixel. The quads arrive in world space, already turned to the camera.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uFog;  // start, end, on (0 or 1)
out vec2 vUv;
out vec4 vColor;
out float vFog;
void main() {
    vUv = aUv;
    vColor = aColor;
    vFog = uFog.z * clamp((length(uCameraPos - aPos) - uFog.x) / max(uFog.y - uFog.x, 1e-4), 0.0, 1.0);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// Draws a soft round dot in a square quad. The distance d is 0 at the centre and 1 at the middle
// of a side; the dot is full up to 0.55 and fades to nothing at 1. The quad's corners, where d is
// about 1.41, are discarded.
const char* kParticleFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    float d = length(vUv * 2.0 - 1.0);
    float a = 1.0 - smoothstep(0.55, 1.0, d);
    if (a <= 0.0) discard;
    fragColor = vec4(mix(vColor.rgb, uFogColor, vFog), vColor.a * a);
}
)";

// Positions are screen pixels with the origin at the bottom left and y up: on a screen 800 wide, x
// = 0 becomes -1, 400 becomes 0 and 800 becomes 1.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aTint;
uniform vec2 uScreen;
uniform float uDepth;  // 0; -1 (the near plane) for the depth of the opaque panels before the 3D
out vec2 vUv;
out vec4 vColor;
out vec4 vTint;
void main() {
    vUv = aUv;
    vColor = aColor;
    vTint = aTint;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, uDepth, 1.0);
}
)";

// The tint's fourth component selects how colour is made: 0 keeps the texture times the vertex
// colour, 1 replaces the rgb by the tint and keeps only the alpha, as the outline copies need, and
// values between mix the two. A negative factor marks premultiplied pictures.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vTint;
uniform sampler2D uTexture;
out vec4 fragColor;
// Blended as premultiplied colour (ONE, ONE_MINUS_SRC_ALPHA), which is the usual alpha blend for
// an ordinary picture. A picture whose colour is premultiplied already (a label baked with its
// outline) comes with a negative tint factor and is only scaled by the alpha.
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    c.rgb = mix(c.rgb, vTint.rgb, max(vTint.a, 0.0));
    fragColor = vec4(c.rgb * (vTint.a < 0.0 ? vColor.a : c.a), c.a);
}
)";

// Returns 0 and fills `error` when the source does not compile, after deleting the shader, so the
// caller has nothing to free. On success `error` is left as it was.
unsigned Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // A log longer than this is cut by GL and stays null-terminated.
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = fmt::format("GL shader does not compile: {}", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two sources, or returns 0 with the reason in `error`. On each way out the
// shader objects made here are released, so only the program is the caller's to delete.
unsigned Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL only marks an attached shader for deletion and frees it together with the program, so
    // this may come before the link status is read.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = fmt::format("GL program does not link: {}", log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Collects a mesh on the CPU before BuildMeshes uploads it. A vertex is six floats, so its index
// is the float count divided by 6. Triangles may be added with either winding, because
// OrientAndCheckClosed turns them later by their normals.
struct MeshBuilder {
    std::vector<float> verts;  // position, normal
    std::vector<std::uint32_t> idx;
    // Normalises the normal, so builders can pass any length but zero: the cone passes (1, 0.5)
    // and FlatTriangles a raw cross product.
    std::uint32_t Vertex(glm::vec3 p, glm::vec3 n) {
        n = glm::normalize(n);
        verts.insert(verts.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        return static_cast<std::uint32_t>(verts.size() / 6 - 1);
    }
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { idx.insert(idx.end(), {a, b, c}); }
    // The corners have to follow the outline in order, since the quad is split along the diagonal
    // from a to c.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// Turns every triangle to face the way its vertex normals point (its corners turning by the
// right-hand rule about the outward normal) and tells whether the mesh is a closed solid: every edge, by position, shared by exactly
// two faces. Only a closed solid may skip its back faces.
bool OrientAndCheckClosed(MeshBuilder& m) {
    const std::size_t count = m.verts.size() / 6;
    // Maps each vertex to a corner shared by position. Vertices are repeated wherever normals
    // differ or a round surface closes on itself, and by their own indices the edges there would
    // look open.
    std::vector<std::uint32_t> corner(count);
    std::vector<glm::vec3> corners;
    for (std::size_t v = 0; v < count; ++v) {
        const glm::vec3 p(m.verts[v * 6], m.verts[v * 6 + 1], m.verts[v * 6 + 2]);
        std::size_t found = corners.size();
        // The tolerance also joins the first and last column of a revolved surface, where the sine
        // of a full turn is not exactly 0. The search is quadratic but runs only while the meshes
        // are built.
        for (std::size_t u = 0; u < corners.size() && found == corners.size(); ++u)
            if (glm::all(glm::lessThan(glm::abs(corners[u] - p), glm::vec3(1e-5f)))) found = u;
        if (found == corners.size()) corners.push_back(p);
        corner[v] = static_cast<std::uint32_t>(found);
    }
    std::vector<std::pair<std::uint64_t, int>> edges;
    for (std::size_t t = 0; t + 2 < m.idx.size(); t += 3) {
        std::uint32_t* i = &m.idx[t];
        const glm::vec3 a = corners[corner[i[0]]], b = corners[corner[i[1]]], c = corners[corner[i[2]]];
        glm::vec3 n(0.0f);
        // The sum of the three vertex normals stands for the outward side of the face; on a round
        // mesh no single one has to match the face exactly.
        for (int k = 0; k < 3; ++k) n += glm::vec3(m.verts[i[k] * 6 + 3], m.verts[i[k] * 6 + 4], m.verts[i[k] * 6 + 5]);
        // Exchanging two corners reverses the winding. It is done in the index list itself, so
        // this function changes the mesh as well as checking it.
        if (glm::dot(glm::cross(b - a, c - a), n) < 0.0f) std::swap(i[1], i[2]);
        // A face shrunk to a line (at a pole or a tip) covers nothing.
        if (corner[i[0]] == corner[i[1]] || corner[i[1]] == corner[i[2]] || corner[i[0]] == corner[i[2]]) continue;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t x = corner[i[k]], y = corner[i[(k + 1) % 3]];
            // Neighbouring faces run along a shared edge in opposite directions; putting the
            // smaller corner first gives both the same key.
            if (x > y) std::swap(x, y);
            const std::uint64_t key = (std::uint64_t{x} << 32) | y;
            auto it = std::find_if(edges.begin(), edges.end(), [&](const auto& e) { return e.first == key; });
            if (it == edges.end())
                edges.push_back({key, 1});
            else
                ++it->second;
        }
    }
    // The plane shows the failing case: its diagonal is counted twice but its four border edges
    // once, so it is not closed and DrawMeshes keeps both of its sides. A mesh without edges is
    // not closed either.
    return !edges.empty() && std::all_of(edges.begin(), edges.end(), [](const auto& e) { return e.second == 2; });
}

// One vertex per corner: the faces of a flat-shaded primitive find their normals in the shader.
void ShareCorners(MeshBuilder& m) {
    // Must run after OrientAndCheckClosed, which still reads the real normals. The box goes from
    // 24 vertices to 8 and the pyramid from 18 to 5, while the index count stays the same.
    std::vector<float> verts;
    std::vector<std::uint32_t> remap(m.verts.size() / 6);
    for (std::size_t v = 0; v < remap.size(); ++v) {
        const float* p = &m.verts[v * 6];
        std::size_t found = verts.size() / 6;
        for (std::size_t u = 0; u < verts.size() / 6; ++u)
            if (std::abs(verts[u * 6] - p[0]) < 1e-5f && std::abs(verts[u * 6 + 1] - p[1]) < 1e-5f &&
                std::abs(verts[u * 6 + 2] - p[2]) < 1e-5f)
                found = u;
        // The normal (0, 1, 0) is only filler that keeps the six-float vertex layout; the FLAT
        // shader does not read it.
        if (found == verts.size() / 6) verts.insert(verts.end(), {p[0], p[1], p[2], 0.0f, 1.0f, 0.0f});
        remap[v] = static_cast<std::uint32_t>(found);
    }
    for (std::uint32_t& i : m.idx) i = remap[i];
    m.verts = std::move(verts);
}

void BuildBox(MeshBuilder& m) {
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // The first edge direction must not be parallel to the normal: x serves for the top and
        // bottom, y for the four sides. The cross product then gives the second edge, at right
        // angles to both.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        const glm::vec3 c = n * 0.5f;
        const auto a = m.Vertex(c - u * 0.5f - v * 0.5f, n);
        const auto b = m.Vertex(c + u * 0.5f - v * 0.5f, n);
        const auto d = m.Vertex(c + u * 0.5f + v * 0.5f, n);
        const auto e = m.Vertex(c - u * 0.5f + v * 0.5f, n);
        m.Quad(a, b, d, e);
    }
}

// A surface of revolution around y: profile points (radius, y) with their normals (radial, y) in
// the unit space; yScale turns the profile's normal (a capsule's round ends, see BuildCapsule).
void Revolve(MeshBuilder& m, const std::vector<glm::vec4>& profile, int segments) {
    // Vertices are numbered from what the mesh already holds, so a side and its caps can go into
    // one builder. They are laid out column by column: ring r of column s is base + s * rings + r.
    const std::uint32_t base = static_cast<std::uint32_t>(m.verts.size() / 6);
    const auto rings = static_cast<std::uint32_t>(profile.size());
    // One more column than segments: the last repeats the first at a full turn, so 28 segments
    // make 29 columns and the quads need no wrap-around in their indices.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * s / segments;
        const float c = std::cos(a), sn = std::sin(a);
        for (const glm::vec4& p : profile) m.Vertex({p.x * c, p.y, p.x * sn}, {p.z * c, p.w, p.z * sn});
    }
    for (int s = 0; s < segments; ++s)
        for (std::uint32_t r = 0; r + 1 < rings; ++r) {
            const std::uint32_t i0 = base + s * rings + r, i1 = base + (s + 1) * rings + r;
            // Where the profile touches the axis, all columns meet in one point and one triangle
            // of each quad has no area; the closed check skips those.
            m.Quad(i0, i1, i1 + 1, i0 + 1);
        }
}

// Closes an end with a fan around a centre vertex. The rim gets vertices of its own because its
// normal differs from the side's, but uses the same angles, so its corners coincide with the
// side's and the solid counts as closed. `facing` is 1 for a top and -1 for a bottom.
void Cap(MeshBuilder& m, float y, float radius, int segments, float facing) {
    const glm::vec3 n{0, facing, 0};
    const auto centre = m.Vertex({0, y, 0}, n);
    const std::uint32_t first = static_cast<std::uint32_t>(m.verts.size() / 6);
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * s / segments;
        m.Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n);
    }
    for (int s = 0; s < segments; ++s) m.Tri(centre, first + s, first + s + 1);
}

void BuildSphere(MeshBuilder& m, int rings, int segments) {
    std::vector<glm::vec4> profile;
    for (int r = 0; r <= rings; ++r) {
        // From -90 to 90 degrees, bottom pole to top pole: 16 rings give 17 profile points. On a
        // sphere the normal is the position's direction, so the same sine and cosine serve for
        // both.
        const float t = -kPi / 2 + kPi * r / rings;
        profile.push_back({0.5f * std::cos(t), 0.5f * std::sin(t), std::cos(t), std::sin(t)});
    }
    Revolve(m, profile, segments);
}

// The profile is just two points with a purely radial normal, which keeps the side smooth around
// while the caps give it a hard edge.
void BuildCylinder(MeshBuilder& m, int segments) {
    Revolve(m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, segments);
    Cap(m, 0.5f, 0.5f, segments, 1);
    Cap(m, -0.5f, 0.5f, segments, -1);
}

void BuildCone(MeshBuilder& m, int segments) {
    // Side normal of a cone of radius 0.5 and height 1: (1, 0.5) normalised in the profile plane.
    Revolve(m, {{0.5f, -0.5f, 1, 0.5f}, {0.0f, 0.5f, 1, 0.5f}}, segments);
    // Only the base needs a cap, as the profile's second point has radius 0 and closes the tip.
    Cap(m, -0.5f, 0.5f, segments, -1);
}

// A unit square in the xz plane. It is a single sheet with an upward normal, not a solid, so it is
// drawn from both sides.
void BuildPlane(MeshBuilder& m) {
    const glm::vec3 n{0, 1, 0};
    const auto a = m.Vertex({-0.5f, 0, -0.5f}, n), b = m.Vertex({0.5f, 0, -0.5f}, n);
    const auto c = m.Vertex({0.5f, 0, 0.5f}, n), d = m.Vertex({-0.5f, 0, 0.5f}, n);
    m.Quad(a, b, c, d);
}

// A mesh of flat faces: every triangle gets its own vertices with the face's normal, turned away
// from the centre.
void FlatTriangles(MeshBuilder& m, const std::vector<glm::vec3>& corners, const std::vector<std::array<int, 3>>& faces) {
    for (const auto& f : faces) {
        const glm::vec3 a = corners[f[0]], b = corners[f[1]], c = corners[f[2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        // The sum of the corners points from the origin to the face, so the shape has to be convex
        // and contain the origin for this to find the outside.
        if (glm::dot(n, a + b + c) < 0.0f) n = -n;
        // Each call returns the index of its own corner, so the triangle is right whatever order
        // the compiler evaluates the three arguments in.
        m.Tri(m.Vertex(a, n), m.Vertex(b, n), m.Vertex(c, n));
    }
}

// Corners 0 to 3 are the base and 4 is the tip; the last two faces split the base.
void BuildPyramid(MeshBuilder& m) {
    FlatTriangles(m, {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0, 0.5f, 0}},
                  {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 2, 1}, {0, 3, 2}});
}

void BuildOctahedron(MeshBuilder& m) {
    FlatTriangles(m, {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}},
                  {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {0, 3, 4}, {4, 3, 1}, {1, 3, 5}, {5, 3, 0}});
}

// The twelve corners (0, ±1, ±phi) and their turns, scaled so the ball touches the unit cube's faces.
void BuildIcosahedron(MeshBuilder& m) {
    // p is about 1.618, which makes a about 0.309 and b 0.5: the ratio b / a stays the golden
    // ratio that equal edges need, while the corners just reach the unit cube's faces.
    const float p = (1.0f + std::sqrt(5.0f)) / 2.0f;
    const float a = 0.5f / p, b = 0.5f;
    FlatTriangles(m,
                  {{-a, b, 0}, {a, b, 0}, {-a, -b, 0}, {a, -b, 0}, {0, -a, b}, {0, a, b}, {0, -a, -b}, {0, a, -b},
                   {b, 0, -a}, {b, 0, a}, {-b, 0, -a}, {-b, 0, a}},
                  {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6},
                   {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10},
                   {8, 6, 7}, {9, 8, 1}});
}

// A capsule whose height is `ratio` times its width, in the unit cube: once scaled to its size its
// ends are round. Normals are those of the round shape mapped back into the unit space.
void BuildCapsule(MeshBuilder& m, float ratio, int half, int segments) {
    // For a ratio of 2 this is 0.25, so the lower end fills y from -0.5 to -0.25. Scaled to twice
    // the width, 0.25 becomes 0.5 widths, the same as the radius.
    const float ry = 0.5f / ratio;  // the end's radius along unit y
    std::vector<glm::vec4> profile;
    for (int r = 0; r <= half; ++r) {  // bottom end
        const float t = -kPi / 2 + (kPi / 2) * r / half;
        // The normal's y is multiplied by the ratio because the normal matrix later divides it by
        // the same stretch, which leaves the round end's own normal (cos t, sin t).
        profile.push_back({0.5f * std::cos(t), -0.5f + ry + ry * std::sin(t), std::cos(t), std::sin(t) * ratio});
    }
    // The equator appears in both ends. The band of quads between those two rings is the straight
    // side, and at a ratio of 1 it shrinks to nothing and leaves a sphere.
    for (int r = 0; r <= half; ++r) {  // top end
        const float t = (kPi / 2) * r / half;
        profile.push_back({0.5f * std::cos(t), 0.5f - ry + ry * std::sin(t), std::cos(t), std::sin(t) * ratio});
    }
    Revolve(m, profile, segments);
}

// The six planes of a view-projection's frustum (GL clip space), each (normal, offset) with the
// normal of unit length pointing inwards.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
    // GLM stores columns, so m[c][r] is column c, row r, and the rows have to be gathered by hand.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]), row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]), row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // A point is inside when -w <= x, y, z <= w in clip space. Each inequality is one plane: x >=
    // -w, for example, is row3 + row0 being at least 0.
    std::array<glm::vec4, 6> planes{row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& p : planes) {
        const float len = glm::length(glm::vec3(p));
        // At unit length the plane gives distances in world units, which DrawCamera compares with
        // a radius. A plane without a direction is left undivided.
        if (len > 0.0f) p /= len;
    }
    return planes;
}

// The 64-bit FNV-1a step over a run of bytes. It carries on from `h`, so a key can be built from
// many values, and both their order and their contents count.
void Fnv(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}
template <class T>
void FnvValue(std::uint64_t& h, const T& v) {
    // Hashes the value's bytes as they lie in memory, so use it only with types without padding,
    // whose undefined bytes could give equal values different keys.
    Fnv(h, &v, sizeof v);
}

// `nearest`: for pictures drawn pixel for pixel (labels), where the nearest texel is the exact one
// and software GL samples it for a fraction of a filtered lookup.
unsigned MakeTexture(int w, int h, const std::uint8_t* rgba, bool nearest = false) {
    // The new texture is still bound on return. A caller in the interface path has to reset
    // boundTexture_, or UseTexture could take the old texture for the bound one.
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    // There are no mipmaps, and GL's default minifying filter expects them: without this line the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Stops filtering at the border from mixing in the opposite side of the picture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// A label and its outline in one picture: the outline's copies (`offsets`, in pixels, x right and y
// down), each the label's coverage in the outline's colour sampled between pixels as the GL samples
// a shifted quad, then the label itself over them, composited once with the blend the interface
// draws with. The result has `padX` / `padY` pixels of room on every side and premultiplied colour;
// drawn with the label's alpha it gives what the five quads gave (exactly for an opaque label).
void BakeOutline(const LabelBitmap& in, const glm::vec2* offsets, int count, const Color& shade, int padX, int padY,
                 std::vector<float>& acc, std::vector<std::uint8_t>& out) {
    const int w = in.width, h = in.height, ow = w + 2 * padX, oh = h + 2 * padY;
    acc.assign(static_cast<std::size_t>(ow) * oh * 4, 0.0f);
    // Reads beyond the picture repeat its border texel, as GL_CLAMP_TO_EDGE does, so the baked
    // copies match drawn quads at their edges too.
    auto alphaAt = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return in.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] * (1.0f / 255.0f);
    };
    for (int k = 0; k < count; ++k) {
        // The copy's top-left corner in the padded picture. The padding is what keeps copies
        // shifted left or up at positive positions.
        const glm::vec2 o = offsets[k] + glm::vec2(static_cast<float>(padX), static_cast<float>(padY));
        // Pixels whose centre lies on the shifted quad [o, o + size).
        const int x0 = static_cast<int>(std::ceil(o.x - 0.5f)), x1 = static_cast<int>(std::ceil(o.x + w - 0.5f));
        // With o.y = 2.5 and a height of 10, the rows run from ceil(2.0) = 2 up to but not
        // including ceil(12.0) = 12: their centres 2.5 to 11.5 all lie in [2.5, 12.5).
        const int y0 = static_cast<int>(std::ceil(o.y - 0.5f)), y1 = static_cast<int>(std::ceil(o.y + h - 0.5f));
        for (int y = std::max(y0, 0); y < std::min(y1, oh); ++y) {
            // The half pixel of the target's centre and the half texel of the source cancel out,
            // so the sample position is simply y - o.y. For y = 3 and o.y = 2.5 it is 0.5, halfway
            // between rows 0 and 1.
            const float sy = static_cast<float>(y) - o.y;
            // floor rather than a plain cast, because the position can be slightly negative and
            // must then round down to -1, not to 0.
            const int iy = static_cast<int>(std::floor(sy));
            const float fy = sy - static_cast<float>(iy);
            for (int x = std::max(x0, 0); x < std::min(x1, ow); ++x) {
                const float sx = static_cast<float>(x) - o.x;
                const int ix = static_cast<int>(std::floor(sx));
                const float fx = sx - static_cast<float>(ix);
                const float a0 = alphaAt(ix, iy) + (alphaAt(ix + 1, iy) - alphaAt(ix, iy)) * fx;
                const float a1 = alphaAt(ix, iy + 1) + (alphaAt(ix + 1, iy + 1) - alphaAt(ix, iy + 1)) * fx;
                const float a = (a0 + (a1 - a0) * fy) * shade.a;
                if (a <= 0.0f) continue;
                float* d = &acc[(static_cast<std::size_t>(y) * ow + x) * 4];
                // Source-over on premultiplied colour: the shade is multiplied by its coverage and
                // what lies below is dimmed by the rest. Two copies at half coverage end at 0.5 +
                // 0.5 * 0.5 = 0.75, not 1.
                d[0] = shade.r * a + d[0] * (1.0f - a);
                d[1] = shade.g * a + d[1] * (1.0f - a);
                d[2] = shade.b * a + d[2] * (1.0f - a);
                d[3] = a + d[3] * (1.0f - a);
            }
        }
    }
    out.resize(acc.size());
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            float* d = &acc[(static_cast<std::size_t>(y) * ow + x) * 4];
            const int sx = x - padX, sy = y - padY;
            // The label itself sits exactly on whole pixels inside the padding, so it is copied
            // texel for texel without filtering and its glyphs stay as sharp as rasterised.
            if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
                const std::uint8_t* t = &in.rgba[(static_cast<std::size_t>(sy) * w + sx) * 4];
                const float a = t[3] * (1.0f / 255.0f);
                for (int c = 0; c < 3; ++c) d[c] = t[c] * (1.0f / 255.0f) * a + d[c] * (1.0f - a);
                d[3] = a + d[3] * (1.0f - a);
            }
            std::uint8_t* q = &out[(static_cast<std::size_t>(y) * ow + x) * 4];
            // Rounding to bytes happens once at the end; rounding after each copy would add up
            // errors.
            for (int c = 0; c < 4; ++c) q[c] = static_cast<std::uint8_t>(std::lround(std::clamp(d[c], 0.0f, 1.0f) * 255.0f));
        }
}

// The smallest inset (in texels, the same on every side) inside which a picture is wholly opaque,
// or -1 when there is none worth having (a picture with holes, or mostly see-through).
int OpaqueInset(const std::uint8_t* rgba, int w, int h) {
    auto opaque = [&](int x, int y) { return rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] == 255; };
    // Beyond a quarter of the shorter side the opaque middle is too small to be useful: a 64 x 32
    // picture is tried with insets up to 8.
    const int most = std::min(w, h) / 4;
    for (int k = 0; k <= most; ++k) {
        bool ring = true;
        // Looks only at the ring of texels k in from the border, which is cheap, and steps inwards
        // while it is not fully opaque. A picture with a clear frame one texel wide passes at k =
        // 1.
        for (int x = k; x < w - k && ring; ++x) ring = opaque(x, k) && opaque(x, h - 1 - k);
        for (int y = k; y < h - k && ring; ++y) ring = opaque(k, y) && opaque(w - 1 - k, y);
        if (!ring) continue;
        // The first opaque ring is only a candidate. The whole area within it is checked once, and
        // a single see-through texel there ends the search with -1 instead of trying deeper rings.
        for (int y = k; y < h - k; ++y)
            for (int x = k; x < w - k; ++x)
                if (!opaque(x, y)) return -1;
        return k;
    }
    return -1;
}

// Grows a stream buffer to hold `bytes` (orphaning it), then uploads.
void Upload(GLenum target, unsigned buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    // Leaves the buffer bound. Vertex arrays that already point at it stay valid, since they hold
    // the buffer's name and not its storage.
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        // At least doubles, so slowly growing data does not reallocate each time: from 1000 bytes,
        // a need of 1200 gives 2000.
        capacity = std::max<std::size_t>(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    } else {
        // Asking for the same size again with no data lets the driver hand out new storage while
        // earlier draws still read the old one, so the upload need not wait for them.
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

// Returns nullptr and an error when the setup fails; the half-built renderer is then destroyed,
// which releases what it had made. A GL context must be current. The font library cannot be
// copied, so it has to outlive the renderer.
std::unique_ptr<GlRenderer> GlRenderer::Create(FontLibrary& fonts, std::string& error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer(fonts));
    if (!r->Init(error)) return nullptr;
    return r;
}

bool GlRenderer::Init(std::string& error) {
    // epoxy gives the version as major * 10 + minor, so 33 is OpenGL 3.3.
    if (epoxy_gl_version() < 33) {
        error = fmt::format("OpenGL 3.3 is needed, the context offers {}.{}", epoxy_gl_version() / 10,
                            epoxy_gl_version() % 10);
        return false;
    }
    for (int flat = 0; flat < 2; ++flat) {
        // One source makes both mesh programs: entry 0 shades by vertex normals and entry 1, with
        // FLAT defined, by face normals. DrawMeshes picks the entry by the mesh's `flat` flag.
        const std::string head = flat ? "#version 330 core\n#define FLAT\n" : "#version 330 core\n";
        const std::string vs = head + kMeshVs, fs = head + kMeshFs;
        MeshProgram& p = meshPrograms_[flat];
        // From here to the interface program each link is tried only if the one before it worked.
        // `error` thus keeps the first failure, and testing the last program alone covers them
        // all.
        p.program = (flat == 0 || meshPrograms_[0].program) ? Link(vs.c_str(), fs.c_str(), error) : 0;
        p.viewProj = glGetUniformLocation(p.program, "uViewProj");
        p.cameraPos = glGetUniformLocation(p.program, "uCameraPos");
        p.fogColor = glGetUniformLocation(p.program, "uFogColor");
        p.fog = glGetUniformLocation(p.program, "uFog");
    }
    skyProgram_ = meshPrograms_[1].program ? Link(kSkyVs, kSkyFs, error) : 0;
    particleProgram_ = skyProgram_ ? Link(kParticleVs, kParticleFs, error) : 0;
    uiProgram_ = particleProgram_ ? Link(kUiVs, kUiFs, error) : 0;
    if (!uiProgram_) return false;
    skyRight_ = glGetUniformLocation(skyProgram_, "uRight");
    skyUp_ = glGetUniformLocation(skyProgram_, "uUp");
    skyForward_ = glGetUniformLocation(skyProgram_, "uForward");
    skyTop_ = glGetUniformLocation(skyProgram_, "uTop");
    skyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
    skyGround_ = glGetUniformLocation(skyProgram_, "uGround");
    particleViewProj_ = glGetUniformLocation(particleProgram_, "uViewProj");
    particleCameraPos_ = glGetUniformLocation(particleProgram_, "uCameraPos");
    particleFogColor_ = glGetUniformLocation(particleProgram_, "uFogColor");
    particleFog_ = glGetUniformLocation(particleProgram_, "uFog");
    uiScreen_ = glGetUniformLocation(uiProgram_, "uScreen");
    uiTexture_ = glGetUniformLocation(uiProgram_, "uTexture");
    uiDepth_ = glGetUniformLocation(uiProgram_, "uDepth");

    // The core profile refuses to draw without a vertex array, even when the shader reads no
    // attributes, as the sky's does not.
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceVbo_);
    BuildMeshes();

    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(0);
    // The layout must match ParticleVertex: three floats of position, two of texture coordinates
    // at byte 12 and four of colour at byte 20.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex), reinterpret_cast<void*>(20));

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        // Two pairs of floats, then two groups of four: position at byte 0, texture coordinates at
        // 8, colour at 16 and tint at 32.
        glVertexAttribPointer(i, i < 2 ? 2 : 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(i < 2 ? i * 8 : 16 + (i - 2) * 16)));
    }
    glBindVertexArray(0);

    // White times the vertex colour is the vertex colour, so items without a usable picture go
    // through the same shader as those with one.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    whiteTexture_ = MakeTexture(1, 1, white);

    // GL keeps the error flag until it is read, so this one test covers the buffers, meshes and
    // textures made above.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = fmt::format("GL error 0x{:x} while preparing the renderer", e);
        return false;
    }
    return true;
}

// The GL context has to be current still. GL ignores the name 0 in the buffer and array deletions,
// so a renderer whose Init stopped early can be destroyed as well.
GlRenderer::~GlRenderer() {
    for (auto& [key, entry] : labels_)
        if (entry.texture.id) glDeleteTextures(1, &entry.texture.id);
    for (auto& [key, entry] : sprites_)
        if (entry.texture.id) glDeleteTextures(1, &entry.texture.id);
    for (Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    const unsigned buffers[] = {instanceVbo_, particleVbo_, uiVbo_};
    glDeleteBuffers(3, buffers);
    const unsigned arrays[] = {emptyVao_, particleVao_, uiVao_};
    glDeleteVertexArrays(3, arrays);
    if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
    for (unsigned p : {meshPrograms_[0].program, meshPrograms_[1].program, skyProgram_, particleProgram_, uiProgram_})
        if (p) glDeleteProgram(p);
}

void GlRenderer::BuildMeshes() {
    const int count = kMeshCount;
    meshes_.resize(count);
    for (int i = 0; i < count; ++i) {
        MeshBuilder b;
        switch (i) {
            case kBox: BuildBox(b); break;

            case kPlane: BuildPlane(b); break;
            case kPyramid: BuildPyramid(b); break;
            case kOctahedron: BuildOctahedron(b); break;
            case kIcosahedron: BuildIcosahedron(b); break;
            default: {
                // The inverse of Round: slot 24 is 19 past the first round one, so level 19 / 16 =
                // 1 and place 19 % 16 = 3, the medium capsule of ratio 1.
                const int level = (i - kRoundFirst) / kRoundPerLevel, at = (i - kRoundFirst) % kRoundPerLevel;
                const int segments = kLevel[level].segments, rings = kLevel[level].rings;
                if (at == kSphereAt)
                    BuildSphere(b, rings, segments);
                else if (at == kCylinderAt)
                    BuildCylinder(b, segments);
                else if (at == kConeAt)
                    BuildCone(b, segments);
                else
                    BuildCapsule(b, kCapsuleRatios[at - kCapsuleAt], rings / 2, segments);
                break;
            }
        }
        Mesh& m = meshes_[i];
        // The plane is flat too but keeps its own normals and the smooth program: it has one face,
        // so there are no corners to share.
        m.flat = i == kBox || i == kPyramid || i == kOctahedron || i == kIcosahedron;
        // Must come before ShareCorners, which overwrites the normals that this needs to find the
        // outside.
        m.closed = OrientAndCheckClosed(b);
        if (m.flat) ShareCorners(b);
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.verts.size() * sizeof(float)), b.verts.data(),
                     GL_STATIC_DRAW);
        // The index buffer's binding is stored in the vertex array, so it has to be bound while
        // m.vao is.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.idx.size() * sizeof(std::uint32_t)),
                     b.idx.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        for (int a = 2; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            // These attributes advance once per instance instead of once per vertex. Their
            // pointers are set later, in DrawMeshes, because the offset changes with each run.
            glVertexAttribDivisor(a, 1);
        }
        m.indexCount = static_cast<int>(b.idx.size());
    }
    glBindVertexArray(0);
    // Indexed by mesh, plus kMeshCount for mirrored instances. The lists are emptied for each
    // camera but keep their memory.
    opaqueByMesh_.resize(2 * static_cast<std::size_t>(count));  // as made, then mirrored
}

// Picks the mesh slot for a primitive. `level` matters only to the round kinds; the flat-faced
// ones have a single mesh.
int GlRenderer::MeshFor(const MeshRenderer& r, int level) const {
    switch (r.primitive) {
        case PrimitiveKind::Box: return kBox;
        case PrimitiveKind::Sphere: return Round(level, kSphereAt);
        case PrimitiveKind::Cylinder: return Round(level, kCylinderAt);
        case PrimitiveKind::Cone: return Round(level, kConeAt);
        case PrimitiveKind::Plane: return kPlane;
        case PrimitiveKind::Pyramid: return kPyramid;
        case PrimitiveKind::Octahedron: return kOctahedron;
        case PrimitiveKind::Icosahedron: return kIcosahedron;
        case PrimitiveKind::Capsule: {
            // The wider of the two horizontal sizes counts, and the lower bound avoids dividing by
            // zero for a capsule without width.
            const float width = std::max(std::max(r.size.x, r.size.z), 1e-6f);
            const float ratio = std::clamp(r.size.y / width, kCapsuleRatios.front(), kCapsuleRatios.back());
            // Rounds to the nearest prepared ratio: a capsule 1 wide and 2.6 high gives (2.6 - 1)
            // / 0.25 = 6.4, so step 6, the mesh of ratio 2.5. The clamp above keeps the step
            // between 0 and 12.
            const int step = static_cast<int>(std::lround((ratio - kCapsuleRatios.front()) / 0.25f));
            return Round(level, kCapsuleAt + step);
        }
    }
    // Reached only by a value that is none of the listed kinds.
    return kBox;
}

// Draws one frame into the bound framebuffer. The order matters: collect, cameras, interface, then
// the sweep. With an empty target it returns before touching GL, though the frame counter has
// moved on and the statistics are reset.
void GlRenderer::Render(Engine& engine, glm::ivec2 size) {
    ++frame_;
    stats_ = {};
    screen_ = size;
    if (size.x <= 0 || size.y <= 0) return;

    // The lists hold raw pointers into the scene and are filled anew each frame, so none is used
    // after its object may have gone. Clearing keeps their memory.
    renderers_.clear();
    effects_.clear();
    cameras_.clear();
    engine.scenes().VisitObjects(false, [&](GameObject& go) {
        go.GetComponents(renderers_);
        go.GetComponents(effects_);
        go.GetComponents(cameras_);
        return true;
    });
    std::erase_if(cameras_, [](Camera* c) { return !c->enabled(); });
    // Rising depth, in scene order among equals (an insertion sort: a handful of cameras, and
    // std::stable_sort would allocate every frame).
    for (std::size_t i = 1; i < cameras_.size(); ++i)
        for (std::size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);

    // Has to come before the cameras, which need this frame's occluders for their depth pass.
    CollectUi(engine);

    // The clears below obey the scissor and the depth mask, so both are put into a known state
    // first.
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    // Without a camera nothing else would clear the target, and the interface would be drawn over
    // the previous frame.
    if (cameras_.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Only the camera of lowest depth may replace the background; the later ones draw over its
    // picture.
    for (std::size_t i = 0; i < cameras_.size(); ++i) DrawCamera(engine, *cameras_[i], i == 0, size);
    stats_.cameras = static_cast<int>(cameras_.size());

    // The interface over everything.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the shader premultiplies
    // DrawCanvas counts items with order_ just as CollectUi did, so both start at 0 and must walk
    // the layers in the same sequence for the occluders to match.
    order_ = 0;
    nextOccluder_ = 0;
    for (std::size_t i = 0; i < uiLayerCount_; ++i) DrawCanvas(uiLayers_[i], size);
    glDisable(GL_SCISSOR_TEST);
    scissorOn_ = false;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);

    // After the last flush, so no queued quad can still need a texture that is deleted here.
    if (frame_ % 60 == 0) Sweep();
    stats_.labelTexturesCached = labels_.size();
}

// Draws what one camera sees: depth of the opaque panels, opaque meshes, sky, translucent meshes,
// then particles. Meshes are sorted into the queues first, with culling and level of detail
// decided here, and DrawMeshes turns the queues into draws.
void GlRenderer::DrawCamera(Engine&, Camera& camera, bool first, glm::ivec2) {
    const glm::mat4 viewProj = camera.viewProjectionMatrix();
    // A left-handed view (a positive determinant) shows a face whose corners turn by the right-hand
    // rule about its outward normal clockwise on the screen.
    viewFlipsWinding_ = glm::determinant(viewProj) > 0.0f;
    // With a skybox the colour is not cleared, because DrawSky later fills the pixels that the
    // meshes leave. A later camera clears only depth, so its objects are not hidden by those of
    // the camera before.
    if (first && camera.clearFlags == Camera::ClearFlags::SolidColor) {
        const glm::vec4& c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // After the depth clear, which would wipe it, and before the meshes, which are to be rejected
    // by it.
    DrawOccludersToDepth();

    for (auto& g : opaqueByMesh_) g.clear();
    translucent_.clear();
    const glm::vec3 eye = camera.transform().position();
    const std::array<glm::vec4, 6> frustum = FrustumPlanes(viewProj);
    // Pixels per world unit at distance 1 along the view.
    const float pixelsAtOne =
        static_cast<float>(screen_.y) / (2.0f * std::tan(glm::radians(std::max(camera.fieldOfView, 1.0f)) * 0.5f));
    for (MeshRenderer* r : renderers_) {
        if (!r->enabled || !camera.DrawsLayer(r->gameObject().layer())) continue;
        const glm::mat4 m = r->localToWorld();
        const glm::mat3 basis(m);
        const float determinant = glm::determinant(basis);
        // A primitive squashed flat on some axis has no inverse, which the normal matrix below
        // needs.
        if (std::abs(determinant) < 1e-12f) continue;
        const bool mirrored = determinant < 0.0f;  // its faces wind the other way round
        // Off-screen primitives are skipped: a sphere around the turned unit cube, tested against
        // the frustum's planes.
        const glm::vec3 centre(m[3]);
        // The lengths of the basis columns are the unit mesh's full sizes along its own axes after
        // scaling.
        const float l0 = glm::length(basis[0]), l1 = glm::length(basis[1]), l2 = glm::length(basis[2]);
        // A corner is half of each axis away from the centre, so it can be no farther than half
        // the sum of the lengths. A unit cube gets 1.5 where its real half diagonal is 0.87:
        // loose, but never too small.
        const float radius = 0.5f * (l0 + l1 + l2);
        bool visible = true;
        // The whole sphere has to be behind one plane to be skipped. Near the frustum's edges some
        // unseen primitives pass, which costs time but not correctness.
        for (const glm::vec4& p : frustum) visible = visible && glm::dot(glm::vec3(p), centre) + p.w >= -radius;
        if (!visible) {
            ++stats_.culled;
            continue;
        }
        const float distance = std::max(glm::length(centre - eye), 1e-3f);
        // With 1080 rows and a 60 degree view, pixelsAtOne is about 935. A sphere 1 wide at
        // distance 10 then covers about 93 pixels, under the 220 of the fine level but over the 56
        // of the medium one, so it is drawn at medium.
        const float pixels = std::max({l0, l1, l2}) / distance * pixelsAtOne;
        // Distance sets the finest level allowed, and the pixel size can only make it coarser from
        // there.
        int level = distance > kMediumWithin ? 2 : distance > kFineWithin ? 1 : 0;
        while (level + 1 < kLevels && pixels < kLevel[level].fromPixels) ++level;
        // The inverse transpose keeps normals at right angles to the surface under uneven scaling;
        // the plain matrix would tilt them.
        const glm::mat3 n = glm::inverseTranspose(basis);
        Instance inst;
        std::memcpy(inst.model, glm::value_ptr(m), sizeof inst.model);
        for (int c = 0; c < 3; ++c) {
            inst.normal[c * 4 + 0] = n[c].x;
            inst.normal[c * 4 + 1] = n[c].y;
            inst.normal[c * 4 + 2] = n[c].z;
            inst.normal[c * 4 + 3] = 0.0f;
        }
        // The first normal column's unused fourth float carries the emission, where the vertex
        // shader reads it as iN0.w.
        inst.normal[3] = r->emission;
        std::memcpy(inst.color, &r->color, sizeof inst.color);
        // An alpha of 0.999 or more counts as opaque, so tiny rounding errors do not send a solid
        // object through the sorted pass.
        const bool translucent = r->color.a < 0.999f;
        if (translucent && r->color.a <= 0.0f) continue;
        if (translucent) {
            // The distance is left squared, since it only serves for sorting.
            translucent_.push_back({glm::dot(centre - eye, centre - eye), MeshFor(*r, level), mirrored, inst});
        } else {
            const int mesh = MeshFor(*r, level);
            opaqueByMesh_[static_cast<std::size_t>(mesh + (mirrored ? kMeshCount : 0))].push_back(
                {glm::dot(centre - eye, centre - eye), mesh, mirrored, inst});
        }
        ++stats_.meshes;
    }

    glEnable(GL_DEPTH_TEST);
    // LEQUAL instead of the default LESS, because the sky lies at exactly the cleared depth.
    glDepthFunc(GL_LEQUAL);
    const glm::vec3 fog(camera.fogStartDistance, camera.fogEndDistance, camera.fog ? 1.0f : 0.0f);
    // Uniforms belong to a program, so both get the camera's values here, before DrawMeshes
    // switches between them.
    for (const MeshProgram& p : meshPrograms_) {
        glUseProgram(p.program);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3f(p.cameraPos, eye.x, eye.y, eye.z);
        glUniform3f(p.fogColor, camera.fogColor.r, camera.fogColor.g, camera.fogColor.b);
        glUniform3f(p.fog, fog.x, fog.y, fog.z);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Opaque meshes go first and write depth, which lets the sky and all blended drawing be tested
    // against them.
    DrawMeshes(viewProj, false);
    // The sky after the opaque meshes, behind them: only the pixels they left are shaded.
    if (first && camera.clearFlags == Camera::ClearFlags::Skybox) DrawSky(camera);
    glEnable(GL_BLEND);
    // Colour blends by alpha as usual, but alpha uses ONE for its source, so the target's coverage
    // adds up instead of being multiplied by the alpha twice.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are tested against depth but do not write it; otherwise a near one could
    // cut out particles drawn behind it later.
    glDepthMask(GL_FALSE);
    DrawMeshes(viewProj, true);
    DrawParticles(camera, viewProj);
    // The next camera's depth clear would have no effect with the mask off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::DrawSky(const Camera& camera) {
    // Half the view's height and width at distance 1. A 90 degree view gives tanY = 1, and an
    // aspect of 2 then makes tanX = 2.
    const float tanY = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float tanX = tanY * camera.aspect();
    const glm::vec3 r = camera.transform().right() * tanX, u = camera.transform().up() * tanY;
    const glm::vec3 f = camera.transform().forward();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky is background for what blends over it later, so it leaves no depth.
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    glUniform3f(skyRight_, r.x, r.y, r.z);
    glUniform3f(skyUp_, u.x, u.y, u.z);
    glUniform3f(skyForward_, f.x, f.y, f.z);
    glUniform3f(skyTop_, camera.skyTopColor.r, camera.skyTopColor.g, camera.skyTopColor.b);
    glUniform3f(skyHorizon_, camera.skyHorizonColor.r, camera.skyHorizonColor.g, camera.skyHorizonColor.b);
    glUniform3f(skyGround_, camera.skyGroundColor.r, camera.skyGroundColor.g, camera.skyGroundColor.b);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

// Turns the queues of DrawCamera into instanced draws in three steps: sort and append the
// instances to one array while noting runs of the same mesh, upload that array once, then draw run
// by run. The translucent pass goes strictly by distance, the opaque one by mesh.
void GlRenderer::DrawMeshes(const glm::mat4&, bool translucent) {
    // Opaque meshes: one instanced draw per primitive. Translucent ones: far to near, so they blend
    // over what lies behind them, one draw per run of the same primitive.
    std::vector<Instance>& all = instances_[translucent ? 1 : 0];
    all.clear();
    runs_.clear();
    if (translucent) {
        std::sort(translucent_.begin(), translucent_.end(),
                  [](const Queued& a, const Queued& b) { return a.distance > b.distance; });
        for (const Queued& t : translucent_) {
            // Only neighbours in the sorted order may share a draw. Boxes at distances 9 and 8, a
            // sphere at 7 and a box at 6 make three runs, since joining the last box to the others
            // would blend it too early. The mirrored flag stays false because translucent runs are
            // not culled.
            if (runs_.empty() || runs_.back().mesh != t.mesh) runs_.push_back({t.mesh, false, all.size(), 0});
            all.push_back(t.instance);
            ++runs_.back().count;
        }
    } else {
        // Near to far within each primitive, and the planes (floors, water) after everything else:
        // what lies in front is drawn first, so the depth test spares the shading of what it hides.
        // Mirrored ones (a negative scale) in runs of their own: their front faces wind clockwise.
        constexpr std::size_t count = kMeshCount, plane = kPlane;
        for (std::size_t k = 0; k < 2 * count; ++k) {
            // Walks all slots but the plane's, first unmirrored, then mirrored, and ends with the
            // two plane slots. With 53 meshes, k = 0 is the box, k = 1 skips over the plane to
            // slot 2, k = 53 gives 2 + 53 = 55, and k = 104 and 105 are the planes.
            const std::size_t slot = k < 2 * count - 2 ? (k % (count - 1) < plane ? k % (count - 1) : k % (count - 1) + 1) +
                                                             (k < count - 1 ? 0 : count)
                                                       : plane + (k == 2 * count - 2 ? 0 : count);
            auto& g = opaqueByMesh_[slot];
            if (g.empty()) continue;
            std::sort(g.begin(), g.end(), [](const Queued& a, const Queued& b) { return a.distance < b.distance; });
            // `first` is taken before the instances are appended, so it is where this run begins
            // in the shared array.
            runs_.push_back({static_cast<int>(slot % count), slot >= count, all.size(), g.size()});
            for (const Queued& q : g) all.push_back(q.instance);
        }
    }
    if (all.empty()) return;
    unsigned program = 0;
    Upload(GL_ARRAY_BUFFER, instanceVbo_, instanceCapacity_, all.data(), all.size() * sizeof(Instance));
    for (const Run& run : runs_) {
        const std::size_t first = run.first, count = run.count;
        const Mesh& m = meshes_[static_cast<std::size_t>(run.mesh)];
        const unsigned wanted = meshPrograms_[m.flat ? 1 : 0].program;
        // Runs often share a program, so it is only switched when the flat flag differs from the
        // run before.
        if (wanted != program) glUseProgram(program = wanted);
        // The back faces of an opaque closed solid lie behind its front: skipped before they cost
        // any setup. Translucent ones show their far side through the near one.
        const bool cull = !translucent && m.closed;
        if (cull) {
            glEnable(GL_CULL_FACE);
            // Mirroring and a winding-flipping view each reverse the order of the corners on
            // screen. Either alone makes fronts clockwise; both together cancel out.
            glFrontFace(run.mirrored != viewFlipsWinding_ ? GL_CW : GL_CCW);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glBindVertexArray(m.vao);
        // An attribute pointer remembers the buffer bound at the moment it is set, so this has to
        // precede the calls below.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        // OpenGL 3.3 has no draw call with a first instance, so each run starts by moving the
        // instance pointers to its own bytes.
        const std::uintptr_t base = first * sizeof(Instance);
        for (int c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + c * 16));
        for (int c = 0; c < 3; ++c)
            glVertexAttribPointer(6 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + 64 + c * 16));
        // Within an Instance the four model columns take bytes 0 to 63, the three normal columns
        // 64 to 111, and the colour starts at 112.
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + 112));
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(count) * (m.indexCount / 3);
    }
    // Later drawing, such as the sky and the particles, relies on culling being off and the
    // default winding.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

// Builds the quads of all visible effects into one buffer and draws them at once. They are not
// sorted, so they blend in the order of the effects and their particles. Blending and the depth
// mask are set by DrawCamera.
void GlRenderer::DrawParticles(const Camera& camera, const glm::mat4& viewProj) {
    particleVerts_.clear();
    // Spanning the quads along the camera's own axes makes them face the screen from every
    // direction.
    const glm::vec3 right = camera.transform().right();
    const glm::vec3 up = camera.transform().up();
    for (ParticleEffect* e : effects_) {
        if (!e->isActiveAndEnabled() || e->particleCount() == 0 || !camera.DrawsLayer(e->gameObject().layer()))
            continue;
        const glm::mat4 toWorld = e->particleToWorld();
        for (const Particle& p : e->particles()) {
            if (p.size <= 0.0f || p.color.a <= 0.0f) continue;
            const glm::vec3 c = glm::vec3(toWorld * glm::vec4(p.position, 1.0f));
            // Only the position goes through the effect's matrix; the size is used as it stands,
            // in world units.
            const glm::vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            const glm::vec3 corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles, 0-1-2 and 0-2-3, over the four corners.
            for (int k : {0, 1, 2, 0, 2, 3})
                particleVerts_.push_back({corners[k].x, corners[k].y, corners[k].z, uv[k][0], uv[k][1], p.color.r,
                                          p.color.g, p.color.b, p.color.a});
            ++stats_.particles;
        }
    }
    if (particleVerts_.empty()) return;
    Upload(GL_ARRAY_BUFFER, particleVbo_, particleCapacity_, particleVerts_.data(),
           particleVerts_.size() * sizeof(ParticleVertex));
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(particleViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    const glm::vec3 eye = camera.transform().position();
    glUniform3f(particleCameraPos_, eye.x, eye.y, eye.z);
    glUniform3f(particleFogColor_, camera.fogColor.r, camera.fogColor.g, camera.fogColor.b);
    glUniform3f(particleFog_, camera.fogStartDistance, camera.fogEndDistance, camera.fog ? 1.0f : 0.0f);
    glBindVertexArray(particleVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts_.size()));
    ++stats_.drawCalls;
}

// Gathers the items of the canvases in drawing order and finds the opaque panels among them. It
// runs once a frame before drawing, and DrawCanvas depends on the order and the scale kept here.
// Without an event system there is no interface.
void GlRenderer::CollectUi(Engine& engine) {
    uiLayerCount_ = 0;
    occluders_.clear();
    EventSystem* events = EventSystem::Find(engine);
    if (events == nullptr) return;
    const auto& canvases = events->canvases();
    int order = 0;
    // The list is walked from its end, so its last canvas is drawn first and its first one lies on
    // top.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        // Layers are reused from frame to frame with their item memory; uiLayerCount_, not the
        // vector's size, tells how many are in use.
        if (uiLayerCount_ == uiLayers_.size()) uiLayers_.emplace_back();
        UiLayer& layer = uiLayers_[uiLayerCount_++];
        layer.items.clear();
        (*it)->CollectDrawItems(layer.items);
        layer.scale = (*it)->scaleFactor();
        for (const DrawItem& item : layer.items) {
            if (const Image* image = item.image()) FindOccluder(item, *image, layer.scale, order);
            // Labels count too, though they never become occluders, because DrawCanvas numbers
            // every item.
            ++order;
        }
    }
    // The largest few do nearly all the good; each costs a test per quad drawn under it.
    if (occluders_.size() > kMaxOccluders) {
        std::nth_element(occluders_.begin(), occluders_.begin() + kMaxOccluders, occluders_.end(),
                         [](const Occluder& a, const Occluder& b) { return a.area() > b.area(); });
        occluders_.resize(kMaxOccluders);
    }
    // Back into drawing order, which nth_element lost: DrawCanvas drops occluders from the front
    // as it passes them.
    std::sort(occluders_.begin(), occluders_.end(), [](const Occluder& a, const Occluder& b) { return a.order < b.order; });
    stats_.uiOccluders = static_cast<int>(occluders_.size());
}

// Records the screen rectangle that an image is sure to cover with opaque pixels, if there is one
// of useful size. Each estimate errs towards too small: a rectangle too large would leave holes
// where the things below were skipped.
void GlRenderer::FindOccluder(const DrawItem& item, const Image& image, float scale, int order) {
    if (item.color.a < 1.0f) return;
    // A partly filled image covers only some of its rectangle, perhaps not even a rectangular
    // part.
    if (image.type == ImageType::Filled && image.fillAmount() < 1.0f) return;
    const Rect r = image.drawRect();
    // The part of the picture that is opaque, as shares of its width and height from its top left.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1, texelsX = 0, texelsY = 0;
    if (image.sprite()) {
        // Called for its side effect as well: it loads the picture if needed and measures its
        // opaque inset. When there is no texture, DrawImage uses the white one, so the full
        // rectangle stands.
        const unsigned texture = SpriteTextureFor(image);
        auto found = sprites_.find(image.sprite());
        if (texture && found != sprites_.end()) {
            const SpriteTexture& t = found->second;
            if (t.opaqueInset < 0 || t.texture.width <= 0 || t.texture.height <= 0) return;
            u0 = v0 = 0.0f;
            // The inset as a share of the picture: 8 of 64 texels is 0.125, so the opaque part
            // runs from 0.125 to 0.875.
            u0 = static_cast<float>(t.opaqueInset) / static_cast<float>(t.texture.width);
            v0 = static_cast<float>(t.opaqueInset) / static_cast<float>(t.texture.height);
            u1 = 1.0f - u0;
            v1 = 1.0f - v0;
            // Screen pixels per texel. A stretched picture spreads the blend between neighbouring
            // texels over that many pixels, so the margin below grows with it.
            texelsX = r.width * scale / static_cast<float>(t.texture.width);
            texelsY = r.height * scale / static_cast<float>(t.texture.height);
        }
    }
    // Filtering blends a texel's neighbours in, and the edge pixel may be partly covered.
    const float marginX = 1.0f + texelsX, marginY = 1.0f + texelsY;
    float x0 = (r.x + r.width * u0) * scale + marginX, x1 = (r.x + r.width * u1) * scale - marginX;
    // Pictures count from the top and the screen from the bottom, so the top inset v0 lowers y1
    // and the bottom share v1 gives y0.
    float y1 = (r.yMax() - r.height * v0) * scale - marginY, y0 = (r.yMax() - r.height * v1) * scale + marginY;
    // Outside its clip the image is not drawn, so it hides nothing there.
    if (item.clipped) {
        x0 = std::max(x0, item.clip.x * scale);
        x1 = std::min(x1, item.clip.xMax() * scale);
        y0 = std::max(y0, item.clip.y * scale);
        y1 = std::min(y1, item.clip.yMax() * scale);
    }
    // Rounded inwards to whole pixels: a span from 10.2 to 50.7 keeps 11 to 50.
    Occluder o{order, static_cast<int>(std::ceil(x0)), static_cast<int>(std::ceil(y0)), static_cast<int>(std::floor(x1)),
               static_cast<int>(std::floor(y1))};
    o.x0 = std::max(o.x0, 0);
    o.y0 = std::max(o.y0, 0);
    o.x1 = std::min(o.x1, screen_.x);
    o.y1 = std::min(o.y1, screen_.y);
    // Small rectangles save less than the tests and splits they cause. This also drops those the
    // margins or the clip turned inside out.
    if (o.x1 - o.x0 < kOccluderMinSide || o.y1 - o.y0 < kOccluderMinSide) return;
    occluders_.push_back(o);
}

// Writes rectangles at the near plane into depth only. A mesh pixel behind one fails the depth
// test and is not shaded, as the interface will cover it anyway.
void GlRenderer::DrawOccludersToDepth() {
    if (occluders_.empty()) return;
    glUseProgram(uiProgram_);
    glUniform2f(uiScreen_, static_cast<float>(screen_.x), static_cast<float>(screen_.y));
    glUniform1f(uiDepth_, -1.0f);
    glBindVertexArray(uiVao_);
    glEnable(GL_DEPTH_TEST);
    // Depth is written whatever is there; the test has to stay enabled, since GL writes no depth
    // with it disabled.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_BLEND);
    const Color none{0, 0, 0, 0};
    for (const Occluder& o : occluders_)
        PushQuadPixels(static_cast<float>(o.x0), static_cast<float>(o.y0), static_cast<float>(o.x1),
                       static_cast<float>(o.y1), none, none, 0.0f);
    // Must be drawn before the colour mask and uDepth are put back, as the queue holds only
    // vertices and takes the GL state at the flush.
    FlushUi();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUniform1f(uiDepth_, 0.0f);
    glDepthFunc(GL_LEQUAL);
}

// Draws one canvas in item order, so later items lie over earlier ones. Quads gather into batches
// that end when the texture or the clip changes, and the last is flushed at the end.
void GlRenderer::DrawCanvas(const UiLayer& layer, glm::ivec2 size) {
    if (layer.items.empty()) return;
    const float scale = layer.scale;
    glUseProgram(uiProgram_);
    glUniform2f(uiScreen_, static_cast<float>(size.x), static_cast<float>(size.y));
    glUniform1i(uiTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    // The 3D drawing and texture creation may have changed the binding, so the remembered one is
    // dropped to force a real bind.
    boundTexture_ = 0;
    UseTexture(whiteTexture_);
    for (const DrawItem& item : layer.items) {
        // The opaque panels drawn after this item, which hide whatever of it lies under them.
        while (nextOccluder_ < occluders_.size() && occluders_[nextOccluder_].order <= order_) ++nextOccluder_;
        ++order_;
        // Before the item's quads are queued, since this flushes those of earlier items under
        // their own clip.
        SetClip(item.clipped, item.clip, scale);
        if (const Image* image = item.image())
            DrawImage(item, *image, scale);
        else if (const Label* label = item.label())
            DrawLabel(item, *label, scale);
        ++stats_.uiItems;
    }
    FlushUi();
}

void GlRenderer::DrawImage(const DrawItem& item, const Image& image, float scale) {
    polygon_.clear();
    image.FillPolygon(polygon_);
    // A fill with no area leaves no triangle to draw.
    if (polygon_.size() < 3) return;
    unsigned texture = whiteTexture_;
    if (image.sprite()) {
        // Fetched before UseTexture, because making a texture changes the binding. 0 means that
        // the picture could not be loaded, and the white texture then shows the item's colour.
        const unsigned t = SpriteTextureFor(image);
        if (t) texture = t;
    }
    // Texture coordinates are taken from the full rectangle, so a partial fill uncovers part of
    // the picture rather than squeezing all of it in.
    const Rect uv = image.drawRect();
    UseTexture(texture);
    if (const Outline* outline = image.outline()) {
        const Color shade = outline->effectColor;
        // White with a tint factor of 1: the shader takes the picture's alpha for the shape and
        // the shade for the colour, faded by both the item's alpha and the shade's.
        const Color c{1, 1, 1, item.color.a * shade.a};
        const glm::vec2 d = outline->effectDistance;
        if (outline->shadowOnly) {
            PushPolygon(polygon_, uv, scale, d, c, shade, 1.0f);
        } else {
            for (glm::vec2 o : {glm::vec2(d.x, d.y), glm::vec2(-d.x, d.y), glm::vec2(d.x, -d.y), glm::vec2(-d.x, -d.y)})
                PushPolygon(polygon_, uv, scale, o, c, shade, 1.0f);
        }
    }
    // Last, so the image covers the middle of its outline copies.
    PushPolygon(polygon_, uv, scale, {0, 0}, item.color, item.tintColor, item.tintFactor);
}

// Draws a label from a cached picture of its rasterised text. The key is built first, a miss
// renders and uploads the text, and the quad is then placed on whole pixels. What changes the
// pixels has to go into the key, or an old picture would be shown.
void GlRenderer::DrawLabel(const DrawItem& item, const Label& label, float scale) {
    const TextLayout& layout = label.layout();
    if (layout.lines.empty() || label.plainText().empty()) return;

    // The texture depends on exactly these: the text, its runs, where the layout put the pieces,
    // the size on screen and the label's own colour (its alpha is applied when drawing).
    std::uint64_t key = 1469598103934665603ull;
    Fnv(key, label.plainText().data(), label.plainText().size());
    for (const TextRun& r : label.runs()) {
        FnvValue(key, r.begin);
        FnvValue(key, r.length);
        FnvValue(key, r.hasColor);
        // Runs without a colour tag take the base colour, which is hashed on its own further down.
        if (r.hasColor) FnvValue(key, r.color);
        FnvValue(key, r.bold);
        FnvValue(key, r.italic);
        FnvValue(key, r.size);
    }
    FnvValue(key, layout.fontSize);
    for (const TextLine& line : layout.lines) {
        FnvValue(key, line.x);
        FnvValue(key, line.top);
        FnvValue(key, line.height);
        FnvValue(key, line.fontSize);
        FnvValue(key, line.firstPiece);
        FnvValue(key, line.pieceCount);
    }
    for (const TextPiece& p : layout.pieces) {
        FnvValue(key, p.begin);
        FnvValue(key, p.length);
        FnvValue(key, p.run);
        FnvValue(key, p.x);
        FnvValue(key, p.width);
    }
    FnvValue(key, scale);
    // Alpha is fixed at 1 in the key and in the picture, so a label that fades in or out keeps one
    // texture.
    const Color base{item.color.r, item.color.g, item.color.b, 1.0f};
    FnvValue(key, base);
    // An outlined label without a tint of its own is baked with its outline into one picture.
    const Outline* outline = label.outline();
    const bool baked = outline != nullptr && item.tintFactor <= 0.0f;
    glm::vec2 offsets[4];
    int offsetCount = 0;
    int padX = 0, padY = 0;
    if (baked) {
        // Outline distances are in canvas units; the baked copies need pixels.
        const glm::vec2 d = outline->effectDistance * scale;
        if (outline->shadowOnly) {
            offsets[offsetCount++] = {d.x, -d.y};
        } else {
            for (glm::vec2 o : {glm::vec2(d.x, d.y), glm::vec2(-d.x, d.y), glm::vec2(d.x, -d.y), glm::vec2(-d.x, -d.y)})
                offsets[offsetCount++] = {o.x, -o.y};  // bitmap rows run down
        }
        // Room for the largest shift plus one pixel for the filtered edge: a distance of 1.5
        // pixels gives 2 + 1 = 3 on each side.
        padX = static_cast<int>(std::ceil(std::abs(d.x))) + 1;
        padY = static_cast<int>(std::ceil(std::abs(d.y))) + 1;
        FnvValue(key, outline->effectColor);
        FnvValue(key, d);
        FnvValue(key, outline->shadowOnly);
    }
    FnvValue(key, baked);

    auto it = labels_.find(key);
    if (it == labels_.end()) {
        LabelTexture entry;
        FlushUi();  // what is queued is drawn with the texture bound now
        if (fonts_.RenderLabel(label, layout, scale, base, bitmap_)) {
            if (baked) {
                BakeOutline(bitmap_, offsets, offsetCount, outline->effectColor, padX, padY, bakeScratch_, baked_);
                entry.texture.id = MakeTexture(bitmap_.width + 2 * padX, bitmap_.height + 2 * padY, baked_.data(), true);
                entry.padX = padX;
                entry.padY = padY;
                entry.premultiplied = true;
            } else {
                entry.texture.id = MakeTexture(bitmap_.width, bitmap_.height, bitmap_.rgba.data(), true);
            }
            // The size is kept without the padding, so the placement below is the same for baked
            // and plain labels; the padding is added when the quad is pushed.
            entry.texture.width = bitmap_.width;
            entry.texture.height = bitmap_.height;
            entry.left = bitmap_.left;
            entry.top = bitmap_.top;
            entry.unitWidth = bitmap_.unitWidth;
            entry.unitHeight = bitmap_.unitHeight;
            ++stats_.labelTexturesMade;
            boundTexture_ = 0;  // MakeTexture bound the new one
        }
        // Stored even when nothing was rendered. A label without visible text then has an entry
        // with id 0 and is not rasterised again while that entry stays in use.
        it = labels_.emplace(key, entry).first;
    }
    LabelTexture& entry = it->second;
    entry.texture.lastUsed = frame_;
    if (!entry.texture.id) return;

    // Pixel-aligned, so the text stays as sharp as it was drawn.
    const Rect& r = item.rect;
    const float x0 = std::round((r.x + entry.left) * scale);
    // The picture's top is measured down from the rectangle's top edge, while screen y runs up,
    // hence the subtraction from yMax.
    const float y1 = std::round((r.yMax() - entry.top) * scale);
    // The quad is exactly as large as the bitmap, one pixel per texel, which the nearest filter of
    // label textures relies on.
    const float x1 = x0 + static_cast<float>(entry.texture.width);
    const float y0 = y1 - static_cast<float>(entry.texture.height);
    UseTexture(entry.texture.id);
    if (entry.premultiplied) {
        const float px = static_cast<float>(entry.padX), py = static_cast<float>(entry.padY);
        // The tint factor of -1 tells the shader that the colour is premultiplied. The outline's
        // own alpha is in the picture already, so only the item's is applied.
        PushQuadPixels(x0 - px, y0 - py, x1 + px, y1 + py, Color{1, 1, 1, item.color.a}, Color{0, 0, 0, 0}, -1.0f);
        return;
    }
    if (outline) {
        // Reached by outlined labels with a tint of their own: the tint must not colour the
        // outline, so the copies are drawn as separate quads below the text.
        const Color shade = outline->effectColor;
        const Color c{1, 1, 1, item.color.a * shade.a};
        const glm::vec2 d = outline->effectDistance * scale;
        auto copy = [&](glm::vec2 o) { PushQuadPixels(x0 + o.x, y0 + o.y, x1 + o.x, y1 + o.y, c, shade, 1.0f); };
        if (outline->shadowOnly) {
            copy(d);
        } else {
            for (glm::vec2 o : {glm::vec2(d.x, d.y), glm::vec2(-d.x, d.y), glm::vec2(d.x, -d.y), glm::vec2(-d.x, -d.y)})
                copy(o);
        }
    }
    PushQuadPixels(x0, y0, x1, y1, Color{1, 1, 1, item.color.a}, item.tintColor, item.tintFactor);
}

// Queues a polygon given in canvas units, shifted by `offset` and scaled to pixels. Rectangles go
// through PushRect to be split around occluders; other shapes are queued whole and are simply
// painted over later.
void GlRenderer::PushPolygon(const std::vector<glm::vec2>& poly, const Rect& uvRect, float scale, glm::vec2 offset,
                             const Color& color, const Color& tint, float tintFactor) {
    // Recognises the order bottom left, bottom right, top right, top left. Exact comparison is
    // enough, because a shape that misses it is still drawn correctly by the fan below.
    if (poly.size() == 4 && poly[0].y == poly[1].y && poly[1].x == poly[2].x && poly[2].y == poly[3].y &&
        poly[3].x == poly[0].x && poly[0].x < poly[1].x && poly[1].y < poly[2].y) {
        // An upright rectangle (every picture but a radial fill): split around what hides it.
        auto u = [&](float x) { return uvRect.width > 0 ? (x - uvRect.x) / uvRect.width : 0.0f; };
        // Turned over, as the picture's first row is its top while y runs up. A rectangle without
        // height gives a fixed coordinate instead of a division by zero.
        auto v = [&](float y) { return 1.0f - (uvRect.height > 0 ? (y - uvRect.y) / uvRect.height : 0.0f); };
        const glm::vec2 a = (poly[0] + offset) * scale, b = (poly[2] + offset) * scale;
        // The coordinates come from the unshifted points, so an outline copy shows the same part
        // of the picture as the image itself.
        PushRect(a.x, a.y, b.x, b.y, u(poly[0].x), v(poly[0].y), u(poly[2].x), v(poly[2].y), color, tint, tintFactor,
                 nextOccluder_);
        return;
    }
    auto vertex = [&](glm::vec2 p) {
        const float u = uvRect.width > 0 ? (p.x - uvRect.x) / uvRect.width : 0.0f;
        const float v = uvRect.height > 0 ? (p.y - uvRect.y) / uvRect.height : 0.0f;
        const glm::vec2 s = (p + offset) * scale;
        uiVerts_.push_back({s.x, s.y, u, 1.0f - v, color.r, color.g, color.b, color.a, tint.r, tint.g, tint.b,
                            tintFactor});
    };
    // A fan from the first point: five points make three triangles. The whole outline has to be
    // visible from that point for the fan to fill it properly.
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
        vertex(poly[0]);
        vertex(poly[i]);
        vertex(poly[i + 1]);
    }
}

void GlRenderer::PushQuadPixels(float x0, float y0, float x1, float y1, const Color& color, const Color& tint,
                                float tintFactor) {
    // Shows the whole picture upright: v is 1 at the bottom edge and 0 at the top.
    PushRect(x0, y0, x1, y1, 0, 1, 1, 0, color, tint, tintFactor, nextOccluder_);
}

// Queues a rectangle minus the occluders from index `occluder` on. At the first overlap it calls
// itself for up to four parts around that panel and returns; a rectangle lying wholly under one
// queues nothing.
void GlRenderer::PushRect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                          const Color& color, const Color& tint, float tintFactor, std::size_t occluder) {
    if (x1 <= x0 || y1 <= y0) return;
    // The first opaque panel above that overlaps: the parts around it go on to the next ones. A
    // pixel belongs to the part its centre lies in, so the parts cover what the whole would have.
    for (; occluder < occluders_.size(); ++occluder) {
        const Occluder& o = occluders_[occluder];
        const float ox0 = static_cast<float>(o.x0), oy0 = static_cast<float>(o.y0);
        const float ox1 = static_cast<float>(o.x1), oy1 = static_cast<float>(o.y1);
        // Rectangles that merely touch do not overlap.
        if (ox0 >= x1 || ox1 <= x0 || oy0 >= y1 || oy1 <= y0) continue;
        ++stats_.uiSplits;
        auto u = [&](float x) { return u0 + (u1 - u0) * (x - x0) / (x1 - x0); };
        auto v = [&](float y) { return v0 + (v1 - v0) * (y - y0) / (y1 - y0); };
        // The lower and upper parts take the full width, and the side parts only the height
        // between them, so none overlap: blended twice, an area would show. Around a panel at x 20
        // to 80, y 30 to 100, a 100 x 100 rectangle leaves y 0 to 30, then x 0 to 20 and x 80 to
        // 100 above that.
        const float my0 = std::max(y0, oy0), my1 = std::min(y1, oy1);
        // Each part lies outside this occluder, so it goes on with the next. The index grows with
        // each call, which bounds the recursion.
        if (y0 < oy0) PushRect(x0, y0, x1, oy0, u0, v0, u1, v(oy0), color, tint, tintFactor, occluder + 1);
        if (y1 > oy1) PushRect(x0, oy1, x1, y1, u0, v(oy1), u1, v1, color, tint, tintFactor, occluder + 1);
        if (x0 < ox0) PushRect(x0, my0, ox0, my1, u0, v(my0), u(ox0), v(my1), color, tint, tintFactor, occluder + 1);
        if (x1 > ox1) PushRect(ox1, my0, x1, my1, u(ox1), v(my0), u1, v(my1), color, tint, tintFactor, occluder + 1);
        return;
    }
    auto vertex = [&](float x, float y, float u, float t) {
        uiVerts_.push_back({x, y, u, t, color.r, color.g, color.b, color.a, tint.r, tint.g, tint.b, tintFactor});
    };
    vertex(x0, y0, u0, v0);
    vertex(x1, y0, u1, v0);
    vertex(x1, y1, u1, v1);
    vertex(x0, y0, u0, v0);
    vertex(x1, y1, u1, v1);
    vertex(x0, y1, u0, v1);
}

// Queued quads do not record their texture, so they must be drawn before another is bound. Items
// in a row with the same texture stay in one draw.
void GlRenderer::UseTexture(unsigned texture) {
    if (texture == boundTexture_) return;
    FlushUi();
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture_ = texture;
}

// Sets the scissor for the following quads. GL's box has its origin at the bottom left, like the
// interface's pixels, so y needs no turning.
void GlRenderer::SetClip(bool clipped, const Rect& clip, float scale) {
    int box[4] = {0, 0, 0, 0};
    if (clipped) {
        // Rounded outwards so that partly covered pixels stay visible: a span from 10.4 to 20.2
        // becomes 10 to 21, 11 pixels wide.
        const int x0 = static_cast<int>(std::floor(clip.x * scale)), y0 = static_cast<int>(std::floor(clip.y * scale));
        const int x1 = static_cast<int>(std::ceil(clip.xMax() * scale)), y1 = static_cast<int>(std::ceil(clip.yMax() * scale));
        box[0] = x0;
        box[1] = y0;
        // GL rejects a negative width or height; an inverted clip becomes empty and hides
        // everything.
        box[2] = std::max(0, x1 - x0);
        box[3] = std::max(0, y1 - y0);
    }
    // Nothing to do when the state is the same; while clipping is off the box plays no part.
    // Skipping here is what lets neighbouring items share a draw.
    if (clipped == scissorOn_ && (!clipped || std::equal(box, box + 4, scissor_))) return;
    FlushUi();
    scissorOn_ = clipped;
    if (clipped) {
        std::copy(box, box + 4, scissor_);
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0], box[1], box[2], box[3]);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// Draws the queued triangles with the program, vertex array, texture and scissor set at this
// moment, then empties the queue. Callers must flush before they change any of these.
void GlRenderer::FlushUi() {
    if (uiVerts_.empty()) return;
    Upload(GL_ARRAY_BUFFER, uiVbo_, uiCapacity_, uiVerts_.data(), uiVerts_.size() * sizeof(UiVertex));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVerts_.size()));
    ++stats_.drawCalls;
    uiVerts_.clear();
}

// Returns the texture of an image's sprite, loading it on first use, or 0 if it has no usable
// pixels. The image must have a sprite, as the pointer is read without a test. On a load the queue
// is flushed and the binding forgotten.
unsigned GlRenderer::SpriteTextureFor(const Image& image) {
    const std::shared_ptr<Sprite>& handle = image.spriteHandle();
    const Sprite* raw = image.sprite();
    auto it = sprites_.find(raw);
    if (it != sprites_.end()) {
        // The map is keyed by address, and a new sprite can be placed where a destroyed one was.
        // The weak owner tells them apart, so such an entry is not mistaken for the new sprite's.
        const bool same = !it->second.owner.expired() && it->second.owner.lock() == handle;
        if (same) {
            it->second.texture.lastUsed = frame_;
            return it->second.texture.id;
        }
        if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
        sprites_.erase(it);
    }
    FlushUi();  // what is queued is drawn with the texture bound now
    SpriteTexture entry;
    entry.owner = handle;
    entry.raw = raw;
    entry.texture.lastUsed = frame_;
    // Negative sizes count as 0, and the widening to size_t comes before the multiplication, so
    // large pictures do not overflow an int.
    const std::size_t expected = static_cast<std::size_t>(std::max(raw->width, 0)) * std::max(raw->height, 0) * 4;
    // Pixels in memory are used only when their number fits the stated size exactly, because GL
    // reads width * height * 4 bytes from the pointer. Otherwise the file is tried.
    if (!raw->rgba.empty() && raw->rgba.size() == expected && expected > 0) {
        entry.texture.id = MakeTexture(raw->width, raw->height, raw->rgba.data());
        entry.texture.width = raw->width;
        entry.texture.height = raw->height;
        entry.opaqueInset = OpaqueInset(raw->rgba.data(), raw->width, raw->height);
    } else if (!raw->file.empty()) {
        int w = 0, h = 0, n = 0;
        // Asks for four channels whatever the file has, so the upload and the opacity check can
        // count on RGBA. The size comes from the file, not from the sprite's fields.
        if (stbi_uc* pixels = stbi_load(raw->file.string().c_str(), &w, &h, &n, 4)) {
            entry.texture.id = MakeTexture(w, h, pixels);
            entry.texture.width = w;
            entry.texture.height = h;
            entry.opaqueInset = OpaqueInset(pixels, w, h);
            stbi_image_free(pixels);
        } else {
            // The entry is stored with id 0, so a broken picture is reported once and not in each
            // frame, as long as its entry is kept.
            Log::Error("cannot decode the picture {} ({}): drawn as its colour", raw->file.string(),
                       stbi_failure_reason());
        }
    } else {
        Log::Error("the picture \"{}\" has no pixels: drawn as its colour", raw->name);
    }
    if (entry.texture.id) ++stats_.spriteTexturesMade;
    // MakeTexture bound the new texture behind UseTexture's back; 0 makes the next use bind for
    // certain.
    boundTexture_ = 0;
    return sprites_.emplace(raw, std::move(entry)).first->second.texture.id;
}

// Deletes textures that have gone unused for longer than their keeping time. A label whose text
// changes leaves its old picture under the old key, and this is what removes it.
void GlRenderer::Sweep() {
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frame_ - it->second.texture.lastUsed > kLabelKeepFrames) {
            if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
            // erase returns the next entry, so the loop advances only in the other branch.
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        // A sprite that no longer exists is dropped at once, whatever its age, since nothing can
        // ask for its picture again.
        if (it->second.owner.expired() || frame_ - it->second.texture.lastUsed > kSpriteKeepFrames) {
            if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
            it = sprites_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
