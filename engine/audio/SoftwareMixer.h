// SoftwareMixer: the engine's mixer. Sums the playing voices into interleaved output buffers; a
// device backend only pulls buffers from it (Mix from its audio callback).
//
//   SoftwareMixer(sampleRate = 44100, channels = 2, prepareClips = true)   44100 or 48000 Hz, mono or
//                                stereo out. With prepareClips, Start makes a deferred clip's samples
//                                (AudioClip.h) on the calling thread, never on the device's.
//   Mix(float* out, frames)      overwrites `frames` interleaved frames: the sum of the voices, each
//                                times its source volume and one-shot scale, times the master volume,
//                                limited to [-1, 1]. Non-looping voices end (and free their slot) at
//                                the end of their clip; looping ones wrap to their start.
//   Mix(int16_t* out, frames)    the same as 16-bit samples
//   Advance(frames)              moves every voice on as Mix would, without making sound (the
//                                headless output does this with the engine clock)
//   SetPrepareClips(on)          whether Start makes deferred samples (off: a mixer that only
//                                Advances, with no device to hear it, never pays for synthesis)
//   SetMasterVolume(v), masterVolume()
//   activeVoiceCount(), Voices() (what is sounding, for the log and tests)
//   AudioOutput calls (see AudioOutput.h); OnFrame does nothing: the device's pulls are the clock.
//
// Clips at another sample rate are resampled (linear); a mono clip goes to both output channels, a
// stereo clip to a mono output is averaged. Volume changes, pauses and stops glide over about a
// millisecond instead of jumping, so they do not click; a voice starts at its full volume (clips
// begin with their own attack).
//
// At most kMaxVoices voices sound at once. A start beyond that takes the slot of the oldest
// one-shot; when every voice is a source's main clip, the start is refused (logged).
// Mix and Advance never allocate; every call locks one mutex, so the main thread and the device
// thread may call at will.
#pragma once

#include "engine/audio/AudioOutput.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct MixerVoiceInfo {
    VoiceId id = 0;
    std::string clip;
    std::uint64_t source = 0;
    float volume = 0.0f;      // source volume times scale
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    double position = 0.0;    // seconds into the clip
};

class SoftwareMixer final : public AudioOutput {
public:
    static constexpr int kMaxVoices = 64;
    static constexpr int kRampFrames = 64;

    explicit SoftwareMixer(int sampleRate = 44100, int channels = 2, bool prepareClips = true);

    int sampleRate() const override { return sampleRate_; }
    int channels() const override { return channels_; }

    VoiceId Start(const VoiceStart& start) override;
    void StopVoice(VoiceId voice) override;
    void StopSource(std::uint64_t source) override;
    void SetSourceVolume(std::uint64_t source, float volume) override;
    void SetSourcePaused(std::uint64_t source, bool paused) override;
    void SetLoop(VoiceId voice, bool loop) override;
    bool IsPlaying(VoiceId voice) const override;
    double Position(VoiceId voice) const override;
    void OnFrame(double) override {}

    void Mix(float* out, int frames);
    void Mix(std::int16_t* out, int frames);
    void Advance(std::int64_t frames);

    void SetPrepareClips(bool on) { prepareClips_ = on; }
    void SetMasterVolume(float volume);
    float masterVolume() const;
    int activeVoiceCount() const;
    std::vector<MixerVoiceInfo> Voices() const;

private:
    struct Voice {
        AudioClipPtr clip;
        VoiceId id = 0;          // 0: free slot
        std::uint64_t source = 0;
        float sourceVolume = 1.0f;
        float scale = 1.0f;
        float gain = 0.0f;       // the gain applied now; glides towards Target()
        double position = 0.0;   // in clip frames
        double step = 1.0;       // clip frames per output frame
        bool loop = false;
        bool oneShot = false;
        bool paused = false;
        bool stopping = false;   // gliding out, then freed

        float Target() const { return (paused || stopping) ? 0.0f : sourceVolume * scale; }
        bool Audible() const { return !stopping && !paused; }
    };

    Voice* FindLocked(VoiceId id);
    const Voice* FindLocked(VoiceId id) const;
    void MixLocked(float* out, int frames);
    static void Free(Voice& v);

    int sampleRate_;
    int channels_;
    bool prepareClips_;
    float master_ = 1.0f;
    VoiceId nextId_ = 1;
    mutable std::mutex mutex_;
    std::array<Voice, kMaxVoices> voices_;
    std::vector<float> scratch_;  // for the 16-bit mix, sized once
};

}  // namespace engine
