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
//   StartTextInput(area), StopTextInput()   an input field took / gave back the keyboard: a
//                         desktop backend turns text events and the input method on only while a
//                         field edits, its candidate window placed next to `area` (window pixels:
//                         x, y of the top-left corner, width, height). Calls may repeat; the last
//                         one counts. Default: nothing to do.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AudioOutput;  // engine/audio/AudioOutput.h
class Engine;

// Input events, as a backend reports them:
//   PointerDown / PointerUp   a finger touches or leaves, a mouse button goes down or up; pointerId
//                             is the finger (0, 1, ...) or the mouse button (0 left, 1 right, 2 middle)
//   PointerMove               a pointer moved: a pressed finger or button with its pointerId, or the
//                             mouse without a button (pointerId 0, the hover position)
//   Scroll                    a wheel turned at `position`; delta in wheel steps, y > 0 away from
//                             the user (towards the top of the content), x > 0 to the right
//   KeyDown / KeyUp           `key`: an engine key code (namespace Key below)
//   Text                      text typed or committed by an input method (UTF-8 in `text`)
//   TextEditing               the text an input method is composing (not yet committed; empty when
//                             the composition ended), e.g. a Hangul syllable being built
// Positions are window pixels, origin top-left, y down.
enum class InputEventType : std::uint8_t { PointerDown, PointerUp, PointerMove, Scroll, KeyDown, KeyUp, Text, TextEditing };

// Engine key codes: printable ASCII keys are their lower-case character; the others below.
namespace Key {
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Delete = 127;
inline constexpr int Left = 0x1001;
inline constexpr int Right = 0x1002;
inline constexpr int Up = 0x1003;
inline constexpr int Down = 0x1004;
inline constexpr int Home = 0x1005;
inline constexpr int End = 0x1006;
inline constexpr int KeypadEnter = 0x1007;
}  // namespace Key

struct InputEvent {
    InputEventType type = InputEventType::PointerMove;
    int pointerId = 0;           // finger or mouse button
    glm::vec2 position{0.0f};    // pixels, top-left origin
    glm::vec2 delta{0.0f};       // movement, or scroll amount
    int key = 0;                 // engine key code (Key) for key events
    std::string text;            // UTF-8 for Text and TextEditing events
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
    virtual void StartTextInput(const glm::vec4& area) { (void)area; }
    virtual void StopTextInput() {}
};

}  // namespace engine
