// The software mixer (sample values of a mix, loops, one-shots, volumes, resampling, limits) and
// the headless recording output.
#include "engine/audio/RecordingMixer.h"
#include "engine/audio/SoftwareMixer.h"
#include "engine/log/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioEvent;
using engine::RecordingMixer;
using engine::SoftwareMixer;
using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

// Samples are interleaved by channel, so four values with channels set to 2 make two frames. The
// default rate equals the rate of the mixers in these tests, so a clip is resampled just where a
// test passes another rate.
AudioClipPtr Clip(std::vector<float> samples, int rate = 44100, int channels = 1, const char* name = "clip") {
    return AudioClip::Create(name, rate, channels, std::move(samples));
}

std::vector<float> Mix(SoftwareMixer& mixer, int frames) {
    // The -9 filler is a value no mix here can give. A frame that Mix left untouched, or added to
    // instead of overwriting, would show up in the comparison, also where silence is expected.
    std::vector<float> out(static_cast<std::size_t>(frames * mixer.channels()), -9.0f);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(SoftwareMixer, MixesAMonoClipIntoBothChannelsAtItsVolumeAndEndsIt) {
    SoftwareMixer mixer(44100, 2);
    // The braces hold the clip, a numeric source id, the source's name and its volume. The id is
    // what the SetSource calls use to find voices; the returned voice id is 0 when the start is
    // refused.
    const auto voice = mixer.Start({Clip({0.1f, 0.2f, 0.3f, 0.4f}), 7, "src", 0.5f});
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    // Six frames are asked of a four-frame clip: 0.1 * 0.5 = 0.05 goes to both channels, and so
    // on, then two frames of silence. The voice ends inside this Mix call, so the checks below
    // need no further step.
    EXPECT_THAT(Mix(mixer, 6), Pointwise(FloatNear(1e-7f), std::vector<float>{0.05f, 0.05f, 0.1f, 0.1f, 0.15f, 0.15f, 0.2f,
                                                                              0.2f, 0, 0, 0, 0}));
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(mixer.activeVoiceCount(), 0);
}

TEST(SoftwareMixer, ALoopWrapsToItsStart) {
    SoftwareMixer mixer(44100, 1);
    const auto voice = mixer.Start({Clip({0.1f, 0.2f, 0.3f}), 1, "bgm", 1.0f, 1.0f, true});
    EXPECT_THAT(Mix(mixer, 8), ElementsAre(0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f, 0.2f));
    EXPECT_TRUE(mixer.IsPlaying(voice));
    // Eight frames are two rounds of three plus two, so the position is counted within the clip
    // and not since the start.
    EXPECT_DOUBLE_EQ(mixer.Position(voice), 2.0 / 44100.0);
    mixer.SetLoop(voice, false);  // plays out to the end, then stops
    // From position 2 one frame is left, 0.3, before the voice ends.
    EXPECT_THAT(Mix(mixer, 3), ElementsAre(0.3f, 0.0f, 0.0f));
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(SoftwareMixer, OneShotsSumOverTheClipAndVolumeChangesGlideWithoutAJump) {
    SoftwareMixer mixer(44100, 1);
    std::vector<float> ones(400, 0.5f);
    mixer.Start({Clip(ones), 3, "fx", 1.0f, 1.0f, true});
    // The two volumes multiply: 0.2 * 1.0 * 0.5 = 0.1 on top of the loop's 0.5 gives 0.6 for two
    // frames, then the loop alone. The last flag marks a one-shot, which sounds beside the other
    // voice of source 3 instead of replacing it.
    mixer.Start({Clip({0.2f, 0.2f}), 3, "fx", 1.0f, 0.5f, false, true});
    EXPECT_THAT(Mix(mixer, 3), ElementsAre(0.6f, 0.6f, 0.5f));

    mixer.SetSourceVolume(3, 0.0f);
    // The loop's samples are constant, so any fall in the output comes from the gain alone. The
    // four extra frames show that the glide stays at zero once it has arrived.
    const std::vector<float> out = Mix(mixer, SoftwareMixer::kRampFrames + 4);
    EXPECT_FLOAT_EQ(out[0], 0.5f);                                   // the glide starts from where it was
    EXPECT_NEAR(out[1], 0.5f * (1.0f - 1.0f / SoftwareMixer::kRampFrames), 1e-6f);
    for (std::size_t i = 1; i < out.size(); ++i) EXPECT_LE(out[i], out[i - 1]);
    EXPECT_FLOAT_EQ(out.back(), 0.0f);
    EXPECT_EQ(mixer.activeVoiceCount(), 1);  // at volume 0 the loop goes on, silently
}

TEST(SoftwareMixer, StereoClipsKeepTheirSidesAndFoldToMono) {
    // Two stereo frames: left 0.2 and right -0.4, then left 0.6 and right 0.
    const auto clip = Clip({0.2f, -0.4f, 0.6f, 0.0f}, 44100, 2);
    SoftwareMixer stereo(44100, 2);
    stereo.Start({clip, 1, "s"});
    EXPECT_THAT(Mix(stereo, 2), ElementsAre(0.2f, -0.4f, 0.6f, 0.0f));
    SoftwareMixer mono(44100, 1);
    mono.Start({clip, 1, "s"});
    // Folding averages the sides: (0.2 - 0.4) / 2 = -0.1 and (0.6 + 0) / 2 = 0.3. A plain sum
    // would give twice that.
    EXPECT_THAT(Mix(mono, 2), Pointwise(FloatNear(1e-7f), std::vector<float>{-0.1f, 0.3f}));
}

TEST(SoftwareMixer, ResamplesAClipOfAnotherRateLinearly) {
    SoftwareMixer mixer(44100, 1);
    // At half the mixer's rate each output frame moves 0.5 clip frames on. Output frame 5 stands
    // at 2.5, between the last sample 1.0 and silence, hence 0.5; frame 6 reaches 3.0 and the clip
    // is over.
    mixer.Start({Clip({0.0f, 0.5f, 1.0f}, 22050), 1, "s"});
    // Half-way samples between the clip's; past the last sample a non-looping clip fades to zero.
    EXPECT_THAT(Mix(mixer, 8), Pointwise(FloatNear(1e-6f), std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.0f, 0.0f}));
}

TEST(SoftwareMixer, SixteenBitOutputHonoursTheMasterVolumeAndTheLimit) {
    SoftwareMixer mixer(44100, 1);
    // The voices sum to 1.5, 1.0 and -1.5, so the first and last frames exceed full scale before
    // the master volume.
    mixer.Start({Clip({0.9f, 0.9f, -0.9f}), 1, "a"});
    mixer.Start({Clip({0.6f, 0.1f, -0.6f}), 2, "b"});
    std::vector<std::int16_t> out(3);
    mixer.Mix(out.data(), 1);  // 1.5 is limited to full scale
    EXPECT_EQ(out[0], 32767);
    mixer.SetMasterVolume(0.5f);
    // The last frame tells the order of the steps: -1.5 * 0.5 = -0.75. Limiting before the master
    // volume would give -0.5 instead. The new master volume also holds from the first frame,
    // without a glide.
    mixer.Mix(out.data() + 1, 2);
    EXPECT_EQ(out[1], static_cast<std::int16_t>(std::lrint(0.5f * 32767.0f)));
    EXPECT_EQ(out[2], static_cast<std::int16_t>(std::lrint(-0.75f * 32767.0f)));
}

TEST(SoftwareMixer, AFullMixerGivesTheOldestOneShotsSlotAndNeverAMainClips) {
    SoftwareMixer mixer(44100, 1);
    const auto clip = Clip(std::vector<float>(100, 0.01f));
    std::vector<engine::VoiceId> shots;
    // All these loops share source id 1 and still take a slot each, so the mixer itself does not
    // replace a source's earlier clip. One slot is left for the first one-shot.
    for (int i = 0; i < SoftwareMixer::kMaxVoices - 1; ++i) mixer.Start({clip, 1, "bgm", 1.0f, 1.0f, true});
    shots.push_back(mixer.Start({clip, 2, "fx", 1.0f, 1.0f, false, true}));
    const auto next = mixer.Start({clip, 2, "fx", 1.0f, 1.0f, false, true});
    EXPECT_NE(next, 0u);
    EXPECT_FALSE(mixer.IsPlaying(shots[0]));
    EXPECT_TRUE(mixer.IsPlaying(next));

    SoftwareMixer mains(44100, 1);
    for (int i = 0; i < SoftwareMixer::kMaxVoices; ++i) mains.Start({clip, static_cast<std::uint64_t>(i), "m", 1.0f, 1.0f, true});
    // With no one-shot to give way, the start is refused with id 0 and the playing voices stay as
    // they are.
    EXPECT_EQ(mains.Start({clip, 99, "late", 1.0f, 1.0f, true}), 0u);
    EXPECT_EQ(mains.activeVoiceCount(), SoftwareMixer::kMaxVoices);
}

TEST(SoftwareMixer, AdvanceMovesVoicesOnAsMixWouldAndPausesHoldThem) {
    SoftwareMixer mixer(44100, 2);
    const auto loop = mixer.Start({Clip(std::vector<float>(1000, 0.1f)), 1, "bgm", 1.0f, 1.0f, true});
    const auto once = mixer.Start({Clip(std::vector<float>(300, 0.1f)), 2, "fx"});
    // Advance moves positions without producing samples. 250 frames leave the 300-frame clip 50
    // short of its end.
    mixer.Advance(250);
    EXPECT_DOUBLE_EQ(mixer.Position(loop), 250.0 / 44100);
    EXPECT_TRUE(mixer.IsPlaying(once));
    // Pausing goes by source id, so it holds the loop and leaves source 2 running. A paused voice
    // keeps its slot and position but does not count as playing.
    mixer.SetSourcePaused(1, true);
    EXPECT_FALSE(mixer.IsPlaying(loop));
    mixer.Advance(900);
    EXPECT_FALSE(mixer.IsPlaying(once));  // ran out
    EXPECT_DOUBLE_EQ(mixer.Position(loop), 250.0 / 44100);
    mixer.SetSourcePaused(1, false);
    mixer.Advance(800);
    EXPECT_DOUBLE_EQ(mixer.Position(loop), 50.0 / 44100);  // 1050 wraps round a 1000-frame loop
    mixer.StopSource(1);
    EXPECT_FALSE(mixer.IsPlaying(loop));
    // A voice that has ended reports position 0, so a caller cannot tell it from one at its start
    // without IsPlaying.
    EXPECT_EQ(mixer.Position(loop), 0.0);
}

TEST(RecordingMixer, LogsWhatPlayedAndMovesItOnWithTheClock) {
    RecordingMixer out(44100, 2);
    const auto swing = Clip(std::vector<float>(13230, 0.2f), 44100, 1, "Swing01");  // 0.3 s
    // The output's clock starts at 0 and moves with OnFrame, so this puts the coming start at 0.5
    // s.
    out.OnFrame(0.5);
    const auto voice = out.Start({swing, 42, "FxAudio", 0.8f, 0.5f, false, true});
    // The change is logged as an event of its own, with the name the source gave at Start,
    // although the call passes just the id. The entry for the start keeps its volume, 0.8 * 0.5 =
    // 0.4.
    out.SetSourceVolume(42, 0.0f);
    ASSERT_EQ(out.log().size(), 2u);
    const AudioEvent& played = out.log()[0];
    EXPECT_EQ(played.kind, AudioEvent::Kind::OneShot);
    EXPECT_EQ(played.clip, "Swing01");
    EXPECT_EQ(played.source, "FxAudio");
    EXPECT_FALSE(played.loop);
    EXPECT_FLOAT_EQ(played.volume, 0.4f);
    EXPECT_DOUBLE_EQ(played.time, 0.5);
    EXPECT_EQ(out.log()[1].kind, AudioEvent::Kind::Volume);
    EXPECT_EQ(out.log()[1].source, "FxAudio");

    // Each frame is 44100 / 60 = 735 samples. Seventeen make 12495 of the clip's 13230; the
    // eighteenth reaches the end exactly.
    for (int i = 0; i < 17; ++i) out.OnFrame(1.0 / 60.0);  // 0.283 s
    EXPECT_TRUE(out.IsPlaying(voice));
    out.OnFrame(1.0 / 60.0);  // 0.3 s
    EXPECT_FALSE(out.IsPlaying(voice));
    EXPECT_EQ(out.playCount("Swing01"), 1u);
    EXPECT_EQ(out.playCount("Hit"), 0u);
}

TEST(RecordingMixer, KeepsTheNewestEventsAndCountsEveryPlay) {
    // The third argument caps the log at three events.
    RecordingMixer out(44100, 1, 3);
    const auto hit = Clip({0.1f}, 44100, 1, "Hit");
    for (int i = 0; i < 5; ++i) {
        out.OnFrame(0.1);
        out.Start({hit, 1, "fx", 1.0f, 1.0f, false, true});
    }
    ASSERT_EQ(out.log().size(), 3u);
    // Starts fall at 0.1 to 0.5 s, and the cap leaves those at 0.3, 0.4 and 0.5. The play counts
    // are kept apart from the log, so dropped events still count.
    EXPECT_NEAR(out.log().front().time, 0.3, 1e-9);
    EXPECT_EQ(out.playCount("Hit"), 5u);
    EXPECT_EQ(out.totalPlays(), 5u);
}

TEST(RecordingMixer, ACaptureHoldsTheSoundTheRunWouldHaveMade) {
    RecordingMixer out(44100, 1);
    out.StartCapture();
    out.Start({Clip({0.25f, 0.5f, 0.75f}), 1, "fx"});
    // Five frames of time give five captured samples: three from the clip and two of silence.
    out.OnFrame(5.0 / 44100);
    EXPECT_THAT(out.TakeCapture(), Pointwise(FloatNear(1e-7f), std::vector<float>{0.25f, 0.5f, 0.75f, 0.0f, 0.0f}));
    EXPECT_FALSE(out.capturing());
    // Taking the capture also ended it, so this second adds nothing to a buffer.
    out.OnFrame(1.0);
    EXPECT_TRUE(out.TakeCapture().empty());
}

TEST(AudioClip, RefusesMalformedSampleData) {
    // The capture must exist before the calls whose errors it counts. The cases are a rate of 0,
    // three channels, and three samples that do not divide into stereo frames.
    engine::LogCapture capture;
    EXPECT_EQ(AudioClip::Create("x", 0, 1, {0.0f}), nullptr);
    EXPECT_EQ(AudioClip::Create("x", 44100, 3, {0.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_EQ(AudioClip::Create("x", 44100, 2, {0.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "AudioClip 'x'"), 3);
    const auto ok = AudioClip::Create("ok", 22050, 2, std::vector<float>(22050 * 2, 0.0f));
    ASSERT_NE(ok, nullptr);
    // The count is per channel: 44100 values in two channels are 22050 frames, one second at this
    // rate.
    EXPECT_EQ(ok->samples(), 22050);
    EXPECT_FLOAT_EQ(ok->length(), 1.0f);
}

}  // namespace
