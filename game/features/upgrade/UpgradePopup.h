// The upgrade popup: the three abilities (attack, critical damage, critical rate) as three cells of a
// recycling list, each buying levels for gold (UpgradeCellView.h). Opened by the HUD
// (UIManager::ShowUpgradePopup) and refreshed with every change of gold (UIManager::UpdateUI).
//
//   Show()       shows the popup and fills the list anew from its start
//   Refreash()   refills the visible cells from the record
// The list names its cells "Cell 0" .. "Cell 2" (attack, critical damage, critical rate), 200 units
// each.
#pragma once

#include "features/upgrade/UpgradeCellViewData.h"
#include "ui/PopupBase.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/ScrollList.h"

#include <vector>

class UpgradePopup : public PopupBase, public engine::IScrollListDelegate {
public:
    static constexpr float CELL_SIZE = 200.0f;

    engine::Ref<engine::ScrollList> scroller;   // set in the scene
    engine::Template cellViewPrefab;            // set in the scene: its root carries an UpgradeCellView

    void Show() override;
    void Refreash() override;

    int GetNumberOfCells(engine::ScrollList& list) override;
    float GetCellViewSize(engine::ScrollList& list, int dataIndex) override;
    engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int cellIndex) override;

protected:
    void Awake() override;

private:
    std::vector<UpgradeCellViewData> _data;
};
