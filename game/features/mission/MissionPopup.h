// The mission popup: the missions that still have claims left, one row each (MissionCellView.h) in a
// recycling list. Opened by the HUD (UIManager::ShowMissionPopup).
//
//   Show()              shows the popup; counts the inventory entries at level 100 or more into the
//                       record's itemMasterCount (no save); lists the missions of
//                       MissionManager::missionInfoList with lv < maxlv, in their order, fixed until
//                       the next Show (a mission that reaches its top meanwhile stays, in its "max"
//                       state); fills the list from its start; follows every kill ("MonsterDie")
//   UpdateData(args)    refills the visible rows (the argument is not read)
//   Hide()              hides the popup and stops following the kills
// The list names its rows "Cell N" by data index, 200 units each.
#pragma once

#include "records/MissionInfo.h"
#include "ui/PopupBase.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/ScrollList.h"

#include <memory>
#include <vector>

class EventArgs;

class MissionPopup : public PopupBase, public engine::IScrollListDelegate {
public:
    static constexpr float CELL_SIZE = 200.0f;

    engine::Ref<engine::ScrollList> scroller;   // set in the scene
    engine::Template cellViewPrefab;            // set in the scene: its root carries a MissionCellView
    std::vector<std::shared_ptr<MissionInfo>> dataList;

    void Show() override;
    void Hide() override;
    void UpdateData(const EventArgs& eventArgs);

    int GetNumberOfCells(engine::ScrollList& list) override;
    float GetCellViewSize(engine::ScrollList& list, int dataIndex) override;
    engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int cellIndex) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool listening_ = false;
};
