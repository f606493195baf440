/*
 * Adds notes into an interleaved float buffer, then lays an echo over what is there. A note passes
 * through its instrument's layers in turn: each runs an oscillator or noise, an optional filter,
 * the envelope and the pan gains, and sums into the buffer without clearing it. Oscillator phases
 * and filter memory are local to one layer of one note, so notes share nothing but the buffer. The
 * echo reads the finished buffer as its dry input, so it has to run after the notes it should
 * repeat.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine::synth {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int kControlFrames = 16;  // pitch and filter settle every 16 samples
constexpr int kMaxUnison = 8;

// White noise from xorshift32: the same numbers everywhere.
class NoiseSource {
public:
    // Xorshift maps zero to zero for ever, so a zero seed is swapped for a fixed nonzero one.
    explicit NoiseSource(std::uint32_t seed) : s_(seed != 0 ? seed : 0x9E3779B9u) {}
    float Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        // The top 24 bits fit a float exactly, so 0..16777215 maps onto -1..1 without rounding the
        // integer.
        return static_cast<float>(s_ >> 8) * (2.0f / 16777215.0f) - 1.0f;
    }

private:
    std::uint32_t s_;
};

// Smooths the discontinuity of a saw or square edge over one sample (polynomial band-limited step).
float PolyBlep(float t, float dt) {
    // Just after the wrap the correction climbs from -1 to 0; just before it, it climbs from 0 to
    // 1. Outside one step dt on either side it is zero.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float Oscillate(Wave wave, float phase, float dt, float pulseWidth) {
    switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    // The saw falls from 1 to -1 at the wrap, so the correction is subtracted: at phase 0 this
    // gives -1 + 1 = 0, the middle of the jump.
    case Wave::Saw: return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
    case Wave::Square: {
        float v = phase < pulseWidth ? 1.0f : -1.0f;
        v += PolyBlep(phase, dt);
        // Phase measured from the falling edge, so the same correction fits there: with width
        // 0.25, phase 0.25 becomes 1.0 and wraps to 0.
        float shifted = phase + 1.0f - pulseWidth;
        if (shifted >= 1.0f) shifted -= 1.0f;
        v -= PolyBlep(shifted, dt);
        // With width 0.25 the mean is -0.5, so the levels become 1.5 and -0.5: a narrow pulse
        // peaks above 1.
        return v - (2.0f * pulseWidth - 1.0f);  // a narrow pulse sits off centre; keep it on zero
    }
    case Wave::Triangle: return 1.0f - 4.0f * std::abs(phase - 0.5f);
    case Wave::Noise: return 0.0f;  // drawn by the caller
    }
    return 0.0f;
}

// Second-order filter with two memory cells. Set() replaces only the coefficients and leaves z1
// and z2 alone, so a cutoff can move during a note without restarting the filter.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;

    void Set(FilterType type, float cutoff, float q, int rate) {
        // Keeps the cutoff below half the sample rate, where the formulas hold; at 44100 the
        // ceiling is 19845 Hz.
        const float f = std::clamp(cutoff, 20.0f, 0.45f * static_cast<float>(rate));
        const float w0 = kTwoPi * f / static_cast<float>(rate);
        const float cw = std::cos(w0);
        const float alpha = std::sin(w0) / (2.0f * std::max(q, 0.05f));
        const float a0 = 1.0f + alpha;
        switch (type) {
        case FilterType::LowPass:
            b0 = (1.0f - cw) * 0.5f;
            b1 = 1.0f - cw;
            b2 = b0;
            break;
        case FilterType::HighPass:
            b0 = (1.0f + cw) * 0.5f;
            b1 = -(1.0f + cw);
            b2 = b0;
            break;
        case FilterType::BandPass:
            b0 = alpha;
            b1 = 0.0f;
            b2 = -alpha;
            break;
        case FilterType::None:
            b0 = a0;
            b1 = b2 = 0.0f;
            break;
        }
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 = -2.0f * cw / a0;
        a2 = (1.0f - alpha) / a0;
    }
    float Process(float x) {
        const float y = b0 * x + z1;
        // z1 needs the z2 of the previous sample, so it must be updated before z2 is overwritten.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Hashes two numbers into one seed, so that neighbouring layer indices get unrelated noise.
// Unsigned overflow wraps and is part of the mixing.
std::uint32_t Mix32(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

void RenderLayer(const Layer& layer, std::size_t layerIndex, const Note& note, std::vector<float>& out, int channels,
                 int rate, bool wrap, std::uint32_t seed) {
    const auto totalFrames = static_cast<std::int64_t>(out.size() / static_cast<std::size_t>(channels));
    if (totalFrames == 0) return;
    const float gate = static_cast<float>(std::max(note.gate, 0.0));
    // The note lasts for the gate plus the release: a gate of 0.1 s and a release of 0.05 s give
    // about 6615 frames at 44100.
    const auto frames = static_cast<std::int64_t>(std::ceil(layer.envelope.Duration(gate) * static_cast<float>(rate)));
    const auto startFrame = static_cast<std::int64_t>(std::llround(note.start * rate));

    // Equal-power pan; a mono buffer takes the plain sum.
    float gainL = 1.0f, gainR = 1.0f;
    if (channels == 2) {
        const float angle = (std::clamp(note.pan, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> * 0.25f;
        // The factor of sqrt 2 brings a centred note to gain 1 on both sides, matching mono. Hard
        // left gives about 1.414 and 0.
        gainL = std::cos(angle) * std::numbers::sqrt2_v<float>;
        gainR = std::sin(angle) * std::numbers::sqrt2_v<float>;
    }
    const float level = layer.volume * note.velocity;

    const int voices = std::clamp(layer.unison, 1, kMaxUnison);
    std::array<float, kMaxUnison> phase{};
    std::array<float, kMaxUnison> dt{};
    std::array<float, kMaxUnison> detuneFactor{};
    for (int u = 0; u < voices; ++u) {
        // Spreads the voices evenly over -0.5..0.5 of the detune: three voices at 20 cents sit at
        // -10, 0 and +10. A single voice avoids dividing by zero.
        const float spread = voices == 1 ? 0.0f : (static_cast<float>(u) / static_cast<float>(voices - 1) - 0.5f);
        detuneFactor[static_cast<std::size_t>(u)] = std::exp2(spread * layer.detune / 1200.0f);
        // Staggered starting phases (0, 0.37, 0.74, 0.11, ...) keep the voices from all peaking
        // together at the onset.
        phase[static_cast<std::size_t>(u)] = voices == 1 ? 0.0f : std::fmod(0.37f * static_cast<float>(u), 1.0f);
    }
    // Detuned voices add up roughly in power, not amplitude, so four of them are scaled by 0.5.
    const float unisonGain = 1.0f / std::sqrt(static_cast<float>(voices));
    const float baseFrequency = layer.fixedFrequency > 0.0f ? layer.fixedFrequency : note.frequency;
    const float nyquistSafe = 0.45f * static_cast<float>(rate);

    // The note is not part of the mix: notes rendered with the same seed repeat the same noise in
    // the same layer.
    NoiseSource noise(Mix32(seed, static_cast<std::uint32_t>(layerIndex) + 1u));
    Biquad filter;
    const bool filtered = layer.filter.type != FilterType::None;
    // A curve with a single point counts as constant, so the coefficients set once below serve the
    // whole note.
    const bool sweep = filtered && !layer.filter.cutoff.constant();
    if (filtered) filter.Set(layer.filter.type, layer.filter.cutoff.At(0.0f), layer.filter.q, rate);
    const float invRate = 1.0f / static_cast<float>(rate);

    for (std::int64_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) * invRate;
        // Frame 0 passes this test, which fills dt before the first oscillator sample is taken.
        if (i % kControlFrames == 0) {
            float semitones = layer.transpose + layer.pitch.At(t);
            const Vibrato& vib = layer.vibrato;
            if (vib.rate > 0.0f && vib.depth != 0.0f && t > vib.delay) {
                // With a delay of 0.5 s the vibrato is absent up to 0.5 s, at half depth at 0.75 s
                // and full from 1 s.
                const float fade = vib.delay > 0.0f ? std::min(1.0f, (t - vib.delay) / vib.delay) : 1.0f;
                semitones += fade * vib.depth / 100.0f * std::sin(kTwoPi * vib.rate * t);
            }
            const float f = baseFrequency * std::exp2(semitones / 12.0f);
            for (int u = 0; u < voices; ++u) {
                // The upper clamp also keeps dt at 0.45 or less, so subtracting 1 once is enough
                // to wrap the phase below.
                const float fu = std::clamp(f * detuneFactor[static_cast<std::size_t>(u)], 1.0f, nyquistSafe);
                dt[static_cast<std::size_t>(u)] = fu * invRate;
            }
            if (sweep) filter.Set(layer.filter.type, layer.filter.cutoff.At(t), layer.filter.q, rate);
        }
        const float env = layer.envelope.Level(t, gate);
        float s;
        if (layer.wave == Wave::Noise) {
            s = noise.Next();
        } else {
            s = 0.0f;
            for (int u = 0; u < voices; ++u) {
                const auto k = static_cast<std::size_t>(u);
                s += Oscillate(layer.wave, phase[k], dt[k], layer.pulseWidth);
                phase[k] += dt[k];
                if (phase[k] >= 1.0f) phase[k] -= 1.0f;
            }
            s *= unisonGain;
        }
        if (filtered) s = filter.Process(s);
        const float v = s * env * level;

        std::int64_t frame = startFrame + i;
        if (frame >= totalFrames) {
            // Later frames lie still further past the end, so the rest of the note can be dropped.
            if (!wrap) break;
            // The remainder lets a tail longer than the loop go round several times, adding to
            // itself.
            frame %= totalFrames;
        }
        // Skipped only after the oscillators, filter and envelope have advanced, so a note
        // starting before the buffer enters partway through instead of from its attack.
        if (frame < 0) continue;
        float* dst = out.data() + frame * channels;
        if (channels == 2) {
            dst[0] += v * gainL;
            dst[1] += v * gainR;
        } else {
            dst[0] += v;
        }
    }
}

}  // namespace

float Curve::At(float t) const {
    if (points.empty()) return value;
    if (t <= points.front().first) return points.front().second;
    if (t >= points.back().first) return points.back().second;
    // Finds the first point at or after t, which relies on the points being in time order. Two
    // inner points at the same time make a step: the first value holds at that instant, the second
    // just after it.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& [t1, v1] = points[i];
        if (t > t1) continue;
        const auto& [t0, v0] = points[i - 1];
        const float span = t1 - t0;
        const float x = span > 0.0f ? (t - t0) / span : 1.0f;
        // Equal times give equal ratios: halfway from 200 to 800 is 400, where a straight line
        // gives 500. A zero or negative end has no logarithm, so that segment falls back to the
        // straight line.
        if (exponential && v0 > 0.0f && v1 > 0.0f) return v0 * std::pow(v1 / v0, x);
        return v0 + (v1 - v0) * x;
    }
    return points.back().second;
}

void RenderNote(const Instrument& instrument, const Note& note, std::vector<float>& out, int channels, int rate, bool wrap,
                std::uint32_t seed) {
    // Other channel counts leave the buffer untouched.
    if (channels != 1 && channels != 2) return;
    for (std::size_t i = 0; i < instrument.layers.size(); ++i)
        RenderLayer(instrument.layers[i], i, note, out, channels, rate, wrap, seed);
}

void ApplyEcho(std::vector<float>& buffer, int channels, int rate, const Echo& echo, bool wrap) {
    const auto delay = static_cast<std::int64_t>(std::llround(echo.delay * rate));
    const auto frames = static_cast<std::int64_t>(buffer.size() / static_cast<std::size_t>(channels));
    // A delay that rounds to zero frames would make each sample read its own wet value, so it
    // counts as no echo.
    if (delay <= 0 || frames == 0 || echo.mix <= 0.0f) return;
    if (!wrap && delay >= frames) return;
    // Staying below 1 makes every repeat quieter than the last, so the echo dies away.
    const float feedback = std::clamp(echo.feedback, 0.0f, 0.95f);
    const auto ch = static_cast<std::size_t>(channels);
    // wet[n] = mix * dry[n - delay] + feedback * wet[n - delay]. A loop reads round from its end, and
    // a second lap settles the repeats that cross the join (what is left is feedback^(frames/delay)).
    std::vector<float> wet(buffer.size(), 0.0f);
    const int laps = wrap ? 2 : 1;
    for (int lap = 0; lap < laps; ++lap) {
        // C++ remainders keep the sign of the dividend, hence the second addition: with 1000
        // frames, delays of 300 and 2300 both start reading at 700.
        std::int64_t src = wrap ? (((-delay) % frames) + frames) % frames : 0;
        for (std::int64_t n = wrap ? 0 : delay; n < frames; ++n) {
            const std::size_t to = static_cast<std::size_t>(n) * ch;
            const std::size_t from = static_cast<std::size_t>(src) * ch;
            // Assigns instead of adding, so the second lap recomputes each frame with the first
            // lap's wet values from across the join. The dry buffer must stay unchanged until both
            // laps are done.
            for (std::size_t c = 0; c < ch; ++c) wet[to + c] = echo.mix * buffer[from + c] + feedback * wet[from + c];
            if (++src == frames) src = 0;
        }
    }
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] += wet[i];
}

std::optional<int> NoteNumber(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Semitones above C, because octave numbers change at C and not at A.
    static constexpr std::array<int, 7> kSemitone = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitone[static_cast<std::size_t>(letter - 'A')];
    std::size_t i = 1;
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
        semitone += name[i] == '#' ? 1 : -1;
        ++i;
    }
    bool negative = false;
    if (i < name.size() && name[i] == '-') {
        negative = true;
        ++i;
    }
    // The octave is required: "C" and "C-" are both rejected.
    if (i >= name.size()) return std::nullopt;
    int octave = 0;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        octave = octave * 10 + (name[i] - '0');
        // Checked after each digit, so a long run of digits is refused before the int can
        // overflow.
        if (octave > 9) return std::nullopt;
    }
    if (negative) octave = -octave;
    if (octave < -1) return std::nullopt;
    // An accidental may cross the octave: B#4 is 60 + 12 = 72, the same as C5, and Cb4 is 59.
    const int midi = (octave + 1) * 12 + semitone;
    // Catches the edges the octave check lets through: Cb-1 would be -1 and G#9 would be 128.
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

// Twelve steps double the frequency, so 81 gives 880; fractional notes fall between the keys.
float NoteFrequency(float midiNote) { return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f); }

}  // namespace engine::synth
