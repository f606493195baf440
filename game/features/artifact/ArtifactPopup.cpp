/*
 * Lists the artifacts of one category and carries out buying, equipping and taking off on the
 * player's record. Choosing a tab fills artifactList and reloads the scroller, which fetches its
 * rows through the delegate methods at the end. The three actions look the artifact up again by
 * itemIndex and use the table's row for price and category. They do not repaint anything
 * themselves; the row's handlers call Refreash afterwards.
 */
#include "features/artifact/ArtifactPopup.h"

#include "battle/GameManager.h"
#include "battle/PlayerControl.h"
#include "data/ArtifactItem.h"
#include "data/GameDataBase.h"
#include "features/artifact/ArtifactCellView.h"
#include "player/UserDataManager.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"

#include <string>

namespace {

// Null when there is no battle or no character; equipping then still changes the record and skips
// only the character's update.
PlayerControl* Player() {
    if (!GameManager::IsCreated()) return nullptr;
    return GameManager::instance().player.get();
}

// The table's own row of an artifact the popup was asked about, or nullptr (logged).
const ArtifactItem* TableRow(const ArtifactItem& item, const char* what) {
    const ArtifactItem* row = GameDataBase::instance().GetArtifact(item.itemIndex);
    if (!row) engine::Log::Warning("ArtifactPopup: {} of artifact {}, which the table does not have", what, item.itemIndex);
    return row;
}

}  // namespace

void ArtifactPopup::Awake() {
    if (scroller) scroller->SetDelegate(this);
    PopupBase::Awake();
}

void ArtifactPopup::ShowCoins() {
    if (!rebirthCoinLable) return;
    std::string text = engine::N(static_cast<long long>(UserDataManager::instance().rebirthCoin()), 0);
    if (text != rebirthCoinLable->text()) rebirthCoinLable->SetText(text);
}

void ArtifactPopup::Show() {
    PopupBase::Show();
    ShowCoins();
    // Set without notifying, so that the list is loaded once, by the explicit call below, and not
    // by the toggle's callback as well.
    if (!tabButtons.empty() && tabButtons[0]) tabButtons[0]->SetIsOnWithoutNotify(true);
    OnChangeTab(categoryStrings[0]);
}

void ArtifactPopup::Refreash() {
    PopupBase::Refreash();
    if (!isShown()) return;   // Show() fills it again
    ShowCoins();
    // Repaints the existing rows only; artifactList can stay, since buying or equipping changes a
    // row's state, not which rows the category has.
    if (scroller) scroller->RefreshActiveCellViews();
}

void ArtifactPopup::OnChangeTab(bool isOn) {
    // A tab switch also reports the toggle that went off; ignoring it avoids a second load.
    if (!isOn) return;
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        if (tabButtons[i] && tabButtons[i]->isOn()) {
            // The cast picks the index overload; a plain size_t would be ambiguous between int and
            // bool.
            OnChangeTab(static_cast<int>(i));
            return;
        }
    }
}

void ArtifactPopup::OnChangeTab(int index) {
    if (index < 0 || index >= static_cast<int>(categoryStrings.size())) return;
    OnChangeTab(categoryStrings[static_cast<std::size_t>(index)]);
}

// Needs a real std::string: a literal such as "pet" would convert to bool and call the toggle
// overload instead.
void ArtifactPopup::OnChangeTab(const std::string& category) {
    currentCategory = category;
    // Replaced before the reload, because the scroller takes its cell count and rows from this
    // list.
    artifactList = GameDataBase::instance().GetArtifactCategory(category);
    if (scroller) scroller->ReloadData(0.0f);
}

bool ArtifactPopup::BuyArtifact(const ArtifactItem& item) {
    const ArtifactItem* row = TableRow(item, "a purchase");
    if (!row) return false;
    return UserDataManager::instance().BuyArtifact(row->itemIndex, row->cost);
}

bool ArtifactPopup::EquipArtifact(const ArtifactItem& item) {
    const ArtifactItem* row = TableRow(item, "equipping");
    UserDataManager& user = UserDataManager::instance();
    if (!row || !user.CheckHasArtifact(row->itemIndex)) return false;
    PlayerControl* player = Player();
    // The record changes first: ReLoadWing and ReLoadPet are not told which artifact to show. The
    // stats are recomputed last, for either slot.
    if (row->category == "wing") {
        user.EquipWing(row->itemIndex);
        if (player) player->ReLoadWing();
    } else {
        user.EquipPet(row->itemIndex);
        if (player) player->ReLoadPet();
    }
    if (player) player->UpdatePlayerProperty();
    return true;
}

bool ArtifactPopup::UnequipArtifact(const ArtifactItem& item) {
    const ArtifactItem* row = TableRow(item, "taking off");
    UserDataManager& user = UserDataManager::instance();
    // With artifact 3 worn, a request to take off artifact 5 fails here and leaves 3 in its slot.
    if (!row || user.GetEquipIndex(ArtifactCellView::GetEquipKind(row->category)) != row->itemIndex) return false;
    PlayerControl* player = Player();
    if (row->category == "wing") {
        user.UnequipWing();
        if (player) player->ReLoadWing();
    } else {
        user.UnequipPet();
        if (player) player->ReLoadPet();
    }
    if (player) player->UpdatePlayerProperty();
    return true;
}

int ArtifactPopup::GetNumberOfCells(engine::ScrollList&) { return static_cast<int>(artifactList.size()); }

float ArtifactPopup::GetCellViewSize(engine::ScrollList&, int) { return CELL_SIZE; }

// The cell may have served another row, so its name, popup and data are all set again. dataIndex
// is not checked and must lie within artifactList.
engine::ScrollCellView* ArtifactPopup::GetCellView(engine::ScrollList& list, int dataIndex, int) {
    auto* cell = list.GetCellView<ArtifactCellView>(cellViewPrefab);
    if (!cell) return nullptr;
    cell->gameObject().SetName("Cell " + std::to_string(dataIndex));
    cell->parentPopup = this;
    cell->SetData(artifactList[static_cast<std::size_t>(dataIndex)]);
    return cell;
}
