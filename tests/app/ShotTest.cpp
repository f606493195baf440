// The battle as `myriad shot` draws it: the real main scene and the real renderer, offscreen, after
// three seconds of play. The picture is checked the way a player would look at it, not against a
// stored image: something is drawn, the HUD's labels stand in their chips, and the monster shows.
// The test sets SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy itself (Mesa's EGL, no X server).
#include "app/OffscreenGame.h"
#include "player/UserDataManager.h"

#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "core/GameDataConfig.h"
#include "core/WeaponDataScriptAble.h"
#include "scene/Content.h"
#include "ui/SoundManager.h"

#include "engine/assets/Resources.h"
#include "engine/audio/SoftwareMixer.h"
#include "engine/core/GameObject.h"
#include "engine/platform/sdl/SdlBackend.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Physics.h"
#include "engine/store/KeyValueStore.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiDriver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

// Mesa's software rasteriser keeps some of its code generator's allocations until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\nleak:libgallium\nleak:swrast_dri\nleak:libEGL_mesa\nleak:libglapi\n";
}

namespace {

// SDL's video and the GL driver stay loaded for the whole run.
class OffscreenVideo : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
    }
};
[[maybe_unused]] ::testing::Environment* const g_video = ::testing::AddGlobalTestEnvironment(new OffscreenVideo);

struct Box {
    int x0, y0, x1, y1;   // window pixels, top-left origin, x1 and y1 excluded
    int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
};

struct Rgb {
    int r, g, b;
    int luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

class ShotTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280, kHeight = 720;

    ShotTest() {
        engine::Prefs::Use(store.get());
        const ContentResult content = LoadContent();
        EXPECT_TRUE(content.ok()) << content.error;
    }
    void Start(bool audio = false) {
        std::string error;
        game = OffscreenGame::Start({.width = kWidth, .height = kHeight, .playerName = "용사", .audio = audio}, error);
        ASSERT_NE(game, nullptr) << "offscreen GL (SDL_VIDEODRIVER=offscreen, Mesa EGL) unavailable: " << error;
    }
    ~ShotTest() override {
        game.reset();
        engine::Prefs::Use(nullptr);
        GameDataConfig::Dispose();
        WeaponDataScriptAble::Dispose();
        engine::Resources::Reset();
    }

    void Read(std::vector<std::uint8_t>& into) {
        glm::ivec2 size{0};
        ASSERT_TRUE(game->backend().ReadPixels(into, size));
        ASSERT_EQ(size, glm::ivec2(kWidth, kHeight));
    }
    static Rgb At(const std::vector<std::uint8_t>& px, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    template <class P>
    static int Count(const std::vector<std::uint8_t>& px, const Box& b, P pred) {
        int n = 0;
        for (int y = std::max(b.y0, 0); y < std::min(b.y1, kHeight); ++y)
            for (int x = std::max(b.x0, 0); x < std::min(b.x1, kWidth); ++x) n += pred(At(px, x, y)) ? 1 : 0;
        return n;
    }
    // Where an interface object lies in the picture.
    static Box BoxOf(std::string_view path) {
        engine::GameObject* go = engine::ui::FindObject(path);
        EXPECT_NE(go, nullptr) << path;
        if (!go) return {};
        const engine::RectTransform* rect = engine::RectTransform::Of(*go);
        const engine::Canvas* canvas = rect->canvas();
        const engine::Rect r = rect->GetWorldRect();
        const glm::vec2 a = canvas->CanvasToWindow({r.xMin(), r.yMax()}), b = canvas->CanvasToWindow({r.xMax(), r.yMin()});
        return {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)};
    }
    // Where the monster's box lies in the picture, as the battle camera sees it.
    static Box MonsterBox() {
        const Monster& monster = *GameManager::instance().monster;
        const engine::Camera* camera = engine::Camera::main();
        Box box{kWidth, kHeight, 0, 0};
        for (const engine::BoxCollider* c : monster.gameObject().GetComponentsInChildren<engine::BoxCollider>()) {
            if (!c->isLive()) continue;
            const engine::WorldBox w = c->worldBox();
            for (int corner = 0; corner < 8; ++corner) {
                glm::vec3 p = w.center;
                for (int k = 0; k < 3; ++k) p += w.axis[k] * w.halfExtents[k] * ((corner >> k & 1) ? 1.0f : -1.0f);
                const glm::vec3 s = camera->WorldToScreenPoint(p);
                box.x0 = std::min(box.x0, static_cast<int>(s.x));
                box.x1 = std::max(box.x1, static_cast<int>(s.x) + 1);
                box.y0 = std::min(box.y0, kHeight - static_cast<int>(s.y));
                box.y1 = std::max(box.y1, kHeight - static_cast<int>(s.y) + 1);
            }
        }
        return box;
    }

    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::InMemory();
    std::unique_ptr<OffscreenGame> game;
};

TEST_F(ShotTest, TheBattleIsDrawnWithItsHudAndTheMonster) {
    Start();
    game->RunFor(3.0);
    std::vector<std::uint8_t> px;
    Read(px);

    // Not blank, not one colour: the sky's gradient, the models and the HUD give many colours.
    std::set<int> colours;
    for (std::size_t i = 0; i < px.size(); i += 4 * 7) colours.insert((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
    EXPECT_GT(colours.size(), 200u);

    // The HUD's labels in their chips: dark chip behind, bright text on it (the sky around them
    // is light, so dark pixels there are the chip's).
    for (const char* path : {"Hud/TopBar/Gold", "Hud/Stage", "Hud/KillCounter"}) {
        SCOPED_TRACE(path);
        const Box b = BoxOf(path);
        ASSERT_GT(b.area(), 400);
        ASSERT_GE(b.x0, 0);
        ASSERT_LE(b.x1, kWidth);
        const int dark = Count(px, b, [](Rgb c) { return c.luma() < 90; });
        const int bright = Count(px, b, [](Rgb c) { return c.luma() > 200; });
        EXPECT_GT(dark, b.area() / 3) << "the chip";
        EXPECT_GT(bright, std::max(30, b.area() / 200)) << "the text";
    }
    EXPECT_EQ(engine::ui::FindLabel("Hud/Stage")->text(), "STAGE 1-1");

    // The monster stands in view and is not hidden behind the hero: drawing the same frame without
    // it changes a good part of its box.
    ASSERT_TRUE(GameManager::instance().monster->isMonsterReady);
    const Box m = MonsterBox();
    ASSERT_GT(m.area(), 2000) << "the monster is too small to see";
    EXPECT_GE(m.x0, 0);
    EXPECT_GE(m.y0, 0);
    EXPECT_LE(m.x1, kWidth);
    EXPECT_LE(m.y1, kHeight);
    engine::GameObject& monster = GameManager::instance().monster->gameObject();
    monster.SetActive(false);
    game->backend().Render(game->engine());
    std::vector<std::uint8_t> without;
    Read(without);
    monster.SetActive(true);
    int changed = 0;
    for (int y = std::max(m.y0, 0); y < std::min(m.y1, kHeight); ++y)
        for (int x = std::max(m.x0, 0); x < std::min(m.x1, kWidth); ++x) {
            const Rgb a = At(px, x, y), b = At(without, x, y);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40 ? 1 : 0;
        }
    EXPECT_GT(changed, m.area() / 4);
}

TEST_F(ShotTest, TheBossResultOpensOverTheBattle) {
    Start();
    game->RunFor(1.0);
    std::string error;
    ASSERT_TRUE(game->Open("bossresult", error)) << error;
    std::vector<std::uint8_t> px;
    Read(px);
    const Box panel = BoxOf("BossResultPopup/Panel");
    const Box title = BoxOf("BossResultPopup/Panel/Title");
    EXPECT_GT(Count(px, panel, [](Rgb c) { return c.luma() < 70; }), panel.area() / 2) << "the dark card";
    EXPECT_GT(Count(px, title, [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 140; }), title.area() / 100)
        << "the golden title";
    EXPECT_EQ(engine::ui::FindLabel("BossResultPopup/Panel/Stage")->text(), "STAGE 1-1");

    EXPECT_FALSE(game->Open("nosuchpopup", error));
    EXPECT_NE(error.find("nosuchpopup"), std::string::npos);
}

// The inventory as `myriad shot --open inventory` draws it: the opaque window over the dimmed battle,
// its golden title, and the first row's icon drawn from its picture.
TEST_F(ShotTest, TheInventoryOpensOverTheDimmedBattle) {
    Start();
    game->RunFor(1.0);
    UserDataManager::instance().AddItemCount(2, 3);
    std::string error;
    ASSERT_TRUE(game->Open("inventory", error)) << error;
    std::vector<std::uint8_t> px;
    Read(px);
    const Box panel = BoxOf("InventoryPopup/Panel");
    const Box title = BoxOf("InventoryPopup/Panel/Title");
    const Box icon = BoxOf("InventoryPopup/Panel/List/Content/Cell 0/Icon/Picture");
    EXPECT_GT(Count(px, panel, [](Rgb c) { return c.luma() < 70; }), panel.area() / 2) << "the dark window";
    EXPECT_GT(Count(px, title, [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 140; }), title.area() / 100)
        << "the golden title";
    std::set<int> colours;
    for (int y = icon.y0; y < icon.y1; ++y)
        for (int x = icon.x0; x < icon.x1; ++x) {
            const Rgb c = At(px, x, y);
            colours.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
        }
    EXPECT_GT(colours.size(), 20u) << "the icon's picture";
    // Outside the window the battle shows, dimmed.
    const Box corner{0, kHeight - 40, 40, kHeight};
    EXPECT_GT(Count(px, corner, [](Rgb c) { return c.luma() < 120; }), corner.area() / 2);
}

// The options of a player signed in to the games service, as `myriad shot --open option-cloud`
// draws them: the account made through the sign-in popup on a server of the shot's own, the save and
// load buttons, the load's cool-down under its (disabled) button.
TEST_F(ShotTest, TheCloudRowOfASignedInPlayerShowsItsButtonsAndTheCoolDown) {
    Start();
    game->RunFor(1.0);
    std::string error;
    ASSERT_TRUE(game->Open("option-cloud", error)) << error;
    EXPECT_EQ(std::string(engine::ui::FindLabel("OptionPopup/Panel/Cloud/Account")->text()), "여행자");
    EXPECT_EQ(std::string(engine::ui::FindLabel("OptionPopup/Panel/Cloud/Buttons/NextLoadable")->text()), "03:12");
    EXPECT_FALSE(engine::ui::FindButton("OptionPopup/Panel/Cloud/Buttons/LoadButton")->interactable());
    EXPECT_EQ(engine::ui::FindObject("OptionPopup/Panel/Cloud/LoginButton"), nullptr) << "hidden";
    std::vector<std::uint8_t> px;
    Read(px);
    const Box save = BoxOf("OptionPopup/Panel/Cloud/Buttons/SaveButton");
    EXPECT_GT(Count(px, save, [](Rgb c) { return c.b > 180 && c.r < 120; }), save.area() / 2) << "the blue save button";
    // The sign-in popup, after a wrong password, on a fresh game.
    game.reset();
    Start();
    game->RunFor(1.0);
    ASSERT_TRUE(game->Open("signin", error)) << error;
    EXPECT_EQ(std::string(engine::ui::FindLabel("GamesSignInPopup/Panel/Problem")->text()), "이름 또는 비밀번호가 틀렸습니다.");
    EXPECT_EQ(std::string(engine::ui::FindLabel("GamesSignInPopup/Panel/Password/Text")->text()), "*******");
}

// The missions as `myriad shot --open mission` draws them on a new save: a player some way in, whose
// claimable rows have a lit claim button and a full bar, and whose rows under way do not.
TEST_F(ShotTest, TheMissionListShowsClaimableRowsLitAndTheOthersDim) {
    Start();
    game->RunFor(1.0);
    std::string error;
    ASSERT_TRUE(game->Open("mission", error)) << error;
    std::vector<std::uint8_t> px;
    Read(px);
    auto green = [](Rgb c) { return c.g > 140 && c.g > c.r + 50 && c.g > c.b + 30; };
    const std::string rows = "MissionPopup/Panel/List/Content/Cell ";
    EXPECT_EQ(engine::ui::FindLabel(rows + "0/Description")->text(), "몬스터 처치 <color=white>[" +
                  std::to_string(UserDataManager::instance().GetMonsterKillCount()) + "/800]</color>");
    const Box claim = BoxOf(rows + "0/RewardButton");     // claimable
    const Box waiting = BoxOf(rows + "2/RewardButton");   // the rebirth: 0 of 1
    EXPECT_GT(Count(px, claim, green), claim.area() / 2) << "a lit claim button";
    EXPECT_LT(Count(px, waiting, green), waiting.area() / 10) << "a dim one";
    const Box full = BoxOf(rows + "0/Progress");
    const Box empty = BoxOf(rows + "2/Progress");
    EXPECT_GT(Count(px, full, green), full.area() / 2) << "a full bar";
    EXPECT_LT(Count(px, empty, green), empty.area() / 20) << "an empty bar";
    std::set<int> colours;
    const Box icon = BoxOf(rows + "0/IconFrame/Icon");
    for (int y = icon.y0; y < icon.y1; ++y)
        for (int x = icon.x0; x < icon.x1; ++x) {
            const Rgb c = At(px, x, y);
            colours.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
        }
    EXPECT_GT(colours.size(), 20u) << "the counter's picture";
}

// The sound goes through the SDL audio device (the dummy driver here): the battle music loops, the
// swings sound over it, and the sound switches of the options act on what the device plays.
TEST_F(ShotTest, TheMusicLoopsTheSwingsSoundAndTheSwitchesSilenceThem) {
    Start(true);
    ASSERT_TRUE(game->backend().audioDeviceOpen());
    engine::SoftwareMixer& mixer = game->backend().mixer();
    bool swing = false;
    for (int i = 0; i < 240; ++i) {
        game->RunFor(0.0);
        for (const engine::MixerVoiceInfo& v : mixer.Voices()) swing = swing || (v.oneShot && v.volume > 0.0f);
    }
    EXPECT_TRUE(swing) << "the hits play their swing sounds";
    auto music = [&]() -> std::optional<engine::MixerVoiceInfo> {
        for (const engine::MixerVoiceInfo& v : mixer.Voices())
            if (v.loop) return v;
        return std::nullopt;
    };
    ASSERT_TRUE(music().has_value()) << "the battle music loops";
    EXPECT_NE(music()->clip.find("BGM_Battle"), std::string::npos) << music()->clip;
    EXPECT_GT(music()->volume, 0.0f);

    SoundManager::instance().SetBGMOn(false);
    SoundManager::instance().SetFxOn(false);
    game->RunFor(0.5);
    ASSERT_TRUE(music().has_value()) << "switched off, the music plays on silently";
    EXPECT_EQ(music()->volume, 0.0f);
    for (const engine::MixerVoiceInfo& v : mixer.Voices()) EXPECT_EQ(v.volume, 0.0f) << v.clip;
    std::vector<std::int16_t> buffer(2 * 2048);
    mixer.Mix(buffer.data(), 2048);   // past the short fade of the switch
    mixer.Mix(buffer.data(), 2048);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::int16_t x) { return x == 0; })) << "silence";

    SoundManager::instance().SetBGMOn(true);
    game->RunFor(0.5);
    mixer.Mix(buffer.data(), 2048);
    EXPECT_TRUE(std::any_of(buffer.begin(), buffer.end(), [](std::int16_t x) { return x != 0; })) << "the music again";
}

}  // namespace
