/*
 * Builds clips either from finished samples or from a function that makes them on first use. Both
 * factories check the format before calling the private constructor, so a constructed clip has a
 * positive rate and one or two channels. Readers all go through data(), which runs the function at
 * most once to completion and then serves the stored vector without locking.
 */
#include "engine/audio/AudioClip.h"

#include "engine/log/Log.h"

namespace engine {

// prepared_ must test the member render_, as the parameter has been moved from by then. This
// relies on render_ being declared before prepared_.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, int frames, std::vector<float> samples, Render render)
    : Asset(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(frames),
      data_(std::move(samples)),
      render_(std::move(render)),
      prepared_(render_ == nullptr) {}

bool AudioClip::Valid(const std::string& name, int sampleRate, int channels) {
    if (sampleRate <= 0) {
        Log::Error("AudioClip '{}': sample rate {} is not positive", name, sampleRate);
        return false;
    }
    if (channels != 1 && channels != 2) {
        Log::Error("AudioClip '{}': {} channels; clips are mono or stereo", name, channels);
        return false;
    }
    return true;
}

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int sampleRate, int channels, std::vector<float> samples) {
    if (!Valid(name, sampleRate, channels)) return nullptr;
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("AudioClip '{}': {} samples is not a whole number of {}-channel frames", name, samples.size(), channels);
        return nullptr;
    }
    // 6 stereo samples make 3 frames; 5 were refused above.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    if (frames > static_cast<std::size_t>(INT32_MAX)) {
        Log::Error("AudioClip '{}': {} frames is too long for one clip", name, frames);
        return nullptr;
    }
    return std::unique_ptr<AudioClip>(
        new AudioClip(std::move(name), sampleRate, channels, static_cast<int>(frames), std::move(samples), nullptr));
}

std::unique_ptr<AudioClip> AudioClip::CreateDeferred(std::string name, int sampleRate, int channels, int frames, Render render) {
    if (!Valid(name, sampleRate, channels)) return nullptr;
    if (frames < 0 || render == nullptr) {
        Log::Error("AudioClip '{}': a deferred clip needs a length and a way to make its samples", name);
        return nullptr;
    }
    return std::unique_ptr<AudioClip>(new AudioClip(std::move(name), sampleRate, channels, frames, {}, std::move(render)));
}

const std::vector<float>& AudioClip::data() const {
    // The acquire load pairs with the release store below, so a thread that sees true also sees
    // the finished data_.
    if (!prepared_.load(std::memory_order_acquire)) {
        std::call_once(once_, [this] {
            data_ = render_();
            // Frees whatever the function captured.
            render_ = nullptr;
            const std::size_t wanted = static_cast<std::size_t>(frames_) * static_cast<std::size_t>(channels_);
            if (data_.size() != wanted) {
                Log::Error("AudioClip '{}': made {} samples instead of {}; the rest is silence", name, data_.size(), wanted);
                // Resizing to frames_ * channels_ keeps every index that Sample accepts inside the
                // vector.
                data_.resize(wanted, 0.0f);
            }
            prepared_.store(true, std::memory_order_release);
        });
    }
    return data_;
}

}  // namespace engine
