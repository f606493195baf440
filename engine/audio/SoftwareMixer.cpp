/*
 * Keeps a fixed set of voice slots and turns them into sound or into plain passing time. Start
 * fills a slot, the setters change that slot's flags and volumes, and then either Mix sums the
 * samples or Advance moves the positions on silently; both free the slot once the voice has ended.
 * The setters leave the applied gain alone: it follows Voice::Target() during mixing, which is
 * what makes changes glide. One mutex guards the slots, the master volume and the scratch buffer,
 * and it is not recursive, so the functions ending in Locked expect the caller to hold it already.
 */
#include "engine/audio/SoftwareMixer.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The scratch buffer holds this many frames, so a longer 16-bit request is mixed in several blocks
// instead of growing the buffer while mixing.
constexpr int kBlockFrames = 1024;

// std::clamp would let a NaN through, and one NaN voice would spoil the whole sum. An infinite
// volume becomes 0 as well, not 1.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

SoftwareMixer::SoftwareMixer(int sampleRate, int channels, bool prepareClips)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), channels_(channels == 1 ? 1 : 2), prepareClips_(prepareClips) {
    if (sampleRate <= 0) Log::Error("SoftwareMixer: sample rate {} is not positive; mixing at 44100 Hz", sampleRate);
    if (channels != 1 && channels != 2) Log::Error("SoftwareMixer: {} output channels; mixing in stereo", channels);
    scratch_.resize(static_cast<std::size_t>(kBlockFrames) * static_cast<std::size_t>(channels_));
}

// Only the clip reference and the id are reset. The other fields keep their old values, so a loop
// over the slots has to test the id before it trusts them, and Start has to set every field again.
void SoftwareMixer::Free(Voice& v) {
    v.clip.reset();
    v.id = 0;
}

SoftwareMixer::Voice* SoftwareMixer::FindLocked(VoiceId id) {
    // Free slots carry id 0, so looking for 0 would otherwise return an unused slot with no clip.
    if (id == 0) return nullptr;
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const SoftwareMixer::Voice* SoftwareMixer::FindLocked(VoiceId id) const {
    return const_cast<SoftwareMixer*>(this)->FindLocked(id);
}

VoiceId SoftwareMixer::Start(const VoiceStart& start) {
    if (start.clip == nullptr || start.clip->samples() == 0) return 0;
    // Synthesis can take long, so it runs before the lock is taken; under the lock it would hold
    // up a Mix on the device thread.
    if (prepareClips_) start.clip->Prepare();
    std::lock_guard lock(mutex_);
    Voice* slot = nullptr;
    for (Voice& v : voices_) {
        if (v.id == 0) {
            slot = &v;
            break;
        }
    }
    if (slot == nullptr) {
        // Every slot is busy: the oldest one-shot makes room (ids grow with age).
        for (Voice& v : voices_)
            if (v.oneShot && (slot == nullptr || v.id < slot->id)) slot = &v;
        if (slot == nullptr) {
            Log::Warning("Audio: {} voices are playing; '{}' on '{}' is not started", kMaxVoices, start.clip->name,
                         start.sourceName);
            return 0;
        }
        Free(*slot);
    }
    // Id 0 means a free slot, so the counter skips it if it ever wraps round.
    if (nextId_ == 0) nextId_ = 1;
    Voice& v = *slot;
    v.clip = start.clip;
    v.id = nextId_++;
    v.source = start.source;
    v.sourceVolume = Clamp01(start.sourceVolume);
    v.scale = std::isfinite(start.scale) ? std::max(0.0f, start.scale) : 0.0f;
    v.position = 0.0;
    // A 22050 Hz clip in a 44100 Hz mixer gets a step of 0.5: each clip frame then spans two
    // output frames.
    v.step = static_cast<double>(start.clip->frequency()) / sampleRate_;
    v.loop = start.loop;
    v.oneShot = start.oneShot;
    v.paused = false;
    v.stopping = false;
    // Starting at the target skips the glide, which would otherwise soften the clip's own attack.
    v.gain = v.Target();
    return v.id;
}

void SoftwareMixer::StopVoice(VoiceId voice) {
    std::lock_guard lock(mutex_);
    // The slot stays taken for now: the next mix glides it to silence and frees it, while Advance
    // frees it at once.
    if (Voice* v = FindLocked(voice)) v->stopping = true;
}

void SoftwareMixer::StopSource(std::uint64_t source) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id != 0 && v.source == source) v.stopping = true;
}

void SoftwareMixer::SetSourceVolume(std::uint64_t source, float volume) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id != 0 && v.source == source) v.sourceVolume = Clamp01(volume);
}

void SoftwareMixer::SetSourcePaused(std::uint64_t source, bool paused) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.id != 0 && v.source == source) v.paused = paused;
}

void SoftwareMixer::SetLoop(VoiceId voice, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = FindLocked(voice)) v->loop = loop;
}

bool SoftwareMixer::IsPlaying(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindLocked(voice);
    // A paused voice counts as not playing although it keeps its slot and position and can be
    // resumed.
    return v != nullptr && v->Audible();
}

double SoftwareMixer::Position(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    const Voice* v = FindLocked(voice);
    if (v == nullptr || v->stopping) return 0.0;
    // The position is in clip frames, so the clip's own rate turns it into seconds, whatever the
    // output rate is.
    return v->position / v->clip->frequency();
}

void SoftwareMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = Clamp01(volume);
}

float SoftwareMixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

int SoftwareMixer::activeVoiceCount() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Voice& v : voices_) n += v.id != 0 && !v.stopping;
    return n;
}

std::vector<MixerVoiceInfo> SoftwareMixer::Voices() const {
    std::lock_guard lock(mutex_);
    std::vector<MixerVoiceInfo> out;
    for (const Voice& v : voices_) {
        if (v.id == 0 || v.stopping) continue;
        out.push_back({v.id, v.clip->name, v.source, v.sourceVolume * v.scale, v.loop, v.oneShot, v.paused,
                       v.position / v.clip->frequency()});
    }
    // Slots are reused in any order; sorting by id brings back the order in which the voices
    // started.
    std::sort(out.begin(), out.end(), [](const MixerVoiceInfo& a, const MixerVoiceInfo& b) { return a.id < b.id; });
    return out;
}

void SoftwareMixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    MixLocked(out, frames);
}

void SoftwareMixer::Mix(std::int16_t* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    while (frames > 0) {
        const int n = std::min(frames, kBlockFrames);
        MixLocked(scratch_.data(), n);
        const int count = n * channels_;
        // MixLocked has limited the samples to [-1, 1], so the product stays within -32767 ..
        // 32767 and fits 16 bits.
        for (int i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(std::lrint(scratch_[static_cast<std::size_t>(i)] * 32767.0f));
        out += count;
        frames -= n;
    }
}

namespace {

// One clip sample for output channel `c`: a mono clip feeds every channel, a stereo clip its own
// side, or both sides averaged into a mono output.
inline float Read(const float* data, int clipChannels, int outChannels, int frame, int c) {
    if (clipChannels == 1) return data[frame];
    if (outChannels == 2) return data[2 * frame + c];
    return 0.5f * (data[2 * frame] + data[2 * frame + 1]);
}

}  // namespace

// Works voice by voice, adding each into the cleared buffer in runs of frames that share one gain.
// The caller holds the mutex and has checked that frames is positive.
void SoftwareMixer::MixLocked(float* out, int frames) {
    const int outChannels = channels_;
    std::fill(out, out + static_cast<std::size_t>(frames) * static_cast<std::size_t>(outChannels), 0.0f);
    constexpr float kRampStep = 1.0f / kRampFrames;

    for (Voice& v : voices_) {
        if (v.id == 0) continue;
        const AudioClip& clip = *v.clip;
        const int length = clip.samples();
        const int clipChannels = clip.channels();
        const float* data = clip.data().data();
        const double end = static_cast<double>(length);

        int i = 0;
        while (i < frames) {
            const float target = v.Target();
            // The glide to silence is over. A stopping voice can now go without a click; a paused
            // one leaves the loop with its position unchanged.
            if (v.gain == target && target == 0.0f) {
                if (v.stopping) {
                    Free(v);
                    break;
                }
                if (v.paused) break;  // held where it is
            }
            if (v.position >= end) {
                if (!v.loop) {
                    Free(v);
                    break;
                }
                // The remainder is kept, so a resampled loop does not drift: position 1000.5 in a
                // clip of 1000 frames goes on at 0.5.
                v.position = std::fmod(v.position, end);
            }
            // Frames left before the clip's end (at least this one), within this buffer.
            const double left = std::ceil((end - v.position) / v.step);
            // With end 1000, position 999.2 and step 0.5, 1.6 steps are left, rounded up to 2
            // frames: 999.2 and 999.7 are read, and 1000.2 is past the end.
            int run = static_cast<int>(std::min<double>(left, frames - i));
            if (run < 1) run = 1;
            if (v.gain != target) run = 1;  // gliding: one frame at a time

            float* frame = out + static_cast<std::size_t>(i) * static_cast<std::size_t>(outChannels);
            const float gain = v.gain;
            if (v.step == 1.0 && v.position == std::floor(v.position)) {
                // Same rate, on a sample: a straight copy.
                const int first = static_cast<int>(v.position);
                for (int k = 0; k < run; ++k, frame += outChannels)
                    for (int c = 0; c < outChannels; ++c) frame[c] += Read(data, clipChannels, outChannels, first + k, c) * gain;
                v.position += run;
            } else {
                for (int k = 0; k < run; ++k, frame += outChannels) {
                    const int i0 = static_cast<int>(v.position);
                    const float frac = static_cast<float>(v.position - i0);
                    int i1 = i0 + 1;
                    // The last frame has no right neighbour. A loop blends into its first frame; a
                    // voice that ends blends towards silence.
                    const bool hasNext = i1 < length || v.loop;
                    if (i1 >= length) i1 = 0;
                    for (int c = 0; c < outChannels; ++c) {
                        const float a = Read(data, clipChannels, outChannels, i0, c);
                        const float b = hasNext ? Read(data, clipChannels, outChannels, i1, c) : 0.0f;
                        frame[c] += (a + (b - a) * frac) * gain;
                    }
                    v.position += v.step;
                }
            }
            // A change of 1.0 takes kRampFrames frames, about 1.5 ms at 44100 Hz. min and max land
            // exactly on the target, which the equality tests above depend on.
            if (v.gain < target) v.gain = std::min(target, v.gain + kRampStep);
            else if (v.gain > target) v.gain = std::max(target, v.gain - kRampStep);
            i += run;
        }
    }

    const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(outChannels);
    // Limiting comes after the whole sum, so voices may exceed 1 on the way and still cancel each
    // other out.
    for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i] * master_, -1.0f, 1.0f);
}

// Does the bookkeeping of a mix in one step per voice. There is no output to click, so gains jump
// to their targets and stopping voices are freed without a glide.
void SoftwareMixer::Advance(std::int64_t frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.id == 0) continue;
        if (v.stopping) {
            Free(v);
            continue;
        }
        v.gain = v.Target();
        if (v.paused) continue;
        v.position += static_cast<double>(frames) * v.step;
        const double end = static_cast<double>(v.clip->samples());
        if (v.position >= end) {
            // One step may cover several rounds of a short loop: 900 plus 2300 frames in a clip of
            // 1000 gives 3200, which wraps to 200.
            if (v.loop) v.position = std::fmod(v.position, end);
            else Free(v);
        }
    }
}

}  // namespace engine
