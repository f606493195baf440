/*
 * Takes a list of the unfinished missions each time the popup opens and feeds it to the scroller
 * through the delegate calls. Awake hands the popup to the scroller, so the later ReloadData in
 * Show has a source for its rows. A kill only refills the visible cells: dataList keeps its size
 * and order until the next Show, so the indexes the scroller holds stay valid. The listening_ flag
 * pairs each added listener with one removal, across Show, Hide and OnDestroy.
 */
#include "features/mission/MissionPopup.h"

#include "core/EventUtil.h"
#include "core/GameEvent.h"
#include "features/mission/MissionCellView.h"
#include "features/mission/MissionManager.h"
#include "player/UserDataManager.h"

#include <string>

void MissionPopup::Awake() {
    if (scroller) scroller->SetDelegate(this);
    PopupBase::Awake();
}

void MissionPopup::Show() {
    PopupBase::Show();
    UserDataManager& user = UserDataManager::instance();
    // Counted before the list is filled, because the "itemMaster" counter reads this stored
    // number, not the inventory.
    user.SetItemMasterCount(user.GetMasterItemCount());
    dataList.clear();
    for (const auto& m : MissionManager::instance().missionInfoList)
        if (m->lv < m->maxlv) dataList.push_back(m);
    if (scroller) scroller->ReloadData(0.0f);
    // A second Show without a Hide rebuilds the list but must not add the listener again, since
    // Hide removes it once.
    if (!listening_) {
        EventUtil::AddListener(GameEvent::MONSTER_KILL, EventHandler::Of<&MissionPopup::UpdateData>(this));
        listening_ = true;
    }
}

void MissionPopup::Hide() {
    PopupBase::Hide();
    if (listening_) {
        EventUtil::RemoveListener(GameEvent::MONSTER_KILL, EventHandler::Of<&MissionPopup::UpdateData>(this));
        listening_ = false;
    }
}

void MissionPopup::OnDestroy() {
    // A scene reload destroys the popup, shown or not: no kill may reach it afterwards.
    if (listening_) EventUtil::RemoveListener(GameEvent::MONSTER_KILL, EventHandler::Of<&MissionPopup::UpdateData>(this));
    listening_ = false;
    PopupBase::OnDestroy();
}

void MissionPopup::UpdateData(const EventArgs&) {
    if (scroller) scroller->RefreshActiveCellViews();
}

int MissionPopup::GetNumberOfCells(engine::ScrollList&) { return static_cast<int>(dataList.size()); }

float MissionPopup::GetCellViewSize(engine::ScrollList&, int) { return CELL_SIZE; }

engine::ScrollCellView* MissionPopup::GetCellView(engine::ScrollList& list, int dataIndex, int) {
    // The cell may be a recycled one that last showed another mission, so its name and data are
    // both set on every call.
    auto* cell = list.GetCellView<MissionCellView>(cellViewPrefab);
    if (!cell) return nullptr;
    cell->gameObject().SetName("Cell " + std::to_string(dataIndex));
    cell->SetData(dataList[static_cast<size_t>(dataIndex)]);
    return cell;
}
