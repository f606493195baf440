// WAV files: 16-bit PCM, for listening to what the synthesiser and the headless mixer made.
//
//   WriteWav(file, clip)                          true when written; a failure is logged
//   WriteWav(file, samples, sampleRate, channels) interleaved floats (clamped to [-1, 1])
#pragma once

#include "engine/audio/AudioClip.h"

#include <filesystem>
#include <vector>

namespace engine {

bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate, int channels);
bool WriteWav(const std::filesystem::path& file, const AudioClip& clip);

}  // namespace engine
