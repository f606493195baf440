// Stage select: the 80 stages, ten at a time as one area (areas 1 to 8), one row (StageCellView)
// per stage with its thumbnail "stage_thumb/{area}-{n}", its number in the area, the gold a monster
// of that stage pays, its hit points, the loot grades it can drop and a go control. Stages past the
// open ones (s > lastClearStageIndex) are covered by a lock; two buttons page between areas.
//
//   Show()        the area of the stage being played; when that area is shown the list is scrolled
//                 so that the stage before the current one is the first row
//   Refreash()    fills the area `stageIndex` (counted from 0): title "AREA no.N", the paging
//                 buttons (prev off in area 1, next off in area 8), the list from its start
//   NextStage(), PrevStage()   one area on or back (nothing past the first or the last area)
// The list's delegate: ten cells, each 300 units tall, named "Cell N" (N the stage index).
//
// A row's go control hands its stage to GameManager::GotoStage (saved, faded out, the scene
// reloaded on it). A stage that is not open is refused by the row itself, not only by its cover:
// the error notice "잠긴 스테이지입니다." and nothing else happens.
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Object.h"
#include "engine/ui/ScrollList.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine

struct StageCellVeiwData {
    int stageIndex = 0;
};

class StageCellView : public engine::ScrollCellView {
public:
    static constexpr char LOCKED_TEXT[] = "잠긴 스테이지입니다.";

    engine::Ref<engine::Image> thumb;                                               // set in the scene
    engine::Ref<engine::Label> levelLabel, discriptLabel, goldLabel, hpLabel;      // set in the scene
    engine::Ref<engine::GameObject> lockMask;                                       // set in the scene
    int stageIndex = 0;

    void SetData(const StageCellVeiwData& data);
    void OnClickGoBtn();

    // The thumbnail path of a stage: "stage_thumb/{area}-{n}" (stage 0: "stage_thumb/1-1").
    static std::string ThumbPath(int stage);
    // What a stage's monster can drop: "획득가능장비\n" and its loot grades ("D급 · C급"), or
    // "없음" when it drops nothing.
    static std::string LootText(int stage);
    static bool IsOpen(int stage);

private:
    std::string shownThumb_;   // the picture loaded last (loading it again is skipped)
};

class StagePopup : public PopupBase, public engine::IScrollListDelegate {
public:
    static constexpr int AREA_COUNT = 8;
    static constexpr int STAGES_PER_AREA = 10;
    static constexpr float CELL_SIZE = 300.0f;

    engine::Ref<engine::ScrollList> scroller;   // set in the scene
    engine::Template cellViewPrefab;            // set in the scene: a row with its StageCellView
    engine::Ref<engine::Label> stageTitle;      // set in the scene
    engine::Ref<engine::Button> nextBtn, prevBtn;   // set in the scene
    std::vector<StageCellVeiwData> _data;
    int stageIndex = 0;   // the area shown, from 0

    void Show() override;
    void Refreash() override;
    void NextStage();
    void PrevStage();

    int GetNumberOfCells(engine::ScrollList& list) override;
    float GetCellViewSize(engine::ScrollList& list, int dataIndex) override;
    engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int cellIndex) override;

protected:
    void Awake() override;
};
