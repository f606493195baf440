// The sound switches and the two sources, on a headless engine whose recording mixer tells what
// played.
#include "scene/AssetsDir.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"
#include "scene/Sound.h"
#include "ui/SoundManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

// One in-memory store outlives the engines that Play builds in turn, so a test can call Play again
// to act out a later run of the game. The preferences point at that store and the resources at the
// built-in assets before the first engine exists.
class SoundTest : public ::testing::Test {
protected:
    SoundTest() {
        engine::Prefs::Use(store.get());
        engine::Resources::SetRoot(BuiltInAssetsDir());
    }
    ~SoundTest() override {
        // The engine goes first, while the preferences still lead to the store. They are detached
        // next, because the store itself dies with the members after this body.
        game.reset();
        engine::Prefs::Use(nullptr);
        engine::Resources::Reset();
    }

    // Starts the game (again) on the store; `setUp` may change the manager as the scene would.
    SoundManager& Play(const std::function<void(SoundManager&)>& setUp = {}) {
        // The old engine is gone before the new one is made, so the two never overlap. A manager
        // reference from an earlier Play must not be used after this.
        game.reset();
        game = std::make_unique<engine::Engine>(engine::EngineOptions::Headless());
        game->LoadScene([setUp](engine::Scene& scene) {
            SoundManager& sound = BuildSoundManager(scene);
            if (setUp) setUp(sound);
        });
        game->RunFrames(1);
        return SoundManager::instance();
    }
    // Needs a Play before it, since `game` starts out null. The cast holds because Play builds the
    // engine with headless options.
    engine::RecordingMixer& mixer() { return static_cast<engine::HeadlessBackend&>(game->backend()).audio(); }

    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::InMemory();
    std::unique_ptr<engine::Engine> game;
};

TEST_F(SoundTest, TheStoredSwitchesAreReadAtStartAndWrittenBackAsOneOrZero) {
    const struct {
        std::optional<int> stored;
        bool on;
    } cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "missing");
        // Clears what the pass before wrote back, so a missing case is really missing wherever it
        // stands in the list.
        store->DeleteAll();
        if (c.stored) {
            store->SetInt(SoundManager::BGM_KEY, *c.stored);
            store->SetInt(SoundManager::FX_KEY, *c.stored);
        }
        SoundManager& sound = Play();
        EXPECT_EQ(sound.isBGMOn(), c.on);
        EXPECT_EQ(sound.isFxOn(), c.on);
        EXPECT_FLOAT_EQ(sound.bgmAudio->volume, c.on ? 1.0f : 0.0f);
        // The fallback -7 is neither 0 nor 1, so a switch that was not written back fails here.
        EXPECT_EQ(store->GetInt(SoundManager::BGM_KEY, -7), c.on ? 1 : 0);
        EXPECT_EQ(store->GetInt(SoundManager::FX_KEY, -7), c.on ? 1 : 0);
    }
    // A text under the key is no 1 either.
    store->SetString(SoundManager::BGM_KEY, "1");
    EXPECT_FALSE(Play().isBGMOn());
    EXPECT_EQ(store->GetInt(SoundManager::BGM_KEY, -7), 0);
}

TEST_F(SoundTest, SwitchingMusicOffIsStoredAndTheNextRunStartsSilent) {
    SoundManager& sound = Play();
    sound.PlayBGM(engine::Resources::Acquire<engine::AudioClip>("Sounds/BGM_Battle"));
    sound.SetBGMOn(false);
    EXPECT_FALSE(sound.isBGMOn());
    EXPECT_EQ(store->GetInt(SoundManager::BGM_KEY), 0);
    EXPECT_TRUE(sound.bgmAudio->isPlaying());  // playing on, silently
    EXPECT_TRUE(sound.isFxOn());

    // From here `sound` belongs to a destroyed engine; what carries over is the store.
    SoundManager& next = Play();
    EXPECT_FALSE(next.isBGMOn());
    EXPECT_TRUE(next.isFxOn());
}

TEST_F(SoundTest, WithMusicVolumeZeroTheMusicReadsOffEvenWhenSwitchedOn) {
    // The reading follows the volume while the store follows the switch: after SetBGMOn(true) it
    // still says off, yet 1 is stored.
    SoundManager& sound = Play([](SoundManager& s) { s.bgmVolume = 0; });
    EXPECT_FALSE(sound.isBGMOn());
    sound.SetBGMOn(true);
    EXPECT_FALSE(sound.isBGMOn());
    EXPECT_EQ(store->GetInt(SoundManager::BGM_KEY), 1);
}

TEST_F(SoundTest, MusicLoopsFromItsStartAndEffectsPlayOverEachOther) {
    SoundManager& sound = Play();
    const engine::AudioClipPtr music = engine::Resources::Acquire<engine::AudioClip>("Sounds/BGM_Battle");
    const engine::AudioClipPtr hit = engine::Resources::Acquire<engine::AudioClip>("Sounds/Hit");
    ASSERT_TRUE(music && hit);

    sound.PlayBGM(music);
    game->RunFrames(30);
    // The track has to be well past its start, or the restart to 0 below would prove nothing.
    EXPECT_GT(sound.bgmAudio->time(), 0.4f);
    sound.PlayBGM(music);
    EXPECT_FLOAT_EQ(sound.bgmAudio->time(), 0);
    EXPECT_TRUE(sound.bgmAudio->loop);

    sound.PlayFx(hit);
    game->RunFrames(3);
    sound.PlayFx(hit);
    EXPECT_EQ(mixer().playCount(hit->name), 2u);
    EXPECT_EQ(mixer().playCount(music->name), 2u);
    // The play count of the music is 2, but one looping voice is left: the second PlayBGM took the
    // place of the first instead of sounding over it.
    int effects = 0, loops = 0;
    for (const engine::MixerVoiceInfo& v : mixer().Voices()) {
        effects += v.oneShot && v.clip == hit->name;
        loops += v.loop && v.clip == music->name;
    }
    EXPECT_EQ(effects, 2);  // the first hit still sounds under the second
    EXPECT_EQ(loops, 1);
    for (const engine::AudioEvent& e : mixer().log()) {
        if (e.clip == hit->name) {
            EXPECT_EQ(e.kind, engine::AudioEvent::Kind::OneShot);
            EXPECT_EQ(e.source, "FX");
        }
    }
}

}  // namespace
