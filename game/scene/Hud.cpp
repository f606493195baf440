/*
 * Builds three layers of the battle screen's interface and hands the pieces that change later to
 * UIManager and BossResultPopup as pointers. Each builder creates its objects under the canvas,
 * stores labels, buttons and images in those fields, and gives the buttons handlers that call
 * GameManager, UIManager or the popup. Two small behaviours on the Hud object then run each frame:
 * one swaps the boss and retreat buttons, the other fits the loot panel to its text. Siblings
 * created later are drawn over earlier ones, so the order of calls here is also the stacking
 * order.
 */
#include "scene/Hud.h"

#include "battle/BossResultPopup.h"
#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "ui/AddMoneyText.h"
#include "scene/kit/Kit.h"
#include "ui/UIManager.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"

#include <algorithm>
#include <cmath>
#include <string>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;
using kit::Chip;
using kit::ColouredButton;
using kit::Text;

// A coin: a golden disc with a darker face and a glint.
void Coin(engine::GameObject& parent, std::string name, const ui::Layout& layout) {
    engine::Image& coin = ui::MakeImage(parent, std::move(name), layout, palette::CoinRim);
    coin.raycastTarget = false;
    coin.SetSprite(ui::Disc(64));
    // A stretched child's size is added to its parent's, so -12 leaves a rim of 6 on each side:
    // the 52-wide coin in the purse gets a face of 40. The glint's offset and size are fixed, so a
    // coin of a very different size needs them changed too.
    engine::Image& face = ui::MakeImage(coin.gameObject(), "Face", {.anchor = Anchor::Stretch, .size = {-12.0f, -12.0f}}, palette::Gold);
    face.raycastTarget = false;
    face.SetSprite(ui::Disc(64));
    engine::Image& glint = ui::MakeImage(coin.gameObject(), "Glint", {.anchor = Anchor::Center, .pos = {-7.0f, 7.0f},
                                                                      .size = {12.0f, 12.0f}},
                                         palette::Glint);
    glint.raycastTarget = false;
    glint.SetSprite(ui::Disc(32));
}

// The floating gold number: a golden "+N" label that AddMoneyText floats up and fades.
engine::Template AddMoneyTemplate() {
    // The lambda captures nothing, so it can be stored in addMoneyPrefab and run long after this
    // function has returned; each run makes a new label under the given parent.
    return [](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("AddMoneyText", parent);
        ui::Apply(*engine::RectTransform::Of(go), {.anchor = Anchor::TopLeft, .size = {420.0f, 46.0f},
                                                   .pivot = glm::vec2(0.0f, 1.0f)});
        engine::Label& label = go.AddComponent<engine::Label>();
        label.raycastTarget = false;
        kit::ApplyStyle(label, {.size = 34.0f, .color = palette::Gold, .align = engine::TextAlign::MiddleLeft});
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
        // The checks run left to right and stop at the first false one, so instance() is not
        // reached before the manager exists and a missing monster is not read. Either case counts
        // as no boss: retreat hidden, boss button shown.
        const bool boss = GameManager::IsCreated() && GameManager::instance().monster &&
                          GameManager::instance().monster->isBossMob;
        // Both lines write only when the state differs from the wanted one, so SetActive is not
        // called every frame. The second test looks reversed because the wanted state is !boss: in
        // a boss fight with the button still active, true == true, and it is switched off.
        if (runAway && runAway->activeSelf() != boss) runAway->SetActive(boss);
        if (bossButton && bossButton->activeSelf() == boss) bossButton->SetActive(!boss);
    }
};

// Keeps a label's backing panel as tall as the label's lines (bottom-anchored, so it grows
// upwards), and hidden while the label is empty.
class FitBackToText : public engine::Behaviour {
public:
    engine::Ref<engine::Label> label;
    engine::Ref<engine::Image> back;
    float padding = 24.0f;

protected:
    // Works in LateUpdate so that lines added during the frame's Update are measured in the same
    // frame. This component must sit on an object other than the panel it switches off; BuildHud
    // puts it on the Hud.
    void LateUpdate() override {
        if (!label || !back) return;
        const bool empty = label->plainText().empty();
        if (back->gameObject().activeSelf() == empty) back->gameObject().SetActive(!empty);
        if (empty) return;
        // Rounded to whole units: a text 112.4 high with a padding of 18 gives 130. The stored
        // height is then already whole, and the half-unit test below skips the resize and the new
        // rounded shape while the text's height stays the same.
        const float height = std::round(label->layout().height + padding);
        engine::RectTransform& rect = *back->rectTransform();
        if (std::abs(rect.sizeDelta().y - height) < 0.5f) return;
        rect.SetSizeDelta({rect.sizeDelta().x, height});
        ui::Round(*back, 18.0f, 0.0f);
    }
};

}  // namespace

engine::GameObject& BuildHud(engine::GameObject& canvas, UIManager& ui) {
    engine::GameObject& hud = ui::MakeRect(canvas, "Hud", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}});

    // The purse, top left: gold in a gold-rimmed pill, rubies under it; the gains float up beside
    // the gold, never over its digits.
    engine::GameObject& top = ui::MakeRect(hud, "TopBar", {.anchor = Anchor::TopLeft, .pos = {36.0f, -30.0f},
                                                           .size = {560.0f, 160.0f}});
    Chip(top, "GoldBack", {.anchor = Anchor::TopLeft, .size = {520.0f, 70.0f}},
         {.color = palette::SolidChip, .edge = palette::GoldEdge});
    Coin(top, "GoldIcon", {.anchor = Anchor::TopLeft, .pos = {12.0f, -9.0f}, .size = {52.0f, 52.0f}});
    ui.goldLable = &Text(top, "Gold", {.anchor = Anchor::TopLeft, .pos = {80.0f, 0.0f}, .size = {420.0f, 70.0f}},
                         "0", {.size = 38.0f, .align = engine::TextAlign::MiddleLeft});
    // A point with no size, 16 to the right of the 520-wide gold chip: only its place matters, as
    // the spot where the gains appear.
    engine::GameObject& goldArea = ui::MakeRect(top, "GoldArea", {.anchor = Anchor::TopLeft, .pos = {536.0f, -40.0f},
                                                                  .size = {0.0f, 0.0f}});
    ui.goldArea = engine::RectTransform::Of(goldArea);
    ui.addMoneyPrefab = AddMoneyTemplate();
    Chip(top, "GemBack", {.anchor = Anchor::TopLeft, .pos = {0.0f, -84.0f}, .size = {300.0f, 62.0f}});
    Text(top, "GemIcon", {.anchor = Anchor::TopLeft, .pos = {12.0f, -84.0f}, .size = {56.0f, 62.0f}},
         "◆", {.size = 38.0f, .color = palette::Ruby});
    ui.gemLable = &Text(top, "Gem", {.anchor = Anchor::TopLeft, .pos = {80.0f, -84.0f}, .size = {210.0f, 62.0f}},
                        "0", {.size = 34.0f, .align = engine::TextAlign::MiddleLeft});
    goldArea.transform().SetAsLastSibling();   // the numbers float over the chips

    // The stage, top centre.
    Chip(hud, "StageBack", {.anchor = Anchor::Top, .pos = {0.0f, -28.0f}, .size = {400.0f, 78.0f}},
         {.color = palette::SolidChip, .edge = palette::GoldEdge});
    ui.stageLabel = &Text(hud, "Stage", {.anchor = Anchor::Top, .pos = {0.0f, -28.0f}, .size = {400.0f, 78.0f}},
                          "STAGE 1-1", {.size = 46.0f});

    // The boss corner, top right.
    Chip(hud, "KillBack", {.anchor = Anchor::TopRight, .pos = {-40.0f, -30.0f}, .size = {260.0f, 64.0f}});
    ui.killmobCountLabel = &Text(hud, "KillCounter", {.anchor = Anchor::TopRight, .pos = {-40.0f, -30.0f},
                                                      .size = {260.0f, 64.0f}},
                                 "", {.size = 36.0f});
    // The boss and retreat buttons share one rectangle, 14 below the kill counter (30 + 64 + 14 =
    // 108), so just one of them may be active at a time.
    engine::Button& boss = ColouredButton(hud, "BossButton", {.anchor = Anchor::TopRight, .pos = {-40.0f, -108.0f},
                                                              .size = {260.0f, 96.0f}},
                                          "보스 도전", {.face = palette::Danger, .fontSize = 40.0f});
    boss.onClick = [] { GameManager::instance().TryBossMob(); };
    ui.bossBtn = &boss;
    engine::Button& runAway = ColouredButton(hud, "RunAwayButton", {.anchor = Anchor::TopRight, .pos = {-40.0f, -108.0f},
                                                                    .size = {260.0f, 96.0f}},
                                             "후퇴", {.face = palette::Neutral, .fontSize = 40.0f});
    runAway.onClick = [] { GameManager::instance().RunAwayBoss(); };
    // Off from the start, so the two buttons do not overlap before BossFightControls has its first
    // Update.
    runAway.gameObject().SetActive(false);
    BossFightControls& controls = hud.AddComponent<BossFightControls>();
    controls.runAway = &runAway.gameObject();
    controls.bossButton = &boss.gameObject();

    // The loot log, bottom left above the sleep control and the menu row (the row's left end
    // reaches under it): the newest line at the bottom, its panel only as tall as its lines.
    engine::Image& lootBack = Chip(hud, "LootBack", {.anchor = Anchor::BottomLeft, .pos = {36.0f, 226.0f},
                                                     .size = {600.0f, 60.0f}, .pivot = glm::vec2(0.0f, 0.0f)},
                                   {.color = palette::LogBack, .radius = 18.0f, .edge = palette::LogEdge});
    // The lines' boxes hold room for descenders under the glyphs: the text sits a little low, so
    // the panel's margins look even.
    engine::Label& loot = Text(hud, "LootLog", {.anchor = Anchor::BottomLeft, .pos = {54.0f, 220.0f},
                                                .size = {570.0f, 214.0f}, .pivot = glm::vec2(0.0f, 0.0f)},
                               "", {.size = 26.0f, .color = palette::Body, .align = engine::TextAlign::LowerLeft});
    loot.SetLineSpacing(1.08f);
    ui.lootLogLabel = &loot;
    FitBackToText& fit = hud.AddComponent<FitBackToText>();
    fit.label = &loot;
    fit.back = &lootBack;
    fit.padding = 18.0f;
    // The log begins empty, so the panel is hidden here already and not just at the first
    // LateUpdate.
    lootBack.gameObject().SetActive(false);

    // The sleep control, bottom left.
    engine::Button& sleep = ColouredButton(hud, "SleepButton", {.anchor = Anchor::BottomLeft, .pos = {36.0f, 40.0f},
                                                                .size = {160.0f, 84.0f}},
                                           "절전", {.face = palette::HudButton, .fontSize = 32.0f});
    sleep.onClick = [] { UIManager::instance().SetSleepMode(true); };
    return hud;
}

// The popup component goes on the full-screen backdrop and the visible card is its child, so
// switching the root switches both. The popup is returned as well as stored in ui, which lets
// BuildMainScene set its rewardedVideo.
BossResultPopup& BuildBossResultPopup(engine::GameObject& canvas, UIManager& ui) {
    engine::Image& root = kit::Backdrop(canvas, "BossResultPopup");
    BossResultPopup& popup = root.gameObject().AddComponent<BossResultPopup>();

    engine::Image& panel = kit::Panel(root.gameObject(), "Panel", {.size = {980.0f, 700.0f}},
                                      {.shade = 0.18f, .rim = palette::ResultRim});
    engine::GameObject& p = panel.gameObject();
    // A thin golden rule under the title and the stage.
    ui::MakeImage(p, "Rule", {.anchor = Anchor::Top, .pos = {0.0f, -186.0f}, .size = {700.0f, 2.0f}},
                  palette::GoldRule)
        .raycastTarget = false;
    Text(p, "Title", {.anchor = Anchor::Top, .pos = {0.0f, -34.0f}, .size = {900.0f, 90.0f}}, "BOSS CLEAR", kit::text::Title);
    popup.stageLabel = &Text(p, "Stage", {.anchor = Anchor::Top, .pos = {0.0f, -124.0f}, .size = {900.0f, 56.0f}}, "",
                             {.size = 40.0f, .color = palette::Body});

    // Makes one 78-high row and returns just its value label, which starts empty for the popup to
    // fill; the caption is fixed. The rows are spaced 90 apart, which leaves 12 between them, and
    // the last ends at 390 + 78 = 468. The references it captures are good only while this
    // function runs, so it must not be stored.
    auto row = [&](const char* name, float y, std::string_view caption, Color accent) -> engine::Label& {
        engine::GameObject& r = ui::MakeRect(p, name, {.anchor = Anchor::Top, .pos = {0.0f, y}, .size = {820.0f, 78.0f}});
        Chip(r, "Back", kit::Fill(), {.color = palette::RowBack, .radius = 18.0f, .edge = palette::RowEdge});
        Text(r, "Caption", {.anchor = Anchor::Left, .pos = {28.0f, 0.0f}, .size = {380.0f, 78.0f}}, caption, kit::text::Caption);
        return Text(r, "Value", {.anchor = Anchor::Right, .pos = {-28.0f, 0.0f}, .size = {440.0f, 78.0f}}, "",
                    {.size = 40.0f, .color = accent, .align = engine::TextAlign::MiddleRight});
    };
    popup.clearGoldLabel = &row("GoldRow", -210.0f, "<color=#FFD64A>●</color> 획득 골드", palette::Gold);
    popup.clearGemLabel = &row("GemRow", -300.0f, "<color=#FF5C8C>◆</color> 첫 클리어 루비", palette::Ruby);
    popup.adClearGoldLabel = &row("AdRow", -390.0f, "▶ 광고 보상 골드 (30배)", palette::Bonus);

    // The bar's 900 holds 270 + 300 + 270 = 840 of buttons, so anchoring them left, centre and
    // right leaves two gaps of 30.
    engine::GameObject& buttons = ui::MakeRect(p, "Buttons", {.anchor = Anchor::Bottom, .pos = {0.0f, 50.0f},
                                                              .size = {900.0f, 110.0f}});
    engine::Button& again = ColouredButton(buttons, "AgainButton", {.anchor = Anchor::Left, .size = {270.0f, 110.0f}},
                                           "다시 도전", {.face = palette::Secondary, .fontSize = 36.0f});
    engine::Button& ad = ColouredButton(buttons, "AdButton", {.anchor = Anchor::Center, .size = {300.0f, 110.0f}},
                                        "광고 보고 30배", {.face = palette::Reward, .fontSize = 36.0f});
    engine::Button& next = ColouredButton(buttons, "NextButton", {.anchor = Anchor::Right, .size = {270.0f, 110.0f}},
                                          "다음 스테이지", {.face = palette::Go, .fontSize = 36.0f});
    // The handlers copy this Ref because the local reference ends with the function, and each
    // tests it first, so a press does nothing when the popup is gone.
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
    // Opaque and active from the moment it is built, it hides the scene and keeps touches from
    // everything under it; nothing here lifts it, that is done through fadeOutImage.
    engine::Image& curtain = ui::MakeImage(canvas, "FadeCurtain", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, Color::black);
    curtain.raycastTarget = true;
    ui.fadeOutImage = &curtain;

    // Made after the curtain and so above it. The button is on the full-screen image itself, and
    // the moon's images let touches through, so a touch on the moon wakes the game too.
    engine::Image& sleep = ui::MakeImage(canvas, "SleepScreen", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, Color::black);
    engine::Button& wake = sleep.gameObject().AddComponent<engine::Button>();
    wake.onClick = [] { UIManager::instance().SetSleepMode(false); };
    engine::GameObject& s = sleep.gameObject();
    // A crescent moon: a pale disc with a black one over most of it.
    engine::GameObject& moon = ui::MakeRect(s, "Moon", {.anchor = Anchor::Center, .pos = {0.0f, 110.0f}, .size = {120.0f, 120.0f}});
    engine::Image& light = ui::MakeImage(moon, "Light", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}},
                                         palette::Moon);
    light.raycastTarget = false;
    light.SetSprite(ui::Disc(128));
    // The black disc's centre is about 35 from the pale one's (30 right, 18 up). At the lower left
    // this leaves 60 + 35 - 54 = 41 of light, and at the upper right it sticks out 29 past the
    // pale disc, unseen because the background is the same black. The shadow must therefore keep
    // the screen's colour.
    engine::Image& shadow = ui::MakeImage(moon, "Shadow", {.anchor = Anchor::Center, .pos = {30.0f, 18.0f}, .size = {108.0f, 108.0f}},
                                          Color::black);
    shadow.raycastTarget = false;
    shadow.SetSprite(ui::Disc(128));
    Text(s, "Title", {.anchor = Anchor::Center, .pos = {0.0f, -10.0f}, .size = {900.0f, 70.0f}}, "절전 모드",
         {.size = 52.0f, .color = palette::SleepTitle});
    Text(s, "Hint", {.anchor = Anchor::Center, .pos = {0.0f, -80.0f}, .size = {900.0f, 50.0f}},
         "화면을 터치하면 돌아갑니다. 전투는 계속됩니다.", {.size = 32.0f, .color = palette::SleepHint});
    s.SetActive(false);
    ui.sleepModeScreen = &s;
}
