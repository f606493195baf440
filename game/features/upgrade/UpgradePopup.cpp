/*
 * Feeds the list with one cell for each upgrade type. Show sets up the data and reloads the list,
 * which draws on the delegate methods for count, size and cells.
 */
#include "features/upgrade/UpgradePopup.h"

#include "features/upgrade/UpgradeCellView.h"

#include <string>

using Type = UpgradeCellViewData::UpgardeType;

void UpgradePopup::Awake() {
    if (scroller) scroller->SetDelegate(this);
    PopupBase::Awake();
}

void UpgradePopup::Show() {
    PopupBase::Show();
    // This order is the order of the cells, and it has to be in place before the list reloads from
    // it.
    _data = {{Type::attack}, {Type::criticalAttack}, {Type::criticalRate}};
    if (scroller) scroller->ReloadData(0.0f);
}

void UpgradePopup::Refreash() {
    PopupBase::Refreash();
    if (scroller) scroller->RefreshActiveCellViews();
}

int UpgradePopup::GetNumberOfCells(engine::ScrollList&) { return static_cast<int>(_data.size()); }

float UpgradePopup::GetCellViewSize(engine::ScrollList&, int) { return CELL_SIZE; }

engine::ScrollCellView* UpgradePopup::GetCellView(engine::ScrollList& list, int dataIndex, int) {
    auto* cell = list.GetCellView<UpgradeCellView>(cellViewPrefab);
    if (!cell) return nullptr;
    cell->gameObject().SetName("Cell " + std::to_string(dataIndex));
    cell->SetData(_data[static_cast<size_t>(dataIndex)]);
    return cell;
}
