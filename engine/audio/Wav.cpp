/*
 * Writes float samples to disk as 16-bit PCM WAV: a 44-byte header, then two bytes per sample. The
 * clip overload unpacks the clip and forwards to the one that does the work. Arguments and size
 * are checked before the file is opened, because opening truncates it: a refused call leaves an
 * existing file as it was.
 */
#include "engine/audio/Wav.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace engine {
namespace {

// Low byte first, as WAV requires, whatever the host's byte order: 0x1234 goes out as 34 12.
void Put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void Put32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                       static_cast<char>(v >> 24)};
    out.write(b, 4);
}

}  // namespace

bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate, int channels) {
    if (sampleRate <= 0 || (channels != 1 && channels != 2)) {
        Log::Error("WriteWav {}: {} Hz with {} channels is not writable", file.string(), sampleRate, channels);
        return false;
    }
    const std::uint64_t bytes = samples.size() * 2;
    // The RIFF size field has 32 bits and counts 36 header bytes besides the samples.
    if (bytes > 0xFFFFFFFFull - 36) {
        Log::Error("WriteWav {}: {} samples do not fit in a WAV file", file.string(), samples.size());
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::Error("WriteWav: cannot open {} for writing", file.string());
        return false;
    }
    out.write("RIFF", 4);
    // The RIFF size leaves out the file's first 8 bytes: 44 - 8 = 36.
    Put32(out, static_cast<std::uint32_t>(36 + bytes));
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, static_cast<std::uint16_t>(channels));
    Put32(out, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
    Put16(out, static_cast<std::uint16_t>(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, static_cast<std::uint32_t>(bytes));
    for (float s : samples) {
        // NaN would pass through clamp unchanged and has no integer value, so non-finite samples
        // become silence.
        const float v = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767.
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(v * 32767.0f))));
    }
    // Closing flushes the buffer, so a full disk may show only now. Stream errors stick, so one
    // check covers every write above.
    out.close();
    if (!out) {
        Log::Error("WriteWav: writing {} failed", file.string());
        return false;
    }
    return true;
}

bool WriteWav(const std::filesystem::path& file, const AudioClip& clip) {
    return WriteWav(file, clip.data(), clip.frequency(), clip.channels());
}

}  // namespace engine
