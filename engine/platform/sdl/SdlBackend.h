// SdlBackend: the desktop backend. A window with a GL 3.3 core context (or an offscreen surface for
// pictures without a display), the interface's fonts, the renderer, input and the audio device.
//
//   SdlOptions opts;                       1280x720, windowed, title "Myriad", audio on
//   opts.offscreen = true;                 no window on screen: SDL's offscreen video driver (EGL,
//                                          needs no X server) and a framebuffer of width x height
//   std::string error;
//   auto backend = SdlBackend::Create(opts, error);   nullptr and a one-line reason on failure (no
//                                          display, no GL 3.3, a font missing: see FontLibrary.h)
//   engine::EngineOptions eo; eo.backend = std::move(backend); engine::Engine engine(std::move(eo));
//
// Backend calls:
//   PollEvents    mouse as pointer 0 / 1 / 2 (left / right / middle button; hover moves as pointer
//                 0), each touch finger as a pointer of its own (the lowest free id from 0, SDL's
//                 mouse copies of touches are dropped), the wheel (Scroll at the mouse: the
//                 desktop's pinch; EventSystem hands it to the IScrollHandler under the pointer as
//                 PointerEventData::scrollDelta, y > 0 = turned away from the player = zoom in), keys (engine
//                 key codes, Backend.h; other keys are ignored), text input and the input method's
//                 composition (TextEditing; empty when it ends). Positions are drawable pixels, top-
//                 left origin. A window resize changes screenSize(); closing the window sets
//                 ShouldQuit().
//   Render        draws the frame (GlRenderer.h) and presents it (offscreen: it stays in the
//                 framebuffer for ReadPixels). A window waits out the rest of the frame at
//                 frameCap frames a second, so the loop never spins the processor (a display that
//                 gives no vsync, or a driver that accepts the swap interval and never waits)
//   SetResolution with resolutionRequests Apply: resizes the window (or the offscreen framebuffer);
//                 fullscreen uses the desktop's mode. With KeepWindow (the desktop game: a phone
//                 game's start-up asks for its full-screen resolution, which on a desktop would
//                 throw the player out of their window) the window keeps the size and mode the
//                 player chose, the request is logged once and refused (false)
//   full screen   SetFullscreen(on), fullscreen(); with fullscreenKeys F11 and Alt+Enter toggle it
//                 (those presses are the window's, not reported to the game). A window is resizable
//                 down to 640x360.
//   StartTextInput(area) / StopTextInput()  text events and the input method only while an input
//                 field edits (off from the start), the candidates placed at `area`
//   SetScreenSleep(false) keeps the screen awake (SDL_DisableScreenSaver), true lets it sleep again
//   OpenURL       http:// and https:// only, through the desktop (SDL_OpenURL); anything else is
//                 refused with a log line
//   audio()       a SoftwareMixer pulled by the SDL audio device (44.1 kHz stereo, 16-bit); without a
//                 device (refused, or SDL_AUDIODRIVER=dummy failing) the voices move on with the
//                 engine clock instead, silently, and no clip is synthesised
//
// Pictures: ReadPixels(rgba) copies the last rendered frame (rows top first, RGBA8);
// SaveScreenshot(file) writes it as PNG. In a window the back buffer is gone after presenting, so
// call CaptureNextFrame() first there: the next Render keeps a copy before it presents.
// renderer() gives the frame's counters (RenderStats).
#pragma once

#include "engine/audio/SoftwareMixer.h"
#include "engine/platform/Backend.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

class FontLibrary;
class GlRenderer;

// What the backend does with the game's SetResolution requests.
enum class ResolutionRequests : std::uint8_t { Apply, KeepWindow };

struct SdlOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool offscreen = false;
    ResolutionRequests resolutionRequests = ResolutionRequests::Apply;
    bool fullscreenKeys = true;
    int frameCap = 60;   // frames a second at most in a window (0: no cap; vsync may hold it lower)
    bool audio = true;
    bool vsync = true;
    std::string title = "Myriad";
    std::filesystem::path regularFont;  // empty: FontLibrary::DefaultRegularFont()
    std::filesystem::path boldFont;     // empty: FontLibrary::DefaultBoldFont()
};

class SdlBackend final : public Backend {
public:
    static std::unique_ptr<SdlBackend> Create(const SdlOptions& options, std::string& error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void PollEvents(std::vector<InputEvent>& out) override;
    void Render(Engine& engine) override;
    bool ShouldQuit() const override { return quit_; }
    glm::ivec2 screenSize() const override { return size_; }
    bool SetResolution(int width, int height, bool fullscreen) override;
    bool SetScreenSleep(bool allowed) override;
    bool OpenURL(const std::string& url) override;
    AudioOutput& audio() override;
    void StartTextInput(const glm::vec4& area) override;
    void StopTextInput() override;

    bool SetFullscreen(bool on);
    bool fullscreen() const;
    bool offscreen() const { return offscreen_; }
    bool audioDeviceOpen() const { return audioDevice_ != 0; }
    SoftwareMixer& mixer() { return mixer_; }
    const GlRenderer& renderer() const { return *renderer_; }

    void CaptureNextFrame() { captureNext_ = true; }
    // False when no frame was rendered (or captured, in a window) yet.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size);
    bool SaveScreenshot(const std::filesystem::path& file);

private:
    SdlBackend();
    bool Init(const SdlOptions& options, std::string& error);
    bool MakeFramebuffer(glm::ivec2 size);
    void FreeFramebuffer();
    void ReadBound(std::vector<std::uint8_t>& rgba, glm::ivec2 size);
    void UpdateSize();
    glm::vec2 ToPixels(float windowX, float windowY) const;
    int FingerPointer(std::int64_t finger, bool claim);

    class DeviceAudio;
    SoftwareMixer mixer_;
    std::unique_ptr<DeviceAudio> audioOut_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<GlRenderer> renderer_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::uint32_t audioDevice_ = 0;
    bool videoStarted_ = false;
    bool offscreen_ = false;
    bool quit_ = false;
    ResolutionRequests resolutionRequests_ = ResolutionRequests::Apply;
    bool fullscreenKeys_ = true;
    bool resolutionLogged_ = false;
    double frameSeconds_ = 0.0;          // the cap's frame time; 0 offscreen or without a cap
    std::uint64_t lastPresent_ = 0;      // performance counter at the last present
    bool captureNext_ = false;
    bool haveFrame_ = false;
    glm::ivec2 size_{0};
    unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
    glm::ivec2 fboSize_{0};
    std::vector<std::uint8_t> captured_;
    glm::ivec2 capturedSize_{0};
    std::vector<std::int64_t> fingers_;  // SDL finger id per pointer slot, -1 when free
};

}  // namespace engine
