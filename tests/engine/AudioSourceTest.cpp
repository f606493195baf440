// Audio sources in a running headless engine: what reaches the recording output, and when.
#include "EngineFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/platform/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioEvent;
using engine::AudioSource;

// The sample count is cut to a whole number: 0.25 s gives 11025 samples. The constant value does
// not matter, since these tests look at events and voices and not at the sound.
AudioClipPtr Clip(const char* name, double seconds) {
    return AudioClip::Create(name, 44100, 1, std::vector<float>(static_cast<std::size_t>(seconds * 44100), 0.1f));
}

class AudioSourceTest : public enginetest::EngineTest {
protected:
    // The cast is unchecked and holds because the fixture builds its engine with headless options.
    // Another backend would make it undefined behaviour.
    engine::RecordingMixer& output() { return static_cast<engine::HeadlessBackend&>(engine.backend()).audio(); }
    AudioSource& MakeSource(const char* name) {
        AudioSource& s = scene().CreateGameObject(name).AddComponent<AudioSource>();
        // Playing on awake is on by default, so it is switched off here to let each test decide
        // when the first event is logged.
        s.playOnAwake = false;
        return s;
    }
    // Needs at least one logged event, since back() on an empty log is undefined.
    const AudioEvent& Last() { return output().log().back(); }
};

TEST_F(AudioSourceTest, AClipPlaysForItsLengthOfGameTime) {
    AudioSource& fx = MakeSource("FxAudio");
    fx.clip = Clip("Hit", 0.25);
    // One frame first, so the start is stamped 1/60 s and a clock stuck at zero would be noticed.
    Frames(1);
    fx.Play();
    EXPECT_EQ(Last().kind, AudioEvent::Kind::Play);
    EXPECT_EQ(Last().clip, "Hit");
    EXPECT_EQ(Last().source, "FxAudio");
    EXPECT_FALSE(Last().loop);
    EXPECT_NEAR(Last().time, 1.0 / 60.0, 1e-9);
    EXPECT_TRUE(fx.isPlaying());
    Frames(14);  // 0.233 s
    EXPECT_TRUE(fx.isPlaying());
    EXPECT_NEAR(fx.time(), 14.0 / 60.0, 1e-4);
    // Frame 15 falls exactly on the clip's 0.25 s end, so the test checks at 14 and 16 and does
    // not depend on rounding at the edge.
    Frames(2);
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(fx.time(), 0.0f);
}

TEST_F(AudioSourceTest, ALoopPlaysOnAndPlayStartsItAgainFromTheTop) {
    AudioSource& bgm = MakeSource("BgmAudio");
    bgm.clip = Clip("BGM_Battle", 0.5);
    bgm.loop = true;
    bgm.Play();
    Frames(100);  // 1.67 s
    EXPECT_TRUE(bgm.isPlaying());
    // 100 frames are 1.667 s, three rounds of 0.5 s and 0.167 s into the fourth.
    EXPECT_NEAR(bgm.time(), 100.0 / 60.0 - 1.5, 1e-4);
    bgm.Play();
    EXPECT_EQ(bgm.time(), 0.0f);
    EXPECT_EQ(output().Voices().size(), 1u);  // the restart replaced the voice
    // The flag is a plain field, so nothing happens at the assignment; the source hands it to its
    // voice during the frame. 31 frames are 0.517 s, just longer than one round.
    bgm.loop = false;
    Frames(31);
    EXPECT_FALSE(bgm.isPlaying());  // the loop flag reached the voice at the end of the frame
}

TEST_F(AudioSourceTest, VolumeAndMuteReachTheMusicWithinTheFrameAndItPlaysOnSilently) {
    AudioSource& bgm = MakeSource("BgmAudio");
    bgm.clip = Clip("BGM_Battle", 10.0);
    bgm.loop = true;
    bgm.Play();
    // Set after Play, so the voice already exists and the new volume has to reach it through the
    // next frame.
    bgm.volume = 0.0f;
    Frames(1);
    ASSERT_EQ(output().Voices().size(), 1u);
    EXPECT_EQ(output().Voices()[0].volume, 0.0f);
    EXPECT_EQ(Last().kind, AudioEvent::Kind::Volume);
    EXPECT_TRUE(bgm.isPlaying());
    Frames(59);
    bgm.volume = 0.8f;
    // Mute wins over the volume set beside it: the voice stays at 0 until mute is cleared, then
    // takes 0.8 without a new Play.
    bgm.mute = true;
    Frames(1);
    EXPECT_EQ(output().Voices()[0].volume, 0.0f);
    bgm.mute = false;
    Frames(1);
    EXPECT_FLOAT_EQ(output().Voices()[0].volume, 0.8f);
    // All 1 + 59 + 1 + 1 = 62 frames count, the silent ones too.
    EXPECT_NEAR(bgm.time(), 62.0 / 60.0, 1e-4);  // resumed where the silent music had got to
}

TEST_F(AudioSourceTest, OneShotsPlayOverEachOtherAndFollowTheSource) {
    AudioSource& fx = MakeSource("FxAudio");
    fx.volume = 0.5f;
    fx.PlayOneShot(Clip("Swing01", 0.3));
    // The scale multiplies the source's volume: 0.5 * 0.5 = 0.25.
    fx.PlayOneShot(Clip("Swing02", 0.2), 0.5f);
    EXPECT_EQ(Last().kind, AudioEvent::Kind::OneShot);
    EXPECT_FLOAT_EQ(Last().volume, 0.25f);
    EXPECT_EQ(output().Voices().size(), 2u);
    EXPECT_FALSE(fx.isPlaying());  // one-shots are not the source's clip
    fx.volume = 0.0f;              // effects switched off: what sounds goes silent too
    Frames(1);
    for (const auto& v : output().Voices()) EXPECT_EQ(v.volume, 0.0f);
    // A one-shot at volume 0 is still started and logged, so the play counts do not depend on the
    // volume settings.
    fx.PlayOneShot(Clip("Hit", 0.2));
    EXPECT_EQ(Last().volume, 0.0f);
    // Stop ends the source's one-shots as well, although isPlaying ignores them. The play counts
    // stay.
    fx.Stop();
    EXPECT_TRUE(output().Voices().empty());
    EXPECT_EQ(output().playCount("Swing01"), 1u);
}

TEST_F(AudioSourceTest, PauseHoldsTheClipWhereItIs) {
    AudioSource& bgm = MakeSource("BgmAudio");
    bgm.clip = Clip("BGM_Battle", 5.0);
    bgm.Play();
    Frames(30);
    bgm.Pause();
    EXPECT_FALSE(bgm.isPlaying());
    Frames(60);
    // The 60 paused frames add nothing, so the time is still that of the first 30 frames. After
    // UnPause, 30 more bring it to 1.0 s.
    EXPECT_NEAR(bgm.time(), 0.5, 1e-4);
    bgm.UnPause();
    Frames(30);
    EXPECT_TRUE(bgm.isPlaying());
    EXPECT_NEAR(bgm.time(), 1.0, 1e-4);
}

TEST_F(AudioSourceTest, PlayOnAwakeFollowsActivationAndAnInactiveSourceIsSilent) {
    AudioClipPtr music = Clip("BGM_Battle", 2.0);
    AudioSource* bgm = nullptr;
    // The clip is assigned inside the builder, and the source is already playing when LoadScene
    // returns, with no frame run. It keeps the default playOnAwake, unlike those from MakeSource.
    engine.LoadScene([&](engine::Scene& s) {
        bgm = &s.CreateGameObject("BgmAudio").AddComponent<AudioSource>();
        bgm->clip = music;
        bgm->loop = true;
    });
    ASSERT_NE(bgm, nullptr);
    EXPECT_TRUE(bgm->isPlaying());
    Frames(30);
    // Deactivation drops the voice instead of pausing it, which is why reactivation below starts
    // at 0 and not at the 0.5 s already played.
    bgm->gameObject().SetActive(false);
    EXPECT_FALSE(bgm->isPlaying());
    EXPECT_TRUE(output().Voices().empty());

    engine::LogCapture capture;
    // On an inactive object both calls leave the output untouched and log one warning each,
    // carrying the object's name.
    bgm->Play();
    bgm->PlayOneShot(music);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning, "BgmAudio"), 2);
    EXPECT_TRUE(output().Voices().empty());

    bgm->gameObject().SetActive(true);
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_EQ(bgm->time(), 0.0f);
    bgm->SetEnabled(false);
    EXPECT_FALSE(bgm->isPlaying());
}

TEST_F(AudioSourceTest, PlayWithoutAClipIsRefusedAndADestroyedSourceFallsSilent) {
    AudioSource& fx = MakeSource("FxAudio");
    engine::LogCapture capture;
    fx.Play();
    fx.PlayOneShot(nullptr);
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning, "without a clip"), 2);
    // The clip lasts 1 s and just one frame follows, so the silence comes from the destruction and
    // not from the clip's end.
    fx.PlayOneShot(Clip("Coin", 1.0));
    engine::Object::Destroy(fx.gameObject());
    Frames(1);
    EXPECT_TRUE(output().Voices().empty());
}

}  // namespace
