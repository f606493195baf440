/*
 * Builds the options window, the games-service sign-in popup and the HUD button for the options.
 * Each builder makes the widgets, points their events at the popup component through a checked
 * reference, and then stores the widgets in the popup's fields, so presses flow from widget to
 * popup and display changes flow back through those fields. Building the options also builds the
 * sign-in popup on the same canvas. That one is not stored in UIManager: it is reached through the
 * games service, which receives it as its prompt.
 */
#include "scene/OptionPanel.h"

#include "scene/kit/Kit.h"
#include "ui/GamesSignInPopup.h"
#include "ui/OptionPopup.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"

#include <functional>
#include <string>

using engine::Anchor;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

// Carries the two toggles of a row from SwitchRow to the builder that binds them. The toggles
// belong to their objects in the scene, so the pair is good only while the row exists.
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
    // The group ties the pair together, so lighting one puts out the other. Without it both could
    // be lit, and pressing "끄기" would not change the "켜기" toggle that reports.
    auto& group = row.AddComponent<engine::ToggleGroup>();
    // Starts lit and its partner unlit, so the row is consistent before the popup sets it. From
    // the left edge of the row this one spans 466 to 666 and the other 676 to 876.
    engine::Toggle& on = kit::Tab(row, "On", {.anchor = Anchor::Right, .pos = {-234.0f, 0.0f}, .size = {200.0f, 90.0f}}, "켜기", true);
    engine::Toggle& off = kit::Tab(row, "Off", {.anchor = Anchor::Right, .pos = {-24.0f, 0.0f}, .size = {200.0f, 90.0f}}, "끄기", false);
    on.SetGroup(&group);
    off.SetGroup(&group);
    // Added after the toggles have joined the group, so nothing that happens while joining reaches
    // the popup. Listening to the other toggle as well would report one press twice, with opposite
    // values.
    on.onValueChanged += std::move(onChange);
    return {on, off};
}

// The cloud row: its caption and the account signed in on the left; on the right either the save and
// load buttons with the load's cool-down under them, or the sign-in button.
void CloudRow(engine::GameObject& panel, OptionPopup& popup, float y) {
    engine::Ref<OptionPopup> ref = &popup;
    // The save and load pair and the sign-in button share the right end of the row: the pair spans
    // 446 to 876 and the button 576 to 876. Neither is hidden here, and the popup gets both, so it
    // must show one at a time.
    engine::GameObject& row = ui::MakeRect(panel, "Cloud", {.anchor = Anchor::Top, .pos = {0.0f, y}, .size = {900.0f, 170.0f}});
    kit::Chip(row, "Back", kit::Fill(), {.color = palette::CellBack, .radius = 30.0f, .edge = palette::RowEdge});
    kit::Text(row, "Caption", {.anchor = Anchor::Left, .pos = {44.0f, 18.0f}, .size = {300.0f, 70.0f}}, "클라우드",
              {.size = 44.0f, .color = palette::Body, .align = engine::TextAlign::MiddleLeft, .shade = kit::Shade::None});
    popup.accountLabel = &kit::Text(row, "Account", {.anchor = Anchor::Left, .pos = {44.0f, -36.0f}, .size = {300.0f, 50.0f}}, "",
                                    {.size = 30.0f, .color = palette::Muted, .align = engine::TextAlign::MiddleLeft,
                                     .minSize = 20.0f, .shade = kit::Shade::None});

    engine::GameObject& buttons = ui::MakeRect(row, "Buttons", {.anchor = Anchor::Right, .pos = {-24.0f, 0.0f}, .size = {430.0f, 170.0f}});
    // Raised by 14 to make room for the cool-down text. The buttons stand 54 to 144 above the
    // bottom of the row and the text 4 to 44, which leaves 10 between them.
    engine::Button& save = kit::ColouredButton(buttons, "SaveButton", {.anchor = Anchor::Left, .pos = {0.0f, 14.0f}, .size = {200.0f, 90.0f}},
                                               "서버 저장", {.face = palette::Go});
    save.onClick = [ref] {
        if (ref) ref->CloudSave();
    };
    engine::Button& load = kit::ColouredButton(buttons, "LoadButton", {.anchor = Anchor::Right, .pos = {0.0f, 14.0f}, .size = {200.0f, 90.0f}},
                                               "불러오기", {.face = palette::Reward});
    load.onClick = [ref] {
        if (ref) ref->CloudLoad();
    };
    engine::Label& limit = kit::Text(buttons, "NextLoadable", {.anchor = Anchor::BottomRight, .pos = {0.0f, 4.0f}, .size = {200.0f, 40.0f}},
                                     "", {.size = 28.0f, .color = palette::Muted, .shade = kit::Shade::None});
    engine::Button& login = kit::ColouredButton(row, "LoginButton", {.anchor = Anchor::Right, .pos = {-24.0f, 0.0f}, .size = {300.0f, 90.0f}},
                                                "로그인", {.face = palette::Confirm});
    login.onClick = [ref] {
        if (ref) ref->Login();
    };
    // The parent of the two buttons and the cool-down text, so switching this one object shows or
    // hides all three.
    popup.cloudSaveLoadBtns = &buttons;
    popup.saveBtn = &save;
    popup.loadBtn = &load;
    popup.nextLoadableLimitLabel = &limit;
    popup.loginBtn = &login;
}

// One field of the sign-in popup: its caption over the entry.
engine::InputField& Field(engine::GameObject& panel, std::string name, float y, std::string_view caption, std::string_view hint) {
    // The caption's name is made from `name` before the next call moves the string away, so these
    // two steps can't change places.
    kit::Text(panel, name + "Caption", {.anchor = Anchor::Top, .pos = {0.0f, y}, .size = {720.0f, 50.0f}}, caption,
              {.size = 34.0f, .color = palette::Muted, .align = engine::TextAlign::MiddleLeft, .shade = kit::Shade::None});
    // The entry starts 10 under its 50 high caption. With y at -200 the caption ends at -250 and
    // the entry runs from -260 to -350, so the next field can start at -360.
    engine::InputField& field = ui::MakeInputField(panel, std::move(name), {.anchor = Anchor::Top, .pos = {0.0f, y - 60.0f},
                                                                            .size = {720.0f, 90.0f}}, hint);
    if (auto* back = field.gameObject().GetComponent<engine::Image>()) back->color = palette::SolidChip;
    // Light text on the dark entry, as the rest of the window.
    if (engine::Label* text = field.textComponent.get()) {
        text->color = palette::Body;
        text->SetFontSize(40.0f);
    }
    // The placeholder is held as a more general type, so it is restyled only when it really is a
    // label. The background and the text above are likewise skipped when absent.
    if (auto* hint = dynamic_cast<engine::Label*>(field.placeholder.get())) {
        hint->color = palette::Muted;
        hint->SetFontSize(36.0f);
    }
    return field;
}

}  // namespace

// A null service is allowed: the popup is then built in full but is nobody's prompt.
GamesSignInPopup& BuildGamesSignInPopup(engine::GameObject& canvas, std::shared_ptr<engine::GamesService> gamesService) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "GamesSignInPopup", {.title = "계정 로그인", .size = {900.0f, 760.0f}});
    GamesSignInPopup& popup = frame.root.gameObject().AddComponent<GamesSignInPopup>();
    engine::Ref<GamesSignInPopup> ref = &popup;
    kit::Text(frame.panel, "Hint", {.anchor = Anchor::Top, .pos = {0.0f, -130.0f}, .size = {760.0f, 60.0f}},
              "클라우드 저장에 쓸 계정으로 로그인하거나 새 계정을 만드세요.",
              {.size = 30.0f, .color = palette::Body, .minSize = 22.0f, .shade = kit::Shade::None});
    engine::InputField& name = Field(frame.panel, "Name", -200.0f, "이름", "계정 이름");
    name.characterLimit = 16;
    engine::InputField& password = Field(frame.panel, "Password", -360.0f, "비밀번호", "8자 이상");
    password.isPassword = true;
    password.characterLimit = 128;
    // Empty until there is something to report. It stands from 530 to 586 below the top, between
    // the password entry ending at 510 and the buttons starting at 610.
    engine::Label& problem = kit::Text(frame.panel, "Problem", {.anchor = Anchor::Top, .pos = {0.0f, -530.0f}, .size = {760.0f, 56.0f}},
                                       "", {.size = 32.0f, .color = engine::Color::red, .minSize = 22.0f, .shade = kit::Shade::None});
    engine::Button& signIn = kit::ColouredButton(frame.panel, "SignInButton", {.anchor = Anchor::Bottom, .pos = {-190.0f, 50.0f},
                                                                               .size = {340.0f, 100.0f}}, "로그인", {.face = palette::Confirm});
    engine::Button& create = kit::ColouredButton(frame.panel, "CreateButton", {.anchor = Anchor::Bottom, .pos = {190.0f, 50.0f},
                                                                               .size = {340.0f, 100.0f}}, "계정 만들기", {.face = palette::Reward});
    signIn.onClick = [ref] {
        if (ref) ref->OnClickSignIn();
    };
    create.onClick = [ref] {
        if (ref) ref->OnClickCreate();
    };
    // Submitting the password does the same as the sign-in button. The text passed in is ignored,
    // because the popup has been given both fields.
    password.onSubmit += [ref](const std::string&) {
        if (ref) ref->OnClickSignIn();
    };
    popup.nameField = &name;
    popup.passwordField = &password;
    popup.problemLabel = &problem;
    popup.signInBtn = &signIn;
    popup.createBtn = &create;
    popup.gamesService = gamesService;
    // Comes after the fields are bound, so the service never receives a prompt whose entries,
    // label or buttons are still unset.
    if (gamesService) gamesService->SetSignInPrompt(&popup);
    return popup;
}

OptionPopup& BuildOptionPopup(engine::GameObject& canvas, UIManager& ui, std::shared_ptr<engine::GamesService> gamesService) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "OptionPopup", {.title = "설정", .size = {1000.0f, 680.0f}});
    OptionPopup& popup = frame.root.gameObject().AddComponent<OptionPopup>();
    engine::Ref<OptionPopup> ref = &popup;
    // The handlers reach the popup through the reference and test it first, so a toggle that
    // outlives the popup changes nothing.
    SwitchPair music = SwitchRow(frame.panel, "Music", -150.0f, "배경음악", [ref](bool isOn) {
        if (ref) ref->onChangeBGM(isOn);
    });
    SwitchPair effects = SwitchRow(frame.panel, "Effects", -310.0f, "효과음", [ref](bool isOn) {
        if (ref) ref->onChangeFx(isOn);
    });
    // Both toggles of a switch are bound, though one alone reports, so the popup can light either
    // side itself.
    popup.bgmToggle = &music.on;
    popup.bgmOffToggle = &music.off;
    popup.fxToggle = &effects.on;
    popup.fxOffToggle = &effects.off;
    // The rows start at 150, 310 and 470 below the top, with gaps of 30. This one is 170 high and
    // ends at 640, which leaves 40 of the panel's 680; a further row needs a taller panel.
    CloudRow(frame.panel, popup, -470.0f);
    ui.optionPopup = &popup;
    // The last use of the service here, so it is moved on. The returned popup is dropped because
    // nothing in this function needs it.
    BuildGamesSignInPopup(canvas, std::move(gamesService));   // over the panel
    return popup;
}

void BuildOptionButton(engine::GameObject& hud, UIManager&) {
    engine::Button& button = kit::IconButton(hud, "OptionButton", {.anchor = Anchor::TopLeft, .pos = {36.0f, -196.0f},
                                                                    .size = {170.0f, 170.0f}},
                                             "Icons/menu_option", "설정", kit::Shade::Shadow);
    // Goes through the manager at the press, so the order in which this button and the popup are
    // built doesn't matter.
    button.onClick = [] { UIManager::instance().ShowOptionPopup(); };
}
