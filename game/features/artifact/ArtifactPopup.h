// The artifacts: wings and pets bought once with rebirth coins and kept for good. One tab per
// category ("wing", "pet", shown as 날개 and 펫), one row (ArtifactCellView) per row of the artifact
// table in that category, in table order. One wing and one pet can be worn at a time: a worn wing
// adds its "speed" to the attack speed, a worn pet multiplies the attack by its "atk" / 100, and both
// show on the character at once.
//
//   Show()                 the coins, the first tab, the list at its start
//   OnChangeTab(isOn)      bound to every tab toggle: the first toggle that is on picks the tab
//   OnChangeTab(index), OnChangeTab(category)   the rows of that category, the list at its start
//   Refreash()             the coin label and the visible rows (the HUD calls it after every change
//                          of gold, rubies or coins, shown or not; hidden, it does nothing)
//   BuyArtifact(item)      an artifact not owned yet whose price the coins cover: the coins are
//                          spent and the artifact is owned, saved together in one write. Anything
//                          else (owned already, a second tap on the same row, too few coins, a row
//                          the table does not have) changes nothing and is not saved: false.
//   EquipArtifact(item)    an owned artifact goes into its slot (the wing's or the pet's), replacing
//                          what was there; the character wears it and its stats follow at once. Not
//                          owned, or not in the table: nothing changes, false. The record is left
//                          to the periodic save.
//   UnequipArtifact(item)  the slot is emptied when it holds this artifact; otherwise nothing.
// The list's delegate: as many cells as rows, each 200 units tall, named "Cell N".
// GameManager::TryShowAtifactor opens it, and only after the first rebirth.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"
#include "engine/ui/ScrollList.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class Label;
class Toggle;
}  // namespace engine
struct ArtifactItem;

class ArtifactPopup : public PopupBase, public engine::IScrollListDelegate {
public:
    static constexpr float CELL_SIZE = 200.0f;

    engine::Ref<engine::ScrollList> scroller;             // set in the scene
    engine::Template cellViewPrefab;                      // set in the scene: a row with its ArtifactCellView
    std::vector<const ArtifactItem*> artifactList;        // the rows shown (rows of the artifact table)
    std::vector<engine::Ref<engine::Toggle>> tabButtons;  // set in the scene, one per category
    engine::Ref<engine::Label> rebirthCoinLable;          // set in the scene
    const std::array<std::string, 2> categoryStrings{"wing", "pet"};
    std::string currentCategory;

    void Show() override;
    void Refreash() override;
    void OnChangeTab(bool isOn);
    void OnChangeTab(int index);
    void OnChangeTab(const std::string& category);

    bool BuyArtifact(const ArtifactItem& item);
    bool EquipArtifact(const ArtifactItem& item);
    bool UnequipArtifact(const ArtifactItem& item);

    int GetNumberOfCells(engine::ScrollList& list) override;
    float GetCellViewSize(engine::ScrollList& list, int dataIndex) override;
    engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int cellIndex) override;

protected:
    void Awake() override;

private:
    void ShowCoins();
    std::string coinText_;
};
