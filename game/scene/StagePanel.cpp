/*
 * Builds the stage select popup, the template of its rows and the HUD button that opens it.
 * BuildStagePopup fills a shared popup frame with a pager and a list, stores pointers to them and
 * the row template in the StagePopup, and registers that popup with the UIManager. The labels for
 * stage data start empty; each StageCellView keeps pointers to its own so that they can be filled
 * later. Clicks run the other way, from the buttons through an engine::Ref into the popup or the
 * cell.
 */
#include "scene/StagePanel.h"

#include "scene/kit/Kit.h"
#include "ui/StagePopup.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"

#include <string>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

// Shade::None makes kit::ApplyShade return before it adds an outline component, so this text is
// drawn plain. The alignment is left by default; the area title passes its own to sit in the
// middle.
kit::TextStyle OnPanel(float size, Color color, engine::TextAlign align = engine::TextAlign::MiddleLeft) {
    return {.size = size, .color = color, .align = align, .shade = kit::Shade::None};
}

// One row of the list: the stage's thumbnail, its number, what it drops, its gold and hit points,
// the go control; the cover of a stage not yet open over all of it.
engine::Template StageCellTemplate() {
    // The function builds a complete new row under the given parent on each call. It captures
    // nothing, so the popup can keep it after StageCellTemplate has returned.
    return [](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("StageCell", parent);
        ui::Apply(*engine::RectTransform::Of(go), kit::Fill());
        StageCellView& cell = go.AddComponent<StageCellView>();

        // The card has to come first: the parts made after it lie over it, and the lock cover,
        // made last, lies over them all.
        kit::RowCard(go);

        // The thumbnail, left, in a dark frame (16:9, as the pictures are drawn).
        engine::Image& frame = ui::MakeImage(go, "ThumbFrame", {.anchor = Anchor::Left, .pos = {30.0f, 0.0f},
                                                                .size = {428.0f, 244.0f}},
                                             palette::IconFrame);
        frame.raycastTarget = false;
        frame.SetSprite(ui::RoundedRect({428, 244}, 20.0f, 0.0f));
        // The picture is centred in its frame and smaller by 20 units each way (428 - 408, 244 -
        // 224), which leaves a dark border of 10 on each side.
        engine::Image& thumb = ui::MakeImage(frame.gameObject(), "Thumb", {.anchor = Anchor::Center, .size = {408.0f, 224.0f}});
        thumb.raycastTarget = false;
        cell.thumb = &thumb;

        // The stage's number, what it drops, then its gold and hit points.
        cell.levelLabel = &kit::Text(go, "Level", {.anchor = Anchor::TopLeft, .pos = {490.0f, -30.0f}, .size = {460.0f, 60.0f}},
                                     "", OnPanel(46.0f, palette::Title));
        // Of the row's labels this one wraps and has a minSize, so a long text shrinks from 30
        // down to 22 to stay inside its 460 by 96 box.
        cell.discriptLabel = &kit::Text(go, "Description", {.anchor = Anchor::TopLeft, .pos = {490.0f, -96.0f},
                                                            .size = {460.0f, 96.0f}},
                                        "", {.size = 30.0f, .color = palette::Body, .align = engine::TextAlign::MiddleLeft,
                                             .wrap = true, .minSize = 22.0f, .lineSpacing = 1.1f, .shade = kit::Shade::None});
        // Second text column. The first one runs from 490 to 950, so starting at 960 leaves 10
        // units between them; widening the first column means moving this one too.
        cell.goldLabel = &kit::Text(go, "Gold", {.anchor = Anchor::TopLeft, .pos = {960.0f, -36.0f}, .size = {420.0f, 56.0f}},
                                    "", OnPanel(34.0f, palette::Gold));
        cell.hpLabel = &kit::Text(go, "Hp", {.anchor = Anchor::TopLeft, .pos = {960.0f, -96.0f}, .size = {420.0f, 56.0f}},
                                  "", OnPanel(34.0f, palette::Ruby));
        engine::Button& goButton = kit::ColouredButton(go, "GoButton", {.anchor = Anchor::BottomRight, .pos = {-36.0f, 34.0f},
                                                                        .size = {300.0f, 100.0f}},
                                                       "이동", {.face = palette::Go, .fontSize = 38.0f, .radius = 22.0f,
                                                                .rim = false, .textShade = kit::Shade::None});

        // The cover of a stage not yet open: it takes every touch over the row.
        cell.lockMask = &kit::RowLock(go, "앞 스테이지의 보스를 물리치면 열립니다");

        // The click handler holds a Ref and tests it, so a click that finds the cell gone does
        // nothing.
        engine::Ref<StageCellView> ref = &cell;
        goButton.onClick = [ref] {
            if (ref) ref->OnClickGoBtn();
        };
        return go;
    };
}

}  // namespace

StagePopup& BuildStagePopup(engine::GameObject& canvas, UIManager& ui) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "StagePopup", {.title = "스테이지 선택"});
    // The component must go on the frame's root object: the close button made by MakePopupFrame
    // looks there for a PopupBase when it is clicked. It may be added after the frame because the
    // lookup waits for that click.
    StagePopup& popup = frame.root.gameObject().AddComponent<StagePopup>();
    engine::Ref<StagePopup> ref = &popup;
    engine::GameObject& p = frame.panel;

    // The pager: the previous area, the area shown, the next area.
    engine::GameObject& pager = ui::MakeRect(p, "Pager", {.anchor = Anchor::Top, .pos = {0.0f, -124.0f}, .size = {1420.0f, 84.0f}});
    const kit::ButtonStyle arrow{.face = palette::Secondary, .fontSize = 40.0f, .radius = 22.0f, .rim = false,
                                 .textShade = kit::Shade::None};
    engine::Button& prev = kit::ColouredButton(pager, "PrevButton", {.anchor = Anchor::Left, .size = {240.0f, 84.0f}}, "◀ 이전",
                                               arrow);
    engine::Button& next = kit::ColouredButton(pager, "NextButton", {.anchor = Anchor::Right, .size = {240.0f, 84.0f}}, "다음 ▶",
                                               arrow);
    // The two 240 wide arrows and this 560 wide chip share a pager of 1420, which leaves 190 units
    // free on either side of the chip.
    kit::Chip(pager, "AreaBack", {.anchor = Anchor::Center, .size = {560.0f, 84.0f}}, {.color = palette::SolidChip,
                                                                                          .edge = palette::GoldEdge});
    // Same rectangle as the chip and made after it, so the text lies on top and is centred in it.
    popup.stageTitle = &kit::Text(pager, "AreaTitle", {.anchor = Anchor::Center, .size = {560.0f, 84.0f}}, "",
                                  OnPanel(44.0f, palette::Title, engine::TextAlign::MiddleCenter));
    prev.onClick = [ref] {
        if (ref) ref->PrevStage();
    };
    next.onClick = [ref] {
        if (ref) ref->NextStage();
    };
    // The popup gets the buttons themselves as well as their clicks, so it can reach them when the
    // area changes.
    popup.prevBtn = &prev;
    popup.nextBtn = &next;

    engine::ScrollList& list = ui::MakeScrollList(p, "List", {.anchor = Anchor::Bottom, .pos = {0.0f, 28.0f},
                                                              .size = {1420.0f, 770.0f}});
    popup.scroller = &list;
    // Stores the function that makes rows; no row is built by this line.
    popup.cellViewPrefab = StageCellTemplate();
    ui.stageSelectPopup = &popup;
    return popup;
}

void BuildStageButton(engine::GameObject& hud, UIManager&) {
    engine::Button& button = kit::IconButton(hud, "StageButton", {.anchor = Anchor::Bottom, .pos = {-400.0f, 36.0f},
                                                                   .size = {170.0f, 170.0f}},
                                             "Icons/menu_stage", "스테이지", kit::Shade::Shadow);
    // The manager is looked up at the moment of the click, so the handler captures nothing that
    // could go stale.
    button.onClick = [] { UIManager::instance().ShowStageSelectPopup(); };
}
