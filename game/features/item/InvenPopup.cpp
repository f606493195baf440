/*
 * Turns a tab choice into a list of inventory entries and serves that list to the scroll list as
 * its delegate. The tab handlers all end in the category overload of OnChangeTab, which replaces
 * invenList before it reloads the scroller, because the delegate methods answer from invenList.
 */
#include "features/item/InvenPopup.h"

#include "player/UserDataManager.h"
#include "player/UserInfo.h"

#include "engine/log/Log.h"
#include "engine/ui/Toggle.h"

#include <string>

void InvenPopup::Awake() {
    if (scroller) scroller->SetDelegate(this);
    PopupBase::Awake();
}

void InvenPopup::Show() {
    PopupBase::Show();
    // The toggle is switched on without its notification, so the tab handler does not run in
    // addition to the explicit call below.
    if (!tabButtons.empty() && tabButtons[0]) tabButtons[0]->SetIsOnWithoutNotify(true);
    OnChangeTab(categoryStrings[0]);
}

void InvenPopup::Refreash() {
    if (scroller && isShown()) scroller->RefreshActiveCellViews();
}

void InvenPopup::OnChangeTab(bool isOn) {
    // A toggle going off loads nothing; the search below goes by toggle state and takes the lowest
    // index that is on.
    if (!isOn) return;
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        if (tabButtons[i] && tabButtons[i]->isOn()) {
            OnChangeTab(static_cast<int>(i));
            return;
        }
    }
}

void InvenPopup::OnChangeTab(int index) {
    if (index < 0 || index >= static_cast<int>(categoryStrings.size())) return;
    OnChangeTab(categoryStrings[static_cast<std::size_t>(index)]);
}

void InvenPopup::OnChangeTab(const std::string& category) {
    currentCategory_ = category;
    invenList = UserDataManager::instance().GetInventItemsAtCategory(category);
    engine::Log::Info("invenList{0}", invenList.size());
    if (scroller) scroller->ReloadData(0.0f);
}

int InvenPopup::GetNumberOfCells(engine::ScrollList&) { return static_cast<int>(invenList.size()); }

float InvenPopup::GetCellViewSize(engine::ScrollList&, int) { return CELL_SIZE; }

engine::ScrollCellView* InvenPopup::GetCellView(engine::ScrollList& list, int dataIndex, int) {
    auto* cell = list.GetCellView<InvenItemCellView>(cellViewPrefab);
    if (!cell) return nullptr;
    cell->parentScroll = &list;
    cell->gameObject().SetName("Cell " + std::to_string(dataIndex));
    cell->SetData(invenList[static_cast<std::size_t>(dataIndex)]);
    return cell;
}
