#include "scene/MessagePopups.h"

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

// The palette of the message panels.
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.62f};
constexpr Color kPanel{0.10f, 0.12f, 0.17f, 0.97f};
constexpr Color kPanelEdge{1.0f, 1.0f, 1.0f, 0.10f};
constexpr Color kTitleBand{0.17f, 0.20f, 0.29f, 1.0f};
constexpr Color kTitleText{1.0f, 0.83f, 0.40f, 1.0f};
constexpr Color kBodyText{0.92f, 0.93f, 0.96f, 1.0f};
constexpr Color kOkButton{0.22f, 0.53f, 0.95f, 1.0f};
constexpr Color kCancelButton{0.29f, 0.32f, 0.39f, 1.0f};
constexpr Color kStrip{0.06f, 0.07f, 0.10f, 0.84f};
constexpr Color kShadow{0.0f, 0.0f, 0.0f, 0.85f};

// Lays the shown children of its object side by side, centred, `spacing` apart.
class ButtonRow : public engine::Behaviour {
public:
    float spacing = 40.0f;

    void Reflow() {
        std::vector<engine::RectTransform*> shown;
        for (engine::Transform* child : transform().children())
            if (child->gameObject().activeSelf())
                if (auto* rect = dynamic_cast<engine::RectTransform*>(child)) shown.push_back(rect);
        float width = 0.0f;
        for (const auto* rect : shown) width += rect->sizeDelta().x;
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
    void OnDisable() override { Relayout(); }

private:
    void Relayout() {
        if (engine::Transform* parent = transform().parent())
            if (auto* row = parent->gameObject().GetComponent<ButtonRow>()) row->Reflow();
    }
};

engine::Label& ButtonLabel(engine::Button& button) {
    return *button.transform().Find("Text")->gameObject().GetComponent<engine::Label>();
}

engine::Button& MakeAlertButton(engine::GameObject& row, const char* name, const char* text, Color color) {
    engine::Button& button = ui::MakeButton(row, name, {.anchor = Anchor::Center, .size = {320.0f, 92.0f}}, text);
    engine::Image& face = *button.gameObject().GetComponent<engine::Image>();
    face.color = color;
    ui::Round(face, 26.0f, 0.25f);
    engine::Label& label = ButtonLabel(button);
    label.color = Color::white;
    label.SetFontSize(36.0f);
    label.SetWrap(false);
    button.gameObject().AddComponent<RowItem>();
    return button;
}

LoadingPopup& BuildLoading(engine::GameObject& canvas) {
    engine::Image& root = ui::MakeImage(canvas, "LoadingPopup", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}},
                                        Color::clear);
    LoadingPopup& popup = root.gameObject().AddComponent<LoadingPopup>();

    engine::Image& backdrop =
        ui::MakeImage(root.gameObject(), "Backdrop", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, kDim);
    engine::Image& card = ui::MakeImage(backdrop.gameObject(), "Card", {.size = {760.0f, 200.0f}}, kPanel);
    ui::Round(card, 32.0f, 0.15f);
    card.gameObject().AddComponent<engine::Outline>().effectColor = kPanelEdge;

    engine::Label& message = ui::MakeLabel(root.gameObject(), "Message", {.size = {700.0f, 160.0f}}, {}, 38.0f);
    message.SetAutoSize(true, 24.0f, 38.0f);
    auto& shadow = message.gameObject().AddComponent<engine::Outline>();
    shadow.effectColor = kShadow;
    shadow.effectDistance = {2.0f, -2.0f};
    shadow.shadowOnly = true;

    popup.messageLabel = &message;
    popup.bgPanel = &backdrop.gameObject();
    return popup;
}

AlertPopup& BuildAlert(engine::GameObject& canvas) {
    engine::Image& root =
        ui::MakeImage(canvas, "AlertPopup", {.anchor = Anchor::Stretch, .size = {0.0f, 0.0f}}, kDim);
    AlertPopup& popup = root.gameObject().AddComponent<AlertPopup>();

    engine::Image& panel = ui::MakeImage(root.gameObject(), "Panel", {.size = {900.0f, 520.0f}}, kPanel);
    ui::Round(panel, 36.0f, 0.15f);
    auto& edge = panel.gameObject().AddComponent<engine::Outline>();
    edge.effectColor = kPanelEdge;
    edge.effectDistance = {2.0f, -2.0f};

    // The title band sits inside the panel's round corners.
    engine::Image& title = ui::MakeImage(panel.gameObject(), "Title",
                                         {.anchor = Anchor::StretchTop, .pos = {0.0f, -10.0f}, .size = {-20.0f, 90.0f}}, kTitleBand);
    ui::Round(title, 28.0f, 0.2f);
    engine::Label& titleText =
        ui::MakeLabel(title.gameObject(), "Text", {.anchor = Anchor::Stretch, .size = {-48.0f, 0.0f}}, {}, 42.0f);
    titleText.color = kTitleText;
    titleText.SetWrap(false);
    titleText.SetAutoSize(true, 24.0f, 42.0f);

    engine::Label& message = ui::MakeLabel(panel.gameObject(), "Message", {}, {}, 36.0f);
    static_cast<engine::RectTransform&>(message.transform()).Stretch(48.0f, 140.0f, 48.0f, 124.0f);
    message.color = kBodyText;
    message.SetAutoSize(true, 22.0f, 36.0f);
    message.SetLineSpacing(1.1f);

    engine::GameObject& row =
        ui::MakeRect(panel.gameObject(), "Buttons", {.anchor = Anchor::StretchBottom, .pos = {0.0f, 36.0f},
                                                     .size = {0.0f, 92.0f}});
    row.AddComponent<ButtonRow>();
    engine::Button& cancel = MakeAlertButton(row, "CancelButton", "Cancel", kCancelButton);
    engine::Button& ok = MakeAlertButton(row, "OkButton", "O.K.", kOkButton);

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
                      kStrip);
    strip.raycastTarget = false;  // a notice never eats a tap
    ui::Round(strip, 50.0f, 0.2f);
    auto& rim = strip.gameObject().AddComponent<engine::Outline>();
    rim.effectColor = kPanelEdge;
    rim.effectDistance = {1.5f, -1.5f};
    NotiPopup& popup = strip.gameObject().AddComponent<NotiPopup>();

    engine::Label& message =
        ui::MakeLabel(strip.gameObject(), "Message", {.anchor = Anchor::Stretch, .size = {-60.0f, -12.0f}}, {}, 38.0f);
    message.SetAutoSize(true, 22.0f, 38.0f);
    // A dark edge keeps red and other coloured notices readable on the strip.
    auto& shade = message.gameObject().AddComponent<engine::Outline>();
    shade.effectColor = Color{0.0f, 0.0f, 0.0f, 0.9f};
    shade.effectDistance = {2.0f, -2.0f};
    shade.shadowOnly = true;

    popup.messageLabel = &message;
    return popup;
}

}  // namespace

MessagePopups BuildMessagePopups(engine::GameObject& canvas) {
    LoadingPopup& loading = BuildLoading(canvas);
    AlertPopup& alert = BuildAlert(canvas);
    NotiPopup& noti = BuildNotice(canvas);
    return {alert, noti, loading};
}
