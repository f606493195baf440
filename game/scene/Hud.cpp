#include "scene/Hud.h"

#include "battle/BossResultPopup.h"
#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "ui/AddMoneyText.h"
#include "ui/UIManager.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <string>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

constexpr Color kChip{0.05f, 0.06f, 0.10f, 0.72f};
constexpr Color kChipEdge{1.0f, 1.0f, 1.0f, 0.14f};
constexpr Color kGold = Color::FromBytes(255, 214, 74);
constexpr Color kRuby = Color::FromBytes(255, 92, 140);
constexpr Color kShadow{0.0f, 0.0f, 0.0f, 0.85f};
constexpr Color kBossButton = Color::FromBytes(214, 48, 56);
constexpr Color kRunAway = Color::FromBytes(86, 96, 118);
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.66f};
constexpr Color kPanel{0.10f, 0.12f, 0.17f, 0.97f};
constexpr Color kTitle = Color::FromBytes(255, 208, 92);
constexpr Color kBody{0.92f, 0.93f, 0.96f, 1.0f};
constexpr Color kAgain = Color::FromBytes(74, 82, 100);
constexpr Color kAd = Color::FromBytes(46, 168, 98);
constexpr Color kNext = Color::FromBytes(56, 126, 240);

void Shadow(engine::Graphic& graphic, glm::vec2 offset = {2.0f, -2.0f}) {
    auto& shadow = graphic.gameObject().AddComponent<engine::Outline>();
    shadow.effectColor = kShadow;
    shadow.effectDistance = offset;
    shadow.shadowOnly = true;
}

engine::Image& Chip(engine::GameObject& parent, std::string name, const ui::Layout& layout, Color color = kChip) {
    engine::Image& chip = ui::MakeImage(parent, std::move(name), layout, color);
    chip.raycastTarget = false;
    chip.gameObject().AddComponent<engine::Outline>().effectColor = kChipEdge;
    return chip;
}

engine::Label& Text(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text,
                    float size, Color color, engine::TextAlign align) {
    engine::Label& label = ui::MakeLabel(parent, std::move(name), layout, text, size);
    label.color = color;
    label.SetAlignment(align);
    label.SetWrap(false);
    label.raycastTarget = false;
    Shadow(label);
    return label;
}

engine::Button& ColouredButton(engine::GameObject& parent, std::string name, const ui::Layout& layout,
                               std::string_view text, Color color, float fontSize) {
    engine::Button& button = ui::MakeButton(parent, std::move(name), layout, text);
    button.gameObject().GetComponent<engine::Image>()->color = color;
    button.gameObject().AddComponent<engine::Outline>().effectColor = kChipEdge;
    if (engine::Transform* t = button.transform().Find("Text")) {
        engine::Label& label = *t->gameObject().GetComponent<engine::Label>();
        label.color = Color::white;
        label.SetFontSize(fontSize);
        label.SetWrap(false);
        Shadow(label);
    }
    return button;
}

// The floating gold number: a golden "+N" label that AddMoneyText floats up and fades.
engine::Template AddMoneyTemplate() {
    return [](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("AddMoneyText", parent);
        ui::Apply(*engine::RectTransform::Of(go), {.anchor = Anchor::TopLeft, .size = {420.0f, 46.0f},
                                                   .pivot = glm::vec2(0.0f, 1.0f)});
        engine::Label& label = go.AddComponent<engine::Label>();
        label.SetFontSize(34.0f);
        label.color = kGold;
        label.SetAlignment(engine::TextAlign::MiddleLeft);
        label.SetWrap(false);
        label.raycastTarget = false;
        Shadow(label);
        go.AddComponent<AddMoneyText>();
        return go;
    };
}

// Shows the retreat control only while the boss fights; the boss button gives way to it.
class BossFightControls : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> runAway;
    engine::Ref<engine::GameObject> bossButton;

protected:
    void Update() override {
        const bool boss = GameManager::IsCreated() && GameManager::instance().monster &&
                          GameManager::instance().monster->isBossMob;
        if (runAway && runAway->activeSelf() != boss) runAway->SetActive(boss);
        if (bossButton && bossButton->activeSelf() == boss) bossButton->SetActive(!boss);
    }
};

}  // namespace

engine::GameObject& BuildHud(engine::GameObject& canvas, UIManager& ui) {
    engine::GameObject& hud = ui::MakeRect(canvas, "Hud", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}});

    // The purse, top left.
    engine::GameObject& top = ui::MakeRect(hud, "TopBar", {.anchor = Anchor::TopLeft, .pos = {36.0f, -30.0f},
                                                           .size = {560.0f, 160.0f}});
    Chip(top, "GoldBack", {.anchor = Anchor::TopLeft, .size = {520.0f, 70.0f}});
    Text(top, "GoldIcon", {.anchor = Anchor::TopLeft, .pos = {14.0f, 0.0f}, .size = {60.0f, 70.0f}},
         "●", 44.0f, kGold, engine::TextAlign::MiddleCenter);
    ui.goldLable = &Text(top, "Gold", {.anchor = Anchor::TopLeft, .pos = {80.0f, 0.0f}, .size = {430.0f, 70.0f}},
                         "0", 36.0f, Color::white, engine::TextAlign::MiddleLeft);
    engine::GameObject& goldArea = ui::MakeRect(top, "GoldArea", {.anchor = Anchor::TopLeft, .pos = {84.0f, -74.0f},
                                                                  .size = {0.0f, 0.0f}});
    ui.goldArea = engine::RectTransform::Of(goldArea);
    ui.addMoneyPrefab = AddMoneyTemplate();
    Chip(top, "GemBack", {.anchor = Anchor::TopLeft, .pos = {0.0f, -84.0f}, .size = {300.0f, 62.0f}});
    Text(top, "GemIcon", {.anchor = Anchor::TopLeft, .pos = {14.0f, -84.0f}, .size = {60.0f, 62.0f}},
         "◆", 38.0f, kRuby, engine::TextAlign::MiddleCenter);
    ui.gemLable = &Text(top, "Gem", {.anchor = Anchor::TopLeft, .pos = {80.0f, -84.0f}, .size = {210.0f, 62.0f}},
                        "0", 34.0f, Color::white, engine::TextAlign::MiddleLeft);
    goldArea.transform().SetAsLastSibling();   // the numbers float over the ruby chip

    // The stage, top centre.
    Chip(hud, "StageBack", {.anchor = Anchor::Top, .pos = {0.0f, -28.0f}, .size = {400.0f, 78.0f}});
    ui.stageLabel = &Text(hud, "Stage", {.anchor = Anchor::Top, .pos = {0.0f, -28.0f}, .size = {400.0f, 78.0f}},
                          "STAGE 1-1", 46.0f, Color::white, engine::TextAlign::MiddleCenter);

    // The boss corner, top right.
    Chip(hud, "KillBack", {.anchor = Anchor::TopRight, .pos = {-40.0f, -30.0f}, .size = {260.0f, 64.0f}});
    ui.killmobCountLabel = &Text(hud, "KillCounter", {.anchor = Anchor::TopRight, .pos = {-40.0f, -30.0f},
                                                      .size = {260.0f, 64.0f}},
                                 "", 36.0f, Color::white, engine::TextAlign::MiddleCenter);
    engine::Button& boss = ColouredButton(hud, "BossButton", {.anchor = Anchor::TopRight, .pos = {-40.0f, -108.0f},
                                                              .size = {260.0f, 96.0f}},
                                          "보스 도전", kBossButton, 40.0f);
    boss.onClick = [] { GameManager::instance().TryBossMob(); };
    ui.bossBtn = &boss;
    engine::Button& runAway = ColouredButton(hud, "RunAwayButton", {.anchor = Anchor::TopRight, .pos = {-40.0f, -108.0f},
                                                                    .size = {260.0f, 96.0f}},
                                             "후퇴", kRunAway, 40.0f);
    runAway.onClick = [] { GameManager::instance().RunAwayBoss(); };
    runAway.gameObject().SetActive(false);
    BossFightControls& controls = hud.AddComponent<BossFightControls>();
    controls.runAway = &runAway.gameObject();
    controls.bossButton = &boss.gameObject();

    // The loot log, left.
    Chip(hud, "LootBack", {.anchor = Anchor::Left, .pos = {36.0f, -120.0f}, .size = {560.0f, 230.0f}},
         Color{0.0f, 0.0f, 0.0f, 0.38f});
    engine::Label& loot = Text(hud, "LootLog", {.anchor = Anchor::Left, .pos = {52.0f, -120.0f}, .size = {540.0f, 214.0f}},
                               "", 27.0f, kBody, engine::TextAlign::LowerLeft);
    loot.SetLineSpacing(1.05f);
    ui.lootLogLabel = &loot;

    // The sleep control, bottom left.
    engine::Button& sleep = ColouredButton(hud, "SleepButton", {.anchor = Anchor::BottomLeft, .pos = {36.0f, 40.0f},
                                                                .size = {150.0f, 80.0f}},
                                           "절전", Color{0.12f, 0.14f, 0.20f, 0.85f}, 32.0f);
    sleep.onClick = [] { UIManager::instance().SetSleepMode(true); };
    return hud;
}

BossResultPopup& BuildBossResultPopup(engine::GameObject& canvas, UIManager& ui) {
    engine::Image& root = ui::MakeImage(canvas, "BossResultPopup", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, kDim);
    BossResultPopup& popup = root.gameObject().AddComponent<BossResultPopup>();

    engine::Image& panel = ui::MakeImage(root.gameObject(), "Panel", {.size = {980.0f, 700.0f}}, kPanel);
    panel.gameObject().AddComponent<engine::Outline>().effectColor = Color{1.0f, 0.82f, 0.36f, 0.35f};
    engine::GameObject& p = panel.gameObject();
    Text(p, "Title", {.anchor = Anchor::Top, .pos = {0.0f, -34.0f}, .size = {900.0f, 90.0f}}, "BOSS CLEAR", 72.0f, kTitle,
         engine::TextAlign::MiddleCenter);
    popup.stageLabel = &Text(p, "Stage", {.anchor = Anchor::Top, .pos = {0.0f, -124.0f}, .size = {900.0f, 56.0f}}, "",
                             40.0f, kBody, engine::TextAlign::MiddleCenter);

    auto row = [&](const char* name, float y, std::string_view caption, Color accent) -> engine::Label& {
        engine::GameObject& r = ui::MakeRect(p, name, {.anchor = Anchor::Top, .pos = {0.0f, y}, .size = {820.0f, 78.0f}});
        Chip(r, "Back", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, Color{1.0f, 1.0f, 1.0f, 0.06f});
        Text(r, "Caption", {.anchor = Anchor::Left, .pos = {28.0f, 0.0f}, .size = {380.0f, 78.0f}}, caption, 34.0f, kBody,
             engine::TextAlign::MiddleLeft);
        return Text(r, "Value", {.anchor = Anchor::Right, .pos = {-28.0f, 0.0f}, .size = {440.0f, 78.0f}}, "", 40.0f, accent,
                    engine::TextAlign::MiddleRight);
    };
    popup.clearGoldLabel = &row("GoldRow", -210.0f, "<color=#FFD64A>●</color> 획득 골드", kGold);
    popup.clearGemLabel = &row("GemRow", -300.0f, "<color=#FF5C8C>◆</color> 첫 클리어 루비", kRuby);
    popup.adClearGoldLabel = &row("AdRow", -390.0f, "▶ 광고 보상 골드 (30배)", Color::FromBytes(120, 230, 150));

    engine::GameObject& buttons = ui::MakeRect(p, "Buttons", {.anchor = Anchor::Bottom, .pos = {0.0f, 50.0f},
                                                              .size = {900.0f, 110.0f}});
    engine::Button& again = ColouredButton(buttons, "AgainButton", {.anchor = Anchor::Left, .size = {270.0f, 110.0f}},
                                           "다시 도전", kAgain, 36.0f);
    engine::Button& ad = ColouredButton(buttons, "AdButton", {.anchor = Anchor::Center, .size = {300.0f, 110.0f}},
                                        "광고 보고 30배", kAd, 36.0f);
    engine::Button& next = ColouredButton(buttons, "NextButton", {.anchor = Anchor::Right, .size = {270.0f, 110.0f}},
                                          "다음 스테이지", kNext, 36.0f);
    engine::Ref<BossResultPopup> ref = &popup;
    again.onClick = [ref] {
        if (ref) ref->AgainStage();
    };
    ad.onClick = [ref] {
        if (ref) ref->ShowAd();
    };
    next.onClick = [ref] {
        if (ref) ref->NextStage();
    };
    ui.bossResultPopup = &popup;
    return popup;
}

void BuildScreenCovers(engine::GameObject& canvas, UIManager& ui) {
    engine::Image& curtain = ui::MakeImage(canvas, "FadeCurtain", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, Color::black);
    curtain.raycastTarget = true;
    ui.fadeOutImage = &curtain;

    engine::Image& sleep = ui::MakeImage(canvas, "SleepScreen", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, Color::black);
    engine::Button& wake = sleep.gameObject().AddComponent<engine::Button>();
    wake.onClick = [] { UIManager::instance().SetSleepMode(false); };
    engine::GameObject& s = sleep.gameObject();
    Text(s, "Moon", {.anchor = Anchor::Center, .pos = {0.0f, 110.0f}, .size = {200.0f, 160.0f}}, "☾", 130.0f,
         Color{0.75f, 0.80f, 1.0f, 0.75f}, engine::TextAlign::MiddleCenter);
    Text(s, "Title", {.anchor = Anchor::Center, .pos = {0.0f, -10.0f}, .size = {900.0f, 70.0f}}, "절전 모드", 52.0f,
         Color{0.85f, 0.87f, 0.95f, 0.8f}, engine::TextAlign::MiddleCenter);
    Text(s, "Hint", {.anchor = Anchor::Center, .pos = {0.0f, -80.0f}, .size = {900.0f, 50.0f}},
         "화면을 터치하면 돌아갑니다. 전투는 계속됩니다.", 32.0f, Color{0.7f, 0.72f, 0.8f, 0.7f},
         engine::TextAlign::MiddleCenter);
    s.SetActive(false);
    ui.sleepModeScreen = &s;
}
