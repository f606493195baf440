// AudioClip: a sound as PCM samples, loaded by resource path like any other asset.
//
//   AudioClip::Create(name, sampleRate, channels, samples)  -> unique_ptr, or nullptr (logged) when
//       the rate is not positive, the channel count is not 1 or 2, or the sample count is not a
//       whole number of frames
//   AudioClip::CreateDeferred(name, sampleRate, channels, frames, render)   a clip whose samples are
//       made by `render` the first time anyone needs them (data, Sample, Prepare): a headless run
//       that never listens never pays for synthesis. `render` must return frames * channels samples
//       (a shortfall is padded with silence and logged).
//   frequency()      sample rate in Hz
//   channels()       1 (mono) or 2 (stereo, interleaved left/right)
//   samples()        frames per channel
//   length()         seconds (samples / frequency)
//   data()           the interleaved samples, floats in [-1, 1] (made now if deferred)
//   Sample(f, c)     one sample; 0 outside the clip
//   Prepare()        makes deferred samples now (say, on a loading thread); prepared() tells
//
// Clips are immutable once made (deferred samples are made once, under a once-flag), so a playing
// voice on the audio thread may read one while the game holds it too. Hold a clip with a shared pointer (AudioClipPtr, from Resources::Acquire) so that
// unloading unused assets never pulls it from under a source.
// The shipped clips are synthesised from recipes (SoundRecipe.h): Resources::Load<AudioClip>("Sounds/Hit").
#pragma once

#include "engine/assets/Resources.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip : public Asset {
public:
    using Render = std::function<std::vector<float>()>;

    static std::unique_ptr<AudioClip> Create(std::string name, int sampleRate, int channels, std::vector<float> samples);
    static std::unique_ptr<AudioClip> CreateDeferred(std::string name, int sampleRate, int channels, int frames, Render render);

    int frequency() const { return sampleRate_; }
    int channels() const { return channels_; }
    int samples() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / static_cast<float>(sampleRate_); }
    double lengthAsDouble() const { return static_cast<double>(frames_) / sampleRate_; }
    const std::vector<float>& data() const;
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
        return data()[static_cast<std::size_t>(frame) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)];
    }
    void Prepare() const { data(); }
    bool prepared() const { return prepared_.load(std::memory_order_acquire); }

private:
    AudioClip(std::string name, int sampleRate, int channels, int frames, std::vector<float> samples, Render render);
    static bool Valid(const std::string& name, int sampleRate, int channels);

    int sampleRate_;
    int channels_;
    int frames_;
    mutable std::vector<float> data_;
    mutable Render render_;  // dropped once it has made the samples
    mutable std::once_flag once_;
    mutable std::atomic<bool> prepared_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
