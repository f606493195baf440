/*
 * Turns a JSON description of a sound into an audio clip. Read checks the text and builds a
 * SoundRecipe whose parts each hold an instrument, an echo and notes already converted from beats
 * to seconds; Synthesize later renders those parts, mixes them and scales the result to the wanted
 * peak. Any fault found while reading throws RecipeError with the path of the field, and
 * ParseSoundRecipe turns that into an error text. A clip can be rendered at once or deferred, in
 * which case the recipe is kept and rendered when the clip asks for its samples.
 */
#include "engine/audio/SoundRecipe.h"

#include "engine/log/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <stdexcept>

namespace engine {
namespace {

using nlohmann::json;
using synth::Curve;
using synth::Envelope;
using synth::FilterType;
using synth::Instrument;
using synth::Layer;
using synth::Note;
using synth::Wave;

// Beat lengths such as 0.1 are not exact in binary, so their sums are compared with this
// tolerance.
constexpr double kBeatEpsilon = 1e-6;

// A fault in a recipe; caught at the top and turned into the error text.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn lets callers use the checked value right after the test, and lets a function such
// as ReadWave end in a call to this. An empty path stands for the top level of the recipe.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw RecipeError(where.empty() ? what : where + ": " + what);
}

// Builds the path shown in errors, such as "tracks[0].echo.mix".
std::string Join(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}

// Refusing unknown names turns a misspelt optional field into an error; it would otherwise
// silently fall back to its default. It also makes sure the value is an object before the readers
// look up fields in it.
void CheckKeys(const json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
    if (!object.is_object()) Fail(where, "must be an object");
    for (const auto& [key, value] : object.items()) {
        if (key == "about") continue;  // free text for whoever reads the recipe
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) Fail(where, "unknown field '" + key + "'");
    }
}

// The fallback is returned without a range check, so it may lie outside min .. max; only a value
// written in the recipe is tested.
double Number(const json& object, std::string_view key, double fallback, double min, double max, const std::string& where) {
    auto it = object.find(std::string(key));
    if (it == object.end()) return fallback;
    if (!it->is_number()) Fail(Join(where, key), "must be a number");
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < min || v > max)
        Fail(Join(where, key), fmt::format("{} is outside {} .. {}", v, min, max));
    return v;
}

float Float(const json& object, std::string_view key, float fallback, double min, double max, const std::string& where) {
    return static_cast<float>(Number(object, key, fallback, min, max, where));
}

int Integer(const json& object, std::string_view key, int fallback, int min, int max, const std::string& where) {
    auto it = object.find(std::string(key));
    if (it == object.end()) return fallback;
    // A value written as 4.0 is a floating-point number to the JSON library and is refused here.
    if (!it->is_number_integer()) Fail(Join(where, key), "must be a whole number");
    // Read as 64 bits and compared before narrowing, so a large number is reported instead of
    // wrapping into the allowed range.
    const auto v = it->get<std::int64_t>();
    if (v < min || v > max) Fail(Join(where, key), fmt::format("{} is outside {} .. {}", v, min, max));
    return static_cast<int>(v);
}

bool Bool(const json& object, std::string_view key, bool fallback, const std::string& where) {
    auto it = object.find(std::string(key));
    if (it == object.end()) return fallback;
    if (!it->is_boolean()) Fail(Join(where, key), "must be true or false");
    return it->get<bool>();
}

// A missing field and an empty text both come back empty; callers that need to tell them apart ask
// contains first.
std::string String(const json& object, std::string_view key, const std::string& where) {
    auto it = object.find(std::string(key));
    if (it == object.end()) return {};
    if (!it->is_string()) Fail(Join(where, key), "must be a text");
    return it->get<std::string>();
}

// A number, or [[seconds, value], ...] with times rising from 0.
Curve ReadCurve(const json& object, std::string_view key, float fallback, double min, double max, bool exponential,
                const std::string& where) {
    // Without the field the curve is the constant fallback. The exponential flag is set before the
    // early returns, so it holds for constant curves too.
    Curve curve(fallback);
    curve.exponential = exponential;
    auto it = object.find(std::string(key));
    if (it == object.end()) return curve;
    const std::string at = Join(where, key);
    if (it->is_number()) {
        curve.value = Float(object, key, fallback, min, max, where);
        return curve;
    }
    if (!it->is_array() || it->empty()) Fail(at, "must be a number or a list of [seconds, value] points");
    // Below any allowed time, so a first point at 0 passes the rising test.
    float last = -1.0f;
    for (const json& point : *it) {
        if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number())
            Fail(at, "each point is [seconds, value]");
        const double t = point[0].get<double>();
        const double v = point[1].get<double>();
        if (!std::isfinite(t) || t < 0.0 || t < last) Fail(at, "point times must rise from 0");
        if (!std::isfinite(v) || v < min || v > max) Fail(at, fmt::format("value {} is outside {} .. {}", v, min, max));
        curve.points.emplace_back(static_cast<float>(t), static_cast<float>(v));
        last = static_cast<float>(t);
    }
    // With points present, the constant value mirrors the first of them.
    curve.value = curve.points.front().second;
    return curve;
}

Wave ReadWave(const std::string& text, const std::string& where) {
    if (text == "sine") return Wave::Sine;
    if (text == "square") return Wave::Square;
    if (text == "saw") return Wave::Saw;
    if (text == "triangle") return Wave::Triangle;
    if (text == "noise") return Wave::Noise;
    Fail(where, "unknown wave '" + text + "' (sine, square, saw, triangle, noise)");
}

// Reads one oscillator layer. Only 'wave' is required; each other field has a default, either
// given here or taken from the Layer type.
Layer ReadLayer(const json& j, const std::string& where) {
    CheckKeys(j, where, {"wave", "pulseWidth", "volume", "transpose", "freq", "pitch", "vibrato", "unison", "detune",
                         "envelope", "filter"});
    Layer layer;
    const std::string wave = String(j, "wave", where);
    if (wave.empty()) Fail(where, "needs a 'wave'");
    layer.wave = ReadWave(wave, Join(where, "wave"));
    layer.pulseWidth = Float(j, "pulseWidth", 0.5f, 0.05, 0.95, where);
    layer.volume = Float(j, "volume", 1.0f, 0.0, 4.0, where);
    layer.transpose = Float(j, "transpose", 0.0f, -48.0, 48.0, where);
    layer.fixedFrequency = Float(j, "freq", 0.0f, 0.0, 20000.0, where);
    layer.pitch = ReadCurve(j, "pitch", 0.0f, -60.0, 60.0, false, where);
    layer.unison = Integer(j, "unison", 1, 1, 8, where);
    layer.detune = Float(j, "detune", 0.0f, 0.0, 100.0, where);
    if (auto it = j.find("vibrato"); it != j.end()) {
        const std::string at = Join(where, "vibrato");
        CheckKeys(*it, at, {"rate", "depth", "delay"});
        // These defaults apply when 'vibrato' is present but leaves a field out. Without the
        // object the layer keeps the values its type starts with.
        layer.vibrato.rate = Float(*it, "rate", 5.0f, 0.0, 30.0, at);
        layer.vibrato.depth = Float(*it, "depth", 10.0f, 0.0, 200.0, at);
        layer.vibrato.delay = Float(*it, "delay", 0.0f, 0.0, 10.0, at);
    }
    if (auto it = j.find("envelope"); it != j.end()) {
        const std::string at = Join(where, "envelope");
        CheckKeys(*it, at, {"attack", "decay", "sustain", "release"});
        // The envelope's own starting values serve as the fallbacks, so a recipe may give just a
        // release and keep the rest.
        Envelope& e = layer.envelope;
        // A floor under attack and release: a note never starts or ends with a jump.
        e.attack = std::max(0.0005f, Float(*it, "attack", e.attack, 0.0, 10.0, at));
        e.decay = Float(*it, "decay", e.decay, 0.0, 20.0, at);
        e.sustain = Float(*it, "sustain", e.sustain, 0.0, 1.0, at);
        // A release of 0 in the recipe becomes 2 ms. The floor is applied after the range check,
        // so 0 is still accepted as input.
        e.release = std::max(0.002f, Float(*it, "release", e.release, 0.0, 20.0, at));
    }
    if (auto it = j.find("filter"); it != j.end()) {
        const std::string at = Join(where, "filter");
        CheckKeys(*it, at, {"type", "cutoff", "q"});
        const std::string type = String(*it, "type", at);
        if (type == "lowpass") layer.filter.type = FilterType::LowPass;
        else if (type == "highpass") layer.filter.type = FilterType::HighPass;
        else if (type == "bandpass") layer.filter.type = FilterType::BandPass;
        else Fail(Join(at, "type"), "must be lowpass, highpass or bandpass");
        // The one curve here read as exponential; the pitch curve is read with that flag off.
        layer.filter.cutoff = ReadCurve(*it, "cutoff", 1000.0f, 20.0, 22000.0, true, at);
        layer.filter.q = Float(*it, "q", 0.7071f, 0.1, 30.0, at);
    }
    return layer;
}

// Accepts two forms: an object with a 'layers' list, or a single layer written directly as the
// instrument. In the first form no other field but 'about' may stand beside the list.
Instrument ReadInstrument(const json& j, const std::string& where) {
    Instrument instrument;
    if (j.is_object() && j.contains("layers")) {
        CheckKeys(j, where, {"layers"});
        const json& layers = j["layers"];
        if (!layers.is_array() || layers.empty()) Fail(Join(where, "layers"), "must be a list of layers");
        for (std::size_t i = 0; i < layers.size(); ++i)
            instrument.layers.push_back(ReadLayer(layers[i], fmt::format("{}.layers[{}]", where, i)));
    } else {
        instrument.layers.push_back(ReadLayer(j, where));
    }
    return instrument;
}

using Instruments = std::map<std::string, Instrument, std::less<>>;

// The field holds either the name of a shared instrument or a whole instrument written in place. A
// named one is copied, so each part owns its instrument and the map can go once reading is done.
Instrument PickInstrument(const json& owner, const Instruments& named, const std::string& where) {
    auto it = owner.find("instrument");
    if (it == owner.end()) Fail(where, "needs an 'instrument'");
    if (it->is_string()) {
        auto found = named.find(it->get<std::string>());
        if (found == named.end()) Fail(Join(where, "instrument"), "no instrument named '" + it->get<std::string>() + "'");
        return found->second;
    }
    return ReadInstrument(*it, Join(where, "instrument"));
}

int NoteOrFail(std::string_view name, const std::string& where) {
    auto midi = synth::NoteNumber(name);
    if (!midi) Fail(where, "'" + std::string(name) + "' is not a note (like C4, F#3, Bb5)");
    return *midi;
}

double ParseNumber(std::string_view text, const std::string& where) {
    std::string s(text);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The conversion must use up the whole text: "1x" stops at the x and is refused, as are an
    // empty text and infinities.
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) Fail(where, "'" + s + "' is not a number");
    return v;
}

// A bar line is a token of its own even without spaces around it: "C|G" gives C, | and G. Runs of
// separators produce no empty tokens.
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c == '|') {
            if (!current.empty()) out.push_back(std::move(current));
            // A moved-from string has no guaranteed content, so it is cleared before it collects
            // the next token.
            current.clear();
            out.emplace_back("|");
        } else if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
            if (!current.empty()) out.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

// Checks bar lines: every '|' closes a bar of exactly beatsPerBar beats.
class BarCheck {
public:
    BarCheck(int beatsPerBar, std::string where) : beatsPerBar_(beatsPerBar), where_(std::move(where)) {}
    void Add(double beats) { inBar_ += beats; }
    // With 4 beats to the bar, "C4:2 E4:1 |" fails as bar 1 with 3 beats. A '|' at the very start
    // fails too, since that bar holds 0 beats. Beats after the last '|' are not compared, so the
    // text may end in an open bar or have no bar lines at all.
    void Line() {
        ++bar_;
        if (std::abs(inBar_ - beatsPerBar_) > kBeatEpsilon)
            Fail(where_, fmt::format("bar {} holds {} beats, not {}", bar_, inBar_, beatsPerBar_));
        inBar_ = 0.0;
    }

private:
    int beatsPerBar_;
    std::string where_;
    double inBar_ = 0.0;
    int bar_ = 0;
};

// A note of a sequence, in beats, before tempo and placement.
struct BeatNote {
    double start;
    double gate;
    float midi;
    float velocity;
};

// "C5:1 E5:0.5*0.8 C4+E4+G4:2 r:1 | ..." — note (or chord of notes, or r for a rest), beats, velocity.
double ReadNotes(const std::string& text, double step, double gate, int beatsPerBar, std::vector<BeatNote>& out,
                 const std::string& where) {
    // Returns the length of the whole text in beats, rests included, which the caller uses to
    // place repeats.
    BarCheck bars(beatsPerBar, where);
    double beat = 0.0;
    for (const std::string& token : Tokens(text)) {
        if (token == "|") {
            bars.Line();
            continue;
        }
        std::string body = token;
        float velocity = 1.0f;
        // The velocity is cut off before the length because it is written last. "E5:0.5*0.8" gives
        // velocity 0.8 and leaves "E5:0.5", which then gives 0.5 beats and the name "E5".
        if (auto star = body.find('*'); star != std::string::npos) {
            velocity = static_cast<float>(ParseNumber(std::string_view(body).substr(star + 1), where));
            if (velocity < 0.0f || velocity > 4.0f) Fail(where, "velocity in '" + token + "' is outside 0 .. 4");
            body.resize(star);
        }
        double beats = step;
        if (auto colon = body.find(':'); colon != std::string::npos) {
            beats = ParseNumber(std::string_view(body).substr(colon + 1), where);
            body.resize(colon);
        }
        if (!(beats > 0.0)) Fail(where, "'" + token + "' has no length");
        if (body != "r") {
            std::size_t from = 0;
            while (from <= body.size()) {
                // Without a further '+', find returns npos and min turns that into the end of the
                // text; from then moves past the end and the loop stops. "C4+E4" gives two notes
                // with the same start.
                const std::size_t plus = std::min(body.find('+', from), body.size());
                const int midi = NoteOrFail(std::string_view(body).substr(from, plus - from), where);
                out.push_back({beat, beats * gate, static_cast<float>(midi), velocity});
                from = plus + 1;
            }
        }
        // Moves on once per token, after all notes of a chord and for rests too.
        beat += beats;
        bars.Add(beats);
    }
    return beat;
}

// The root is a note number; the intervals are semitones above it.
struct Chord {
    int root;
    std::vector<int> intervals;
};

Chord ReadChordSymbol(std::string_view symbol, int octave, const std::string& where) {
    if (symbol.empty()) Fail(where, "empty chord");
    // The second character belongs to the root when it is a sharp or a flat. "F#m7" splits into F#
    // and m7, and "Bb" is B flat major, not B with a quality "b".
    std::size_t i = 1;
    if (symbol.size() > 1 && (symbol[1] == '#' || symbol[1] == 'b')) i = 2;
    const int root = NoteOrFail(std::string(symbol.substr(0, i)) + std::to_string(octave), where);
    static const std::map<std::string, std::vector<int>, std::less<>> kQualities = {
        {"", {0, 4, 7}},      {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},  {"m7", {0, 3, 7, 10}},
        {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}},   {"aug", {0, 4, 8}},    {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},  {"6", {0, 4, 7, 9}},     {"m6", {0, 3, 7, 9}},  {"add9", {0, 4, 7, 14}}};
    auto q = kQualities.find(symbol.substr(i));
    if (q == kQualities.end()) Fail(where, "'" + std::string(symbol) + "' is not a chord (like C, Am, G7, Fmaj7, Bdim)");
    return {root, q->second};
}

// Indexes beyond the chord continue in the next octave. For a triad 0 4 7, index 4 gives octave 1
// and tone 1, so root + 16.
int ChordTone(const Chord& chord, int index) {
    const int n = static_cast<int>(chord.intervals.size());
    // Plain division rounds towards zero, so negative indexes are rounded down by hand. Index -1
    // of a triad gives octave -1 and tone 2, so root + 7 - 12, the fifth below the root.
    const int octave = index >= 0 ? index / n : -((-index + n - 1) / n);
    const int k = index - octave * n;
    return chord.root + chord.intervals[static_cast<std::size_t>(k)] + 12 * octave;
}

// "C | G | Am:2 F:2" played as blocks or through an arpeggio pattern of chord-tone indexes.
double ReadChords(const json& track, double gate, int beatsPerBar, std::vector<BeatNote>& out, const std::string& where) {
    const std::string text = String(track, "chords", where);
    const int octave = Integer(track, "octave", 4, -1, 8, where);
    const std::string play = track.contains("play") ? String(track, "play", where) : std::string("block");
    const double step = Number(track, "step", 0.5, 1.0 / 64.0, 64.0, where);
    // Stays empty for block chords, which is how the loop below tells the two styles apart. An
    // entry without a value is a rest.
    std::vector<std::optional<int>> pattern;
    if (play != "block") {
        for (const std::string& token : Tokens(play)) {
            if (token == "." || token == "-") pattern.emplace_back();
            else pattern.emplace_back(static_cast<int>(ParseNumber(token, Join(where, "play"))));
        }
        if (pattern.empty()) Fail(Join(where, "play"), "must be 'block' or chord-tone indexes like '0 1 2 1'");
    }
    BarCheck bars(beatsPerBar, where);
    double beat = 0.0;
    for (const std::string& token : Tokens(text)) {
        if (token == "|") {
            bars.Line();
            continue;
        }
        std::string symbol = token;
        // A chord without ':' fills a whole bar.
        double beats = beatsPerBar;
        if (auto colon = symbol.find(':'); colon != std::string::npos) {
            beats = ParseNumber(std::string_view(symbol).substr(colon + 1), where);
            symbol.resize(colon);
        }
        if (!(beats > 0.0)) Fail(where, "'" + token + "' has no length");
        if (symbol != "r") {
            const Chord chord = ReadChordSymbol(symbol, octave, where);
            if (pattern.empty()) {
                for (int interval : chord.intervals)
                    out.push_back({beat, beats * gate, static_cast<float>(chord.root + interval), 1.0f});
            } else {
                // The count restarts with each chord, so the arpeggio begins at its first index
                // again whenever the chord changes.
                int k = 0;
                // The tolerance stops rounding errors in t from adding a tiny extra note at the
                // chord's end.
                for (double t = 0.0; t < beats - kBeatEpsilon; t += step, ++k) {
                    const auto& index = pattern[static_cast<std::size_t>(k) % pattern.size()];
                    if (!index) continue;
                    // The last step is cut at the chord's end: 2 beats with a step of 0.75 give
                    // notes of 0.75, 0.75 and 0.5 beats before the gate is applied.
                    const double length = std::min(step, beats - t);
                    out.push_back({beat + t, length * gate, static_cast<float>(ChordTone(chord, *index)), 1.0f});
                }
            }
        }
        beat += beats;
        bars.Add(beats);
    }
    return beat;
}

// "X.x.X.x. | ..." — one step per character: X full, x softer, o soft, '.' or '-' rest.
double ReadPattern(const json& track, double gate, int beatsPerBar, std::vector<BeatNote>& out, const std::string& where) {
    // With the default step of 0.25, a bar of 4 beats takes 16 characters. Blanks are for grouping
    // and take no time.
    const std::string text = String(track, "pattern", where);
    const double step = Number(track, "step", 0.25, 1.0 / 64.0, 64.0, where);
    const std::string noteName = track.contains("note") ? String(track, "note", where) : std::string("C4");
    const float midi = static_cast<float>(NoteOrFail(noteName, Join(where, "note")));
    BarCheck bars(beatsPerBar, where);
    double beat = 0.0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        if (c == '|') {
            bars.Line();
            continue;
        }
        float velocity;
        switch (c) {
        case 'X': velocity = 1.0f; break;
        case 'x': velocity = 0.65f; break;
        case 'o': velocity = 0.4f; break;
        case '.':
        case '-': velocity = 0.0f; break;
        default: Fail(Join(where, "pattern"), fmt::format("'{}' is not a step (X, x, o, '.', '|')", c));
        }
        // A rest adds no note, but the beat below still moves on.
        if (velocity > 0.0f) out.push_back({beat, step * gate, midi, velocity});
        beat += step;
        bars.Add(step);
    }
    return beat;
}

// Without an 'echo' field the result is a default Echo. Otherwise the delay is always stored in
// seconds, however it was written.
synth::Echo ReadEcho(const json& owner, double secondsPerBeat, const std::string& where) {
    synth::Echo echo;
    auto it = owner.find("echo");
    if (it == owner.end()) return echo;
    const std::string at = Join(where, "echo");
    CheckKeys(*it, at, {"beats", "seconds", "feedback", "mix"});
    // Equality catches both mistakes at once: neither field given, or both.
    if (it->contains("beats") == it->contains("seconds")) Fail(at, "needs 'beats' or 'seconds' (one of them)");
    // Half a beat at 120 bpm is 0.5 * 0.5 = 0.25 s.
    echo.delay = it->contains("beats") ? Number(*it, "beats", 0.0, 1.0 / 64.0, 16.0, at) * secondsPerBeat
                                       : Number(*it, "seconds", 0.0, 0.001, 10.0, at);
    echo.feedback = Float(*it, "feedback", 0.3f, 0.0, 0.9, at);
    echo.mix = Float(*it, "mix", 0.3f, 0.0, 1.0, at);
    return echo;
}

// Reads one track: the notes are gathered in beats first, then repeated, moved, transposed and
// converted to seconds. The recipe's bpm, beatsPerBar and length must already be set.
SoundRecipe::Part ReadTrack(const json& t, const SoundRecipe& recipe, const Instruments& named, const std::string& where) {
    CheckKeys(t, where, {"instrument", "volume", "pan", "at", "repeat", "transpose", "gate", "step", "echo", "notes",
                         "chords", "play", "octave", "pattern", "note"});
    // Each of the three contributes 0 or 1, so the sum tells none, one or several apart.
    const int kinds = static_cast<int>(t.contains("notes")) + static_cast<int>(t.contains("chords")) +
                      static_cast<int>(t.contains("pattern"));
    if (kinds != 1) Fail(where, "needs exactly one of 'notes', 'chords' or 'pattern'");

    SoundRecipe::Part part;
    part.label = where;
    part.instrument = PickInstrument(t, named, where);
    const double secondsPerBeat = 60.0 / recipe.bpm;
    part.echo = ReadEcho(t, secondsPerBeat, where);
    const float volume = Float(t, "volume", 1.0f, 0.0, 4.0, where);
    const float pan = Float(t, "pan", 0.0f, -1.0, 1.0, where);
    const double at = Number(t, "at", 0.0, 0.0, 100000.0, where);
    const int repeat = Integer(t, "repeat", 1, 1, 1000, where);
    const float transpose = Float(t, "transpose", 0.0f, -48.0, 48.0, where);
    // The share of a note's length for which it is held: at 0.9 a one-beat note is held for 0.9
    // beats, and above 1 it overlaps the next.
    const double gate = Number(t, "gate", 0.9, 0.01, 4.0, where);

    std::vector<BeatNote> notes;
    double passBeats = 0.0;
    if (t.contains("notes")) {
        const double step = Number(t, "step", 1.0, 1.0 / 64.0, 64.0, where);
        passBeats = ReadNotes(String(t, "notes", where), step, gate, recipe.beatsPerBar, notes, Join(where, "notes"));
    } else if (t.contains("chords")) {
        passBeats = ReadChords(t, gate, recipe.beatsPerBar, notes, where);
    } else {
        passBeats = ReadPattern(t, gate, recipe.beatsPerBar, notes, where);
    }
    // A track of nothing but rests is refused here.
    if (notes.empty()) Fail(where, "plays no note");

    for (int pass = 0; pass < repeat; ++pass) {
        for (const BeatNote& n : notes) {
            // With at 4, passes of 8 beats and a note at beat 1.5, the third pass starts it at 4 +
            // 16 + 1.5 = 21.5 beats, which is 10.75 s at 120 bpm.
            const double startBeat = at + pass * passBeats + n.start;
            const double start = startBeat * secondsPerBeat;
            // Only the start of a note is tested, and one starting exactly at the end is refused;
            // the small margin absorbs rounding in the conversion from beats.
            if (start >= recipe.length - 1e-9)
                Fail(where, fmt::format("a note at beat {} starts at {:.3f} s, after the end ({:.3f} s)", startBeat, start,
                                        recipe.length));
            part.notes.push_back({start, n.gate * secondsPerBeat, synth::NoteFrequency(n.midi + transpose),
                                  n.velocity * volume, pan});
        }
    }
    return part;
}

// Reads a single note as a part of its own. Times here are in seconds, unlike a track's 'at',
// which counts beats; the tempo matters only for an echo given in beats.
SoundRecipe::Part ReadSound(const json& s, const SoundRecipe& recipe, const Instruments& named, const std::string& where) {
    CheckKeys(s, where, {"instrument", "at", "duration", "note", "freq", "volume", "pan", "echo"});
    if (s.contains("note") && s.contains("freq")) Fail(where, "has both 'note' and 'freq'");
    SoundRecipe::Part part;
    part.label = where;
    part.instrument = PickInstrument(s, named, where);
    part.echo = ReadEcho(s, 60.0 / recipe.bpm, where);
    Note note;
    note.start = Number(s, "at", 0.0, 0.0, 100000.0, where);
    if (note.start >= recipe.length) Fail(Join(where, "at"), fmt::format("{} s is after the end ({} s)", note.start, recipe.length));
    // The duration has no useful default, so it is demanded here and the fallback in the next read
    // is never used.
    if (!s.contains("duration")) Fail(where, "needs a 'duration' (seconds the note is held)");
    note.gate = Number(s, "duration", 0.1, 0.0, 1000.0, where);
    if (s.contains("note")) note.frequency = synth::NoteFrequency(static_cast<float>(NoteOrFail(String(s, "note", where), Join(where, "note"))));
    else note.frequency = Float(s, "freq", 440.0f, 1.0, 20000.0, where);
    note.velocity = Float(s, "volume", 1.0f, 0.0, 4.0, where);
    note.pan = Float(s, "pan", 0.0f, -1.0, 1.0, where);
    part.notes.push_back(note);
    return part;
}

// The order of reading matters: tempo and bar size come before the length in bars, the length
// before the notes tested against it, and the named instruments before the parts that look them
// up.
SoundRecipe Read(std::string_view text) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        // Rethrown as a RecipeError so that malformed text gets a prefix telling it apart from a
        // fault in a recipe field.
        Fail("", std::string("not JSON: ") + e.what());
    }
    CheckKeys(j, "", {"length", "bars", "bpm", "beatsPerBar", "sampleRate", "channels", "loop", "peak", "fadeOut", "seed",
                      "instruments", "sounds", "tracks"});
    SoundRecipe r;
    r.sampleRate = Integer(j, "sampleRate", 44100, 8000, 96000, "");
    r.channels = Integer(j, "channels", 1, 1, 2, "");
    r.loop = Bool(j, "loop", false, "");
    r.peak = Float(j, "peak", 0.9f, 0.01, 1.0, "");
    r.fadeOut = Float(j, "fadeOut", 0.01f, 0.0, 10.0, "");
    r.seed = static_cast<std::uint32_t>(Integer(j, "seed", 1, 0, 1 << 30, ""));
    r.bpm = Number(j, "bpm", 120.0, 20.0, 400.0, "");
    r.beatsPerBar = Integer(j, "beatsPerBar", 4, 1, 16, "");
    if (j.contains("length") == j.contains("bars")) Fail("", "needs a 'length' in seconds or a number of 'bars' (one of them)");
    // In bars: 8 bars of 4 beats at 120 bpm last 8 * 4 * 60 / 120 = 16 s.
    if (j.contains("length")) r.length = Number(j, "length", 0.0, 0.001, 600.0, "");
    else r.length = Integer(j, "bars", 1, 1, 1000, "") * r.beatsPerBar * 60.0 / r.bpm;
    // 'length' is already limited to 600 by its range, but 1000 slow bars could run for hours and
    // need a buffer to match.
    if (r.length > 600.0) Fail("bars", "the sound would last more than 10 minutes");

    Instruments named;
    if (auto it = j.find("instruments"); it != j.end()) {
        if (!it->is_object()) Fail("instruments", "must be an object of named instruments");
        // ReadInstrument is not given the map, so a named instrument cannot refer to another one.
        for (const auto& [key, value] : it->items()) named.emplace(key, ReadInstrument(value, "instruments." + key));
    }
    // Sounds come before tracks in the parts list. A part's index feeds NoteSeed, so adding a
    // sound changes the seeds of every track.
    if (auto it = j.find("sounds"); it != j.end()) {
        if (!it->is_array()) Fail("sounds", "must be a list");
        for (std::size_t i = 0; i < it->size(); ++i)
            r.parts.push_back(ReadSound((*it)[i], r, named, fmt::format("sounds[{}]", i)));
    }
    if (auto it = j.find("tracks"); it != j.end()) {
        if (!it->is_array()) Fail("tracks", "must be a list");
        for (std::size_t i = 0; i < it->size(); ++i)
            r.parts.push_back(ReadTrack((*it)[i], r, named, fmt::format("tracks[{}]", i)));
    }
    if (r.parts.empty()) Fail("", "has neither 'sounds' nor 'tracks'");
    return r;
}

// Derives a seed for each note from the recipe's seed and the note's place, so rendering the same
// recipe again uses the same seeds. Unsigned arithmetic wraps by definition, and the result is
// never 0.
std::uint32_t NoteSeed(std::uint32_t seed, std::size_t part, std::size_t note) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(part) * 0x85EBCA6Bu + 0x165667B1u;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= static_cast<std::uint32_t>(note) * 0xC2B2AE35u;
    h ^= h >> 13;
    return h != 0 ? h : 1u;
}

// Shared by Synthesize and DeferSoundRecipe so that the announced and the rendered lengths agree.
// Rounding keeps a product just below a whole number from losing a frame.
std::size_t RecipeFrames(const SoundRecipe& recipe) {
    return static_cast<std::size_t>(std::llround(recipe.length * recipe.sampleRate));
}

}  // namespace

// Returns nothing on a fault and writes the reason to error, which may be null. JSON library
// exceptions are caught as well, so neither kind reaches the caller.
std::optional<SoundRecipe> ParseSoundRecipe(std::string_view json, std::string* error) {
    try {
        return Read(json);
    } catch (const RecipeError& e) {
        if (error) *error = e.what();
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

namespace {

// The recipe's samples, scaled to its peak; nothing when they are silence.
std::optional<std::vector<float>> Synthesize(const SoundRecipe& recipe) {
    const int channels = recipe.channels;
    const std::size_t frames = RecipeFrames(recipe);
    std::vector<float> mix(frames * static_cast<std::size_t>(channels), 0.0f);
    std::vector<float> part;
    for (std::size_t p = 0; p < recipe.parts.size(); ++p) {
        const SoundRecipe::Part& source = recipe.parts[p];
        // An echo with no delay or no mix would add nothing, so such a part is rendered straight
        // into the mix.
        const bool echo = source.echo.delay > 0.0 && source.echo.mix > 0.0f;
        std::vector<float>& target = echo ? part : mix;
        // The buffer is reused between parts and must be zeroed, or the previous part's sound
        // would be added again.
        if (echo) part.assign(mix.size(), 0.0f);
        for (std::size_t n = 0; n < source.notes.size(); ++n)
            synth::RenderNote(source.instrument, source.notes[n], target, channels, recipe.sampleRate, recipe.loop,
                              NoteSeed(recipe.seed, p, n));
        if (echo) {
            synth::ApplyEcho(part, channels, recipe.sampleRate, source.echo, recipe.loop);
            for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += part[i];
        }
    }

    // A loop gets no fade, since a dip to silence would be heard at every round.
    if (!recipe.loop && recipe.fadeOut > 0.0f) {
        // The fade cannot be longer than the sound. The default of 0.01 s at 44100 Hz covers 441
        // frames.
        const auto fade = std::min(frames, static_cast<std::size_t>(std::ceil(recipe.fadeOut * recipe.sampleRate)));
        for (std::size_t i = 0; i < fade; ++i) {
            const std::size_t frame = frames - fade + i;
            // Falls in a straight line: over 441 frames the first factor is 440/441 and the last
            // is exactly 0.
            const float g = static_cast<float>(fade - 1 - i) / static_cast<float>(fade);
            for (int c = 0; c < channels; ++c) mix[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] *= g;
        }
    }

    // Measured after the fade, so the finished samples reach the wanted peak: a mix peaking at 1.8
    // with a target of 0.9 is scaled by 0.5.
    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::abs(v));
    // Scaling near-silence would blow rounding noise up to full level, and an infinite peak gives
    // no usable scale.
    if (!(peak > 1e-6f) || !std::isfinite(peak)) return std::nullopt;
    const float scale = recipe.peak / peak;
    for (float& v : mix) v *= scale;
    return mix;
}

}  // namespace

// Renders on the calling thread. Returns null when the result is silence or AudioClip::Create
// refuses the samples, with the reason in error when that is not null.
std::unique_ptr<AudioClip> RenderSoundRecipe(const SoundRecipe& recipe, std::string name, std::string* error) {
    auto samples = Synthesize(recipe);
    if (!samples) {
        if (error) *error = "renders silence";
        return nullptr;
    }
    auto clip = AudioClip::Create(std::move(name), recipe.sampleRate, recipe.channels, std::move(*samples));
    if (clip == nullptr && error) *error = "is not a valid clip";
    return clip;
}

// Gives a clip with a known rate, channel count and length but no samples yet; the function it
// carries owns the recipe and renders it on demand.
std::unique_ptr<AudioClip> DeferSoundRecipe(SoundRecipe recipe, std::string name) {
    // These are read first because the recipe is moved into the function below.
    const int rate = recipe.sampleRate;
    const int channels = recipe.channels;
    const auto frames = static_cast<int>(RecipeFrames(recipe));
    return AudioClip::CreateDeferred(std::move(name), rate, channels, frames, [recipe = std::move(recipe), frames]() {
        auto samples = Synthesize(recipe);
        if (samples) return std::move(*samples);
        // The caller has long had its clip by now, so the fault can only be logged. Silence of the
        // announced length is returned so the sample count still matches.
        Log::Error("A sound recipe renders silence ({} frames)", frames);
        return std::vector<float>(static_cast<std::size_t>(frames) * static_cast<std::size_t>(recipe.channels), 0.0f);
    });
}

// Parses and renders in one call, for callers that want the samples straight away. A fault in
// either step gives null.
std::unique_ptr<AudioClip> LoadSoundRecipe(std::string_view json, std::string name, std::string* error) {
    auto recipe = ParseSoundRecipe(json, error);
    if (!recipe) return nullptr;
    return RenderSoundRecipe(*recipe, std::move(name), error);
}

// Teaches Resources to load audio clips from recipe files. Parsing happens during the load, so
// mistakes are logged with the path, while synthesis waits until the samples are needed.
void RegisterAudioClipKind() {
    Resources::RegisterBuiltInKind<AudioClip>([](const std::string& path) -> std::unique_ptr<AudioClip> {
        auto file = Resources::FindFile(path, {".json"});
        if (!file) return nullptr;  // Resources reports the missing path
        std::ifstream in(*file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened leaves the stream failed without reaching its end, so both
        // tests are false; reading to the end is not an error.
        if (!in.good() && !in.eof()) {
            Log::Error("Sound recipe '{}': cannot read {}", path, file->string());
            return nullptr;
        }
        std::string error;
        auto recipe = ParseSoundRecipe(text, &error);
        if (!recipe) {
            Log::Error("Sound recipe '{}' ({}): {}", path, file->string(), error);
            return nullptr;
        }
        // The clip is named after the last part of its path: "sounds/jump" becomes "jump".
        const std::size_t slash = path.rfind('/');
        return DeferSoundRecipe(std::move(*recipe), slash == std::string::npos ? path : path.substr(slash + 1));
    });
}

}  // namespace engine
