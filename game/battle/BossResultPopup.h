// The popup that opens when the stage boss falls: the stage just cleared, the gold won, the rubies
// of a first clear (50) and the gold a rewarded video would pay instead (30 times as much).
// The gold and the rubies are credited to the record as the result opens, and the stage flow saves
// them with the clear in one save: the reward is as durable as the clear, and a game closed on the
// result loses nothing. Leaving shows what was won:
//   NextStage()    the gold floats up (an ordinary monster spawns), then on to the next stage
//                  (saved index, fade out, reload; the last stage replays itself)
//   AgainStage()   the gold floats up, hidden: ordinary monsters of the same stage, counter from 0
//   ShowAd()       the rewarded video of placement "stageClear" when one is ready (else the notice
//                  "광고가 준비되지 않았습니다." and the popup stays); finished: the 29 further
//                  times the gold credited and saved, then NextStage; failed or skipped: a notice, then NextStage with the plain gold
// The result is left once: the first way out pays; whatever comes after it (a press of another
// button while the notice of a failed video shows, the notice closing) does nothing until the next
// ShowResult.
#pragma once

#include "core/BigInteger.h"
#include "engine/core/Object.h"
#include "engine/services/RewardedVideo.h"
#include "ui/PopupBase.h"

#include <memory>
#include <string>

namespace engine {
class Label;
}

class BossResultPopup : public PopupBase {
public:
    // Escape never leaves the result: its gold and rubies are paid only by the player's choice.
    BossResultPopup() { escapeRule = EscapeRule::Stay; }

    engine::Ref<engine::Label> stageLabel;         // set in the scene
    engine::Ref<engine::Label> clearGoldLabel;     // set in the scene
    engine::Ref<engine::Label> clearGemLabel;      // set in the scene
    engine::Ref<engine::Label> adClearGoldLabel;   // set in the scene
    std::shared_ptr<engine::RewardedVideo> rewardedVideo;   // set in the scene; none: no video is ever ready

    void ShowResult(const BigInteger& money, bool isFirst);
    void NextStage();
    void AgainStage();
    void ShowAd();
    void HandleShowResult(engine::VideoResult result);

    const BigInteger& resultMoneyValue() const { return resultMoney; }
    int clearGemValue() const { return clearGem; }

private:
    BigInteger resultMoney = 0;
    int clearGem = 0;
    const std::string rewardID = "stageClear";
    bool left_ = true;   // nothing to leave before the first ShowResult
    void Leave();        // the gold floats up and an ordinary monster spawns
};
