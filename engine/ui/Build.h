// Builders of interface objects for scene code: each makes a named object under `parent` with a
// RectTransform laid out by a Layout, and the components the widget needs, and returns its main
// component.
//
//   auto& canvasObject = ui::MakeCanvas(scene, "Canvas");
//   auto& hud = ui::MakeRect(canvasObject, "Hud", {.anchor = Anchor::Stretch, .size = {0, 0}});
//   auto& boss = ui::MakeButton(hud, "BossButton", {.anchor = Anchor::TopRight, .pos = {-120, -220},
//                                                   .size = {220, 90}}, "보스도전");
//   boss.onClick = [] { ... };
//
// Layout: `anchor` (a preset: anchors and the pivot at that point, see RectTransform.h), `pos` (the
// anchored position), `size` (the size along an axis with fixed anchors; along a stretched axis,
// what is added to the parent's size, so {0, 0} with Anchor::Stretch is exactly the parent), and
// an optional `pivot` in place of the preset's.
//
//   MakeCanvas(scene, name)                           root object with a Canvas
//   MakeRect(parent, name, layout)                    an empty interface object (a group, an area)
//   MakeImage(parent, name, layout, color)            an Image (a raycast target)
//   MakeLabel(parent, name, layout, text, fontSize)   a Label
//   MakeButton(parent, name, layout, text)            an Image with a Button, and a child Label "Text"
//                                                     (no child without text)
//   MakeToggle(parent, name, layout, isOn)            an Image with a Toggle and a child Image
//                                                     "Checkmark" as its graphic
//   MakeInputField(parent, name, layout, placeholder) an Image with an InputField, child Labels "Text"
//                                                     and "Placeholder"
//   MakeScrollList(parent, name, layout, direction)   a clear Image (it catches drags between cells)
//                                                     with a RectMask and a ScrollList, and its
//                                                     "Content" child
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollList.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Button;
class Image;
class InputField;
class Label;
class Toggle;

namespace ui {

struct Layout {
    Anchor anchor = Anchor::Center;
    glm::vec2 pos{0.0f, 0.0f};
    glm::vec2 size{100.0f, 100.0f};
    std::optional<glm::vec2> pivot;
};

// Lays out an existing interface object.
void Apply(RectTransform& rect, const Layout& layout);

GameObject& MakeCanvas(Scene& scene, std::string name = "Canvas");
GameObject& MakeRect(GameObject& parent, std::string name, const Layout& layout = {});
Image& MakeImage(GameObject& parent, std::string name, const Layout& layout = {}, Color color = Color::white);
Label& MakeLabel(GameObject& parent, std::string name, const Layout& layout = {}, std::string_view text = {},
                 float fontSize = 32.0f);
Button& MakeButton(GameObject& parent, std::string name, const Layout& layout = {}, std::string_view text = {});
Toggle& MakeToggle(GameObject& parent, std::string name, const Layout& layout = {}, bool isOn = false);
InputField& MakeInputField(GameObject& parent, std::string name, const Layout& layout = {},
                           std::string_view placeholder = {});
ScrollList& MakeScrollList(GameObject& parent, std::string name, const Layout& layout = {},
                           ScrollDirection direction = ScrollDirection::Vertical);

}  // namespace ui
}  // namespace engine
