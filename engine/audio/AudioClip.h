// AudioClip: a sound as PCM samples, loaded by resource path like any other asset.
//
//   AudioClip::Create(name, sampleRate, channels, samples)  -> unique_ptr, or nullptr (logged) when
//       the rate is not positive, the channel count is not 1 or 2, or the sample count is not a
//       whole number of frames
//   frequency()      sample rate in Hz
//   channels()       1 (mono) or 2 (stereo, interleaved left/right)
//   samples()        frames per channel
//   length()         seconds (samples / frequency)
//   data()           the interleaved samples, floats in [-1, 1]
//   Sample(f, c)     one sample; 0 outside the clip
//
// Clips are immutable once made, so a playing voice on the audio thread may read one while the game
// holds it too. Hold a clip with a shared pointer (AudioClipPtr, from Resources::Acquire) so that
// unloading unused assets never pulls it from under a source.
// The shipped clips are synthesised from recipes (SoundRecipe.h): Resources::Load<AudioClip>("Sounds/Hit").
#pragma once

#include "engine/assets/Resources.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip : public Asset {
public:
    static std::unique_ptr<AudioClip> Create(std::string name, int sampleRate, int channels, std::vector<float> samples);

    int frequency() const { return sampleRate_; }
    int channels() const { return channels_; }
    int samples() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / static_cast<float>(sampleRate_); }
    double lengthAsDouble() const { return static_cast<double>(frames_) / sampleRate_; }
    const std::vector<float>& data() const { return data_; }
    float Sample(int frame, int channel) const {
        if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
        return data_[static_cast<std::size_t>(frame) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)];
    }

private:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    int sampleRate_;
    int channels_;
    int frames_;
    std::vector<float> data_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
