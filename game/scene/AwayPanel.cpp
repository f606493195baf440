/*
 * Builds the offline reward popup and connects it to the AwayManager. BuildAwayPopup lays out the
 * card and gives the popup pointers to the labels and bar it will fill. BuildAway runs with each
 * scene build: the popup is new every time, while the manager is created once and afterwards only
 * pointed at the latest popup.
 */
#include "scene/AwayPanel.h"

#include "features/away/AwayManager.h"
#include "features/away/AwayPopup.h"
#include "player/UserDataManager.h"
#include "scene/kit/Kit.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <string_view>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;
namespace palette = kit::palette;

AwayPopup& BuildAwayPopup(engine::GameObject& canvas) {
    engine::Image& root = kit::Backdrop(canvas, "AwayPopup");
    AwayPopup& popup = root.gameObject().AddComponent<AwayPopup>();

    engine::Image& panel = kit::Panel(root.gameObject(), "Panel", {.size = {980.0f, 760.0f}},
                                      {.shade = 0.18f, .rim = palette::ResultRim});
    engine::GameObject& p = panel.gameObject();
    kit::Text(p, "Title", {.anchor = Anchor::Top, .pos = {0.0f, -34.0f}, .size = {900.0f, 90.0f}}, "오프라인 보상",
              kit::text::Title);
    kit::Text(p, "Hint", {.anchor = Anchor::Top, .pos = {0.0f, -124.0f}, .size = {900.0f, 56.0f}},
              "자리를 비운 동안에도 전투는 계속되었습니다.", {.size = 36.0f, .color = palette::Body});
    ui::MakeImage(p, "Rule", {.anchor = Anchor::Top, .pos = {0.0f, -186.0f}, .size = {700.0f, 2.0f}}, palette::GoldRule)
        .raycastTarget = false;

    // Makes one row and returns its value label, still empty, for the caller to bind. Rows are 78
    // tall and placed 90 apart, so 12 units separate them; the last ends at 390 + 78 = 468, above
    // the bar at 490.
    auto row = [&](const char* name, float y, std::string_view caption, Color accent) -> engine::Label& {
        engine::GameObject& r = ui::MakeRect(p, name, {.anchor = Anchor::Top, .pos = {0.0f, y}, .size = {820.0f, 78.0f}});
        kit::Chip(r, "Back", kit::Fill(), {.color = palette::RowBack, .radius = 18.0f, .edge = palette::RowEdge});
        kit::Text(r, "Caption", {.anchor = Anchor::Left, .pos = {28.0f, 0.0f}, .size = {380.0f, 78.0f}}, caption,
                  kit::text::Caption);
        return kit::Text(r, "Value", {.anchor = Anchor::Right, .pos = {-28.0f, 0.0f}, .size = {440.0f, 78.0f}}, "",
                         {.size = 40.0f, .color = accent, .align = engine::TextAlign::MiddleRight});
    };
    popup.timeLabel = &row("TimeRow", -210.0f, "비운 시간", palette::Body);
    popup.stageLabel = &row("StageRow", -300.0f, "전투한 스테이지", palette::Body);
    // The colour tag applies to the dot alone; the words after it keep the caption style.
    popup.goldLabel = &row("GoldRow", -390.0f, "<color=#FFD64A>●</color> 획득 골드", palette::Gold);
    popup.bar = &kit::Bar(p, "Bar", {.anchor = Anchor::Top, .pos = {0.0f, -490.0f}, .size = {820.0f, 30.0f}}, palette::Gold);
    popup.noteLabel = &kit::Text(p, "Note", {.anchor = Anchor::Top, .pos = {0.0f, -540.0f}, .size = {900.0f, 48.0f}}, "",
                                 {.size = 28.0f, .color = palette::Muted, .shade = kit::Shade::None});

    engine::Button& ok = kit::ColouredButton(p, "OkButton", {.anchor = Anchor::Bottom, .pos = {0.0f, 50.0f}, .size = {300.0f, 110.0f}},
                                             "확인", {.face = palette::Go, .fontSize = 38.0f});
    engine::Ref<AwayPopup> ref = &popup;
    // Copies the Ref, since the button keeps this callback after the function has returned.
    ok.onClick = [ref] {
        if (ref) ref->OnClickOK();
    };
    return popup;
}

void BuildAway(engine::Scene& scene, engine::GameObject& canvas, UserDataManager& user,
               const std::shared_ptr<engine::WallClock>& wallClock) {
    AwayPopup& popup = BuildAwayPopup(canvas);
    // The manager outlives the scene, so later builds skip this block: the clock passed to them is
    // not used, and keepSaveTime is not set again.
    if (!AwayManager::IsCreated()) {
        engine::GameObject& host = scene.CreateGameObject("AwayManager");
        engine::Object::DontDestroyOnLoad(host);
        AwayManager& manager = host.AddComponent<AwayManager>();
        // Assigned once AddComponent has returned, so code that runs during AddComponent can't use
        // the clock yet.
        manager.wallClock = wallClock;
        user.keepSaveTime = true;
    }
    // Outside the block on purpose of every build: a surviving manager would otherwise keep the
    // popup of the previous canvas. On the first build it needs the component added above, so that
    // instance() has a manager to return.
    AwayManager::instance().popup = &popup;
}
