// The platform seam of the player loop: where input comes from and where frames go.
// One loop drives every backend; the window (platform/sdl) and the headless runner differ only here
// and in the clock.
//
//   PollEvents(out)       append the input that arrived since the last frame (called once per frame,
//                         first thing); positions are window pixels, origin top-left, y down
//   Render(engine)        draw the loaded scenes (once per frame, after the main-thread queue)
//   ShouldQuit()          the platform asks to stop (window closed); the loop ends after the frame
//   screenSize()          drawable size in pixels
//   SetResolution(w, h, fullscreen), SetScreenSleep(allowed), OpenURL(url)   platform requests of the
//                         game; a backend that cannot honour one logs why and returns false
//   audio()               where audio sources start their voices (engine/audio/AudioOutput.h): a
//                         device backend pulls buffers from a SoftwareMixer; headless records
#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AudioOutput;  // engine/audio/AudioOutput.h
class Engine;

enum class InputEventType : std::uint8_t { PointerDown, PointerUp, PointerMove, Scroll, KeyDown, KeyUp, Text };

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    int pointerId = 0;           // finger or mouse button
    glm::vec2 position{0.0f};    // pixels, top-left origin
    glm::vec2 delta{0.0f};       // movement, or scroll amount
    int key = 0;                 // platform key code for key events
    std::string text;            // typed text (UTF-8) for Text events
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    virtual void Render(Engine& engine) = 0;
    virtual bool ShouldQuit() const = 0;
    virtual glm::ivec2 screenSize() const = 0;
    virtual bool SetResolution(int width, int height, bool fullscreen) = 0;
    virtual bool SetScreenSleep(bool allowed) = 0;
    virtual bool OpenURL(const std::string& url) = 0;
    virtual AudioOutput& audio() = 0;
};

}  // namespace engine
