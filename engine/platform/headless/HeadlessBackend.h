// The headless backend: no window, no drawing. Input comes from Push (tests, autoplay policies);
// platform requests are recorded so tests can see them.
//
//   Push(event)            delivered by the next frame's PollEvents, in order
//   RequestQuit()          ShouldQuit() turns true
//   framesRendered()       how many frames reached Render
//   screenSize()           1920x1080 unless set with SetResolution
//   openedUrls(), screenSleepAllowed(), fullscreen()   what the game asked for
//   textInputActive(), textInputArea()   whether an input field holds the keyboard, and where
//   audio()                a RecordingMixer (44.1 kHz stereo): logs what played and moves the voices
//                          on with the engine clock (RecordingMixer.h)
#pragma once

#include "engine/audio/RecordingMixer.h"
#include "engine/platform/Backend.h"

#include <vector>

namespace engine {

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend() = default;
    explicit HeadlessBackend(glm::ivec2 size) : size_(size) {}

    void PollEvents(std::vector<InputEvent>& out) override;
    void Render(Engine&) override { ++framesRendered_; }
    bool ShouldQuit() const override { return quit_; }
    glm::ivec2 screenSize() const override { return size_; }
    bool SetResolution(int width, int height, bool fullscreen) override;
    bool SetScreenSleep(bool allowed) override {
        screenSleepAllowed_ = allowed;
        return true;
    }
    bool OpenURL(const std::string& url) override;
    RecordingMixer& audio() override { return audio_; }
    void StartTextInput(const glm::vec4& area) override {
        textInput_ = true;
        textInputArea_ = area;
    }
    void StopTextInput() override { textInput_ = false; }

    void Push(InputEvent event) { queued_.push_back(std::move(event)); }
    void RequestQuit() { quit_ = true; }
    std::uint64_t framesRendered() const { return framesRendered_; }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    bool screenSleepAllowed() const { return screenSleepAllowed_; }
    bool fullscreen() const { return fullscreen_; }
    bool textInputActive() const { return textInput_; }
    const glm::vec4& textInputArea() const { return textInputArea_; }

private:
    std::vector<InputEvent> queued_;
    std::vector<std::string> openedUrls_;
    RecordingMixer audio_;
    glm::ivec2 size_{1920, 1080};
    std::uint64_t framesRendered_ = 0;
    bool quit_ = false;
    bool screenSleepAllowed_ = true;
    bool fullscreen_ = false;
    bool textInput_ = false;
    glm::vec4 textInputArea_{0.0f};
};

}  // namespace engine
