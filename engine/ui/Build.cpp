/*
 * Assembles interface widgets from components, starting from a bare RectTransform object. The
 * widget builders go through MakeRect, which creates the object under its parent and lays it out
 * with Apply, and then add components and wire them together by raw pointers to parts of the same
 * small tree. Child order matters, because the canvas draws later siblings over earlier ones and
 * hit tests them first.
 */
#include "engine/ui/Build.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"

namespace engine::ui {

void Apply(RectTransform& rect, const Layout& layout) {
    rect.SetAnchorPreset(layout.anchor, true);
    // The preset places the pivot too, so an explicit one has to come after it to win.
    if (layout.pivot) rect.SetPivot(*layout.pivot);
    rect.SetSizeDelta(layout.size);
    rect.SetAnchoredPosition(layout.pos);
}

GameObject& MakeCanvas(Scene& scene, std::string name) {
    // Canvas::Awake refuses an object without a RectTransform or with a parent, so this one is
    // created as a root with that transform type.
    GameObject& go = scene.CreateGameObject<RectTransform>(std::move(name));
    go.AddComponent<Canvas>();
    return go;
}

GameObject& MakeRect(GameObject& parent, std::string name, const Layout& layout) {
    GameObject& go = parent.scene().CreateGameObject<RectTransform>(std::move(name), &parent.transform());
    // The cast holds because the object was created with a RectTransform just above.
    Apply(static_cast<RectTransform&>(go.transform()), layout);
    return go;
}

Image& MakeImage(GameObject& parent, std::string name, const Layout& layout, Color color) {
    Image& image = MakeRect(parent, std::move(name), layout).AddComponent<Image>();
    image.color = color;
    return image;
}

Label& MakeLabel(GameObject& parent, std::string name, const Layout& layout, std::string_view text, float fontSize) {
    Label& label = MakeRect(parent, std::move(name), layout).AddComponent<Label>();
    label.SetFontSize(fontSize);
    label.SetText(text);
    return label;
}

Button& MakeButton(GameObject& parent, std::string name, const Layout& layout, std::string_view text) {
    GameObject& go = MakeRect(parent, std::move(name), layout);
    Image& background = go.AddComponent<Image>();
    Button& button = go.AddComponent<Button>();
    button.targetGraphic = &background;
    if (!text.empty()) {
        Label& label = MakeLabel(go, "Text", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, text);
        label.color = Color::black;
    }
    return button;
}

Toggle& MakeToggle(GameObject& parent, std::string name, const Layout& layout, bool isOn) {
    GameObject& go = MakeRect(parent, std::move(name), layout);
    Image& background = go.AddComponent<Image>();
    Toggle& toggle = go.AddComponent<Toggle>();
    toggle.targetGraphic = &background;
    // A negative size on a stretched axis shrinks the check against its parent: a 100 x 100 toggle
    // gets an 84 x 84 check.
    Image& check = MakeImage(go, "Checkmark", {.anchor = Anchor::Stretch, .size = {-16.0f, -16.0f}}, Color::black);
    // Hit testing tries children before their parent, so a check that took the pointer would be
    // returned in place of the toggle's own object.
    check.raycastTarget = false;
    toggle.graphic = &check;
    toggle.SetIsOnWithoutNotify(isOn);
    check.SetEnabled(isOn);
    return toggle;
}

InputField& MakeInputField(GameObject& parent, std::string name, const Layout& layout, std::string_view placeholder) {
    GameObject& go = MakeRect(parent, std::move(name), layout);
    Image& background = go.AddComponent<Image>();
    InputField& field = go.AddComponent<InputField>();
    field.targetGraphic = &background;
    // Both labels share this inset and so lie on the same area: a 200 x 50 field leaves 180 x 40
    // for them.
    const Layout inset{.anchor = Anchor::Stretch, .size = {-20.0f, -10.0f}};
    Label& hint = MakeLabel(go, "Placeholder", inset, placeholder);
    hint.color = Color::gray;
    hint.SetAlignment(TextAlign::MiddleLeft);
    hint.SetWrap(false);
    // Made after the hint, so it is the later sibling and is drawn over it.
    Label& text = MakeLabel(go, "Text", inset);
    text.color = Color::black;
    text.SetAlignment(TextAlign::MiddleLeft);
    text.SetWrap(false);
    text.SetRichText(false);
    field.textComponent = &text;
    field.placeholder = &hint;
    return field;
}

ScrollList& MakeScrollList(GameObject& parent, std::string name, const Layout& layout, ScrollDirection direction) {
    GameObject& go = MakeRect(parent, std::move(name), layout);
    // Drawing skips a graphic with zero alpha, but hit testing never looks at colour, so this
    // image stays unseen and still takes the pointer.
    go.AddComponent<Image>().color = Color::clear;
    go.AddComponent<RectMask>();
    ScrollList& list = go.AddComponent<ScrollList>();  // makes its "Content" child when it wakes
    list.direction = direction;
    return list;
}

}  // namespace engine::ui
