// Model recipes: models made of coloured primitives, in a hierarchy of named parts (bones), read from
// JSON. Recipes and animator controllers live in the "models/" folder of the resource root:
// Resources::Load<ModelRecipe>("Monsters/Slime") reads <root>/models/Monsters/Slime.json (the engine
// registers the kind when it starts; a text registered as "models/Monsters/Slime" serves as well).
//
// Format (every key but "parts" optional; an unknown key anywhere is an error):
//   {
//     "layer": "Monster",                       layer name of every object built (else "Default")
//     "animator": "Animators/Hero",             an Animator controller path: the root gets an Animator
//     "collider": false,                        the fitted collider starts disabled (attachments such as
//                                               weapons and wings, which must not block camera rays)
//     "colors": {"skin": "#7ED957", ...},       named colours the primitives may use
//     "variants": {"Frost": {"skin": "#9AD8FF"}},  named palettes that replace some of "colors"
//     "parts": [                                the hierarchy; a parent comes before its children
//       {"name": "Body", "parent": "",          "" or absent: a child of the model's root
//        "position": [0, 0.5, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1] or 1,
//        "shapes": [{"kind": "Sphere", "color": "skin" or "#RRGGBB" or "#RRGGBBAA",
//                    "offset": [0, 0, 0], "rotation": [0, 0, 0], "size": [1, 1, 1],
//                    "emission": 0}]},          0..1, MeshRenderer::emission (glowing things)
//       {"name": "Tree1", "model": "Props/Pine", "variant": "Snowy", "position": [...], ...}
//     ],                                        a part may hold another recipe ("model", and one of
//                                               its variants): that recipe's parts and sockets are
//                                               built under the part, in this model's layer, without
//                                               a collider or animator of their own, and its bounds
//                                               count in this model's. Its names need not be unique
//                                               here (FindPart finds the first); a recipe may not
//                                               hold itself, directly or through others.
//     "sockets": [{"name": "HitPoint", "parent": "Body", "position": [...], "rotation": [...]}]
//   }
//   Rotations are Euler degrees (Z, then X, then Y), positions in the parent's space, sizes as for
//   MeshRenderer (kinds: Box, Sphere, Cylinder, Capsule, Cone, Plane, Pyramid, Octahedron,
//   Icosahedron). Part and socket names are unique across the model's own parts and sockets.
//
// Instantiate(scene, parent, variant = "") -> root GameObject (named after the recipe): one child
// object per part, carrying one MeshRenderer per shape, one empty child per socket; a BoxCollider on
// the root fitted to the bounds of all shapes in the rest pose (disabled with "collider": false); the
// layer on every object; an Animator on the root when the recipe names a controller. An unknown variant is a logged warning
// and builds the base colours. Building runs under the scene's build batching (Scene::Instantiate).
//
// AsTemplate(variant) -> Template for Object::Instantiate and friends; the recipe must outlive it
//                      (hold it with Resources::Acquire, or leave it loaded).
// bounds()            -> the rest-pose box around all shapes, in the root's space
// FindPart(root, name) -> the transform of a part or socket of a built model (depth first), or null
//
// Errors: ParseModelRecipe(text, file, &error) gives nothing and an error naming the file and the
// field ("Monsters/Slime: parts[2].shapes[0].size: expected 3 numbers"). ModelRecipe::Check(path) gives
// that text for a resource path (empty when the recipe is sound); a missing file is an error naming the
// path. Load logs the same and returns nullptr.
#pragma once

#include "engine/assets/Resources.h"
#include "engine/core/Object.h"
#include "engine/scene3d/MeshRenderer.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The folder of the resource root that holds model recipes and animator controllers.
inline constexpr std::string_view kModelFolder = "models/";

class GameObject;
class Scene;
class Transform;

struct ModelShape {
    PrimitiveKind kind = PrimitiveKind::Box;
    std::string colorName;   // a palette name, or empty when `color` is literal
    glm::vec4 color{1.0f};
    glm::vec3 offset{0.0f};
    glm::vec3 rotation{0.0f};  // Euler degrees
    glm::vec3 size{1.0f};
    float emission = 0.0f;
};

class ModelRecipe;

struct ModelPart {
    std::string name;
    int parent = -1;  // index into parts, -1 for the root
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
    glm::vec3 scale{1.0f};
    std::vector<ModelShape> shapes;
    std::string model;                            // a recipe built inside this part, or empty
    std::string variant;                          // its colour variant, or empty
    std::shared_ptr<const ModelRecipe> nested;    // that recipe, read with this one
};

struct ModelSocket {
    std::string name;
    int parent = -1;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
};

class ModelRecipe : public Asset {
public:
    std::string layer;     // empty: Default
    std::string animator;  // controller path, or empty
    bool colliderEnabled = true;
    std::map<std::string, glm::vec4> colors;
    std::map<std::string, std::map<std::string, glm::vec4>> variants;
    std::vector<ModelPart> parts;
    std::vector<ModelSocket> sockets;

    GameObject& Instantiate(Scene& scene, Transform* parent, std::string_view variant = {}) const;
    Template AsTemplate(std::string variant = {}) const;
    Bounds bounds() const { return bounds_; }

    static Transform* FindPart(Transform& root, std::string_view name);
    static std::string Check(std::string_view path);

private:
    friend std::unique_ptr<ModelRecipe> ParseModelRecipe(std::string_view, std::string_view, std::string*);
    GameObject& Build(Scene& scene, Transform* parent, std::string_view variant) const;
    void BuildParts(Scene& scene, Transform& root, const std::map<std::string, glm::vec4>* palette, int layerIndex) const;
    Bounds bounds_;
};

// Parses a recipe; `file` names it in messages. nullptr with `error` set on a fault.
std::unique_ptr<ModelRecipe> ParseModelRecipe(std::string_view text, std::string_view file, std::string* error);
// Registers the ModelRecipe kind with Resources (the engine does this once when it starts).
void RegisterModelRecipeKind();

}  // namespace engine
