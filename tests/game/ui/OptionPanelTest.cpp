// The options panel played through the main scene: its HUD button, the music and effect switches
// clicked as a player does, acting at once and stored only when the player changes them.
#include "game/scene/MainSceneFixture.h"

#include "ui/OptionPopup.h"
#include "ui/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/platform/Backend.h"
#include "engine/ui/Toggle.h"

#include <string>

namespace {

namespace ui = engine::ui;
namespace Prefs = engine::Prefs;

constexpr char POPUP[] = "OptionPopup";

class OptionPanelTest : public gametest::MainSceneTest {
protected:
    static OptionPopup& popup() { return *dynamic_cast<OptionPopup*>(UIManager::instance().optionPopup.get()); }
    static SoundManager& sound() { return SoundManager::instance(); }
    static std::string Path(std::string_view part) { return std::string(POPUP) + "/Panel/" + std::string(part); }
    static bool On(std::string_view part) { return ui::FindToggle(Path(part))->isOn(); }
    void Start() {
        Play();
        Seconds(1.0);
    }
    void Open() {
        Click("Hud/OptionButton");
        ASSERT_TRUE(popup().isShown());
    }
};

TEST_F(OptionPanelTest, OpeningShowsTheSwitchesOfAnEarlierRunAndStoresNothing) {
    struct Case {
        const char* what;
        int bgm, fx;   // stored before the run; -1: no key
    } cases[] = {{"first run", -1, -1}, {"music off", 0, 1}, {"effects off", 1, 0}, {"both off", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::DeleteKey("IsBGM");
        Prefs::DeleteKey("IsFX");
        if (c.bgm >= 0) Prefs::SetInt("IsBGM", c.bgm);
        if (c.fx >= 0) Prefs::SetInt("IsFX", c.fx);
        Start();
        const bool bgm = c.bgm != 0, fx = c.fx != 0;
        // The start-up wrote the switches back; what opening the panel does is what counts here.
        Prefs::DeleteKey("IsBGM");
        Prefs::DeleteKey("IsFX");
        Open();
        EXPECT_EQ(On("Music/On"), bgm);
        EXPECT_EQ(On("Music/Off"), !bgm);
        EXPECT_EQ(On("Effects/On"), fx);
        EXPECT_EQ(On("Effects/Off"), !fx);
        EXPECT_FALSE(Prefs::HasKey("IsBGM"));
        EXPECT_FALSE(Prefs::HasKey("IsFX"));
        EXPECT_EQ(sound().isBGMOn(), bgm);
        EXPECT_EQ(sound().isFxOn(), fx);
        // Opening again (after the switches moved under it) shows them as they stand, still silently.
        sound().SetBGMOn(!bgm);
        Prefs::DeleteKey("IsBGM");
        Click(Path("CloseButton"));
        Open();
        EXPECT_EQ(On("Music/On"), !bgm);
        EXPECT_FALSE(Prefs::HasKey("IsBGM"));
    }
}

TEST_F(OptionPanelTest, TheTogglesActAtOnceAndAreStored) {
    Start();
    Open();
    engine::AudioSource& music = *sound().bgmAudio;
    engine::AudioSource& effects = *sound().fxAudio;
    ASSERT_NE(music.volume, 0.0f);

    Click(Path("Music/Off"));
    EXPECT_EQ(music.volume, 0.0f);
    EXPECT_EQ(Prefs::GetInt("IsBGM", -1), 0);
    EXPECT_TRUE(On("Music/Off"));
    EXPECT_NE(effects.volume, 0.0f);   // the other switch stays
    EXPECT_EQ(Prefs::GetInt("IsFX", -1), 1);

    Click(Path("Effects/Off"));
    EXPECT_EQ(effects.volume, 0.0f);
    EXPECT_EQ(Prefs::GetInt("IsFX", -1), 0);

    // Pressing the lit half again changes nothing and stores nothing.
    Prefs::DeleteKey("IsBGM");
    Click(Path("Music/Off"));
    EXPECT_FALSE(Prefs::HasKey("IsBGM"));

    Click(Path("Music/On"));
    EXPECT_EQ(music.volume, sound().bgmVolume);
    EXPECT_EQ(Prefs::GetInt("IsBGM", -1), 1);

    // The next run starts as the player left it.
    Start();
    EXPECT_TRUE(sound().isBGMOn());
    EXPECT_FALSE(sound().isFxOn());
    Open();
    EXPECT_TRUE(On("Music/On"));
    EXPECT_TRUE(On("Effects/Off"));
}

TEST_F(OptionPanelTest, ClosesWithItsCloseControlAndWithEscape) {
    Start();
    Open();
    Click(Path("CloseButton"));
    EXPECT_FALSE(popup().isShown());
    Open();
    ui::PressKey(engine::Key::Escape);
    Frames(1);
    EXPECT_FALSE(popup().isShown());
}

}  // namespace
