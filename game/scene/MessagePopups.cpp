/*
 * Builds three popups under one canvas and fills in the fields their classes work with. Each
 * builder makes the graphics, puts the popup component on the popup's root object and hands it
 * pointers to its parts; the alert also gets its click handlers here. The alert's two buttons are
 * placed by a small row layout that runs again whenever one of them is enabled or disabled.
 */
#include "scene/MessagePopups.h"

#include "scene/kit/Kit.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"
#include "ui/AlertPopup.h"
#include "ui/LoadingPopup.h"
#include "ui/NotiPopup.h"

#include <vector>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

// Lays the shown children of its object side by side, centred, `spacing` apart.
class ButtonRow : public engine::Behaviour {
public:
    float spacing = 40.0f;

    // Sums the widths and gaps first, then walks from the left edge placing centres. Two buttons
    // of 320 with a spacing of 40 make 680, so left starts at -340 and the centres land at -180
    // and 180; one button alone lands at 0. This counts on children anchored and pivoted at their
    // centre.
    void Reflow() {
        std::vector<engine::RectTransform*> shown;
        // The child's own flag decides, not whether the whole popup is showing, so closing the
        // popup does not drop buttons from the row.
        for (engine::Transform* child : transform().children())
            if (child->gameObject().activeSelf())
                if (auto* rect = dynamic_cast<engine::RectTransform*>(child)) shown.push_back(rect);
        float width = 0.0f;
        for (const auto* rect : shown) width += rect->sizeDelta().x;
        // size() is unsigned: without the test for an empty row, 0 - 1 would wrap round to a huge
        // count of gaps.
        width += spacing * static_cast<float>(shown.empty() ? 0 : shown.size() - 1);
        float left = -width * 0.5f;
        for (auto* rect : shown) {
            const float w = rect->sizeDelta().x;
            rect->SetAnchoredPosition({left + w * 0.5f, rect->anchoredPosition().y});
            left += w + spacing;
        }
    }
};

// On a child of a ButtonRow: showing or hiding it lays the row out again at once.
class RowItem : public engine::Behaviour {
protected:
    void OnEnable() override { Relayout(); }
    // Reflow reads activeSelf, so this relies on the flag being already cleared when OnDisable
    // runs; otherwise the hidden button would keep its place.
    void OnDisable() override { Relayout(); }

private:
    void Relayout() {
        // Looks at the direct parent only. Under a parent without a ButtonRow, or with no parent,
        // it does nothing.
        if (engine::Transform* parent = transform().parent())
            if (auto* row = parent->gameObject().GetComponent<ButtonRow>()) row->Reflow();
    }
};

using kit::ButtonLabel;

engine::Button& MakeAlertButton(engine::GameObject& row, const char* name, const char* text, Color color) {
    engine::Button& button = kit::ColouredButton(row, name, {.anchor = Anchor::Center, .size = {320.0f, 92.0f}}, text,
                                                 {.face = color, .shade = 0.25f, .rim = false,
                                                  .textShade = kit::Shade::None, .disabled = std::nullopt});
    button.gameObject().AddComponent<RowItem>();
    return button;
}

LoadingPopup& BuildLoading(engine::GameObject& canvas) {
    engine::Image& root = kit::Backdrop(canvas, "LoadingPopup", Color::clear);
    LoadingPopup& popup = root.gameObject().AddComponent<LoadingPopup>();

    // Made before the message and as its sibling: the message draws over the card, and stays
    // visible while this backdrop is hidden.
    engine::Image& backdrop = kit::Backdrop(root.gameObject(), "Backdrop", palette::MessageDim);
    kit::Panel(backdrop.gameObject(), "Card", {.size = {760.0f, 200.0f}}, {.radius = 32.0f, .rimWidth = 1.0f});

    // Shadowed: it reads before the backdrop comes up.
    engine::Label& message = kit::Text(root.gameObject(), "Message", {.size = {700.0f, 160.0f}}, {},
                                       {.size = 38.0f, .wrap = true, .minSize = 24.0f});

    popup.messageLabel = &message;
    popup.bgPanel = &backdrop.gameObject();
    return popup;
}

AlertPopup& BuildAlert(engine::GameObject& canvas) {
    engine::Image& root = kit::Backdrop(canvas, "AlertPopup", palette::MessageDim);
    AlertPopup& popup = root.gameObject().AddComponent<AlertPopup>();

    engine::Image& panel = kit::Panel(root.gameObject(), "Panel", {.size = {900.0f, 520.0f}}, {.radius = 36.0f});

    // The title band sits inside the panel's round corners.
    engine::Image& title = ui::MakeImage(panel.gameObject(), "Title",
                                         {.anchor = Anchor::StretchTop, .pos = {0.0f, -10.0f}, .size = {-20.0f, 90.0f}}, palette::TitleBand);
    ui::Round(title, 28.0f, 0.2f);
    engine::Label& titleText = kit::Text(title.gameObject(), "Text", {.anchor = Anchor::Stretch, .size = {-48.0f, 0.0f}}, {},
                                         {.size = 42.0f, .color = palette::AlertTitle, .minSize = 24.0f, .shade = kit::Shade::None});

    // The insets must clear the title band, which ends 100 units below the panel's top, and the
    // button row, which ends 128 above its bottom.
    engine::Label& message = kit::Text(panel.gameObject(), "Message", {}, {}, kit::text::Body);
    static_cast<engine::RectTransform&>(message.transform()).Stretch(48.0f, 140.0f, 48.0f, 124.0f);

    engine::GameObject& row =
        ui::MakeRect(panel.gameObject(), "Buttons", {.anchor = Anchor::StretchBottom, .pos = {0.0f, 36.0f},
                                                     .size = {0.0f, 92.0f}});
    // Goes on before the buttons, so that a RowItem enabled while they are being added already
    // finds its row.
    row.AddComponent<ButtonRow>();
    engine::Button& cancel = MakeAlertButton(row, "CancelButton", "Cancel", palette::Cancel);
    engine::Button& ok = MakeAlertButton(row, "OkButton", "O.K.", palette::Confirm);

    // The handlers keep a Ref and test it at each click, so a click that finds the popup gone does
    // nothing.
    const engine::Ref<AlertPopup> self = &popup;
    ok.onClick = [self] {
        if (AlertPopup* p = self.get()) p->OnOK();
    };
    cancel.onClick = [self] {
        if (AlertPopup* p = self.get()) p->OnCancel();
    };

    popup.titleObject = &title.gameObject();
    popup.titelLabel = &titleText;
    popup.messageLabel = &message;
    popup.okBtn = &ok;
    popup.cancelBtn = &cancel;
    popup.okBtnLabel = &ButtonLabel(ok);
    popup.cancelBtnLable = &ButtonLabel(cancel);
    return popup;
}

NotiPopup& BuildNotice(engine::GameObject& canvas) {
    engine::Image& strip =
        ui::MakeImage(canvas, "NotiPopup", {.anchor = Anchor::Top, .pos = {0.0f, -280.0f}, .size = {1040.0f, 100.0f}},
                      palette::Strip);
    strip.raycastTarget = false;  // a notice never eats a tap
    // Half the strip's height of 100, which makes its two ends full half circles.
    ui::Round(strip, 50.0f, 0.2f);
    kit::Rim(strip, palette::PanelEdge, 1.5f);
    NotiPopup& popup = strip.gameObject().AddComponent<NotiPopup>();

    // A dark edge keeps red and other coloured notices readable on the strip.
    engine::Label& message = kit::Text(strip.gameObject(), "Message", {.anchor = Anchor::Stretch, .size = {-60.0f, -12.0f}},
                                       {}, {.size = 38.0f, .wrap = true, .minSize = 22.0f, .shade = kit::Shade::Edge});

    popup.messageLabel = &message;
    return popup;
}

}  // namespace

MessagePopups BuildMessagePopups(engine::GameObject& canvas) {
    // Build order is drawing order: the alert covers the loading screen and the notice strip shows
    // above both.
    LoadingPopup& loading = BuildLoading(canvas);
    AlertPopup& alert = BuildAlert(canvas);
    NotiPopup& noti = BuildNotice(canvas);
    // Follows the order of the struct's members, not the order of building.
    return {alert, noti, loading};
}
