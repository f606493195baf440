// The synthesiser, the recipe format, and the shipped sounds: every recipe loads by its path, has
// its declared length, is audible, never clips, and the music loop joins without a seam.
#include "TestSupport.h"

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundRecipe.h"
#include "engine/audio/Synth.h"
#include "engine/log/Log.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/runtime/Engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::AudioClip;
using engine::LoadSoundRecipe;
using engine::ParseSoundRecipe;
using engine::Resources;
using ::testing::HasSubstr;

// Feeds recipe JSON through the parser and the synthesiser and checks what comes out: note starts,
// pitches and gates from ParseSoundRecipe, samples from LoadSoundRecipe. The shipped sounds go
// through Resources instead, whose static state the fixture resets around each test. Small helpers
// boil a clip down to a peak, a loudness or a count of zero crossings, so the assertions speak of
// what can be heard rather than of exact waveforms. Faults are checked by a part of their message,
// taken from the error string or from the captured log.
const std::filesystem::path kAssets = std::filesystem::path(MYRIAD_SOURCE_DIR) / "assets";

// Resources is reached through static calls, so what one test loads or configures could reach the
// next. It is reset before and after, and the clip kind and root are set after the first reset so
// that they hold for the test body.
class ShippedSounds : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::Reset();
        engine::RegisterAudioClipKind();
        Resources::SetRoot(kAssets);
    }
    void TearDown() override { Resources::Reset(); }
};

// Levels of one clip, taken over all its channels together. meanStep gives joinStep its scale: a
// jump at the loop point counts as a click only against the size of the clip's usual steps.
struct Measure {
    float peak = 0.0f;
    double rms = 0.0;
    double meanStep = 0.0;  // mean |difference| of neighbouring samples of a channel
    float joinStep = 0.0f;  // largest |last - first| over the channels
};

// The data is interleaved, so a channel's previous sample lies ch entries back. Stereo {0.1, 0.5,
// 0.3, 0.4} has steps 0.2 and 0.1, a meanStep of 0.3 / 2 = 0.15 and a joinStep of 0.2. The clip
// needs at least two frames; with one, the mean step would divide by zero.
Measure Measured(const AudioClip& clip) {
    Measure m;
    const auto& d = clip.data();
    const auto ch = static_cast<std::size_t>(clip.channels());
    double squares = 0.0, steps = 0.0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        m.peak = std::max(m.peak, std::abs(d[i]));
        squares += static_cast<double>(d[i]) * d[i];
        // The first frame has no predecessor. Comparing with d[i - 1] instead would measure the
        // gap between left and right, not the movement of the wave.
        if (i >= ch) steps += std::abs(d[i] - d[i - ch]);
    }
    m.rms = std::sqrt(squares / static_cast<double>(d.size()));
    m.meanStep = steps / static_cast<double>(d.size() - ch);
    for (std::size_t c = 0; c < ch; ++c) m.joinStep = std::max(m.joinStep, std::abs(d[d.size() - ch + c] - d[c]));
    return m;
}

TEST_F(ShippedSounds, EveryRecipeLoadsByPathWithItsDeclaredLengthAudibleAndUnclipped) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kAssets / "Sounds")) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        names.insert(name);
        SCOPED_TRACE(name);
        const nlohmann::json recipe = nlohmann::json::parse(enginetest::TempDir::Read(entry.path().string()));
        // Worked out here from the JSON, apart from the parser, so the two can disagree. Without a
        // 'length', 8 bars of 4 beats at 120 beats a minute make 8 * 4 * 60 / 120 = 16 s.
        const double declared = recipe.contains("length")
                                    ? recipe["length"].get<double>()
                                    : recipe["bars"].get<double>() * recipe.value("beatsPerBar", 4) * 60.0 / recipe.value("bpm", 120.0);

        const AudioClip* clip = Resources::Load<AudioClip>("Sounds/" + name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, name);
        // One sample period of slack, as a declared length need not be a whole number of samples.
        EXPECT_NEAR(clip->lengthAsDouble(), declared, 1.0 / clip->frequency());
        const Measure m = Measured(*clip);
        EXPECT_LE(m.peak, 1.0f);
        // The loudest sample has to land on the recipe's peak, or on 0.9 where it names none;
        // staying below full scale is not enough.
        EXPECT_NEAR(m.peak, recipe.value("peak", 0.9f), 1e-5f);
        EXPECT_GT(m.rms, 0.03) << "too quiet to hear";
        if (recipe.value("loop", false)) {
            // No click where the end meets the start: the step there is an ordinary step of the music.
            EXPECT_LT(m.joinStep, 4.0 * m.meanStep);
        } else {
            // A one-shot has to finish at exact zero in each channel, or cutting it off there
            // would click.
            for (int c = 0; c < clip->channels(); ++c) EXPECT_EQ(clip->Sample(clip->samples() - 1, c), 0.0f);
        }
    }
    // Compared as a whole set, so a missing file and an unlisted new one both fail. It also stops
    // an empty folder from passing the loop above without a single check.
    const std::set<std::string> expected = {"BGM_Battle", "Swing01", "Swing02",   "Swing03",    "Hit",       "Critical",
                                            "Kill",       "Coin",    "Button",    "LevelUp",    "Gacha",     "BossAppear",
                                            "BossClear",  "Fever",   "Fail"};
    EXPECT_EQ(names, expected);

    const AudioClip* music = Resources::Load<AudioClip>("Sounds/BGM_Battle");
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->length(), 16.0f);
    EXPECT_LE(music->length(), 30.0f);
    EXPECT_EQ(music->channels(), 2);
}

TEST_F(ShippedSounds, ABrokenRecipeIsALoggedErrorNamingPathAndFault) {
    // The root moves to a folder holding one bad recipe; TearDown drops it again.
    enginetest::TempDir dir;
    dir.Write("Sounds/Bad.json", R"({"length": 0.2, "sounds": [{"instrument": {"wave": "sine"}, "duration": 0.1, "note": "Q4"}]})");
    Resources::SetRoot(dir.path());
    // Must exist before the loads below, whose messages it collects.
    engine::LogCapture capture;
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Bad"), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Sound recipe 'Sounds/Bad'"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "'Q4' is not a note"));
    // A path with no file behind it gives null and an error with the path too, just like a recipe
    // that does not parse.
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Missing"), nullptr);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "'Sounds/Missing'"));
}

TEST_F(ShippedSounds, AHeadlessRunNeverSynthesisesWhatNobodyHears) {
    engine::Engine engine{engine::EngineOptions::Headless()};
    // The cast holds because the engine was built with the headless options.
    auto& out = static_cast<engine::HeadlessBackend&>(engine.backend()).audio();
    const std::shared_ptr<AudioClip> swing = Resources::Acquire<AudioClip>("Sounds/Swing01");
    ASSERT_NE(swing, nullptr);
    EXPECT_NEAR(swing->length(), 0.3f, 1e-4f);  // known from the recipe alone
    auto& fx = engine.scenes().activeScene().CreateGameObject("FxAudio").AddComponent<engine::AudioSource>();
    fx.PlayOneShot(swing);
    // Lets the one-shot run with nobody capturing: the play is counted under the clip's name, yet
    // the samples stay unrendered.
    engine.RunFrames(30);
    EXPECT_EQ(out.playCount("Swing01"), 1u);
    EXPECT_FALSE(swing->prepared());

    // Capturing makes the output need real samples, so the same clip, played again, now has to be
    // synthesised.
    out.StartCapture();
    fx.PlayOneShot(swing);
    engine.RunFrames(30);
    EXPECT_TRUE(swing->prepared());
    const std::vector<float> heard = out.TakeCapture();
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 0.1f);
}

TEST(SoundRecipe, FaultsAreNamed) {
    struct Case {
        const char* json;
        const char* fault;
    };
    // Two rows rest on the default 120 beats a minute, 0.5 s a beat, with one beat for a note that
    // gives no length. In a 1 s clip the third note of 'C4 D4 E4' starts at 2 * 0.5 = 1.000 s,
    // exactly the end, which already counts as after it. With a bar line behind them, the same
    // three beats fall short of the bar's four.
    const Case cases[] = {
        {"{", "not JSON"},
        {R"({"sounds": [{"instrument": {"wave": "sine"}, "duration": 0.1}]})", "needs a 'length'"},
        {R"({"length": 1, "peak": 2, "sounds": []})", "peak: 2 is outside"},
        {R"({"length": 1})", "has neither 'sounds' nor 'tracks'"},
        {R"({"length": 1, "sounds": [{"instrument": {"wave": "sine"}, "duration": 0.1, "atack": 1}]})",
         "sounds[0]: unknown field 'atack'"},
        {R"({"length": 1, "sounds": [{"instrument": {"wave": "organ"}, "duration": 0.1}]})", "unknown wave 'organ'"},
        {R"({"length": 1, "sounds": [{"instrument": "lead", "duration": 0.1}]})", "no instrument named 'lead'"},
        {R"({"length": 1, "sounds": [{"instrument": {"wave": "sine", "filter": {"type": "lowpass", "cutoff": [[0.2, 100], [0.1, 200]]}}, "duration": 0.1}]})",
         "point times must rise"},
        {R"({"length": 1, "sounds": [{"instrument": {"wave": "sine"}, "duration": 0.1, "at": 1.5}]})", "after the end"},
        {R"({"length": 2, "tracks": [{"instrument": {"wave": "sine"}, "notes": "C4 D4 E4 |"}]})", "bar 1 holds 3 beats, not 4"},
        {R"({"length": 1, "tracks": [{"instrument": {"wave": "sine"}, "notes": "C4 D4 E4"}]})",
         "starts at 1.000 s, after the end (1.000 s)"},
        {R"({"length": 1, "tracks": [{"instrument": {"wave": "sine"}, "notes": "C4 H4"}]})", "'H4' is not a note"},
        {R"({"length": 1, "tracks": [{"instrument": {"wave": "sine"}, "chords": "Cmaj9"}]})", "'Cmaj9' is not a chord"},
        {R"({"length": 1, "tracks": [{"instrument": {"wave": "noise"}, "pattern": "X.y."}]})", "'y' is not a step"},
        {R"({"length": 1, "tracks": [{"instrument": {"wave": "sine"}, "notes": "C4", "pattern": "X"}]})",
         "exactly one of 'notes', 'chords' or 'pattern'"},
        {R"({"length": 0.1, "sounds": [{"instrument": {"wave": "sine", "volume": 0}, "duration": 0.05}]})", "renders silence"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_EQ(LoadSoundRecipe(c.json, "x", &error), nullptr);
        EXPECT_THAT(error, HasSubstr(c.fault));
    }
}

TEST(SoundRecipe, TracksTurnIntoNotesAtTheTempo) {
    std::string error;
    // At 120 beats a minute a beat lasts 0.5 s; note lengths, 'step' and 'at' are in beats, while
    // the parsed starts and gates are in seconds. Each track becomes one part, in the order
    // written.
    const auto recipe = ParseSoundRecipe(R"({
        "length": 4, "bpm": 120,
        "instruments": {"tone": {"wave": "sine"}},
        "tracks": [
          {"instrument": "tone", "notes": "C4:0.5 r:0.5 A4+C5:1*0.5", "gate": 1},
          {"instrument": "tone", "chords": "C:2", "play": "0 1 2 3", "step": 0.5},
          {"instrument": "tone", "chords": "Am:1", "octave": 3},
          {"instrument": "tone", "pattern": "X.x.", "note": "A2", "repeat": 2, "at": 4}
        ]})",
                                          &error);
    ASSERT_TRUE(recipe) << error;
    ASSERT_EQ(recipe->parts.size(), 4u);
    auto starts = [](const engine::SoundRecipe::Part& p) {
        std::vector<double> out;
        for (const auto& n : p.notes) out.push_back(n.start);
        return out;
    };
    auto notes = [](const engine::SoundRecipe::Part& p) {
        std::vector<int> out;
        // Turns a frequency back into a note number: 440 Hz is 69 and each doubling adds 12, so
        // 880 Hz gives 81. Rounding takes up the float error.
        for (const auto& n : p.notes) out.push_back(static_cast<int>(std::lround(69 + 12 * std::log2(n.frequency / 440.0f))));
        return out;
    };
    using ::testing::ElementsAre;
    // Half a beat of C4 and half a beat of rest take 0.25 s each, so the pair A4+C5 starts at 0.5
    // s, as two notes with one start.
    EXPECT_THAT(starts(recipe->parts[0]), ElementsAre(0.0, 0.5, 0.5));
    EXPECT_THAT(notes(recipe->parts[0]), ElementsAre(60, 69, 72));
    // One beat at a gate of 1 is held for its full 0.5 s; the '*0.5' behind it sets the velocity.
    EXPECT_DOUBLE_EQ(recipe->parts[0].notes[1].gate, 0.5);
    EXPECT_FLOAT_EQ(recipe->parts[0].notes[1].velocity, 0.5f);
    EXPECT_THAT(notes(recipe->parts[1]), ElementsAre(60, 64, 67, 72));  // the arpeggio climbs past the triad
    EXPECT_THAT(starts(recipe->parts[1]), ElementsAre(0.0, 0.25, 0.5, 0.75));
    // The chord is stacked upwards from A3, so its C and E land in octave 4 rather than below the
    // root.
    EXPECT_THAT(notes(recipe->parts[2]), ElementsAre(57, 60, 64));
    // 'at' 4 is 2 s. The hits are the first and third of four steps, 0.25 s apart, so a step is a
    // quarter beat and the second pass begins at 2.5 s.
    EXPECT_THAT(starts(recipe->parts[3]), ElementsAre(2.0, 2.25, 2.5, 2.75));
    EXPECT_THAT(notes(recipe->parts[3]), ElementsAre(45, 45, 45, 45));
    // The small 'x' is the softer hit.
    EXPECT_FLOAT_EQ(recipe->parts[3].notes[1].velocity, 0.65f);
}

// Counts sign changes of the first channel between two times in seconds. Zero counts as positive,
// so -0.1, 0, 0.1 is one crossing, not two. The window must lie inside the clip.
int ZeroCrossings(const AudioClip& clip, double from, double to) {
    int n = 0;
    const int a = static_cast<int>(from * clip.frequency());
    const int b = static_cast<int>(to * clip.frequency());
    for (int i = a + 1; i < b; ++i) n += (clip.Sample(i - 1, 0) < 0.0f) != (clip.Sample(i, 0) < 0.0f);
    return n;
}

TEST(Synth, EveryWaveSoundsAtItsNotesPitch) {
    for (const char* wave : {"sine", "square", "saw", "triangle"}) {
        SCOPED_TRACE(wave);
        std::string error;
        const auto clip = LoadSoundRecipe(fmt::format(R"({{"length": 1.2, "sounds": [{{"instrument": {{"wave": "{}"}},
                                                          "note": "A4", "duration": 1.1}}]}})",
                                                      wave),
                                          "tone", &error);
        ASSERT_NE(clip, nullptr) << error;
        // The window begins 0.1 s in and ends with the held note, so the release is left out. The
        // slack of 2 covers a crossing at either edge.
        EXPECT_NEAR(ZeroCrossings(*clip, 0.1, 1.1), 880, 2);  // 440 cycles a second, two crossings each
    }
}

TEST(Synth, EnvelopeRisesDecaysHoldsAndReleases) {
    // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.4 s. Level takes the time since the
    // start and the time at which the note is let go. The attack is a straight line; the falls
    // follow the square of what remains, so half-way through the release the level is 0.5 * 0.5 *
    // 0.5 = 0.125.
    const engine::synth::Envelope e{0.1f, 0.2f, 0.5f, 0.4f};
    EXPECT_NEAR(e.Level(0.05f, 1.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(e.Level(0.1f, 1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(e.Level(0.2f, 1.0f), 0.625f, 1e-5f);  // eased half-way down to the sustain level
    EXPECT_NEAR(e.Level(0.6f, 1.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(e.Level(1.2f, 1.0f), 0.125f, 1e-5f);
    EXPECT_NEAR(e.Level(1.4f, 1.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(e.Level(0.25f, 0.05f), 0.125f, 1e-5f);  // let go during the attack: released from 0.5
}

TEST(Synth, NoteNames) {
    using engine::synth::NoteNumber;
    EXPECT_EQ(NoteNumber("C4"), 60);
    EXPECT_EQ(NoteNumber("A4"), 69);
    EXPECT_EQ(NoteNumber("C#4"), 61);
    EXPECT_EQ(NoteNumber("Bb3"), 58);
    EXPECT_EQ(NoteNumber("C-1"), 0);
    EXPECT_EQ(NoteNumber("G9"), 127);
    // The numbers run from 0 to 127, so G#9, which would be 128, is refused along with lower case,
    // a missing octave and trailing text.
    for (const char* bad : {"", "H4", "C", "c4", "C10", "G#9", "C4x"}) EXPECT_EQ(NoteNumber(bad), std::nullopt) << bad;
    EXPECT_FLOAT_EQ(engine::synth::NoteFrequency(81), 880.0f);
}

// Looks at the first channel, from the first time up to but not including the second; an empty
// window gives 0.
float PeakIn(const AudioClip& clip, double from, double to) {
    float peak = 0.0f;
    for (int i = static_cast<int>(from * clip.frequency()); i < static_cast<int>(to * clip.frequency()); ++i)
        peak = std::max(peak, std::abs(clip.Sample(i, 0)));
    return peak;
}

// A flat tone of 0.05 s with a 0.3 s release, so it sounds for 0.35 s from 'at'. The echo text is
// pasted in after the duration and must bring its own leading comma. A failed load is reported
// here but still returns null, so callers assert on the result.
std::unique_ptr<AudioClip> NoteAt(double at, bool loop, const char* echo = "") {
    std::string error;
    auto clip = LoadSoundRecipe(fmt::format(R"({{"length": 1, "loop": {}, "sounds": [{{"instrument": {{"wave": "sine",
                                              "envelope": {{"attack": 0.005, "decay": 0, "sustain": 1, "release": 0.3}}}},
                                              "note": "A4", "at": {}, "duration": 0.05{}}}]}})",
                                            loop, at, echo),
                                "note", &error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

TEST(Synth, ALoopWrapsItsTailsRoundToItsStart) {
    const auto plain = NoteAt(0.8, false);
    const auto looped = NoteAt(0.8, true);
    ASSERT_TRUE(plain && looped);
    EXPECT_EQ(PeakIn(*plain, 0.0, 0.3), 0.0f);
    EXPECT_GT(PeakIn(*looped, 0.0, 0.1), 0.05f);  // the release of the last note sounds over the top
    EXPECT_EQ(PeakIn(*looped, 0.2, 0.75), 0.0f);
}

TEST(Synth, AnEchoRepeatsThePartLater) {
    const auto clip = NoteAt(0.0, false, R"(, "echo": {"seconds": 0.5, "feedback": 0.5, "mix": 0.5})");
    ASSERT_TRUE(clip);
    const float first = PeakIn(*clip, 0.0, 0.4);
    // The note ends at 0.35 s and its echo runs from 0.5 to 0.85 s at the mix of 0.5. It is
    // compared with the first peak because the clip as a whole is scaled to the recipe's peak
    // level.
    EXPECT_NEAR(PeakIn(*clip, 0.5, 0.9), 0.5f * first, 0.01f);
    EXPECT_EQ(PeakIn(*clip, 0.36, 0.5), 0.0f);
}

// Two renders under different names must match sample for sample, so neither the name nor anything
// left over from the first render may influence the sound.
TEST(Synth, RenderingIsTheSameEveryTime) {
    const std::string text = enginetest::TempDir::Read((kAssets / "Sounds/Hit.json").string());
    std::string error;
    const auto a = LoadSoundRecipe(text, "a", &error);
    const auto b = LoadSoundRecipe(text, "b", &error);
    ASSERT_NE(a, nullptr) << error;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->data(), b->data());
}

}  // namespace
