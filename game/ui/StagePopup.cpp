/*
 * Fills the stage list one area at a time and sends the player to the stage chosen. Show() picks
 * the area of the current stage, and Refreash() rebuilds _data, the title, the paging buttons and
 * the list from it. The list then calls back for the count, the size and the rows, and each row
 * fills itself from its stage index through SetData(). Stage indexes count from 0, while the
 * monster table is asked with the index plus 1. In the popup stageIndex is an area, in a row it is
 * a stage.
 */
#include "ui/StagePopup.h"

#include "battle/GameManager.h"
#include "core/GameDataConfig.h"
#include "core/NumberUtils.h"
#include "data/GameDataBase.h"
#include "data/MonsterDB.h"
#include "player/UserDataManager.h"
#include "ui/Messages.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <algorithm>
#include <fmt/format.h>

namespace {

// The last stage index, counted from 0: 8 * 10 - 1 = 79.
constexpr int LAST_STAGE = StagePopup::AREA_COUNT * StagePopup::STAGES_PER_AREA - 1;

}  // namespace

// ---- a row -------------------------------------------------------------------------------------

std::string StageCellView::ThumbPath(int stage) {
    // Stage 23 gives "stage_thumb/3-4": 23 / 10 + 1 is the area and 23 % 10 + 1 the number in it.
    return fmt::format("stage_thumb/{0}-{1}", stage / 10 + 1, stage % 10 + 1);
}

// The bound is inclusive: with lastClearStageIndex() at 12, stages 0 to 12 are open and 13 is
// locked. An index outside the 80 stages is not open, however far the player is.
bool StageCellView::IsOpen(int stage) {
    return stage >= 0 && stage <= LAST_STAGE && stage <= UserDataManager::instance().lastClearStageIndex();
}

std::string StageCellView::LootText(int stage) {
    std::string text = "획득가능장비\n";
    const MonsterDB* row = GameDataBase::instance().GetMonsterAtStage(stage + 1);
    std::vector<int> grades;
    if (row != nullptr)
        for (const RootingRate& rate : row->GetRootableItemRates())
            // Only grades 1 to 10 ever drop (the stage flow's loot rule), and a rate of 0 never does.
            if (rate.grade >= 1 && rate.grade <= 10 && rate.rate > 0 &&
                std::find(grades.begin(), grades.end(), rate.grade) == grades.end())
                grades.push_back(rate.grade);
    // The rates may come in any order and repeat a grade. Rates for grades 3, 1 and 3 leave 1 and
    // 3 here, so the text lists each grade once, in rising order. Without a monster row the list
    // is empty and reads as no loot.
    std::sort(grades.begin(), grades.end());
    if (grades.empty()) return text + "없음";
    for (std::size_t i = 0; i < grades.size(); ++i) {
        if (i > 0) text += " · ";
        text += GameDataConfig::GRADE_STRING[static_cast<std::size_t>(grades[i])];
        text += "급";
    }
    return text;
}

void StageCellView::SetData(const StageCellVeiwData& data) {
    const int s = data.stageIndex;
    stageIndex = s;
    const std::string path = ThumbPath(s);
    // The path is remembered even when loading fails, so a missing picture is tried and logged
    // once, not each time the row is filled with the same stage.
    if (thumb && path != shownThumb_) {
        engine::Log::Info("StageCellView: {}", path);
        if (!thumb->SetSprite(path)) engine::Log::Error("StageCellView: no thumbnail at \"{}\"", path);
        shownThumb_ = path;
    }
    // The number and the monster are shown for every stage, so a locked row reads right under its
    // cover too; the cover hides them where a stage is not open.
    if (levelLabel) levelLabel->SetText(fmt::format("LEVEL {0}", s % 10 + 1));
    if (const MonsterDB* row = GameDataBase::instance().GetMonsterAtStage(s + 1)) {
        if (goldLabel) goldLabel->SetText("획득 Gold : " + NumberUtils::GetDisplayString(row->GetGold(), 4, 1));
        if (hpLabel) hpLabel->SetText("체력 : " + NumberUtils::GetDisplayString(row->GetHP(), 4, 1));
    } else {
        engine::Log::Error("StageCellView: no monster row for stage {}", s + 1);
    }
    if (discriptLabel) discriptLabel->SetText(LootText(s));
    // Set both ways on each fill, so a row that showed a locked stage loses its cover when it gets
    // an open one.
    if (lockMask) lockMask->SetActive(!IsOpen(s));
}

void StageCellView::OnClickGoBtn() {
    // The cover keeps a player's finger off a locked stage's control; the row refuses it as well,
    // whoever presses it.
    if (!IsOpen(stageIndex)) {
        engine::Log::Warning("StageCellView: stage {} is not open (open up to {})", stageIndex,
                             UserDataManager::instance().lastClearStageIndex());
        ShowErrorNotice(LOCKED_TEXT);
        return;
    }
    GameManager::instance().GotoStage(stageIndex);
}

// ---- the popup ---------------------------------------------------------------------------------

void StagePopup::Awake() {
    // The list needs its delegate before the first ReloadData(), and Awake runs before any
    // Refreash() that Show() makes.
    if (scroller) scroller->SetDelegate(this);
    PopupBase::Awake();
}

void StagePopup::Show() {
    // Must come first: a popup built inactive wakes inside this call, and that sets the list's
    // delegate before Refreash() reloads the list.
    PopupBase::Show();
    _data.clear();
    // Clamped so that an index outside the table still opens a real area; stage 23 opens area 2,
    // titled "AREA no.3".
    const int current = std::clamp(UserDataManager::instance().currentStageIndex(), 0, LAST_STAGE);
    stageIndex = current / STAGES_PER_AREA;
    Refreash();
}

void StagePopup::Refreash() {
    stageIndex = std::clamp(stageIndex, 0, AREA_COUNT - 1);
    _data.clear();
    // Area 2 gets stages 20 to 29.
    for (int k = 0; k < STAGES_PER_AREA; ++k) _data.push_back({stageIndex * STAGES_PER_AREA + k});
    if (stageTitle) stageTitle->SetText(fmt::format("AREA no.{0}", stageIndex + 1));
    if (nextBtn) nextBtn->SetInteractable(stageIndex < AREA_COUNT - 1);
    if (prevBtn) prevBtn->SetInteractable(stageIndex > 0);
    if (!scroller) return;
    scroller->ReloadData(0.0f);
    const int current = std::clamp(UserDataManager::instance().currentStageIndex(), 0, LAST_STAGE);
    if (current / STAGES_PER_AREA == stageIndex) {
        // The stage before the current one first, so the current stage is the second row.
        const int top = std::min(current % STAGES_PER_AREA - 1, 7);
        // Stage 23 gives 2, so stage 22 is the first row. Stage 20 gives -1 and the list stays at
        // its start. Stage 29 would give 8 and is held at 7.
        if (top >= 0) scroller->JumpToDataIndex(top, 0.0f, 0.0f);
    }
}

void StagePopup::NextStage() {
    // Refused here as well as by the disabled button, so a call from elsewhere cannot page past
    // the last area.
    if (stageIndex >= AREA_COUNT - 1) return;
    ++stageIndex;
    Refreash();
}

void StagePopup::PrevStage() {
    if (stageIndex <= 0) return;
    --stageIndex;
    Refreash();
}

int StagePopup::GetNumberOfCells(engine::ScrollList&) { return static_cast<int>(_data.size()); }

float StagePopup::GetCellViewSize(engine::ScrollList&, int) { return CELL_SIZE; }

engine::ScrollCellView* StagePopup::GetCellView(engine::ScrollList& list, int dataIndex, int) {
    auto* cell = list.GetCellView<StageCellView>(cellViewPrefab);
    if (!cell) return nullptr;
    const StageCellVeiwData& data = _data[static_cast<std::size_t>(dataIndex)];
    // The name carries the row's place in the area, not the stage: stage 23 is "Cell 3".
    cell->gameObject().SetName("Cell " + std::to_string(dataIndex));
    cell->SetData(data);
    return cell;
}
