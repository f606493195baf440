// The widget kit of the interface: the chips, texts, buttons, panels and popup windows that every
// panel of the main scene is built from, in one look (colours from Palette.h, text styles from
// TextStyle.h). Each function makes a named object under `parent`, laid out by an engine::ui::Layout
// (engine/ui/Build.h), and returns its main component, so a panel reads as its layout.
//
//   Text(parent, name, layout, text, style = {})      a label in a text style; never takes a tap
//   Chip(parent, name, layout, look = {})              a rounded panel with a thin light rim; radius -1
//                                                      makes a pill; never takes a tap
//   Panel(parent, name, layout, look = {})             a window's rounded card (a raycast target)
//   Rim(graphic, colour, width)                        a rim of `width` units round a graphic
//   ColouredButton(parent, name, layout, text, style)  a rounded coloured button with a white label
//                                                      "Text"; dark, still readable while disabled
//   IconButton(parent, name, layout, icon, caption, captionShade = None)
//                                                      a HUD menu button: a picture over a caption
//   CloseButton(parent, onClick)                       the red "×" in a window's top right corner
//   Tab(parent, name, layout, text, isOn)              a tab toggle: dim when off, golden when on
//   Backdrop(canvas, name, colour)                     a full-screen dim that takes every touch
//   MakePopupFrame(canvas, name, options)              a feature popup's window (below)
//   RowCard(row)                                       the rounded card behind a row of a popup's list
//   RowLock(row, text)                                 the cover of a row not open yet: a padlock over
//                                                      `text`; it takes every touch over the row
//   Bar(parent, name, layout, colour)                  a pill-shaped progress bar: a dark track and its
//                                                      fill "Fill" (returned; SetFillAmount 0..1)
//
// A feature popup (upgrade, inventory, gacha, ...) is built on a popup frame:
//
//   kit::PopupFrame frame = kit::MakePopupFrame(canvas, "GachaPopup", {.title = "뽑기"});
//   GachaPopup& popup = frame.root.gameObject().AddComponent<GachaPopup>();   // hides it
//   engine::ScrollList& list = engine::ui::MakeScrollList(frame.panel, "List", frame.body);
//   ui.gachaPopup = &popup;
//
//   <name>                  the backdrop over the whole screen (frame.root): takes every touch; its
//                           dim (DimTop, DimBottom, DimLeft, DimRight, DimCorner) is drawn only where
//                           the window does not cover it
//     Panel                 the window, centred, opaque, `size` (1500x1010 by default), a golden rim
//                           of four lines (RimTop, ...) along its straight edges (frame.panel)
//       Title               the title, top left (frame.title)
//       CloseButton         "×", top right (frame.close): hides the PopupBase on the root, as Escape does
//     (frame.body)          the layout of the area under the title row, 40 units in from the sides
//                           and 28 from the bottom, for the window's list: its children (tabs, a
//                           ScrollList, rows) go straight on the panel
// The close button finds the popup when it is pressed, so the popup component may be added after the
// frame is built.
#pragma once

#include "scene/kit/Palette.h"
#include "scene/kit/TextStyle.h"

#include "engine/ui/Build.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Button;
class GameObject;
class Graphic;
class Image;
class Label;
class Toggle;
}  // namespace engine

namespace kit {

// A layout that fills its parent exactly.
inline engine::ui::Layout Fill() { return {.anchor = engine::Anchor::Stretch, .size = {0.0f, 0.0f}}; }

engine::Label& Text(engine::GameObject& parent, std::string name, const engine::ui::Layout& layout, std::string_view text,
                    const TextStyle& style = {});

struct ChipLook {
    engine::Color color = palette::Chip;
    float radius = -1.0f;          // -1: a pill, its ends as round as it is high
    engine::Color edge = palette::ChipEdge;
};
engine::Image& Chip(engine::GameObject& parent, std::string name, const engine::ui::Layout& layout, const ChipLook& look = {});

struct PanelLook {
    engine::Color color = palette::Panel;
    float radius = 40.0f;
    float shade = 0.15f;                            // how much darker the bottom edge is
    std::optional<engine::Color> rim = palette::PanelEdge;
    float rimWidth = 2.0f;
};
engine::Image& Panel(engine::GameObject& parent, std::string name, const engine::ui::Layout& layout,
                     const PanelLook& look = {});

void Rim(engine::Graphic& graphic, engine::Color colour, float width = 1.5f);

struct ButtonStyle {
    engine::Color face = palette::Confirm;
    float fontSize = 36.0f;
    float radius = 26.0f;
    float shade = 0.28f;
    bool rim = true;                                 // the thin light rim of the HUD's chips
    Shade textShade = Shade::Shadow;
    std::optional<engine::Color> disabled = palette::Disabled;   // the face while not interactable;
                                                                 // none: the engine's default tint
};
engine::Button& ColouredButton(engine::GameObject& parent, std::string name, const engine::ui::Layout& layout,
                               std::string_view text, const ButtonStyle& style = {});

// The label of a button made by ColouredButton (its child "Text").
engine::Label& ButtonLabel(engine::Button& button);

// A HUD menu button (170x170 is the menu row's size): the picture `icon` (a resource path) in the
// upper part, `caption` under it.
engine::Button& IconButton(engine::GameObject& parent, std::string name, const engine::ui::Layout& layout,
                           std::string_view icon, std::string_view caption, Shade captionShade = Shade::None);

// The red "×" in the top right corner of a window panel.
engine::Button& CloseButton(engine::GameObject& panel, std::function<void()> onClick);

// A tab toggle; put the tabs of one row in one engine::ToggleGroup.
engine::Toggle& Tab(engine::GameObject& parent, std::string name, const engine::ui::Layout& layout, std::string_view text,
                    bool isOn);

engine::Image& Backdrop(engine::GameObject& canvas, std::string name, engine::Color colour = palette::Dim);

struct PopupFrameOptions {
    std::string_view title;
    glm::vec2 size{1500.0f, 1010.0f};
};

struct PopupFrame {
    engine::Image& root;         // the backdrop; the popup's PopupBase goes on its object
    engine::GameObject& panel;
    engine::Label& title;
    engine::Button& close;
    engine::ui::Layout body;     // the area under the title row, in the panel
};
PopupFrame MakePopupFrame(engine::GameObject& canvas, std::string name, const PopupFrameOptions& options);

// A row of a popup's list (a cell of its ScrollList, 1420 wide in the window's list) is laid out on
// the cell's own rect. RowCard is its background "Back", inset 8 units at the sides and 10 at top and
// bottom; ROW_CARD_PICTURE is the size its rounded picture is drawn at (the row's size in the list,
// for rows 300 tall; a list of other rows gives its own), for overlays of the same shape (flashes).
inline constexpr glm::ivec2 ROW_CARD_PICTURE{1380, 280};
inline constexpr float ROW_CARD_RADIUS = 26.0f;
inline engine::ui::Layout RowCardLayout() { return {.anchor = engine::Anchor::Stretch, .size = {-16.0f, -20.0f}}; }
engine::Image& RowCard(engine::GameObject& row, glm::ivec2 picture = ROW_CARD_PICTURE);

// The cover "Locked" over a row, the card's size: a padlock "Lock" and the caption "Text" under it.
// It catches every touch, so nothing under it takes a press. Returns the cover's object (shown
// while the row is not open).
engine::GameObject& RowLock(engine::GameObject& row, std::string_view text);

// A progress bar: the dark pill "<name>" and, over it, the pill "Fill" in `colour`, filled from the
// left by its fillAmount (0 at first).
engine::Image& Bar(engine::GameObject& parent, std::string name, const engine::ui::Layout& layout, engine::Color colour);

}  // namespace kit
