// Driving the interface from code the way a player does (tests, the autoplay policies): pointer and
// key events posted to the running engine (Engine::PostInput), so they go through the same input
// phase and the same hit test as a player's. They take effect in the next frame:
//
//   ui::Click("Canvas/Hud/BossButton");  engine.RunFrames(1);
//
// Positions are canvas units (of the object's canvas, or of the top canvas for bare points).
//   Click(object) / Click(path)    a press and a release at the object's centre in one frame. What
//                                  is hit there gets them: a covered control is not clicked. Returns
//                                  false (logged) when the object is missing, inactive or not on a
//                                  canvas, and posts nothing then.
//   PointerDown / PointerUp / PointerMove (point or object, pointerId)
//   Drag(from, to, steps)          press at `from`, `steps` moves to `to`, release (one frame)
//   Scroll(point, steps)           wheel steps, y > 0 towards the top
//   TypeText(utf8), Compose(utf8), PressKey(key)   keyboard, to the selected object
// Looking things up (immediate):
//   CenterOf(object)               its rect's centre in canvas units
//   HitTest(point)                 what a press at a canvas point would hit now
//   IsClickable(object)            a press at its centre would reach it (it, or something under it,
//                                  is on top there), it is active, and it takes clicks
//   Find<T>(path), FindButton, FindLabel, FindImage, FindToggle, FindInputField, FindScrollList
//                                  the component on the active object at that path (Scene::Find
//                                  paths: "Canvas/Hud/BossButton", or a bare name), or nullptr
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <glm/vec2.hpp>

#include <string_view>

namespace engine {

class Button;
class Image;
class InputField;
class Label;
class ScrollList;
class Toggle;

namespace ui {

glm::vec2 CenterOf(const GameObject& object);
bool Click(GameObject& object, int pointerId = 0);
bool Click(std::string_view path, int pointerId = 0);

void PointerDown(glm::vec2 canvasPoint, int pointerId = 0);
void PointerUp(glm::vec2 canvasPoint, int pointerId = 0);
void PointerMove(glm::vec2 canvasPoint, int pointerId = 0);
bool PointerDown(GameObject& object, int pointerId = 0);
bool PointerUp(GameObject& object, int pointerId = 0);
void Drag(glm::vec2 from, glm::vec2 to, int steps = 5, int pointerId = 0);
void Scroll(glm::vec2 canvasPoint, glm::vec2 steps);

void TypeText(std::string_view utf8);
void Compose(std::string_view utf8);
void PressKey(int key);

GameObject* HitTest(glm::vec2 canvasPoint);
bool IsClickable(const GameObject& object);

template <class T>
T* Find(std::string_view path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<T>() : nullptr;
}
Button* FindButton(std::string_view path);
Label* FindLabel(std::string_view path);
Image* FindImage(std::string_view path);
Toggle* FindToggle(std::string_view path);
InputField* FindInputField(std::string_view path);
ScrollList* FindScrollList(std::string_view path);

}  // namespace ui
}  // namespace engine
