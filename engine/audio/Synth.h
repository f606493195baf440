// The synthesiser behind the shipped sounds: oscillators, envelopes, filters and notes, rendered
// offline into sample buffers (SoundRecipe.h turns a recipe into notes and calls these).
//
//   Wave            sine, square (with a pulse width), saw, triangle, noise (white, seeded)
//   Curve           a value over time: a constant, or (seconds, value) points joined by straight
//                   lines (or exponentially, for frequencies), held before the first and after the last
//   Envelope        attack (linear rise), decay (eased fall to the sustain level), sustain, release
//                   (eased fall to silence after the key is let go); Level(t, gate)
//   Filter          none, low-pass, high-pass or band-pass (12 dB/octave biquads), cutoff as a Curve
//   Layer           one oscillator with its pitch (the note's, or a fixed frequency; a semitone
//                   transpose, a pitch Curve, vibrato, unison voices with detune), envelope and filter
//   Instrument      layers sounding together for every note
//   Note            start and held time in seconds, frequency, velocity, pan (-1 left .. 1 right)
//   RenderNote(instrument, note, out, channels, rate, wrap, seed)   adds the note into `out`
//                   (interleaved). Past the end of `out` the sound wraps to its start when `wrap`
//                   (a loop: the tail of the last notes sounds over the first ones), else is dropped.
//   ApplyEcho(buffer, channels, rate, echo, wrap)   feedback echo, wrapped the same way
//   NoteNumber("C#4") -> MIDI note (C4 = 60, A4 = 69), NoteFrequency(69) = 440
//
// Rendering is deterministic: the same notes and seed give the same samples on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::synth {

enum class Wave : std::uint8_t { Sine, Square, Saw, Triangle, Noise };

struct Curve {
    float value = 0.0f;                             // used when there are no points
    std::vector<std::pair<float, float>> points;    // (seconds since the note began, value), in time order
    bool exponential = false;                       // interpolate in the log domain (positive values)

    Curve() = default;
    Curve(float v) : value(v) {}  // NOLINT: a constant reads naturally as a number
    bool constant() const { return points.size() < 2; }
    float At(float t) const;
};

struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 1.0f;   // level 0..1
    float release = 0.05f;

    // Level at `t` seconds into a note whose key is held for `gate` seconds.
    float Level(float t, float gate) const {
        if (t < 0.0f) return 0.0f;
        if (t < gate) return Held(t);
        const float x = t - gate;
        if (x >= release) return 0.0f;
        const float u = 1.0f - x / release;
        return Held(gate) * u * u;
    }
    // Level at `t` seconds while the key is still held.
    float Held(float t) const {
        if (t < attack) return attack > 0.0f ? t / attack : 1.0f;
        t -= attack;
        if (t < decay) {
            const float u = 1.0f - t / decay;
            return sustain + (1.0f - sustain) * u * u;
        }
        return sustain;
    }
    float Duration(float gate) const { return gate + release; }
};

enum class FilterType : std::uint8_t { None, LowPass, HighPass, BandPass };

struct Filter {
    FilterType type = FilterType::None;
    Curve cutoff{1000.0f};  // Hz
    float q = 0.7071f;
};

struct Vibrato {
    float rate = 0.0f;   // Hz
    float depth = 0.0f;  // cents
    float delay = 0.0f;  // seconds before it starts (it fades in over the same time again)
};

struct Layer {
    Wave wave = Wave::Sine;
    float pulseWidth = 0.5f;
    float volume = 1.0f;
    float transpose = 0.0f;       // semitones
    float fixedFrequency = 0.0f;  // Hz; when > 0 the note's pitch is ignored
    Curve pitch{0.0f};            // semitones added over time
    Vibrato vibrato;
    int unison = 1;
    float detune = 0.0f;          // cents between the outermost unison voices
    Envelope envelope;
    Filter filter;
};

struct Instrument {
    std::vector<Layer> layers;
};

struct Note {
    double start = 0.0;   // seconds
    double gate = 0.1;    // seconds the key is held
    float frequency = 440.0f;
    float velocity = 1.0f;
    float pan = 0.0f;
};

struct Echo {
    double delay = 0.0;     // seconds; 0 = no echo
    float feedback = 0.3f;  // each repeat is this much of the one before
    float mix = 0.3f;       // level of the first repeat
};

void RenderNote(const Instrument& instrument, const Note& note, std::vector<float>& out, int channels, int rate, bool wrap,
                std::uint32_t seed);
void ApplyEcho(std::vector<float>& buffer, int channels, int rate, const Echo& echo, bool wrap);

std::optional<int> NoteNumber(std::string_view name);
float NoteFrequency(float midiNote);

}  // namespace engine::synth
