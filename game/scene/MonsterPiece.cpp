/*
 * Builds the monster and what the fight shows around it: three particle bursts, two damage-number
 * templates, the point on the HUD for those numbers, and the hit-point panels for ordinary
 * monsters and for the boss. BuildMonster runs the whole: it makes sure the effect pool exists,
 * creates the monster, then hands the effects and templates to the Monster component. The damage
 * area goes to the UIManager, and the monster and both panels are returned to the caller as
 * pointers.
 */
#include "scene/MonsterPiece.h"

#include "battle/DemageText.h"
#include "battle/Monster.h"
#include "battle/MonsterHPUI.h"
#include "engine/core/Color.h"
#include "engine/core/LayerMask.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/ParticleEffect.h"
#include "engine/ui/Build.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ObjectPool.h"
#include "engine/ui/Shapes.h"
#include "ui/UIManager.h"

#include <string_view>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

// Used both to look for the pool and to create it, so the two cannot drift apart.
constexpr char EFFECT_POOL[] = "EffectPool";
constexpr glm::vec3 MONSTER_POSITION{0.0f, 0.0f, 3.5f};

glm::vec4 Rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

engine::ParticleEffect& MakeBurst(engine::Scene& scene, const char* name, int count, engine::MinMax size,
                                  engine::MinMax speed, Color from, Color to, float gravity) {
    // Created without a parent: a burst is a root object, so hiding or scaling the monster does
    // not touch particles in flight.
    engine::GameObject& go = scene.CreateGameObject(name);
    engine::ParticleEffect& effect = go.AddComponent<engine::ParticleEffect>();
    engine::ParticleEmitter& e = effect.emitter;
    // Room for two full bursts at once, so a second hit can show while particles of the first are
    // alive: 14 per hit gives a limit of 28.
    e.maxParticles = count * 2;
    e.duration = 0.5f;
    e.looping = false;
    // Not looping, not started on awake and with no steady rate, the effect emits nothing until it
    // is played, and then just the one burst.
    e.playOnAwake = false;
    e.rateOverTime = 0;
    e.bursts = {engine::ParticleBurst{.time = 0.0f, .count = count, .cycles = 1, .interval = 0.1f}};
    e.shape = engine::EmitterShape::Sphere;
    e.radius = 0.1f;
    e.startLifetime = {0.25f, 0.5f};
    e.startSpeed = speed;
    e.startSize = size;
    e.startColor = Rgba(from);
    e.startColorMax = Rgba(to);
    e.gravityModifier = gravity;
    e.drag = 2.0f;
    e.sizeOverLifetimeEnd = 0.2f;
    // Full opacity for the first 70% of a particle's life, then a fade to nothing: one that lives
    // 0.5 s starts to fade at 0.35 s.
    e.colorOverLifetime = {{0.0f, glm::vec4(1.0f)}, {0.7f, glm::vec4(1.0f)}, {1.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f)}};
    // Particles already emitted stay where they are if the effect's object is moved for the next
    // hit.
    e.simulationSpace = engine::SimulationSpace::World;
    return effect;
}

// A damage-number template: a label with a DemageText on its root.
engine::Template DemageTemplate(std::string_view name, float fontSize, Color color) {
    // The name is copied into a std::string because the template outlives this call, and a
    // string_view could be left pointing at freed text.
    return [name = std::string(name), fontSize, color](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>(name, parent);
        // The height follows the font: 44 gives 61.6 units and 64 gives 89.6, so a line fits with
        // some room to spare.
        ui::Apply(*engine::RectTransform::Of(go), {.anchor = Anchor::Center, .size = {360.0f, fontSize * 1.4f}});
        engine::Label& label = go.AddComponent<engine::Label>();
        label.SetFontSize(fontSize);
        label.color = color;
        label.SetAlignment(engine::TextAlign::MiddleCenter);
        go.AddComponent<DemageText>();
        return go;
    };
}

engine::Image& MakeGauge(engine::GameObject& parent, const ui::Layout& layout, Color color) {
    engine::Image& gauge = ui::MakeImage(parent, "Gauge", layout, color);
    gauge.raycastTarget = false;
    gauge.type = engine::ImageType::Filled;
    gauge.fillMethod = engine::FillMethod::Horizontal;
    gauge.fillOrigin = 0;
    // Starts full, as a fresh monster's bar should look before the first update.
    gauge.SetFillAmount(1);
    return gauge;
}

MonsterHPUI& BuildMonsterHPUI(engine::GameObject& hud) {
    engine::GameObject& panel = ui::MakeRect(hud, "MonsterHPUI", {.anchor = Anchor::BottomLeft, .size = {280, 36}});
    engine::Image& back = ui::MakeImage(panel, "Back", {.anchor = Anchor::Stretch, .size = {0, 0}}, Color::FromBytes(20, 20, 24, 210));
    back.raycastTarget = false;
    ui::Round(back, 12);
    engine::Image& gauge = MakeGauge(panel, {.anchor = Anchor::Stretch, .size = {-6, -6}}, Color::FromBytes(220, 50, 50));
    // The gauge is inset by 3 on each side, so its radius is 12 - 3 = 9 and its corners run
    // parallel to the back's. The boss bar does the same with 14 and 11.
    ui::Round(gauge, 9, 0.25f);
    engine::Label& label = ui::MakeLabel(panel, "Label", {.anchor = Anchor::Stretch, .size = {-12, 0}}, "", 22);
    label.color = Color::white;
    label.SetAlignment(engine::TextAlign::MiddleCenter);
    // Hit points in the hundreds of 해 stay on one line: the text shrinks to fit the bar.
    label.SetWrap(false);
    label.SetAutoSize(true, 12, 22);
    auto& shadow = label.gameObject().AddComponent<engine::Outline>();
    shadow.effectColor = Color{0.0f, 0.0f, 0.0f, 0.8f};
    shadow.effectDistance = {1.5f, -1.5f};
    // The Outline component serves here as a drop shadow, one offset copy, to keep white digits
    // readable on the red bar.
    shadow.shadowOnly = true;

    MonsterHPUI& hp = panel.AddComponent<MonsterHPUI>();
    hp.hpGauge = &gauge;
    hp.hpLabel = &label;
    return hp;
}

MonsterHPUI& BuildBossHPUI(engine::GameObject& hud) {
    // Under the stage label, which stays readable during the fight.
    engine::GameObject& panel = ui::MakeRect(hud, "BossHPUI", {.anchor = Anchor::Top, .pos = {0, -122}, .size = {760, 130}});
    engine::Image& back = ui::MakeImage(panel, "Back", {.anchor = Anchor::Stretch, .size = {0, 0}}, Color::FromBytes(16, 12, 20, 215));
    back.raycastTarget = false;
    ui::Round(back, 28, 0.15f);
    engine::Label& title = ui::MakeLabel(panel, "Title", {.anchor = Anchor::Top, .pos = {0, -6}, .size = {200, 30}}, "BOSS", 26);
    title.color = Color::FromBytes(255, 90, 70);
    title.SetAlignment(engine::TextAlign::MiddleCenter);

    // Spans 40 to 80 units below the panel's top, under the title and clear of the time bar in the
    // bottom part.
    engine::GameObject& bar = ui::MakeRect(panel, "HpBar", {.anchor = Anchor::Top, .pos = {0, -40}, .size = {720, 40}});
    engine::Image& hpBack = ui::MakeImage(bar, "HpBack", {.anchor = Anchor::Stretch, .size = {0, 0}}, Color::FromBytes(50, 40, 45));
    hpBack.raycastTarget = false;
    ui::Round(hpBack, 14);
    engine::Image& gauge = MakeGauge(bar, {.anchor = Anchor::Stretch, .size = {-6, -6}}, Color::FromBytes(200, 30, 40));
    ui::Round(gauge, 11, 0.3f);
    engine::Label& hpLabel = ui::MakeLabel(bar, "Label", {.anchor = Anchor::Stretch, .size = {-16, 0}}, "", 26);
    hpLabel.color = Color::white;
    hpLabel.SetAlignment(engine::TextAlign::MiddleCenter);
    hpLabel.SetWrap(false);
    hpLabel.SetAutoSize(true, 14, 26);

    // The x of the time bar's left edge. The bar's back is centred at -60, so half the bar's width
    // further left is where the bar begins.
    const float timeLeft = -(MonsterHPUI::TIME_BAR_WIDTH / 2 + 60);
    ui::MakeImage(panel, "TimeBack",
                  {.anchor = Anchor::Bottom, .pos = {-60, 18}, .size = {MonsterHPUI::TIME_BAR_WIDTH + 6, MonsterHPUI::TIME_BAR_HEIGHT + 6}},
                  Color::FromBytes(50, 40, 45))
        .raycastTarget = false;
    // The pivot is the lower left corner, unlike the back's, so a change of width or scale keeps
    // the left end still and moves the right one. The back is 6 larger and starts 3 lower, which
    // leaves a rim of 3 all round.
    engine::Image& timeBar = ui::MakeImage(
        panel, "TimeBar",
        {.anchor = Anchor::Bottom, .pos = {timeLeft, 21}, .size = {MonsterHPUI::TIME_BAR_WIDTH, MonsterHPUI::TIME_BAR_HEIGHT},
         .pivot = glm::vec2(0.0f, 0.0f)},
        Color::FromBytes(255, 200, 40));
    timeBar.raycastTarget = false;
    engine::Label& timeLabel = ui::MakeLabel(panel, "TimeLabel", {.anchor = Anchor::Bottom, .pos = {250, 16}, .size = {160, 36}}, "", 28);
    timeLabel.color = Color::white;
    timeLabel.SetAlignment(engine::TextAlign::MiddleLeft);

    MonsterHPUI& hp = panel.AddComponent<MonsterHPUI>();
    hp.hpGauge = &gauge;
    hp.hpLabel = &hpLabel;
    hp.timeGauge = &timeBar;
    hp.timeLabel = &timeLabel;
    // Hidden last, once every part is wired; the ordinary monster's panel is left active.
    panel.SetActive(false);
    return hp;
}

bool HasEffectPool() {
    // Compares names because other pools may be in play: finding just any SpawnPool would not do.
    for (engine::SpawnPool* pool : engine::Object::FindObjectsOfType<engine::SpawnPool>(true))
        if (pool->effectiveName() == EFFECT_POOL) return true;
    return false;
}

}  // namespace

MonsterPiece BuildMonster(engine::Scene& scene, engine::GameObject& hud, UIManager& ui) {
    // Skipping the creation when the pool exists keeps a repeated build from adding a second one
    // under the same name.
    if (!HasEffectPool()) engine::PoolManager::Create(scene, EFFECT_POOL);

    engine::GameObject& go = scene.CreateGameObject("Monster");
    go.transform().SetPosition(MONSTER_POSITION);
    go.SetLayer(engine::LayerMask::NameToLayer("Monster"));
    // Set to grow to full size, scale 1, in 0.35 s.
    engine::SpawnAnimation& spawn = go.AddComponent<engine::SpawnAnimation>();
    spawn.targetScale = glm::vec3(1.0f);
    spawn.duration = 0.35f;
    Monster& monster = go.AddComponent<Monster>();

    monster.normalAtkEffect = &MakeBurst(scene, "MonsterHitEffect", 14, {0.06f, 0.12f}, {2.0f, 4.0f},
                                         Color::FromBytes(255, 255, 255), Color::FromBytes(255, 230, 140), 0.3f);
    monster.criticalAtkEffect = &MakeBurst(scene, "MonsterCriticalEffect", 28, {0.08f, 0.18f}, {3.0f, 6.0f},
                                           Color::FromBytes(255, 210, 60), Color::FromBytes(255, 140, 20), 0.3f);
    // Negative gravity lets the kill cloud drift upwards, where the two hit bursts fall.
    engine::ParticleEffect& kill = MakeBurst(scene, "MonsterKillEffect", 40, {0.2f, 0.45f}, {1.0f, 3.0f},
                                             Color::FromBytes(150, 90, 200, 220), Color::FromBytes(240, 230, 255, 200), -0.1f);
    // Overrides MakeBurst's shared values: the cloud lasts up to 0.9 s instead of 0.5 and starts
    // from a sphere five times as wide.
    kill.emitter.startLifetime = {0.5f, 0.9f};
    kill.emitter.radius = 0.5f;
    // Placed 0.8 above the monster's origin, at (0, 0.8, 3.5). The hit bursts get no position
    // here.
    kill.transform().SetPosition(MONSTER_POSITION + glm::vec3(0.0f, 0.8f, 0.0f));
    monster.monsterKillEffect = &kill;

    // Only the recipes are stored; no label exists until a template is called.
    monster.demageText = DemageTemplate("DemageText", 44, Color::white);
    monster.criDemageText = DemageTemplate("CriDemageText", 64, Color::FromBytes(255, 170, 30));

    // A point without size, 140 units above the HUD's centre, so what is anchored in it is placed
    // relative to that one spot.
    engine::GameObject& area = ui::MakeRect(hud, "DemageArea", {.anchor = Anchor::Center, .pos = {0, 140}, .size = {0, 0}});
    ui.deamgeUIArea = engine::RectTransform::Of(area);

    MonsterPiece made;
    made.monster = &monster;
    made.monsterHPUI = &BuildMonsterHPUI(hud);
    made.bossHPUI = &BuildBossHPUI(hud);
    return made;
}
