/*
 * Shared building blocks for the game's UI: labels, chips, panels, buttons, tabs, bars, list rows
 * and the popup window. The helpers make an object through engine::ui, then add the game's
 * colours, rounding and outlines, and the larger ones are put together from the smaller.
 * Decorative parts give up their touches so that a press reaches the control or cover meant to
 * take it. Parts made later lie over earlier ones, so the order of creation inside a helper
 * matters.
 */
#include "scene/kit/Kit.h"

#include "ui/PopupBase.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"
#include "engine/ui/Toggle.h"

#include <algorithm>
#include <utility>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace kit {

// Returns before adding anything for Shade::None. Any other shade adds a new Outline component on
// each call, so apply it once per graphic. Shadow and Edge differ in colour, Outline and
// ThinOutline in distance.
void ApplyShade(engine::Graphic& graphic, Shade shade) {
    if (shade == Shade::None) return;
    auto& outline = graphic.gameObject().AddComponent<engine::Outline>();
    switch (shade) {
        case Shade::None: break;
        case Shade::Shadow:
            outline.effectColor = palette::Shadow;
            outline.effectDistance = {2.0f, -2.0f};
            // Draws a single offset copy behind the graphic instead of an edge on all sides, which
            // also costs fewer blended pixels.
            outline.shadowOnly = true;
            break;
        case Shade::Edge:
            outline.effectColor = palette::DarkEdge;
            outline.effectDistance = {2.0f, -2.0f};
            outline.shadowOnly = true;
            break;
        case Shade::Outline:
            outline.effectColor = palette::DarkEdge;
            outline.effectDistance = {2.0f, -2.0f};
            break;
        case Shade::ThinOutline:
            outline.effectColor = palette::DarkEdge;
            outline.effectDistance = {1.5f, -1.5f};
            break;
    }
}

void ApplyStyle(engine::Label& label, const TextStyle& style) {
    label.SetFontSize(style.size);
    label.color = style.color;
    label.SetAlignment(style.align);
    label.SetWrap(style.wrap);
    // A minSize of 0 means a fixed size. Otherwise style.size is the upper limit: size 30 with
    // minSize 22 lets the text shrink to 22 but not grow past 30.
    if (style.minSize > 0.0f) label.SetAutoSize(true, style.minSize, style.size);
    if (style.lineSpacing != 1.0f) label.SetLineSpacing(style.lineSpacing);
    ApplyShade(label, style.shade);
}

engine::Label& Text(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text,
                    const TextStyle& style) {
    engine::Label& label = ui::MakeLabel(parent, std::move(name), layout, text, style.size);
    // Labels often lie on buttons and rows; as a touch target the label would catch the press in
    // their place.
    label.raycastTarget = false;
    ApplyStyle(label, style);
    return label;
}

// An outline on all sides, unlike the shadowOnly shades. It adds a component on each call, so a
// graphic that already has a rim would get a second one.
void Rim(engine::Graphic& graphic, Color colour, float width) {
    auto& rim = graphic.gameObject().AddComponent<engine::Outline>();
    rim.effectColor = colour;
    rim.effectDistance = {width, -width};
}

engine::Image& Chip(engine::GameObject& parent, std::string name, const ui::Layout& layout, const ChipLook& look) {
    engine::Image& chip = ui::MakeImage(parent, std::move(name), layout, look.color);
    chip.raycastTarget = false;
    // Read from the placed rectangle, not from layout.size, which on a stretched layout is a
    // difference from the parent (such as -16) and no real size. The parent must therefore have
    // its size by now.
    const glm::vec2 size = chip.rectTransform()->size();
    // A negative radius asks for fully round ends, half of the shorter side: 560 by 84 gives 42.
    // Zero and above are used as given.
    ui::Round(chip, look.radius < 0.0f ? 0.5f * std::min(size.x, size.y) : look.radius, 0.22f);
    Rim(chip, look.edge, 1.5f);
    return chip;
}

// Unlike Chip, it leaves the image's touch setting as ui::MakeImage made it, and draws a rim only
// if the look names a colour for one.
engine::Image& Panel(engine::GameObject& parent, std::string name, const ui::Layout& layout, const PanelLook& look) {
    engine::Image& panel = ui::MakeImage(parent, std::move(name), layout, look.color);
    ui::Round(panel, look.radius, look.shade);
    if (look.rim) Rim(panel, *look.rim, look.rimWidth);
    return panel;
}

// Requires a child named "Text" with a Label on it, the same child that ColouredButton styles.
engine::Label& ButtonLabel(engine::Button& button) {
    return *button.transform().Find("Text")->gameObject().GetComponent<engine::Label>();
}

// The face colour can live in two places. Without style.disabled it is the image's own colour and
// the button's default state tints work on it; with it, the colour moves into the tints.
engine::Button& ColouredButton(engine::GameObject& parent, std::string name, const ui::Layout& layout,
                               std::string_view text, const ButtonStyle& style) {
    engine::Button& button = ui::MakeButton(parent, std::move(name), layout, text);
    engine::Image& face = *button.gameObject().GetComponent<engine::Image>();
    ui::Round(face, style.radius, style.shade);
    if (style.rim) Rim(face, palette::ChipEdge, 1.5f);
    if (style.disabled) {
        // The face colour lives in the state tints, so a disabled button shows the plain grey of
        // every disabled button instead of a darker shade of its own colour (a dark blue "구매" reads
        // as one that works).
        const engine::ColorBlock tints;
        // The tint multiplies the image colour, so the face must be white here. Normal,
        // highlighted and pressed then look as they would on the other path (white times face
        // times tint), while the disabled state shows exactly *style.disabled.
        face.color = Color::white;
        button.colors.normal = style.face * tints.normal;
        button.colors.highlighted = style.face * tints.highlighted;
        button.colors.pressed = style.face * tints.pressed;
        button.colors.disabled = *style.disabled;
        // Applies the new colours to the state the button is in now, without waiting for the next
        // change of state.
        button.UpdateTint();
    } else {
        face.color = style.face;
    }
    if (engine::Transform* t = button.transform().Find("Text")) {
        engine::Label& label = *t->gameObject().GetComponent<engine::Label>();
        label.color = Color::white;
        label.SetFontSize(style.fontSize);
        label.SetWrap(false);
        ApplyShade(label, style.textShade);
    }
    return button;
}

// The button's own text stays empty and the caption is a separate label along the bottom edge. The
// caption takes its width from layout.size.x, so pass a layout with a real width, not a stretched
// one.
engine::Button& IconButton(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view icon,
                           std::string_view caption, Shade captionShade) {
    engine::Button& button = ColouredButton(parent, std::move(name), layout, "",
                                            {.face = palette::MenuButton, .radius = 22.0f, .rim = false});
    // ColouredButton was told to leave out its rim, so this wider one in the menu colour is the
    // face's only outline.
    Rim(*button.gameObject().GetComponent<engine::Image>(), palette::MenuRim, 2.0f);
    engine::Image& picture = ui::MakeImage(button.gameObject(), "Icon", {.anchor = Anchor::Top, .pos = {0.0f, -10.0f},
                                                                          .size = {112.0f, 112.0f}});
    picture.raycastTarget = false;
    picture.SetSprite(icon);
    Text(button.gameObject(), "Caption", {.anchor = Anchor::Bottom, .pos = {0.0f, 6.0f}, .size = {layout.size.x, 44.0f}},
         caption, {.size = 30.0f, .shade = captionShade});
    return button;
}

engine::Button& CloseButton(engine::GameObject& panel, std::function<void()> onClick) {
    engine::Button& close = ColouredButton(panel, "CloseButton", {.anchor = Anchor::TopRight, .pos = {-28.0f, -26.0f},
                                                                  .size = {96.0f, 84.0f}},
                                           "×", {.face = palette::Danger, .fontSize = 56.0f, .radius = 22.0f, .rim = false,
                                                 .textShade = Shade::None});
    close.onClick = std::move(onClick);
    return close;
}

engine::Toggle& Tab(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text, bool isOn) {
    engine::Toggle& tab = ui::MakeToggle(parent, std::move(name), layout, isOn);
    engine::Image& face = *tab.gameObject().GetComponent<engine::Image>();
    face.color = palette::Tab;
    ui::Round(face, 24.0f);
    // The checkmark is stretched over the whole tab and recoloured, so switching the toggle on
    // changes the look of the entire face. It takes no touches, which leaves them to the tab, and
    // the label is made afterwards so that it stays readable above it.
    if (engine::Transform* mark = tab.transform().Find("Checkmark")) {
        engine::Image& on = *mark->gameObject().GetComponent<engine::Image>();
        ui::Apply(*on.rectTransform(), Fill());
        on.color = palette::TabOn;
        on.raycastTarget = false;
        ui::Round(on, 24.0f, 0.2f);
    }
    Text(tab.gameObject(), "Label", Fill(), text, {.size = 38.0f, .shade = Shade::None});
    return tab;
}

// Covers the whole canvas and remains a touch target whatever its colour; MakePopupFrame passes a
// clear one and still blocks the screen behind.
engine::Image& Backdrop(engine::GameObject& canvas, std::string name, Color colour) {
    return ui::MakeImage(canvas, std::move(name), Fill(), colour);
}

// Returns the window without any behaviour of its own: the caller adds its popup component to
// root's object and places its content in the panel.
PopupFrame MakePopupFrame(engine::GameObject& canvas, std::string name, const PopupFrameOptions& options) {
    // Under software GL every blended pixel counts, and a window covers most of the screen: the
    // backdrop takes every touch but draws its dim only around the window (four strips and the four
    // corners behind its rounded ones), the window is opaque, and its golden rim is four thin lines
    // along its straight edges (an outline would draw the whole window four more times).
    engine::Image& root = Backdrop(canvas, std::move(name), Color::clear);
    const glm::vec2 size = options.size;
    constexpr float far = 4000.0f;   // past the edge of any window shape
    auto dim = [&](const char* part, const ui::Layout& layout) {
        ui::MakeImage(root.gameObject(), part, layout, palette::Dim).raycastTarget = false;
    };
    // The pivots put each strip's inner edge on the window's edge. For 1500 by 860, the top strip
    // starts at y = 430 and the left one ends at x = -750. The side strips are only as tall as the
    // window, so they do not overlap the upper and lower ones and darken the screen twice.
    dim("DimTop", {.anchor = Anchor::Center, .pos = {0.0f, size.y / 2}, .size = {far, far}, .pivot = glm::vec2(0.5f, 0.0f)});
    dim("DimBottom", {.anchor = Anchor::Center, .pos = {0.0f, -size.y / 2}, .size = {far, far}, .pivot = glm::vec2(0.5f, 1.0f)});
    dim("DimLeft", {.anchor = Anchor::Center, .pos = {-size.x / 2, 0.0f}, .size = {far, size.y}, .pivot = glm::vec2(1.0f, 0.5f)});
    dim("DimRight", {.anchor = Anchor::Center, .pos = {size.x / 2, 0.0f}, .size = {far, size.y}, .pivot = glm::vec2(0.0f, 0.5f)});
    constexpr float radius = 40.0f, corner = radius + 2.0f;
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks right or left, bit 1 top or bottom: i = 2 is the top left. In a 1500 by
        // 860 window the centres lie at 729 and 409, so a 42 unit square reaches exactly to the
        // window's corner. The panel, drawn later, hides all of it but the sliver outside the
        // curve.
        const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f;
        dim("DimCorner", {.anchor = Anchor::Center, .pos = {sx * (size.x - corner) / 2, sy * (size.y - corner) / 2},
                          .size = {corner, corner}});
    }
    Color opaque = palette::Panel;
    // The dim does not run behind the window, so a see-through panel would show the undimmed game.
    opaque.a = 1.0f;
    engine::Image& panel = Panel(root.gameObject(), "Panel", {.size = size},
                                 {.color = opaque, .radius = radius, .shade = 0.12f, .rim = std::nullopt});
    auto rim = [&](const char* part, const ui::Layout& layout) {
        ui::MakeImage(panel.gameObject(), part, layout, palette::WindowRim).raycastTarget = false;
    };
    // Both ends of a line stop 42 units short of the corner, just before the curve begins: a 1500
    // wide window gets lines of 1416 at top and bottom. The shift of 1 is half their thickness and
    // sets them astride the edge.
    const float straight = 2.0f * (radius + 2.0f);
    rim("RimTop", {.anchor = Anchor::Top, .pos = {0.0f, 1.0f}, .size = {size.x - straight, 2.0f}});
    rim("RimBottom", {.anchor = Anchor::Bottom, .pos = {0.0f, -1.0f}, .size = {size.x - straight, 2.0f}});
    rim("RimLeft", {.anchor = Anchor::Left, .pos = {-1.0f, 0.0f}, .size = {2.0f, size.y - straight}});
    rim("RimRight", {.anchor = Anchor::Right, .pos = {1.0f, 0.0f}, .size = {2.0f, size.y - straight}});
    engine::Label& title = Text(panel.gameObject(), "Title", {.anchor = Anchor::TopLeft, .pos = {48.0f, -26.0f},
                                                              .size = {600.0f, 84.0f}},
                                options.title, text::WindowTitle);
    // The popup component does not exist yet, so the handler keeps the root object and looks for a
    // PopupBase on each click. If the object or the component is not there, the click does
    // nothing.
    engine::Ref<engine::GameObject> popupObject = &root.gameObject();
    engine::Button& close = CloseButton(panel.gameObject(), [popupObject] {
        if (!popupObject) return;
        if (auto* popup = popupObject->GetComponent<PopupBase>()) popup->Hide();
    });
    // 124 units from the top (the title row and a gap), 40 from the sides, 28 from the bottom.
    const ui::Layout body{.anchor = Anchor::Stretch, .pos = {0.0f, -48.0f}, .size = {-80.0f, -152.0f}};
    // body is a layout for the caller's content, not an object. Its height is 152 less than the
    // panel's, 76 at each end, and the shift of -48 turns that into 124 above and 28 below.
    return {root, panel.gameObject(), title, close, body};
}

engine::Image& RowCard(engine::GameObject& row, glm::ivec2 picture) {
    engine::Image& back = ui::MakeImage(row, "Back", RowCardLayout(), palette::RowBack);
    // Touches pass the card by and are left to the row's controls or the list.
    back.raycastTarget = false;
    // Laid out at the cell's own size when it is placed; the rounded picture is drawn at the size a
    // row has in the list.
    back.SetSprite(ui::RoundedRect(picture, ROW_CARD_RADIUS, 0.12f));
    return back;
}

// Call it after the row's other parts, so that the cover lies over them. The returned object holds
// the padlock and the text as children, so the caller can show or hide the whole cover through it.
engine::GameObject& RowLock(engine::GameObject& row, std::string_view text) {
    engine::Image& locked = ui::MakeImage(row, "Locked", RowCardLayout(), palette::LockedCover);
    locked.SetSprite(ui::RoundedRect(ROW_CARD_PICTURE, ROW_CARD_RADIUS));
    locked.raycastTarget = true;   // nothing under the cover takes a press
    // A padlock: a ring, its lower half hidden by the body.
    engine::GameObject& lock = ui::MakeRect(locked.gameObject(), "Lock", {.anchor = Anchor::Center, .pos = {0.0f, 34.0f},
                                                                          .size = {64.0f, 76.0f}});
    engine::Image& ring = ui::MakeImage(lock, "Ring", {.anchor = Anchor::Top, .size = {48.0f, 48.0f}}, palette::Muted);
    ring.raycastTarget = false;
    ring.SetSprite(ui::Disc(48));
    // The ring is no real cut-out: a 28 wide disc in the cover's LockHole colour is painted on a
    // 48 wide one, leaving a band of 10.
    engine::Image& hole = ui::MakeImage(ring.gameObject(), "Hole", {.anchor = Anchor::Center, .size = {28.0f, 28.0f}},
                                        palette::LockHole);
    hole.raycastTarget = false;
    hole.SetSprite(ui::Disc(28));
    // In the 76 tall box the body fills the lowest 46 and so begins 30 from the top, where it
    // overlaps the ring, which reaches down to 48.
    engine::Image& body = ui::MakeImage(lock, "Body", {.anchor = Anchor::Bottom, .size = {64.0f, 46.0f}}, palette::Muted);
    body.raycastTarget = false;
    body.SetSprite(ui::RoundedRect({64, 46}, 10.0f, 0.2f));
    Text(locked.gameObject(), "Text", {.anchor = Anchor::Center, .pos = {0.0f, -40.0f}, .size = {1000.0f, 50.0f}}, text,
         {.size = 34.0f, .color = palette::Muted, .align = engine::TextAlign::MiddleCenter, .shade = Shade::None});
    return locked.gameObject();
}

// Returns the fill, not the track, since that is the part whose amount the caller changes; the
// track is its parent.
engine::Image& Bar(engine::GameObject& parent, std::string name, const ui::Layout& layout, engine::Color colour) {
    engine::Image& track = Chip(parent, std::move(name), layout, {.color = palette::SolidChip, .edge = palette::ChipEdge});
    engine::Image& fill = Chip(track.gameObject(), "Fill", Fill(), {.color = colour, .edge = palette::GoldEdge});
    // The Filled type makes the fill amount take effect: the image keeps the full size of the
    // track and is cut off horizontally, so its rounded shape is not squeezed at low values. It
    // starts empty.
    fill.type = engine::ImageType::Filled;
    fill.fillMethod = engine::FillMethod::Horizontal;
    fill.SetFillAmount(0.0f);
    return fill;
}

}  // namespace kit
