/*
 * Runs an engine's window, GL context, input, sound and screenshots on top of SDL2, either on
 * screen or in an offscreen framebuffer. Create builds the object and runs Init, which brings up
 * video, window, context, fonts, renderer and then audio; the destructor undoes this and copes
 * with an Init that stopped halfway. PollEvents turns SDL's events into InputEvents, and Render
 * draws one frame at size_, the drawable size in pixels that pointer positions are also scaled to.
 * Sound flows through one mixer, moved on by SDL's audio callback when a device is open and by the
 * engine clock otherwise.
 */
#include "engine/platform/sdl/SdlBackend.h"

#include "engine/log/Log.h"
#include "engine/platform/sdl/FontLibrary.h"
#include "engine/platform/sdl/GlRenderer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace engine {

// The mixer as the engine's audio output; with no device open, the engine clock moves it on.
class SdlBackend::DeviceAudio final : public AudioOutput {
public:
    // Keeps a reference, so the mixer has to outlive this object.
    explicit DeviceAudio(SoftwareMixer& mixer) : mixer_(mixer) {}
    // Set by Init once a device is open. From then on MixCallback moves the voices, and OnFrame
    // has to stay out or they would advance twice.
    bool clockedByDevice = false;

    int sampleRate() const override { return mixer_.sampleRate(); }
    int channels() const override { return mixer_.channels(); }
    VoiceId Start(const VoiceStart& start) override { return mixer_.Start(start); }
    void StopVoice(VoiceId voice) override { mixer_.StopVoice(voice); }
    void StopSource(std::uint64_t source) override { mixer_.StopSource(source); }
    void SetSourceVolume(std::uint64_t source, float volume) override { mixer_.SetSourceVolume(source, volume); }
    void SetSourcePaused(std::uint64_t source, bool paused) override { mixer_.SetSourcePaused(source, paused); }
    void SetLoop(VoiceId voice, bool loop) override { mixer_.SetLoop(voice, loop); }
    bool IsPlaying(VoiceId voice) const override { return mixer_.IsPlaying(voice); }
    double Position(VoiceId voice) const override { return mixer_.Position(voice); }
    // Turns clock time into whole sample frames and keeps the fraction for the next call, so
    // rounding never adds up to drift. At 44100 Hz a step of 1 ms is 44.1 frames: 44 are advanced
    // and 0.1 is carried, so about every tenth call advances 45.
    void OnFrame(double seconds) override {
        if (clockedByDevice || seconds <= 0.0) return;
        carry_ += seconds * mixer_.sampleRate();
        const auto frames = static_cast<std::int64_t>(carry_);
        carry_ -= static_cast<double>(frames);
        if (frames > 0) mixer_.Advance(frames);
    }

private:
    SoftwareMixer& mixer_;
    // Fraction of a sample frame not yet advanced, below one after each step.
    double carry_ = 0.0;
};

namespace {

// SDL calls this from its own audio thread, so userdata, the backend's mixer_, must live until the
// device is closed. len is in bytes and Mix takes frames; a stereo 16-bit frame is 4 bytes, so
// 4096 bytes ask for 1024 frames. The 2 here has to match the channel count given to mixer_.
void MixCallback(void* userdata, Uint8* stream, int len) {
    auto* mixer = static_cast<SoftwareMixer*>(userdata);
    mixer->Mix(reinterpret_cast<std::int16_t*>(stream), len / static_cast<int>(sizeof(std::int16_t) * 2));
}

// Gives the engine's key code, or 0 for a key it has no code for, which PollEvents drops.
int MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_RETURN: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_KP_ENTER: return Key::KeypadEnter;
        default: break;
    }
    // Printable ASCII stands for itself, letters in lower case. The range test comes first because
    // tolower is undefined for values outside unsigned char, and SDL's codes for keys without a
    // character are far larger.
    if (k >= 32 && k < 127) return std::tolower(static_cast<int>(k));
    return 0;
}

// Mouse buttons take the pointer ids 0 to 2; -1 makes PollEvents skip any other button. Fingers
// are numbered from 0 as well, so an id alone does not tell mouse from touch.
int MouseButtonPointer(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// Only s is lowered, so prefix must be passed in lower case or it can never match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

// The two channels are what MixCallback assumes. DeviceAudio and later SDL both hold on to this
// very mixer_, so the backend must stay at one address, which the unique_ptr from Create provides.
SdlBackend::SdlBackend() : mixer_(44100, 2), audioOut_(std::make_unique<DeviceAudio>(mixer_)) {}

// When Init fails, b is destroyed on return, and the destructor releases whatever had been set up
// by then; error already holds the reason.
std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options, std::string& error) {
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    if (!b->Init(options, error)) return nullptr;
    return b;
}

// Each step needs the ones before it, and every early return leaves the cleanup to the destructor.
// Failing video, window, context, fonts or renderer ends the start; failing audio is logged and
// the game goes on without sound.
bool SdlBackend::Init(const SdlOptions& o, std::string& error) {
    offscreen_ = o.offscreen;
    resolutionRequests_ = o.resolutionRequests;
    fullscreenKeys_ = o.fullscreenKeys && !o.offscreen;
    // SDL picks its video driver while the video subsystem starts, so this hint has to be set
    // before that.
    if (offscreen_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = fmt::format(
            "no display to open a window on ({}); `myriad sim` runs the game headless and `myriad shot` draws "
            "a picture offscreen",
            SDL_GetError());
        return false;
    }
    // Recorded before any further check, so that the destructor shuts the subsystems down even
    // when the size below is rejected.
    videoStarted_ = true;
    if (o.width <= 0 || o.height <= 0) {
        error = fmt::format("bad window size {}x{}", o.width, o.height);
        return false;
    }

    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (offscreen_) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        error = fmt::format(
            "cannot open a window with OpenGL ({}); `myriad sim` runs the game headless and `myriad shot` draws a "
            "picture offscreen",
            SDL_GetError());
        return false;
    }
    if (!offscreen_) SDL_SetWindowMinimumSize(window_, 640, 360);
    SDL_StopTextInput();  // until an input field edits: no stray text, no input method window
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = fmt::format("cannot make an OpenGL 3.3 core context ({})", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    // True only if vsync was asked for and SDL accepted the interval. Offscreen the interval is 0,
    // as nothing is presented there.
    const bool synced = SDL_GL_SetSwapInterval(o.vsync && !offscreen_ ? 1 : 0) == 0 && o.vsync;
    if (!synced && !offscreen_ && o.vsync)
        Log::Info("swap interval not set ({}): frames are not synchronised to the display", SDL_GetError());
    // The cap also holds with vsync: some drivers accept the swap interval and never wait.
    if (!offscreen_ && o.frameCap > 0) frameSeconds_ = 1.0 / o.frameCap;

    const std::filesystem::path regular = o.regularFont.empty() ? FontLibrary::DefaultRegularFont() : o.regularFont;
    const std::filesystem::path bold = o.boldFont.empty() ? FontLibrary::DefaultBoldFont() : o.boldFont;
    // The renderer keeps a reference to this library, so it is opened first and freed after the
    // renderer.
    fonts_ = FontLibrary::Open(regular, bold, error);
    if (!fonts_) return false;
    renderer_ = GlRenderer::Create(*fonts_, error);
    if (!renderer_) return false;
    fonts_->Install();

    // Offscreen the requested size is the picture's size. On screen the drawable is asked for
    // instead, since on a high-DPI display it can be larger than the window that was requested.
    if (offscreen_) {
        size_ = {o.width, o.height};
        if (!MakeFramebuffer(size_)) {
            error = "cannot make the offscreen framebuffer";
            return false;
        }
    } else {
        UpdateSize();
    }
    Log::Info("window: {} {}x{}, GL {} ({})", offscreen_ ? "offscreen" : "on screen", size_.x, size_.y,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    if (o.audio) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec want{};
            want.freq = mixer_.sampleRate();
            want.format = AUDIO_S16SYS;
            want.channels = static_cast<Uint8>(mixer_.channels());
            // 1024 frames at 44100 Hz are about 23 ms of sound per callback.
            want.samples = 1024;
            want.callback = MixCallback;
            want.userdata = &mixer_;
            SDL_AudioSpec have{};
            // With 0 for the allowed changes SDL converts to whatever the hardware wants, so the
            // callback keeps getting the exact rate, format and channels of `want` and `have`
            // needs no check.
            audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (audioDevice_ == 0) {
                Log::Warning("no audio device ({}): the game runs silent", SDL_GetError());
                // Undone here because the destructor quits the audio subsystem only when a device
                // is open.
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            } else {
                // SDL opens a device paused. The flag is set before the device is let run, so that
                // clock and callback never both drive the mixer.
                audioOut_->clockedByDevice = true;
                SDL_PauseAudioDevice(audioDevice_, 0);
            }
        } else {
            Log::Warning("no audio ({}): the game runs silent", SDL_GetError());
        }
    }
    // Without a device the voices only move on with the clock: their samples are never made.
    mixer_.SetPrepareClips(audioDevice_ != 0);
    // Ten slots for touches; -1 marks a free one.
    fingers_.assign(10, -1);
    return true;
}

// Sound goes first: once the device is closed SDL no longer calls MixCallback, which uses mixer_.
// Then the GL objects go while their context still exists, the renderer ahead of the fonts it
// refers to, and last the context, the window and the subsystems.
SdlBackend::~SdlBackend() {
    if (audioDevice_) {
        SDL_CloseAudioDevice(audioDevice_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Deleting GL objects acts on the current context, so this one has to be current for the calls
    // below.
    if (context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    renderer_.reset();
    FreeFramebuffer();
    fonts_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Replaces the offscreen target with one of `size` and leaves it bound. The context must be
// current. False means GL finds the framebuffer incomplete.
bool SdlBackend::MakeFramebuffer(glm::ivec2 size) {
    FreeFramebuffer();
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    fboSize_ = size;
    // The new target holds no picture yet, so ReadPixels refuses until Render has drawn one.
    haveFrame_ = false;
    return ok;
}

// A name of 0 stands for no object, and setting all three to 0 makes a second call do nothing.
void SdlBackend::FreeFramebuffer() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
    if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
    fbo_ = colorRb_ = depthRb_ = 0;
}

// Offscreen size_ belongs to Init and SetResolution, so it is left alone. On screen each side is
// kept at 1 or more, so no frame is drawn at size zero.
void SdlBackend::UpdateSize() {
    if (offscreen_) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    size_ = {std::max(w, 1), std::max(h, 1)};
}

// SDL reports the mouse in window units, while the engine works in drawable pixels. With a 1280
// wide window on a 2560 pixel drawable, x = 100 becomes 200. Offscreen, or when the window has no
// size to divide by, the values pass unchanged.
glm::vec2 SdlBackend::ToPixels(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (offscreen_ || ww <= 0 || wh <= 0) return {x, y};
    return {x * size_.x / ww, y * size_.y / wh};
}

// Maps SDL's finger id to a small slot number used as pointer id. The slot stays the same from the
// finger's down event to its up event, where PollEvents frees it. Only a down event claims; a move
// or lift of a finger without a slot gives -1 and is dropped.
int SdlBackend::FingerPointer(std::int64_t finger, bool claim) {
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == finger) return static_cast<int>(i);
    if (!claim) return -1;
    for (std::size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == -1) {
            fingers_[i] = finger;
            return static_cast<int>(i);
        }
    return -1;  // more fingers than slots: the extra ones are ignored
}

// Drains SDL's queue and appends to out without clearing it. Closing the window sends nothing to
// the game and only sets quit_.
void SdlBackend::PollEvents(std::vector<InputEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        InputEvent ev;
        switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                    UpdateSize();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // SDL also makes mouse events out of touches. They are skipped here and in the two
                // cases below, because the finger events already report the same touch.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                const int id = MouseButtonPointer(e.button.button);
                if (id < 0) break;
                ev.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::PointerDown : InputEventType::PointerUp;
                ev.pointerId = id;
                ev.position = ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                out.push_back(std::move(ev));
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                ev.type = InputEventType::PointerMove;
                const Uint32 s = e.motion.state;
                // A drag belongs to the button held, left before right before middle, so its id
                // matches the PointerDown that began it. With none of these held the move is a
                // hover and uses 0.
                ev.pointerId = (s & SDL_BUTTON_LMASK) ? 0 : (s & SDL_BUTTON_RMASK) ? 1 : (s & SDL_BUTTON_MMASK) ? 2 : 0;
                ev.position = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                const glm::vec2 origin = ToPixels(0, 0);
                // A distance needs the scale but no offset, so the converted origin is taken away.
                ev.delta = ToPixels(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)) - origin;
                out.push_back(std::move(ev));
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // Under reversed scrolling SDL hands over negated amounts and says so; the flip
                // brings them back to one direction for both settings.
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                int mx = 0, my = 0;
                // The wheel's position is taken from the mouse state, in window units like the
                // other mouse events.
                SDL_GetMouseState(&mx, &my);
                ev.type = InputEventType::Scroll;
                ev.position = ToPixels(static_cast<float>(mx), static_cast<float>(my));
                ev.delta = {e.wheel.preciseX * flip, e.wheel.preciseY * flip};
                out.push_back(std::move(ev));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                const int id = FingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) break;
                ev.type = e.type == SDL_FINGERDOWN ? InputEventType::PointerDown
                          : e.type == SDL_FINGERUP ? InputEventType::PointerUp
                                                   : InputEventType::PointerMove;
                ev.pointerId = id;
                // Finger coordinates are fractions of the window from 0 to 1, so they are
                // multiplied by the pixel size directly: 0.5 on a 1920 wide drawable is 960.
                // ToPixels would be the wrong scale here.
                ev.position = {e.tfinger.x * size_.x, e.tfinger.y * size_.y};
                ev.delta = {e.tfinger.dx * size_.x, e.tfinger.dy * size_.y};
                // Freed after id has been stored in the event, so the next finger down can take
                // the slot.
                if (e.type == SDL_FINGERUP) fingers_[static_cast<std::size_t>(id)] = -1;
                out.push_back(std::move(ev));
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const SDL_Keycode sym = e.key.keysym.sym;
                const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                if (fullscreenKeys_ && (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))) {
                    // Repeats are ignored, or holding the key would switch the window back and
                    // forth.
                    if (e.type == SDL_KEYDOWN && !e.key.repeat) SetFullscreen(!fullscreen());
                    break;  // the window's key, not the game's
                }
                const int key = MapKey(e.key.keysym.sym);
                if (key == 0) break;
                // Repeats are not filtered for the game: a held key sends KeyDown again and again.
                ev.type = e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
                ev.key = key;
                out.push_back(std::move(ev));
                break;
            }
            // Typed text arrives apart from the keys, so one letter can give both a KeyDown and a
            // Text event. SDL sends text while text input is on, between StartTextInput and
            // StopTextInput.
            case SDL_TEXTINPUT:
                ev.type = InputEventType::Text;
                ev.text = e.text.text;
                out.push_back(std::move(ev));
                break;
            case SDL_TEXTEDITING:
                ev.type = InputEventType::TextEditing;
                ev.text = e.edit.text;
                out.push_back(std::move(ev));
                break;
            default: break;
        }
    }
}

// Draws one frame: offscreen into the framebuffer, where it stays for ReadPixels, on screen into
// the back buffer, which is then presented and held to the frame cap.
void SdlBackend::Render(Engine& engine) {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    if (offscreen_) {
        // SetResolution merely changes size_ when offscreen; the framebuffer follows here, where
        // the context is known to be current. If it cannot be made, no frame is drawn.
        if (fboSize_ != size_ && !MakeFramebuffer(size_)) return;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        renderer_->Render(engine, size_);
        haveFrame_ = true;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer_->Render(engine, size_);
    // The copy has to be taken before the swap, since the back buffer's content is undefined
    // afterwards.
    if (captureNext_) {
        glReadBuffer(GL_BACK);
        ReadBound(captured_, size_);
        capturedSize_ = size_;
        captureNext_ = false;
        haveFrame_ = true;
    }
    SDL_GL_SwapWindow(window_);
    if (frameSeconds_ > 0.0) {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        const double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - lastPresent_) / frequency;
        // Waits out the rest of the frame, cut to whole milliseconds. With a cap of 60 (16.67 ms)
        // and 10 ms gone, it sleeps 6 ms. lastPresent_ is 0 before the first frame, which
        // therefore never waits.
        if (lastPresent_ != 0 && elapsed < frameSeconds_) SDL_Delay(static_cast<Uint32>((frameSeconds_ - elapsed) * 1000.0));
        lastPresent_ = SDL_GetPerformanceCounter();
    }
}

// Reads whatever framebuffer and read buffer are bound, so the caller binds them first. The result
// is tightly packed RGBA, top row first.
void SdlBackend::ReadBound(std::vector<std::uint8_t>& rgba, glm::ivec2 size) {
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    rgba.resize(row * size.y);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run bottom up; pictures run top down.
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With 5 rows, 0 trades with 4 and 1 with 3, and
    // row 2 stays where it is.
    for (int y = 0; y < size.y / 2; ++y) {
        std::uint8_t* a = rgba.data() + row * y;
        std::uint8_t* b = rgba.data() + row * (size.y - 1 - y);
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // The framebuffer's alpha is what blending left behind, not coverage: a picture is opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

// Offscreen this reads the last frame drawn, using fboSize_ because size_ may already have been
// changed for the next one. On screen it hands out the copy Render stored at the last capture,
// which can be older than the frame being shown; before any capture it returns false.
bool SdlBackend::ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) {
    if (!haveFrame_) return false;
    if (offscreen_) {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        ReadBound(rgba, fboSize_);
        size = fboSize_;
        return true;
    }
    rgba = captured_;
    size = capturedSize_;
    return !rgba.empty();
}

bool SdlBackend::SaveScreenshot(const std::filesystem::path& file) {
    std::vector<std::uint8_t> rgba;
    glm::ivec2 size{0};
    if (!ReadPixels(rgba, size)) {
        Log::Error("no frame to save as {}", file.string());
        return false;
    }
    // A frame is opaque: written as RGB, it takes a quarter less room.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.x) * size.y * 3);
    // i walks the four-byte pixels and j the three-byte ones, leaving out each alpha.
    for (std::size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png(file.string().c_str(), size.x, size.y, 3, rgb.data(), size.x * 3)) {
        Log::Error("cannot write the picture {}", file.string());
        return false;
    }
    return true;
}

// True means the request was taken up. The limits are checked ahead of the window policy, so a bad
// size is refused under either one.
bool SdlBackend::SetResolution(int width, int height, bool fullscreen) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Warning("resolution {}x{} refused", width, height);
        return false;
    }
    if (resolutionRequests_ == ResolutionRequests::KeepWindow) {
        // A game may ask repeatedly, so the message is logged once while the request is turned
        // down each time.
        if (!resolutionLogged_) {
            resolutionLogged_ = true;
            Log::Info("the game asks for {}x{}{}; the window keeps the player's {}x{}{} (F11 or Alt+Enter: full screen)",
                      width, height, fullscreen ? " full screen" : "", size_.x, size_.y,
                      this->fullscreen() ? " full screen" : ", windowed");
        }
        return false;
    }
    if (offscreen_) {
        size_ = {width, height};
        SDL_SetWindowSize(window_, width, height);
        return true;
    }
    // Desktop full screen keeps the display's own mode, so width and height matter only for a
    // window. The mode is switched first, so that the size is applied to a window that has left
    // full screen.
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("fullscreen switch refused: {}", SDL_GetError());
        return false;
    }
    if (!fullscreen) SDL_SetWindowSize(window_, width, height);
    // Read at once instead of waiting for the resize event, so the next frame already has the
    // right size.
    UpdateSize();
    return true;
}

bool SdlBackend::SetScreenSleep(bool allowed) {
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
    return true;
}

bool SdlBackend::OpenURL(const std::string& url) {
    const bool web = StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "http://");
    // The cast matters where char is signed: bytes of 0x80 and up would be negative there, count
    // as below 0x20 and get a UTF-8 address refused.
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ';
    });
    if (!web || !clean) {
        Log::Warning("refused to open \"{}\": only http and https addresses are opened", url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("cannot open {}: {}", url, SDL_GetError());
        return false;
    }
    return true;
}

AudioOutput& SdlBackend::audio() { return *audioOut_; }

// Asks SDL each time, so no flag of its own can go stale. The desktop full screen flag contains
// the SDL_WINDOW_FULLSCREEN bit, so this test covers both kinds.
bool SdlBackend::fullscreen() const {
    return window_ && !offscreen_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// The player's switch, reached from the keys in PollEvents. Unlike SetResolution it does not look
// at resolutionRequests_, so it works while the game's own requests are being turned down.
bool SdlBackend::SetFullscreen(bool on) {
    if (offscreen_ || !window_) return false;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning("full screen switch refused: {}", SDL_GetError());
        return false;
    }
    UpdateSize();
    Log::Info("window: {} {}x{}", on ? "full screen" : "windowed", size_.x, size_.y);
    return true;
}

// area is x, y, width and height. The scale is the reverse of ToPixels: with a 1280 wide window on
// a 2560 pixel drawable, sx is 0.5 and x = 400 becomes 200. A side without a size falls back to 1.
void SdlBackend::StartTextInput(const glm::vec4& area) {
    // The area is in drawable pixels; SDL places the candidates in window coordinates.
    int ww = 0, wh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = size_.x > 0 && ww > 0 ? static_cast<float>(ww) / size_.x : 1.0f;
    const float sy = size_.y > 0 && wh > 0 ? static_cast<float>(wh) / size_.y : 1.0f;
    SDL_Rect rect{static_cast<int>(area.x * sx), static_cast<int>(area.y * sy), static_cast<int>(area.z * sx),
                  static_cast<int>(area.w * sy)};
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

void SdlBackend::StopTextInput() { SDL_StopTextInput(); }

}  // namespace engine
