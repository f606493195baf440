// Canvas: the root of an interface tree, drawn over the 3D view and scaled to the screen.
//
//   auto& root = scene.CreateGameObject<RectTransform>("Canvas");
//   auto& canvas = root.AddComponent<Canvas>();     // or ui::CreateCanvas(scene, "Canvas")
//
// The canvas is designed at referenceResolution (1920x1080) and scaled to the backend's screen:
//   scaleMode Expand (the default): scale = the smaller of width / 1920 and height / 1080, so the
//       whole designed area is always on screen and the longer side gets extra room (a 2400x1080
//       phone gets a 2400x1080-unit canvas, a 1440x1080 window 1920x1440). Anchors place the edges.
//   scaleMode MatchWidthOrHeight: blends the two ratios geometrically by matchWidthOrHeight
//       (0 = follow the width, 1 = follow the height).
//   scaleMode ConstantPixelSize: one canvas unit per pixel.
// size() is the canvas in canvas units; its RectTransform spans (0, 0)..size() and follows the screen
// (checked once a frame and before every pointer hit test).
//
// Screen points are pixels with the origin at the bottom-left, y up (PointerEventData.screenPosition);
// window pixels are the backend's (origin top-left, y down).
//   ScreenToCanvas / CanvasToScreen, WindowToCanvas / CanvasToWindow
//
// Drawing order: depth first, parents before children, siblings in order; what comes later is drawn
// over what came before. CollectDrawItems(out) appends what a renderer draws this frame in that order
// (active, enabled graphics with something visible, clipped by RectMasks, with CanvasGroup alphas
// applied); Raycast(point) is the graphic on top at a canvas point among active, enabled raycast
// targets not clipped away and not under a CanvasGroup that lets the pointer through.
// Canvases stack by sortingOrder (higher on top; equal orders: the one enabled later on top).
// A Canvas belongs on a root object with a RectTransform.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/ui/RectTransform.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

class Graphic;
class Image;
class Label;

enum class CanvasScaleMode : std::uint8_t { Expand, MatchWidthOrHeight, ConstantPixelSize };

struct DrawItem {
    const Graphic* graphic = nullptr;  // an Image or a Label (graphic->kind())
    Rect rect;                         // canvas units
    bool clipped = false;              // draw only inside `clip`
    Rect clip;
    Color color;                       // the graphic's colour x its state tint, alpha x group alphas
    Color tintColor;                   // TintEffect colour and factor (factor 0 without one)
    float tintFactor = 0.0f;

    const Image* image() const;        // nullptr for labels
    const Label* label() const;        // nullptr for images
};

class Canvas : public Behaviour {
public:
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    glm::vec2 size() const;
    glm::vec2 screenSize() const;

    glm::vec2 ScreenToCanvas(glm::vec2 screenPoint) const;
    glm::vec2 CanvasToScreen(glm::vec2 canvasPoint) const;
    glm::vec2 WindowToCanvas(glm::vec2 windowPixel) const;
    glm::vec2 CanvasToWindow(glm::vec2 canvasPoint) const;

    RectTransform* rectTransform() const { return rect_; }
    // Follows the screen size now (done once a frame and before hit tests anyway).
    void Refresh();

    void CollectDrawItems(std::vector<DrawItem>& out);
    GameObject* Raycast(glm::vec2 canvasPoint);

    // Order among canvases: later-enabled canvases of equal sortingOrder lie on top.
    std::uint64_t enableSerial() const { return enableSerial_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    glm::vec2 ComputeSize(float& scale) const;

    RectTransform* rect_ = nullptr;
    glm::vec2 appliedSize_{-1.0f};
    std::uint64_t enableSerial_ = 0;
    bool usable_ = false;
};

}  // namespace engine
