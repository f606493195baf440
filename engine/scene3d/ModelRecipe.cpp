/*
 * Reads a model from JSON text, checks it, and builds it as a tree of objects. ParseModelRecipe
 * runs ParseInto, which stops at the first fault by throwing, then ComputeBounds over the finished
 * parts. Parts are stored parents first, so the bounds pass and BuildParts both need a single
 * forward walk with indices into what is already done. A part that holds another recipe reads it
 * through Nested, with a per-thread list of open recipes to stop cycles. Build adds the root, its
 * collider and its animator, while BuildParts calls itself for nested recipes and adds just their
 * parts and sockets.
 */
#include "engine/scene3d/ModelRecipe.h"

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/Physics.h"
#include "engine/scene3d/detail/JsonRead.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <limits>

namespace engine {
namespace {

using detail::CheckKeys;
using detail::Fail;
using detail::json;

// Exact, case-sensitive match. A new PrimitiveKind needs a line here and its name in ParseShape's
// message, or recipes cannot use it.
std::optional<PrimitiveKind> KindByName(std::string_view s) {
    if (s == "Box") return PrimitiveKind::Box;
    if (s == "Sphere") return PrimitiveKind::Sphere;
    if (s == "Cylinder") return PrimitiveKind::Cylinder;
    if (s == "Capsule") return PrimitiveKind::Capsule;
    if (s == "Cone") return PrimitiveKind::Cone;
    if (s == "Plane") return PrimitiveKind::Plane;
    if (s == "Pyramid") return PrimitiveKind::Pyramid;
    if (s == "Octahedron") return PrimitiveKind::Octahedron;
    if (s == "Icosahedron") return PrimitiveKind::Icosahedron;
    return std::nullopt;
}

// A point is scaled first, then turned, then moved: with position (1, 0, 0), no turn and scale 2,
// the point (1, 0, 0) lands at (3, 0, 0).
glm::mat4 Trs(const glm::vec3& position, const glm::vec3& eulerDegrees, const glm::vec3& scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
    m *= glm::mat4_cast(Euler(eulerDegrees));
    return glm::scale(m, scale);
}

// Index of the first part with that name, or -1. Check uses it for animated bones as well as
// ParentOf for parents.
int IndexOf(const std::vector<ModelPart>& parts, const std::string& name) {
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) return static_cast<int>(i);
    return -1;
}

// Searches just the parts given. While parts are being read that means the earlier ones, so a
// parent's index is below its child's and no loop can form. Sockets are read afterwards and may
// hang from any part, but not from another socket. An absent or empty parent gives -1, the root.
int ParentOf(const json& j, const std::string& where, const std::vector<ModelPart>& parts) {
    if (!j.contains("parent")) return -1;
    const std::string parent = detail::Text(j["parent"], where + ".parent");
    if (parent.empty()) return -1;
    const int index = IndexOf(parts, parent);
    if (index < 0) Fail(where + ".parent", "no part \"" + parent + "\" before this one");
    return index;
}

// `where` is the path to this shape in the file and goes in front of each message. `colors` must
// already be complete, as names are resolved here. Keys other than "kind" may be absent and then
// keep the ModelShape defaults, so a shape without a colour is white.
ModelShape ParseShape(const json& j, const std::string& where, const std::map<std::string, glm::vec4>& colors) {
    CheckKeys(j, where, {"kind", "color", "offset", "rotation", "size", "emission"});
    ModelShape shape;
    if (!j.contains("kind")) Fail(where + ".kind", "missing");
    const std::string kind = detail::Text(j["kind"], where + ".kind");
    auto k = KindByName(kind);
    // Fail has to leave by throwing: the dereference of k below relies on it, as do the lookups
    // further down.
    if (!k)
        Fail(where + ".kind", "unknown primitive \"" + kind +
                                  "\" (Box, Sphere, Cylinder, Capsule, Cone, Plane, Pyramid, Octahedron, Icosahedron)");
    shape.kind = *k;
    if (j.contains("color")) {
        const std::string c = detail::Text(j["color"], where + ".color");
        // A literal colour leaves colorName empty, which is how BuildParts knows that no variant
        // may replace it. A named one keeps both the name and the base colour.
        if (!c.empty() && c[0] == '#') {
            shape.color = detail::HexColor(j["color"], where + ".color");
        } else {
            auto it = colors.find(c);
            if (it == colors.end()) Fail(where + ".color", "no colour named \"" + c + "\" in \"colors\"");
            shape.colorName = c;
            shape.color = it->second;
        }
    }
    if (j.contains("offset")) shape.offset = detail::Vec3(j["offset"], where + ".offset");
    if (j.contains("rotation")) shape.rotation = detail::Vec3(j["rotation"], where + ".rotation");
    if (j.contains("size")) shape.size = detail::Vec3(j["size"], where + ".size");
    for (int i = 0; i < 3; ++i)
        if (shape.size[i] < 0.0f) Fail(where + ".size", "sizes are not negative");
    // One or two zero sizes pass, so (1, 0, 1) is a valid flat shape; (0, 0, 0) is refused.
    if (shape.size.x == 0.0f && shape.size.y == 0.0f && shape.size.z == 0.0f) Fail(where + ".size", "empty shape");
    if (j.contains("emission")) {
        shape.emission = detail::Number(j["emission"], where + ".emission");
        if (shape.emission < 0.0f || shape.emission > 1.0f) Fail(where + ".emission", "expected 0 to 1");
    }
    return shape;
}

// `seen` is one list for parts and sockets together, so a socket cannot take the name of a part.
// The caller adds the name after this check, otherwise it would clash with itself.
void CheckName(const std::string& name, const std::string& where, const std::vector<std::string>& seen) {
    if (name.empty()) Fail(where + ".name", "missing");
    if (name.find('/') != std::string::npos) Fail(where + ".name", "names hold no '/'");
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) Fail(where + ".name", "\"" + name + "\" is used twice");
}

// The recipes being read on this thread, outermost first: a model that holds itself, directly or
// through others, is refused instead of reading forever.
std::vector<std::string>& Reading() {
    // One list per thread, so two threads reading the same recipe at once do not take each other
    // for a cycle.
    thread_local std::vector<std::string> paths;
    return paths;
}

// Keeps a path on the Reading list for one scope. The destructor removes it on early returns and
// exceptions too, so a failed read leaves no stale entry that would make later reads look like
// cycles. It cannot be copied, since a copy would pop a second time.
struct ReadingGuard {
    explicit ReadingGuard(std::string path) { Reading().push_back(std::move(path)); }
    ~ReadingGuard() { Reading().pop_back(); }
    ReadingGuard(const ReadingGuard&) = delete;
    ReadingGuard& operator=(const ReadingGuard&) = delete;
};

// Finds the recipe a part holds, and fails at `where` in the outer file if it is unusable. `seen`
// lasts for one ParseInto call and gets just recipes that loaded, so a model used by ten parts is
// checked and acquired once.
std::shared_ptr<const ModelRecipe> Nested(const std::string& path, const std::string& where,
                                          std::map<std::string, std::shared_ptr<const ModelRecipe>>& seen) {
    if (auto it = seen.find(path); it != seen.end()) return it->second;
    if (!Resources::IsSafePath(path)) Fail(where, "not a resource path");
    // This test must come before Check, which parses the other file and would come back here. If A
    // holds B and B holds A, the list is [A, B] while B is read, so A is found and refused.
    const auto& reading = Reading();
    if (std::find(reading.begin(), reading.end(), path) != reading.end())
        Fail(where, "\"" + path + "\" holds itself");
    // Check comes before Acquire because it returns the fault as text, which then becomes part of
    // the outer message; a failed load gives just a null pointer. It also means a nested recipe
    // with a broken animator is refused, even though that animator is not built here.
    const std::string problem = ModelRecipe::Check(path);
    if (!problem.empty()) Fail(where, problem);
    std::shared_ptr<const ModelRecipe> recipe = Resources::Acquire<ModelRecipe>(path);
    if (!recipe) Fail(where, "\"" + path + "\" does not load");
    seen.emplace(path, recipe);
    return recipe;
}

// Fills the recipe in a fixed order: colours before the variants and shapes that name them, parts
// before the sockets that hang from them. A fault throws midway and leaves the recipe half filled,
// so the caller must drop it.
void ParseInto(ModelRecipe& recipe, const json& root, const std::string& file) {
    CheckKeys(root, file, {"layer", "animator", "collider", "colors", "variants", "parts", "sockets"});
    if (root.contains("collider")) recipe.colliderEnabled = detail::Flag(root["collider"], file + ": collider");
    if (root.contains("layer")) {
        recipe.layer = detail::Text(root["layer"], file + ": layer");
        // Layer names must be known before recipes are read, as an unknown one refuses the whole
        // recipe.
        if (LayerMask::NameToLayer(recipe.layer) < 0) Fail(file + ": layer", "unknown layer \"" + recipe.layer + "\"");
    }
    if (root.contains("animator")) {
        recipe.animator = detail::Text(root["animator"], file + ": animator");
        // Tests just the form of the path. Whether the controller exists is found out by Check, or
        // by Build when it loads it.
        if (!Resources::IsSafePath(recipe.animator)) Fail(file + ": animator", "not a resource path");
    }
    if (root.contains("colors")) {
        const json& c = root["colors"];
        if (!c.is_object()) Fail(file + ": colors", "expected an object of named colours");
        for (auto it = c.begin(); it != c.end(); ++it) {
            // ParseShape takes a leading '#' as a literal colour, so a name starting with it could
            // never be reached.
            if (it.key().empty() || it.key()[0] == '#') Fail(file + ": colors." + it.key(), "a colour name starts with no '#'");
            recipe.colors[it.key()] = detail::HexColor(it.value(), file + ": colors." + it.key());
        }
    }
    if (root.contains("variants")) {
        const json& v = root["variants"];
        if (!v.is_object()) Fail(file + ": variants", "expected an object of palettes");
        for (auto it = v.begin(); it != v.end(); ++it) {
            const std::string at = file + ": variants." + it.key();
            if (!it.value().is_object()) Fail(at, "expected an object of colours");
            // The entry is made before its colours are read, so a variant with an empty object
            // still exists and builds the base colours.
            auto& palette = recipe.variants[it.key()];
            for (auto c = it.value().begin(); c != it.value().end(); ++c) {
                if (!recipe.colors.count(c.key())) Fail(at + "." + c.key(), "no colour of that name in \"colors\"");
                palette[c.key()] = detail::HexColor(c.value(), at + "." + c.key());
            }
        }
    }
    if (!root.contains("parts")) Fail(file + ": parts", "missing");
    const json& parts = root["parts"];
    if (!parts.is_array() || parts.empty()) Fail(file + ": parts", "expected a list of parts");
    std::vector<std::string> names;
    std::map<std::string, std::shared_ptr<const ModelRecipe>> nested;  // each model once
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string at = file + ": parts[" + std::to_string(i) + "]";
        const json& p = parts[i];
        CheckKeys(p, at, {"name", "parent", "position", "rotation", "scale", "shapes", "model", "variant"});
        ModelPart part;
        part.name = p.contains("name") ? detail::Text(p["name"], at + ".name") : std::string();
        CheckName(part.name, at, names);
        // The part itself is not in recipe.parts yet, so it cannot be its own parent.
        part.parent = ParentOf(p, at, recipe.parts);
        if (p.contains("position")) part.position = detail::Vec3(p["position"], at + ".position");
        if (p.contains("rotation")) part.rotation = detail::Vec3(p["rotation"], at + ".rotation");
        if (p.contains("scale")) {
            // A single number counts for all three axes: 2 becomes (2, 2, 2). Negative factors
            // pass; a zero on any axis does not.
            part.scale = p["scale"].is_number() ? glm::vec3(detail::Number(p["scale"], at + ".scale"))
                                                : detail::Vec3(p["scale"], at + ".scale");
            for (int k = 0; k < 3; ++k)
                if (part.scale[k] == 0.0f) Fail(at + ".scale", "a scale of 0 hides the part");
        }
        if (p.contains("shapes")) {
            if (!p["shapes"].is_array()) Fail(at + ".shapes", "expected a list of shapes");
            for (std::size_t s = 0; s < p["shapes"].size(); ++s)
                part.shapes.push_back(ParseShape(p["shapes"][s], at + ".shapes[" + std::to_string(s) + "]", recipe.colors));
        }
        if (p.contains("model")) {
            part.model = detail::Text(p["model"], at + ".model");
            part.nested = Nested(part.model, at + ".model", nested);
        }
        if (p.contains("variant")) {
            // The variant belongs to the held model, so "model" has to be read first and its
            // palettes are the ones searched.
            if (!part.nested) Fail(at + ".variant", "a variant needs a \"model\"");
            part.variant = detail::Text(p["variant"], at + ".variant");
            if (!part.nested->variants.count(part.variant))
                Fail(at + ".variant", "the model \"" + part.model + "\" has no variant \"" + part.variant + "\"");
        }
        names.push_back(part.name);
        recipe.parts.push_back(std::move(part));
    }
    if (root.contains("sockets")) {
        const json& sockets = root["sockets"];
        if (!sockets.is_array()) Fail(file + ": sockets", "expected a list of sockets");
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            const std::string at = file + ": sockets[" + std::to_string(i) + "]";
            const json& s = sockets[i];
            CheckKeys(s, at, {"name", "parent", "position", "rotation"});
            ModelSocket socket;
            socket.name = s.contains("name") ? detail::Text(s["name"], at + ".name") : std::string();
            CheckName(socket.name, at, names);
            socket.parent = ParentOf(s, at, recipe.parts);
            if (s.contains("position")) socket.position = detail::Vec3(s["position"], at + ".position");
            if (s.contains("rotation")) socket.rotation = detail::Vec3(s["rotation"], at + ".rotation");
            names.push_back(socket.name);
            recipe.sockets.push_back(std::move(socket));
        }
    }
}

// Box around all parts in the root's space, with the rest pose taken from the recipe's own
// numbers. Parents come first, so world[parent] is ready when a child needs it.
Bounds ComputeBounds(const std::vector<ModelPart>& parts) {
    std::vector<glm::mat4> world(parts.size());
    // Starting lo at the largest float and hi at the lowest lets the first corner set both. They
    // mean nothing until then, which is why `any` is tracked.
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ModelPart& p = parts[i];
        const glm::mat4 local = Trs(p.position, p.rotation, p.scale);
        world[i] = p.parent < 0 ? local : world[static_cast<std::size_t>(p.parent)] * local;
        auto addBox = [&](const glm::mat4& m) {  // the unit cube through m
            for (int c = 0; c < 8; ++c) {
                // The bits of c choose the signs: c = 5 (binary 101) is the corner (0.5, -0.5,
                // 0.5).
                const glm::vec4 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f, 1.0f);
                const glm::vec3 w(m * corner);
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
                any = true;
            }
        };
        // Takes the corners of the shape's box, not its surface, so the result can be roomier than
        // the shape: a unit Sphere turned 45 degrees about y counts as about 1.41 wide.
        for (const ModelShape& s : p.shapes) addBox(world[i] * Trs(s.offset, s.rotation, s.size));
        // A held model without shapes has a zero box and is skipped, so that its origin does not
        // stretch the result. Otherwise the unit cube is fitted to its bounds: centre (0, 1, 0)
        // and size (2, 2, 2) cover y from 0 to 2.
        if (p.nested && p.nested->bounds().size != glm::vec3(0.0f)) {
            const Bounds b = p.nested->bounds();
            addBox(world[i] * glm::scale(glm::translate(glm::mat4(1.0f), b.center), b.size));
        }
    }
    // Without any shape the box is zero-sized at the origin.
    if (!any) return {};
    return {(lo + hi) * 0.5f, hi - lo};
}

// "Monsters/Slime" gives "Slime"; a path without a slash is returned whole.
std::string LastSegment(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::unique_ptr<ModelRecipe> ParseModelRecipe(std::string_view text, std::string_view file, std::string* error) {
    const std::string where(file);
    // The last argument turns off the parser's exceptions: bad JSON comes back as a discarded
    // value, tested next.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        if (error) *error = where + ": not valid JSON";
        return nullptr;
    }
    auto recipe = std::make_unique<ModelRecipe>();
    recipe->name = LastSegment(file);
    // Must be in place before ParseInto, which may read other recipes. `file` has to be the same
    // path that a "model" key would use, or a recipe holding itself is not recognised.
    ReadingGuard reading(where);
    try {
        ParseInto(*recipe, root, where);
    } catch (const detail::JsonFault& fault) {
        if (error) *error = fault.what();
        return nullptr;
    }
    // Needs the complete parts list. Held recipes already have their bounds, since they were fully
    // read first.
    recipe->bounds_ = ComputeBounds(recipe->parts);
    if (error) error->clear();
    return recipe;
}

// The variant is copied into a string that the builder owns, so it does not depend on the caller's
// view.
GameObject& ModelRecipe::Instantiate(Scene& scene, Transform* parent, std::string_view variant) const {
    const std::string v(variant);
    return scene.Instantiate([this, v](Scene& s, Transform* p) -> GameObject& { return Build(s, p, v); }, parent);
}

// The template keeps its own variant text but just a bare pointer to this recipe.
Template ModelRecipe::AsTemplate(std::string variant) const {
    return [this, variant = std::move(variant)](Scene& s, Transform* p) -> GameObject& { return Build(s, p, variant); };
}

// Makes one complete model. The palette points into `variants`, so no colours are copied, and null
// stands for the base colours.
GameObject& ModelRecipe::Build(Scene& scene, Transform* parent, std::string_view variant) const {
    const std::map<std::string, glm::vec4>* palette = nullptr;
    if (!variant.empty()) {
        auto it = variants.find(std::string(variant));
        if (it == variants.end())
            Log::Warning("model {}: no colour variant \"{}\", building the base colours", name, variant);
        else
            palette = &it->second;
    }
    // NameToLayer gives a negative index for an unknown name; max turns that into layer 0.
    const int layerIndex = layer.empty() ? 0 : std::max(0, LayerMask::NameToLayer(layer));

    GameObject& root = scene.CreateGameObject(name, parent);
    root.SetLayer(layerIndex);
    BuildParts(scene, root.transform(), palette, layerIndex);
    auto& collider = root.AddComponent<BoxCollider>();
    collider.center = bounds_.center;
    // Each axis is at least 0.01, so a flat model still gets a box with volume: bounds (2, 0, 2)
    // become (2, 0.01, 2).
    collider.size = glm::max(bounds_.size, glm::vec3(0.01f));
    collider.enabled = colliderEnabled;
    // Comes after BuildParts, when the whole tree of parts stands. If the controller does not
    // load, the model is still returned, without an Animator.
    if (!animator.empty()) {
        if (auto controller = Resources::Acquire<AnimatorController>(animator)) {
            root.AddComponent<Animator>().SetController(std::move(controller));
        } else {
            Log::Error("model {}: animator controller \"{}\" did not load; the model stands still", name, animator);
        }
    }
    return root;
}

// Builds parts and sockets under `root`, which is the model's root or, for a held recipe, the part
// that holds it. The layer is handed down, so a held recipe's own layer is ignored; its collider
// and animator are left out because those are added in Build.
void ModelRecipe::BuildParts(Scene& scene, Transform& root, const std::map<std::string, glm::vec4>* palette,
                             int layerIndex) const {
    std::vector<Transform*> built(parts.size(), nullptr);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const ModelPart& part = parts[i];
        // The parent's index is lower than i, so its entry is already filled.
        Transform* up = part.parent < 0 ? &root : built[static_cast<std::size_t>(part.parent)];
        GameObject& object = scene.CreateGameObject(part.name, up);
        object.SetLayer(layerIndex);
        Transform& t = object.transform();
        t.SetLocalPositionAndRotation(part.position, Euler(part.rotation));
        t.SetLocalScale(part.scale);
        for (const ModelShape& shape : part.shapes) {
            auto& r = object.AddComponent<MeshRenderer>();
            r.primitive = shape.kind;
            r.color = shape.color;
            // A palette may list just some names. With a variant that holds "skin" alone, a shape
            // coloured "eye" keeps the base colour set above.
            if (palette && !shape.colorName.empty()) {
                auto c = palette->find(shape.colorName);
                if (c != palette->end()) r.color = c->second;
            }
            r.offset = shape.offset;
            r.rotation = Euler(shape.rotation);
            r.size = shape.size;
            r.emission = shape.emission;
        }
        // The held recipe takes its palette from this part's variant; the variant chosen for the
        // outer model does not reach into it.
        if (part.nested) {
            const std::map<std::string, glm::vec4>* nestedPalette = nullptr;
            if (!part.variant.empty()) {
                auto it = part.nested->variants.find(part.variant);
                if (it != part.nested->variants.end()) nestedPalette = &it->second;
            }
            part.nested->BuildParts(scene, t, nestedPalette, layerIndex);
        }
        built[i] = &t;
    }
    // Sockets wait until all parts are built, as they may hang from any of them.
    for (const ModelSocket& socket : sockets) {
        Transform* up = socket.parent < 0 ? &root : built[static_cast<std::size_t>(socket.parent)];
        GameObject& object = scene.CreateGameObject(socket.name, up);
        object.SetLayer(layerIndex);
        object.transform().SetLocalPositionAndRotation(socket.position, Euler(socket.rotation));
    }
}

// Tests a node before its children and stops at the first match. The root counts too, so a model
// named "Slime" is returned ahead of a part with that name.
Transform* ModelRecipe::FindPart(Transform& root, std::string_view partName) {
    if (root.gameObject().name() == partName) return &root;
    for (Transform* child : root.children())
        if (Transform* found = FindPart(*child, partName)) return found;
    return nullptr;
}

// Parses the text afresh and throws the result away, then tests the controller against it. Returns
// the first fault found, or an empty string.
std::string ModelRecipe::Check(std::string_view path) {
    const std::string where(path);
    if (!Resources::IsSafePath(path)) return where + ": not a resource path";
    const std::string file = std::string(kModelFolder) + where;
    if (!Resources::HasText(file)) return where + ": no model recipe at " + file + ".json";
    auto text = Resources::LoadText(file);
    if (!text) return where + ": no model recipe there";
    std::string error;
    auto recipe = ParseModelRecipe(*text, where, &error);
    if (!recipe) return error;
    if (!recipe->animator.empty()) {
        const std::string controllerFile = std::string(kModelFolder) + recipe->animator;
        if (!Resources::HasText(controllerFile)) return where + ": animator: no controller \"" + recipe->animator + "\"";
        auto controllerText = Resources::LoadText(controllerFile);
        if (!controllerText) return where + ": animator: no controller \"" + recipe->animator + "\"";
        // Bones are looked up in this recipe's own parts. Sockets and the parts of held models are
        // not in that list, so a clip that moves one of those is reported.
        auto controller = ParseAnimatorController(*controllerText, recipe->animator, &error);
        if (!controller) return error;
        // Every animated bone must exist in the model.
        for (const AnimationClip& clip : controller->clips)
            for (const AnimationTrack& track : clip.tracks)
                if (IndexOf(recipe->parts, track.bone) < 0)
                    return where + ": animator " + recipe->animator + ": clip \"" + clip.name + "\" moves bone \"" +
                           track.bone + "\" that the model lacks";
    }
    return {};
}

// Sets how a resource path becomes a recipe. A missing file and a parse fault are both logged and
// give nullptr. The controller is not looked at here, so a recipe can load and still lack a
// working animator, which Check would report.
void RegisterModelRecipeKind() {
    Resources::RegisterBuiltInKind<ModelRecipe>([](const std::string& path) -> std::unique_ptr<ModelRecipe> {
        const std::string file = std::string(kModelFolder) + path;
        std::optional<std::string> text;
        if (Resources::HasText(file)) text = Resources::LoadText(file);
        if (!text) {
            Log::Error("model recipe {}: no such file ({}.json)", path, file);
            return nullptr;
        }
        std::string error;
        auto recipe = ParseModelRecipe(*text, path, &error);
        if (!recipe) Log::Error("model recipe {}", error);
        return recipe;
    });
}

}  // namespace engine
