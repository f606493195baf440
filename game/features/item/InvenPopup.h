// The inventory: the player's items of one category at a time, one row (InvenItemCellView) per
// inventory entry of that category, in the record's order. Four tabs: "sword", "armor",
// "accessory", "wing" (shown as 무기, 갑옷, 장신구, 날개).
//
//   Show()                 the popup shows on the first tab, the list at its start
//   OnChangeTab(isOn)      bound to every tab toggle: the first toggle that is on picks the tab
//   OnChangeTab(index), OnChangeTab(category)   the entries of that category, the list at its start
//   Refreash()             the visible rows refill themselves (the HUD calls it after every change
//                          of gold, rubies or coins, shown or not)
// The list's delegate: as many cells as entries, each 300 units tall, named "Cell N".
#pragma once

#include "features/item/InvenItemCellView.h"
#include "ui/PopupBase.h"

#include "engine/core/Object.h"
#include "engine/ui/ScrollList.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Toggle;
}
struct InvenItem;

class InvenPopup : public PopupBase, public engine::IScrollListDelegate {
public:
    static constexpr float CELL_SIZE = 300.0f;

    engine::Ref<engine::ScrollList> scroller;            // set in the scene
    engine::Template cellViewPrefab;                     // set in the scene: a row with its InvenItemCellView
    std::vector<std::shared_ptr<InvenItem>> invenList;   // the entries shown
    std::vector<engine::Ref<engine::Toggle>> tabButtons; // set in the scene, one per category
    const std::array<std::string, 4> categoryStrings{"sword", "armor", "accessory", "wing"};

    void Show() override;
    void Refreash() override;
    void OnChangeTab(bool isOn);
    void OnChangeTab(int index);
    void OnChangeTab(const std::string& category);

    const std::string& currentCategory() const { return currentCategory_; }

    int GetNumberOfCells(engine::ScrollList& list) override;
    float GetCellViewSize(engine::ScrollList& list, int dataIndex) override;
    engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int cellIndex) override;

protected:
    void Awake() override;

private:
    std::string currentCategory_;
};
