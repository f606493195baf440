/*
 * Builds the ranking window, the popup that asks for a player name, and the HUD button for the
 * ranking. The window's list creates its rows from a template, while the player's own row is made
 * once and pinned below; both get their parts from the same helper, so they look alike. The column
 * positions are shared by the header and the rows. RankingPopup serves the list as its delegate,
 * and UserNamePopup receives the typed name from either the button or the entry itself. Both
 * popups are registered with UIManager once they are bound.
 */
#include "scene/RankingPanel.h"

#include "online/FireBaseManager.h"
#include "online/RankingPopup.h"
#include "online/UserNamePopup.h"
#include "scene/kit/Kit.h"
#include "ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Shapes.h"

#include <string>

using engine::Anchor;
using engine::Color;
using engine::TextAlign;
namespace ui = engine::ui;

namespace {

namespace palette = kit::palette;

// Shared by the header, the list, the golden rule and the pinned row. The columns line up only
// while all of them keep this width.
constexpr float ROW_WIDTH = 1420.0f;
// The left edges of the first two columns and the right inset of the third. In a 1420 wide row the
// rank takes 40 to 270, the name 300 to 920 and the points 910 to 1380. The points are aligned
// right, so they come near the name only when both texts fill their boxes.
constexpr float RANK_X = 40.0f, NAME_X = 300.0f, BP_RIGHT = -40.0f;

// Sets the smallest size to 60% of the full one, so the 46 unit name shrinks to 27.6 at most.
kit::TextStyle OnPanel(float size, Color color, TextAlign align = TextAlign::MiddleLeft) {
    return {.size = size, .color = color, .align = align, .minSize = size * 0.6f, .shade = kit::Shade::None};
}

// The parts of a row (the list's rows and the pinned one): its background and three texts.
void RowParts(engine::GameObject& go, RankCellView& cell) {
    // Stretched over the row but 16 units smaller each way, which leaves a gap between
    // neighbouring rows.
    engine::Image& back = ui::MakeImage(go, "Back", {.anchor = Anchor::Stretch, .size = {-16.0f, -16.0f}});
    // The background takes no touches, so a drag that starts on a row isn't caught by it.
    back.raycastTarget = false;
    cell.bgImg = &back;
    // The view keeps two looks, a sprite and a colour for each, so it can change between them
    // without making new ones. The row starts with the ordinary look, the pinned row included.
    cell.rankBgSprite = ui::RoundedRect({1400, 164}, 24.0f, 0.12f);
    cell.myBgSprite = ui::RoundedRect({1400, 164}, 24.0f, 0.30f);
    cell.rankBgColor = palette::RowBack;
    cell.myBgColor = palette::MyRow;
    back.SetSprite(cell.rankBgSprite);
    back.color = cell.rankBgColor;
    // The colour tags of the name's rebirth suffix and the points are the game's own.
    cell.rankLabel = &kit::Text(go, "Rank", {.anchor = Anchor::Left, .pos = {RANK_X, 0.0f}, .size = {230.0f, 110.0f}}, "",
                                {.size = 56.0f, .align = TextAlign::MiddleCenter, .minSize = 34.0f, .shade = kit::Shade::Edge});
    cell.userNameLabel = &kit::Text(go, "Name", {.anchor = Anchor::Left, .pos = {NAME_X, 0.0f}, .size = {620.0f, 110.0f}}, "",
                                    OnPanel(46.0f, palette::Body));
    cell.battlePointLabel = &kit::Text(go, "BattlePoint", {.anchor = Anchor::Right, .pos = {BP_RIGHT, 0.0f},
                                                           .size = {470.0f, 110.0f}},
                                       "", OnPanel(40.0f, palette::Gold, TextAlign::MiddleRight));
}

// Returns a recipe, not a row: the function inside runs whenever a cell is wanted and makes a new
// object under the given parent. It captures nothing, so it stays valid after the builder has
// returned.
engine::Template RankCellTemplate() {
    return [](engine::Scene& scene, engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& go = scene.CreateGameObject<engine::RectTransform>("RankCell", parent);
        // The result of Of is used without a test, which holds because the object was just created
        // with a RectTransform. The cell fills its parent, so its size is decided by whoever
        // places it.
        ui::Apply(*engine::RectTransform::Of(go), kit::Fill());
        RankCellView& cell = go.AddComponent<RankCellView>();
        RowParts(go, cell);
        return go;
    };
}

}  // namespace

RankingPopup& BuildRankingPopup(engine::GameObject& canvas, UIManager& ui) {
    kit::PopupFrame frame = kit::MakePopupFrame(canvas, "RankingPopup", {.title = "랭킹 (상위 1000명)"});
    engine::GameObject& p = frame.panel;

    // The header lies outside the list, so it stays put while the rows scroll. It ends at -184, 6
    // above the list.
    engine::GameObject& header = ui::MakeRect(p, "Header", {.anchor = Anchor::Top, .pos = {0.0f, -128.0f},
                                                            .size = {ROW_WIDTH, 56.0f}});
    kit::Text(header, "Rank", {.anchor = Anchor::Left, .pos = {RANK_X, 0.0f}, .size = {230.0f, 56.0f}}, "순위",
              OnPanel(30.0f, palette::Muted, TextAlign::MiddleCenter));
    kit::Text(header, "Name", {.anchor = Anchor::Left, .pos = {NAME_X, 0.0f}, .size = {620.0f, 56.0f}}, "이름",
              OnPanel(30.0f, palette::Muted));
    kit::Text(header, "BattlePoint", {.anchor = Anchor::Right, .pos = {BP_RIGHT, 0.0f}, .size = {470.0f, 56.0f}}, "전투력",
              OnPanel(30.0f, palette::Muted, TextAlign::MiddleRight));

    engine::ScrollList& list = ui::MakeScrollList(p, "List", {.anchor = Anchor::Top, .pos = {0.0f, -190.0f},
                                                              .size = {ROW_WIDTH, 570.0f}});
    // The player's own row, under the list behind a thin golden rule.
    kit::Chip(p, "Rule", {.anchor = Anchor::Bottom, .pos = {0.0f, 226.0f}, .size = {ROW_WIDTH, 3.0f}},
              {.color = palette::GoldRule, .radius = 1.0f, .edge = palette::GoldRule});
    // Its height is the popup's own cell size, so a change of that constant resizes the pinned row
    // too. The rule above it stands at a fixed 226 and has to be moved by hand.
    engine::GameObject& mine = ui::MakeRect(p, "MyRank", {.anchor = Anchor::Bottom, .pos = {0.0f, 30.0f},
                                                          .size = {ROW_WIDTH, RankingPopup::CELL_SIZE}});
    RankCellView& myRow = mine.AddComponent<RankCellView>();
    RowParts(mine, myRow);

    // The popup last, so its Awake finds the list to be the delegate of.
    RankingPopup& popup = frame.root.gameObject().AddComponent<RankingPopup>();
    // The link goes both ways: the popup keeps the list, and the list gets the popup as its
    // delegate.
    popup.scroller = &list;
    list.SetDelegate(&popup);
    // A template is stored and not a finished row, since the number of rows isn't known here.
    popup.cellViewPrefab = RankCellTemplate();
    popup.myRankPanel = &myRow;
    ui.rankPopup = &popup;
    return popup;
}

UserNamePopup& BuildUserNamePopup(engine::GameObject& canvas, UIManager& ui) {
    // Put together from a backdrop and a panel instead of the common popup frame. No close button
    // is added here, so the controls this builder gives the player are the entry and the OK
    // button.
    engine::Image& backdrop = kit::Backdrop(canvas, "UserNamePopup", palette::Dim);
    engine::GameObject& root = backdrop.gameObject();
    engine::Image& panelImage = kit::Panel(root, "Panel", {.anchor = Anchor::Center, .size = {1100.0f, 600.0f}});
    engine::GameObject& panel = panelImage.gameObject();
    kit::Rim(panelImage, palette::WindowRim, 3.0f);
    kit::Text(panel, "Title", {.anchor = Anchor::Top, .pos = {0.0f, -40.0f}, .size = {1000.0f, 90.0f}}, "이름 등록",
              {.size = 60.0f, .color = palette::Title, .shade = kit::Shade::None});
    kit::Text(panel, "Hint", {.anchor = Anchor::Top, .pos = {0.0f, -140.0f}, .size = {980.0f, 100.0f}},
              "랭킹에 표시될 이름을 정해주세요.\n16자 이내, 다른 플레이어와 같은 이름은 쓸 수 없습니다.",
              {.size = 32.0f, .color = palette::Muted, .wrap = true, .minSize = 22.0f, .lineSpacing = 1.15f,
               .shade = kit::Shade::None});

    engine::InputField& field = ui::MakeInputField(panel, "NameField", {.anchor = Anchor::Center, .pos = {0.0f, -20.0f},
                                                                        .size = {820.0f, 110.0f}},
                                                   "이름을 입력하세요");
    // The limit comes from the manager, so the entry and the manager share one number. The hint
    // above spells out 16 in its text and must be edited by hand when the constant changes.
    field.characterLimit = FireBaseManager::MAX_NAME_CHARACTERS;
    if (auto* back = dynamic_cast<engine::Image*>(field.targetGraphic.get())) {
        back->color = palette::FieldBack;
        // The sprite is made for the 820 by 110 of the entry, so resizing the field means changing
        // both places.
        back->SetSprite(ui::RoundedRect({820, 110}, 22.0f, 0.0f));
    }
    if (engine::Label* text = field.textComponent.get()) kit::ApplyStyle(*text, OnPanel(48.0f, palette::Body, TextAlign::MiddleCenter));
    if (auto* hint = dynamic_cast<engine::Label*>(field.placeholder.get()))
        kit::ApplyStyle(*hint, OnPanel(40.0f, palette::Faint, TextAlign::MiddleCenter));

    engine::Button& ok = kit::ColouredButton(panel, "OkButton", {.anchor = Anchor::Bottom, .pos = {0.0f, 44.0f},
                                                                 .size = {360.0f, 110.0f}},
                                             "등록", {.face = palette::Confirm, .fontSize = 46.0f});

    // Added to the backdrop, the root of the whole popup, after the children are in place. Its
    // fields are still unset at that moment and are filled right below.
    UserNamePopup& popup = root.AddComponent<UserNamePopup>();   // hides it
    popup.nameField = &field;
    popup.okBtn = &ok;
    engine::Ref<UserNamePopup> ref = &popup;
    engine::Ref<engine::InputField> fieldRef = &field;
    // Reads the entry at the press, so it needs both the popup and the field to be alive. The
    // submit handler below is given the text and tests the popup alone.
    ok.onClick = [ref, fieldRef] {
        if (ref && fieldRef) ref->OnCompleteInput(fieldRef->text());
    };
    field.onSubmit.AddListener([ref](const std::string& text) {
        if (ref) ref->OnCompleteInput(text);
    });
    ui.userNamePopup = &popup;
    return popup;
}

void BuildRankButton(engine::GameObject& hud, UIManager&) {
    // The left column: settings, missions, then this one, 190 units apart.
    engine::Button& button = kit::IconButton(hud, "RankButton", {.anchor = Anchor::TopLeft, .pos = {36.0f, -576.0f},
                                                                  .size = {170.0f, 170.0f}},
                                             "Icons/menu_rank", "랭킹", kit::Shade::Shadow);
    // Like the other HUD buttons here, it finds the manager at the press and holds no pointer to
    // the popup.
    button.onClick = [] { UIManager::instance().ShowRankPopup(); };
}
