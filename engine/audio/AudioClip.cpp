#include "engine/audio/AudioClip.h"

#include "engine/log/Log.h"

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : Asset(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(static_cast<int>(samples.size() / static_cast<std::size_t>(channels))),
      data_(std::move(samples)) {}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int sampleRate, int channels, std::vector<float> samples) {
    if (sampleRate <= 0) {
        Log::Error("AudioClip '{}': sample rate {} is not positive", name, sampleRate);
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        Log::Error("AudioClip '{}': {} channels; clips are mono or stereo", name, channels);
        return nullptr;
    }
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("AudioClip '{}': {} samples is not a whole number of {}-channel frames", name, samples.size(), channels);
        return nullptr;
    }
    if (samples.size() / static_cast<std::size_t>(channels) > static_cast<std::size_t>(INT32_MAX)) {
        Log::Error("AudioClip '{}': {} samples is too long for one clip", name, samples.size());
        return nullptr;
    }
    return std::unique_ptr<AudioClip>(new AudioClip(std::move(name), sampleRate, channels, std::move(samples)));
}

}  // namespace engine
