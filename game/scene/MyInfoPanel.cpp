/*
 * Builds the player-info popup and the HUD button that opens it. The builder lays out captioned
 * rows on a ready-made window and hands the value labels to the MyInfoPopup component, so this
 * code decides where a number stands and the popup what it says. Captions are fixed here, while
 * the values start empty or as "--". The finished popup is registered with the manager last. The
 * button keeps no pointer to the popup and asks the manager for it when pressed, so the two
 * builders share nothing but UIManager.
 */
#include "scene/MyInfoPanel.h"

#include "scene/kit/Kit.h"
#include "ui/MyInfoPopup.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <string>

using engine::Anchor;
using engine::Color;
using engine::TextAlign;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

// The text may shrink to 60% of its size before it stops fitting: a 32 unit caption goes down to
// 19.2 and a 48 unit value to 28.8.
kit::TextStyle OnPanel(float size, Color color, TextAlign align = TextAlign::MiddleLeft) {
    return {.size = size, .color = color, .align = align, .minSize = size * 0.6f, .shade = kit::Shade::None};
}

// A rounded strip across the panel with a caption on its left and a value on its right; returns the value.
engine::Label& Row(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view caption,
                   Color valueColour, float valueSize = 38.0f) {
    // The caption and the value are children of this strip, so their places count from its edges
    // and moving the row moves both.
    engine::Image& back = kit::Chip(parent, std::move(name), layout, {.color = palette::RowBack, .radius = 20.0f,
                                                                        .edge = palette::RowEdge});
    engine::GameObject& row = back.gameObject();
    kit::Text(row, "Caption", {.anchor = Anchor::Left, .pos = {28.0f, 0.0f}, .size = {layout.size.x * 0.5f, layout.size.y}},
              caption, OnPanel(32.0f, palette::Muted));
    // The two boxes overlap in the middle. In a 640 wide row the caption takes 28 to 348 and the
    // value 260 to 612. They are aligned to opposite ends, so the texts meet only when both are
    // long.
    return kit::Text(row, "Value", {.anchor = Anchor::Right, .pos = {-28.0f, 0.0f}, .size = {layout.size.x * 0.55f, layout.size.y}},
                     "", OnPanel(valueSize, valueColour, TextAlign::MiddleRight));
}

}  // namespace

// The component is added before its labels exist and they are assigned one by one below, so
// nothing it does on being added can rely on them. A new value needs both a row here and a label
// in MyInfoPopup.
MyInfoPopup& BuildMyInfoPopup(engine::GameObject& canvas, UIManager& ui) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "MyInfoPopup", {.title = "내 정보", .size = {1500.0f, 1010.0f}});
    MyInfoPopup& popup = frame.root.gameObject().AddComponent<MyInfoPopup>();   // hides it
    engine::GameObject& panel = frame.panel;

    // Who: the name and the battle points, the two big lines at the top.
    constexpr float TOP = -150.0f;
    // Centred 350 to either side and 640 wide, the two rows leave a gap of 60 in the middle.
    popup.userNameLabel = &Row(panel, "Name", {.anchor = Anchor::Top, .pos = {-350.0f, TOP}, .size = {640.0f, 96.0f}}, "이름",
                               palette::Body, 44.0f);
    popup.battlePointLabel = &Row(panel, "BattlePoint", {.anchor = Anchor::Top, .pos = {350.0f, TOP}, .size = {640.0f, 96.0f}},
                                  "전투력", palette::Title, 48.0f);

    // The fighting stats, two columns.
    engine::GameObject& stats = ui::MakeRect(panel, "Stats", {.anchor = Anchor::Top, .pos = {0.0f, -270.0f}, .size = {1420.0f, 420.0f}});
    const ui::Layout left{.anchor = Anchor::TopLeft, .size = {690.0f, 84.0f}};
    auto at = [](ui::Layout layout, float x, int line) {
        layout.pos = {x, -static_cast<float>(line) * 100.0f};
        return layout;
    };
    popup.baseAtkLabel = &Row(stats, "BaseAtk", at(left, 0.0f, 0), "공격력", palette::Body);
    popup.criticalAtkLabel = &Row(stats, "CriticalAtk", at(left, 0.0f, 1), "치명타 공격력", palette::Body);
    popup.criticalRateLabel = &Row(stats, "CriticalRate", at(left, 0.0f, 2), "치명타 확률", palette::Body);
    popup.atkSpeedLabel = &Row(stats, "AtkSpeed", at(left, 0.0f, 3), "공격 속도", palette::Body);
    // The second column starts at 730, which is the 690 of the first plus a gap of 40, and ends at
    // 1420, the full width of Stats.
    popup.bonusGoldLabel = &Row(stats, "BonusGold", at(left, 730.0f, 0), "추가 골드", palette::Gold);
    popup.killedMonstesLabel = &Row(stats, "KilledMonsters", at(left, 730.0f, 1), "처치한 몬스터", palette::Body);
    popup.rebirthCountLabel = &Row(stats, "RebirthCount", at(left, 730.0f, 2), "환생 횟수", palette::Bonus);

    // The rebirth: what it pays now, what it asks and what it costs, and the button.
    engine::Image& rebirth = kit::Chip(panel, "Rebirth", {.anchor = Anchor::Bottom, .pos = {0.0f, 40.0f}, .size = {1420.0f, 200.0f}},
                                       {.color = palette::CellBack, .radius = 26.0f, .edge = palette::GoldRule});
    engine::GameObject& box = rebirth.gameObject();
    engine::Image& coin = kit::Chip(box, "Coin", {.anchor = Anchor::Left, .pos = {24.0f, 0.0f}, .size = {420.0f, 150.0f}},
                                    {.color = palette::SolidChip, .radius = 22.0f, .edge = palette::GoldEdge});
    kit::Text(coin.gameObject(), "Caption", {.anchor = Anchor::Top, .pos = {0.0f, -14.0f}, .size = {400.0f, 44.0f}},
              "환생 시 획득 코인", OnPanel(28.0f, palette::Muted, TextAlign::MiddleCenter));
    popup.rebirthcoinLable = &kit::Text(coin.gameObject(), "Value", {.anchor = Anchor::Bottom, .pos = {0.0f, 14.0f}, .size = {400.0f, 80.0f}},
                                        "--", OnPanel(60.0f, palette::Bonus, TextAlign::MiddleCenter));
    // Runs from 470 to 1030, between the coin chip ending at 444 and the button starting at 1066.
    // Widening any of the three needs the other two checked.
    kit::Text(box, "Hint", {.anchor = Anchor::Left, .pos = {470.0f, 0.0f}, .size = {560.0f, 160.0f}},
              "2-10 스테이지 클리어 후 환생할 수 있습니다.\n루비, 유물, 장비와 아이템 수량은 그대로,\n골드, 능력치, 스테이지, 아이템 레벨은 처음부터.",
              {.size = 28.0f, .color = palette::Muted, .align = TextAlign::MiddleLeft, .wrap = true, .minSize = 18.0f,
               .lineSpacing = 1.15f, .shade = kit::Shade::None});
    engine::Button& button = kit::ColouredButton(box, "RebirthButton", {.anchor = Anchor::Right, .pos = {-24.0f, 0.0f}, .size = {330.0f, 130.0f}},
                                                 "환생", {.face = palette::Merge, .fontSize = 48.0f});
    // The reference is tested at the press, so a press after the popup is gone does nothing.
    button.onClick = [target = engine::Ref<MyInfoPopup>(&popup)] {
        if (MyInfoPopup* p = target.get()) p->Rebirth();
    };

    ui.myInfoPopup = &popup;
    return popup;
}

void BuildMyInfoButton(engine::GameObject& hud, UIManager&) {
    // The menu row: 170 units square, 200 apart from centre to centre, the inventory in the middle;
    // this one at the row's left end, left of the stage select.
    engine::Button& button = kit::IconButton(hud, "MyInfoButton", {.anchor = Anchor::Bottom, .pos = {-600.0f, 36.0f}, .size = {170.0f, 170.0f}},
                                             "Icons/menu_myinfo", "내 정보", kit::Shade::Shadow);
    // The manager is looked up at the press, so the button may be built before the popup, and a
    // popup replaced in the manager needs no new button.
    button.onClick = [] { UIManager::instance().ShowMyInfoPopup(); };
}
