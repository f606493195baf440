#include "scene/OptionPanel.h"

#include "scene/kit/Kit.h"
#include "ui/OptionPopup.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

#include <functional>
#include <string>

using engine::Anchor;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

struct SwitchPair {
    engine::Toggle& on;
    engine::Toggle& off;
};

// One switch: its name on the left, "켜기" and "끄기" on the right, one of them lit. Only the "켜기"
// toggle reports: it turns on or off whichever of the two the player presses.
SwitchPair SwitchRow(engine::GameObject& panel, std::string name, float y, std::string_view caption,
                     std::function<void(bool)> onChange) {
    engine::GameObject& row = ui::MakeRect(panel, std::move(name), {.anchor = Anchor::Top, .pos = {0.0f, y}, .size = {900.0f, 130.0f}});
    kit::Chip(row, "Back", kit::Fill(), {.color = palette::CellBack, .radius = 30.0f, .edge = palette::RowEdge});
    kit::Text(row, "Caption", {.anchor = Anchor::Left, .pos = {44.0f, 0.0f}, .size = {360.0f, 130.0f}}, caption,
              {.size = 44.0f, .color = palette::Body, .align = engine::TextAlign::MiddleLeft, .shade = kit::Shade::None});
    auto& group = row.AddComponent<engine::ToggleGroup>();
    engine::Toggle& on = kit::Tab(row, "On", {.anchor = Anchor::Right, .pos = {-234.0f, 0.0f}, .size = {200.0f, 90.0f}}, "켜기", true);
    engine::Toggle& off = kit::Tab(row, "Off", {.anchor = Anchor::Right, .pos = {-24.0f, 0.0f}, .size = {200.0f, 90.0f}}, "끄기", false);
    on.SetGroup(&group);
    off.SetGroup(&group);
    on.onValueChanged += std::move(onChange);
    return {on, off};
}

}  // namespace

OptionPopup& BuildOptionPopup(engine::GameObject& canvas, UIManager& ui) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "OptionPopup", {.title = "설정", .size = {1000.0f, 520.0f}});
    OptionPopup& popup = frame.root.gameObject().AddComponent<OptionPopup>();
    engine::Ref<OptionPopup> ref = &popup;
    SwitchPair music = SwitchRow(frame.panel, "Music", -150.0f, "배경음악", [ref](bool isOn) {
        if (ref) ref->onChangeBGM(isOn);
    });
    SwitchPair effects = SwitchRow(frame.panel, "Effects", -310.0f, "효과음", [ref](bool isOn) {
        if (ref) ref->onChangeFx(isOn);
    });
    popup.bgmToggle = &music.on;
    popup.bgmOffToggle = &music.off;
    popup.fxToggle = &effects.on;
    popup.fxOffToggle = &effects.off;
    ui.optionPopup = &popup;
    return popup;
}

void BuildOptionButton(engine::GameObject& hud, UIManager&) {
    engine::Button& button = kit::IconButton(hud, "OptionButton", {.anchor = Anchor::TopLeft, .pos = {36.0f, -196.0f},
                                                                    .size = {170.0f, 170.0f}},
                                             "Icons/menu_option", "설정", kit::Shade::Shadow);
    button.onClick = [] { UIManager::instance().ShowOptionPopup(); };
}
