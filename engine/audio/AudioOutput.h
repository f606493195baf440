// AudioOutput: the backend's audio seam. Audio sources start voices on it; the backend turns them
// into sound (platform/sdl pulls buffers from a SoftwareMixer) or records them (headless).
//
// A voice is one clip sounding: the clip a source plays with Play(), or a one-shot. Voices are
// grouped by the source that started them (`source`, the source's instance id), so the source's
// volume, pause and stop reach all of its voices, one-shots included.
//
//   Start(VoiceStart) -> VoiceId     0 when the voice cannot start (no clip, or every voice busy)
//   StopVoice(id), StopSource(source)          silent at once; the ids become stale
//   SetSourceVolume(source, v)       the source's volume (0 when muted) for all its voices
//   SetSourcePaused(source, paused)  holds (or resumes) every voice of the source where it is
//   SetLoop(id, loop)
//   IsPlaying(id)    started, not stopped, not paused, and (unless looping) not past its end
//   Position(id)     seconds into the clip, 0 for an unknown voice
//   OnFrame(seconds) the engine calls it once per frame after the clock advanced, with the unscaled
//                    frame time. An output clocked by its own device ignores it; the headless output
//                    moves its voices on by that much.
//
// Thread-safety: implementations accept these calls from the main thread while a device thread
// mixes.
#pragma once

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string_view>

namespace engine {

using VoiceId = std::uint32_t;

struct VoiceStart {
    AudioClipPtr clip;
    std::uint64_t source = 0;       // groups the voices of one source
    std::string_view sourceName;    // for diagnostics and the headless log
    float sourceVolume = 1.0f;      // the source's volume now (0 when muted)
    float scale = 1.0f;             // a one-shot's own volume scale
    bool loop = false;
    bool oneShot = false;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;

    virtual VoiceId Start(const VoiceStart& start) = 0;
    virtual void StopVoice(VoiceId voice) = 0;
    virtual void StopSource(std::uint64_t source) = 0;
    virtual void SetSourceVolume(std::uint64_t source, float volume) = 0;
    virtual void SetSourcePaused(std::uint64_t source, bool paused) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual double Position(VoiceId voice) const = 0;
    virtual void OnFrame(double seconds) = 0;
};

}  // namespace engine
