/*
 * Pays out a beaten boss and leads the player off the result. ShowResult credits gold and rubies
 * to the in-memory record and opens the exits by clearing left_. NextStage and AgainStage set
 * left_ again, so only the first of them acts. The video path also ends in NextStage, so it must
 * leave left_ false until then.
 */
#include "battle/BossResultPopup.h"

#include "battle/GameManager.h"
#include "battle/Monster.h"
#include "core/NumberUtils.h"
#include "player/UserDataManager.h"
#include "ui/Messages.h"
#include "ui/UIManager.h"

#include "engine/ui/Label.h"

#include <fmt/format.h>

namespace {
constexpr int FIRST_CLEAR_RUBIES = 50;
constexpr int VIDEO_GOLD_FACTOR = 30;
}  // namespace

// Every call credits the reward again, so call it once per boss kill, before the record is saved.
void BossResultPopup::ShowResult(const BigInteger& money, bool isFirst) {
    left_ = false;
    resultMoney = money;
    if (clearGoldLabel) clearGoldLabel->SetText(NumberUtils::GetDisplayString(money, 4, 2));
    clearGem = isFirst ? FIRST_CLEAR_RUBIES : 0;
    if (clearGemLabel) clearGemLabel->SetText(std::to_string(clearGem));
    if (adClearGoldLabel) adClearGoldLabel->SetText(NumberUtils::GetDisplayString(money * VIDEO_GOLD_FACTOR, 4, 2));
    const int current = UserDataManager::instance().currentStageIndex();
    // The index counts from 0, ten stages to a group: 13 gives 13 / 10 + 1 = 2 and 13 % 10 + 1 =
    // 4, shown as STAGE 2-4.
    if (stageLabel) stageLabel->SetText(fmt::format("STAGE {0}-{1}", current / 10 + 1, current % 10 + 1));
    // Credited now, saved by the stage flow with the clear.
    UserDataManager& user = UserDataManager::instance();
    user.SetGold(user.gold() + resultMoney);
    user.userInfo().ruby += clearGem;
    Show();
}

void BossResultPopup::Leave() {
    UIManager::instance().ShowMoneyGain(resultMoney);
    if (Monster* monster = GameManager::instance().monster.get()) monster->SpawnMonster(false);
}

void BossResultPopup::NextStage() {
    if (left_) return;
    left_ = true;
    UserDataManager& user = UserDataManager::instance();
    Leave();
    // GotoStage clamps the index, so the last stage needs no check here.
    GameManager::instance().GotoStage(user.currentStageIndex() + 1);
}

void BossResultPopup::AgainStage() {
    if (left_) return;
    left_ = true;
    Leave();
    Hide();
}

void BossResultPopup::ShowAd() {
    if (left_) return;
    if (!rewardedVideo || !rewardedVideo->IsReady(rewardID)) {
        ShowNotice("광고가 준비되지 않았습니다.");
        return;
    }
    // The popup may be gone when the video ends, so the callback checks a Ref instead of capturing
    // this.
    engine::Ref<BossResultPopup> self = this;
    rewardedVideo->Show(rewardID, [self](engine::VideoResult result) {
        if (BossResultPopup* popup = self.get()) popup->HandleShowResult(result);
    });
}

void BossResultPopup::HandleShowResult(engine::VideoResult result) {
    if (left_) return;   // the player moved on while the video ran
    engine::Ref<BossResultPopup> self = this;
    auto next = [self] {
        if (BossResultPopup* popup = self.get()) popup->NextStage();
    };
    switch (result) {
        case engine::VideoResult::Finished: {
            // The plain gold is in the record already: the video adds the other 29 times.
            UserDataManager& user = UserDataManager::instance();
            user.SetGold(user.gold() + resultMoney * (VIDEO_GOLD_FACTOR - 1));
            user.SaveData();
            // Scaled only after the credit, for the amount Leave shows: with 100 won, 2900 is
            // added above and 3000 floats up.
            resultMoney = resultMoney * VIDEO_GOLD_FACTOR;
            NextStage();
        }
            break;
        case engine::VideoResult::Failed: ShowNotice("광고시청이 실패하였니다.", next); break;
        case engine::VideoResult::Skipped: ShowNotice("광고가 skip되었습니다.", next); break;
    }
}
