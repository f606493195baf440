/*
 * Builds the gacha's store and result popups as object trees under one canvas and wires them
 * together. A button in a store row passes its category key to the store popup, which holds a
 * pointer to the result popup; the result's own buttons draw again by count. The popup component
 * is added before its buttons, since their handlers hold a Ref to it and test it before each call.
 * CATEGORIES feeds both popups, so the keys the store sends are the ones the result has titles
 * for.
 */
#include "scene/GachaPanels.h"

#include "features/gacha/GachaItem.h"
#include "features/gacha/GachaResultPopup.h"
#include "features/gacha/GachaStorePopup.h"
#include "scene/kit/Palette.h"
#include "scene/kit/Kit.h"
#include "ui/UIManager.h"

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"

#include <fmt/format.h>

#include <string>

using engine::Anchor;
using engine::Color;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

constexpr char REVEAL_SOUND[] = "Sounds/Gacha";

struct StoreCategory {
    const char* key;
    const char* title;
    const char* icon;
};
// The key is what the draw handlers pass on and what categoryNames is looked up by, so changing
// one changes the category requested, not just a label. The title and icon are for display.
constexpr StoreCategory CATEGORIES[] = {
    {"sword", "무기", "Icons/sword_07"},
    {"armor", "갑옷", "Icons/armor_07"},
    {"accessory", "악세서리", "Icons/accessory_07"},
    {"wing", "날개", "Icons/wing_07"},
};

engine::Label& Text(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text,
                    float size, engine::TextAlign align, Color color = Color::white) {
    engine::Label& label = ui::MakeLabel(parent, std::move(name), layout, text, size);
    label.SetAlignment(align);
    label.SetWrap(false);
    label.color = color;
    // Labels do not take touches, so a tap on the text reaches the control beneath it.
    label.raycastTarget = false;
    return label;
}

engine::Button& Button(engine::GameObject& parent, std::string name, const ui::Layout& layout, std::string_view text,
                       Color color) {
    return kit::ColouredButton(parent, std::move(name), layout, text, {.face = color, .fontSize = 34.0f});
}

// Returns a function that builds one item on each call and captures nothing, so it can be kept and
// run long after the popups are built.
engine::Template GachaItemTemplate() {
    return [](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("GachaItem", parent);
        ui::Apply(*engine::RectTransform::Of(go), {.anchor = Anchor::Center, .size = {120.0f, 120.0f}});
        GachaItem& item = go.AddComponent<GachaItem>();
        // The glows of the rarer grades, behind the icon: red, cyan, green, yellow.
        const Color glows[] = {palette::GlowRed, palette::GlowCyan,
                               palette::GlowGreen, palette::GlowYellow};
        const float sizes[] = {190.0f, 176.0f, 164.0f, 152.0f};
        // `glows` and `sizes` have four entries each, so particles must not hold more than four.
        // The glows are made from largest to smallest, 190 down to 152, so each later one sits on
        // top of a wider one.
        for (size_t i = 0; i < item.particles.size(); ++i) {
            engine::Image& glow = ui::MakeImage(go, fmt::format("Glow{}", i), {.size = {sizes[i], sizes[i]}}, glows[i]);
            glow.raycastTarget = false;
            glow.SetSprite(ui::RoundedRect({192, 192}, 96.0f, 0.0f, 60.0f));
            // Every glow starts switched off, so a new item shows none until its grade calls for
            // one.
            glow.gameObject().SetActive(false);
            item.particles[i] = &glow.gameObject();
        }
        // Made after the glows so that it is drawn over them; the grade label follows and lies on
        // top of the icon.
        engine::Image& icon = ui::MakeImage(go, "Icon", {.size = {120.0f, 120.0f}});
        icon.raycastTarget = false;
        item.icon = &icon;
        item.effect = &icon.gameObject().AddComponent<engine::TintEffect>();
        engine::Label& grade = Text(go, "Grade", {.anchor = Anchor::Bottom, .pos = {0.0f, 4.0f}, .size = {120.0f, 34.0f}},
                                    "", 28.0f, engine::TextAlign::MiddleCenter);
        auto& shade = grade.gameObject().AddComponent<engine::Outline>();
        shade.effectColor = palette::DarkEdge;
        shade.effectDistance = {2.0f, -2.0f};
        item.gradeLabel = &grade;
        return go;
    };
}

GachaResultPopup& BuildResult(engine::GameObject& canvas) {
    engine::Image& root = kit::Backdrop(canvas, "GachaResultPopup", palette::ResultDim);
    engine::Image& panel = kit::Panel(root.gameObject(), "Panel", {.size = {1640.0f, 920.0f}},
                                      {.color = palette::DeepPanel, .rim = palette::ResultRim});
    engine::GameObject& p = panel.gameObject();
    engine::Label& category = Text(p, "Category", {.anchor = Anchor::Top, .pos = {0.0f, -24.0f}, .size = {900.0f, 64.0f}},
                                   "", 44.0f, engine::TextAlign::MiddleCenter, palette::Title);
    engine::GameObject& area = ui::MakeRect(p, "Area", {.anchor = Anchor::Center, .pos = {0.0f, 20.0f}, .size = {1500.0f, 640.0f}});
    engine::GameObject& buttons = ui::MakeRect(p, "Buttons", {.anchor = Anchor::Bottom, .pos = {0.0f, 30.0f},
                                                              .size = {1500.0f, 110.0f}});
    GachaResultPopup& popup = root.gameObject().AddComponent<GachaResultPopup>();
    engine::Ref<GachaResultPopup> self = &popup;
    // The centres are 360 apart and the buttons 330 wide, which leaves gaps of 30. The close
    // button at 540 completes the row, which runs from -705 to 705 inside the 1500 wide area.
    const struct {
        const char* name;
        int n;
        float x;
    } draws[] = {{"Draw1Button", 1, -540.0f}, {"Draw11Button", 11, -180.0f}, {"Draw56Button", 56, 180.0f}};
    for (const auto& d : draws) {
        // The price comes from the popup's own cost function, so the label follows a change of the
        // cost without an edit here.
        engine::Button& b = Button(buttons, d.name, {.anchor = Anchor::Center, .pos = {d.x, 0.0f}, .size = {330.0f, 100.0f}},
                                   fmt::format("{}회 뽑기 ◆{}", d.n, GachaResultPopup::GetRequestRubyCost(d.n)),
                                   palette::Draw);
        // Copied out of the loop because `d` refers to an entry of a local array that is gone when
        // the button is pressed.
        const int n = d.n;
        b.onClick = [self, n] {
            if (self) self->TryGacha(n);
        };
    }
    engine::Button& close = Button(buttons, "CloseButton", {.anchor = Anchor::Center, .pos = {540.0f, 0.0f},
                                                            .size = {330.0f, 100.0f}},
                                   "확인", palette::Secondary);
    close.onClick = [self] {
        if (self) self->Hide();
    };
    popup.categoryLabel = &category;
    for (const StoreCategory& c : CATEGORIES) popup.categoryNames[c.key] = c.title;
    popup.gachaItemPrefab = GachaItemTemplate();
    popup.area = engine::RectTransform::Of(area);
    popup.buttonArea = &buttons;
    // A missing clip is logged but does not stop the build; revealClip then stays null.
    popup.revealClip = engine::Resources::Acquire<engine::AudioClip>(REVEAL_SOUND);
    if (!popup.revealClip) engine::Log::Error("BuildGachaPopups: no reveal sound at \"{}\"", REVEAL_SOUND);
    return popup;
}

}  // namespace

GachaStorePopup& BuildGachaPopups(engine::GameObject& canvas, UIManager& ui) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "GachaStorePopup", {.title = "아이템 뽑기", .size = {1500.0f, 930.0f}});
    engine::Image& root = frame.root;
    engine::GameObject& p = frame.panel;
    engine::Button& rates = Button(p, "RateButton", {.anchor = Anchor::TopRight, .pos = {-150.0f, -30.0f}, .size = {220.0f, 84.0f}},
                                   "확률 보기", palette::Secondary);
    GachaStorePopup& popup = root.gameObject().AddComponent<GachaStorePopup>();
    engine::Ref<GachaStorePopup> self = &popup;

    // The rows get the frame's body layout, which keeps them in the space the frame sets aside for
    // content.
    engine::GameObject& rows = ui::MakeRect(p, "Rows", frame.body);
    float y = 0.0f;
    for (const StoreCategory& c : CATEGORIES) {
        engine::Image& row = kit::Chip(rows, c.key, {.anchor = Anchor::StretchTop, .pos = {0.0f, y}, .size = {0.0f, 160.0f}},
                                       {.color = palette::CellBack, .radius = 24.0f, .edge = palette::RowEdge});
        engine::GameObject& r = row.gameObject();
        engine::Image& icon = ui::MakeImage(r, "Icon", {.anchor = Anchor::Left, .pos = {20.0f, 0.0f}, .size = {128.0f, 128.0f}});
        icon.raycastTarget = false;
        icon.SetSprite(c.icon);
        Text(r, "Name", {.anchor = Anchor::Left, .pos = {176.0f, 0.0f}, .size = {300.0f, 80.0f}}, c.title, 48.0f,
             engine::TextAlign::MiddleLeft);
        // Each handler below keeps its own copy of the key, so a row goes on asking for its own
        // category after the loop has moved on.
        const std::string category = c.key;
        // The offset of -390 is the 11-draw button's inset of 20 plus its width of 340 and a gap
        // of 30.
        engine::Button& one = Button(r, "Draw1Button", {.anchor = Anchor::Right, .pos = {-390.0f, 0.0f}, .size = {340.0f, 120.0f}},
                                     fmt::format("1회 뽑기 ◆{}", GachaStorePopup::PRICE_1), palette::Go);
        one.onClick = [self, category] {
            if (self) self->TryGacha_1(category);
        };
        engine::Button& eleven = Button(r, "Draw11Button", {.anchor = Anchor::Right, .pos = {-20.0f, 0.0f}, .size = {340.0f, 120.0f}},
                                        fmt::format("11회 뽑기 ◆{}", GachaStorePopup::PRICE_11), palette::Draw);
        eleven.onClick = [self, category] {
            if (self) self->TryGacha_11(category);
        };
        // A row is 160 high with a gap of 16, so the four rows start at 0, -176, -352 and -528.
        y -= 176.0f;
    }

    // The odds, over the rows; a tap anywhere on it folds it away.
    engine::Image& table = ui::MakeImage(p, "RateTable", {.anchor = Anchor::Stretch, .size = {-40.0f, -40.0f}},
                                         palette::Overlay);
    std::string odds = "확률 (1·11회 / 56회)\n";
    // The three arrays are read in parallel and the loop runs to 11, so a new grade needs an entry
    // in each and a higher bound. Each column adds up to 100: for 56 draws, A and B gain 5 points
    // each and C loses 10. These strings are only displayed; changing them does not change a draw.
    const char* grades[] = {"UR", "U", "L", "RS", "R", "SS", "S", "A", "B", "C", "D"};
    const char* rate1[] = {"0.01", "0.05", "0.14", "0.5", "1", "2.5", "7", "15", "28", "30.8", "15"};
    const char* rate2[] = {"0.01", "0.05", "0.14", "0.5", "1", "2.5", "7", "20", "33", "20.8", "15"};
    for (size_t i = 0; i < 11; ++i) odds += fmt::format("{}  {}% / {}%\n", grades[i], rate1[i], rate2[i]);
    engine::Label& oddsText = Text(table.gameObject(), "Odds", {.anchor = Anchor::Stretch, .size = {-80.0f, -60.0f}}, odds,
                                   34.0f, engine::TextAlign::MiddleCenter);
    // Text() turns wrapping off, so it is switched back on for this long block.
    oddsText.SetWrap(true);
    // The button sits on the table's own image, and the odds label lets touches through, so the
    // whole surface acts as the close control.
    engine::Button& fold = table.gameObject().AddComponent<engine::Button>();
    // Both handlers share this Ref and test it, so a tap does nothing once the table object is
    // gone.
    engine::Ref<engine::GameObject> tableRef = &table.gameObject();
    fold.onClick = [tableRef] {
        if (tableRef) tableRef->SetActive(false);
    };
    rates.onClick = [tableRef] {
        if (tableRef) tableRef->SetActive(true);
    };
    popup.rateTablePanel = &table.gameObject();
    // Built on the same canvas after the store, so the result is drawn over the store that opens
    // it.
    popup.resultPopup = &BuildResult(canvas);
    ui.gachaPopup = &popup;
    return popup;
}
