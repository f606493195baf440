/*
 * Publishes the player's score, reads the ranking back and turns it into rows for a scroll list
 * and a pinned panel. Show starts a chain of two asynchronous calls, the read going out only once
 * the publication succeeded. OnReceiveRankInfo then rebuilds rankList and myRankInfo, and
 * ShowRankingPanel puts them on screen. The scroll list pulls its rows through the delegate
 * methods, so rankList has to be complete before the reload. refreshing_ spans the whole chain and
 * is cleared on either way out.
 */
#include "online/RankingPopup.h"

#include "battle/GameManager.h"
#include "online/FireBaseManager.h"
#include "player/UserDataManager.h"
#include "ui/Messages.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

#include <fmt/format.h>

// ---- a row -------------------------------------------------------------------------------------

engine::Color RankCellView::GetRankColor(int rank) {
    // The bounds are tested in rising order, so each test needs only its upper end: 3 is red, 4
    // and 10 blue, 11 green, 51 yellow and 100 white.
    if (rank < 0) return {0.5f, 0.5f, 0.5f, 1.0f};
    if (rank <= 3) return {1.0f, 0.0f, 0.0f, 1.0f};
    if (rank <= 10) return {0.0f, 0.0f, 1.0f, 1.0f};
    if (rank <= 50) return {0.0f, 1.0f, 0.0f, 1.0f};
    if (rank <= 99) return {1.0f, 0.92156863f, 0.015686275f, 1.0f};
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

std::string RankCellView::RankText(int rank) {
    if (rank <= 0) return OUT_OF_RANK_TEXT;
    return fmt::format("{0}위", rank);
}

std::string RankCellView::NameText(const RankInfo& info) {
    std::string text = info.userName.value_or(std::string());
    if (info.rebirth >= 1) text += fmt::format("<color=yellow> (환생 {0})</color>", info.rebirth);
    return text;
}

std::string RankCellView::BattlePointText(int bp) { return "BP:<color=white>" + engine::N0(bp) + "</color>"; }

void RankCellView::SetData(const RankInfo& info) {
    if (bgImg) {
        const auto& sprite = info.isMe ? myBgSprite : rankBgSprite;
        // Without a sprite the image keeps the picture it has; the tint is set for both kinds of
        // row.
        if (sprite) bgImg->SetSprite(sprite);
        bgImg->color = info.isMe ? myBgColor : rankBgColor;
    }
    if (rankLabel) {
        rankLabel->SetText(RankText(info.rank));
        rankLabel->color = GetRankColor(info.rank);
    }
    if (userNameLabel) userNameLabel->SetText(NameText(info));
    if (battlePointLabel) battlePointLabel->SetText(BattlePointText(info.bp));
}

// ---- the popup ---------------------------------------------------------------------------------

void RankingPopup::Awake() {
    if (scroller) scroller->SetDelegate(this);
    PopupBase::Awake();
}

void RankingPopup::Show() {
    // One refresh at a time: a second press while one runs would publish and read twice.
    if (refreshing_) return;
    refreshing_ = true;
    ShowLoadingMessage(SYNC_TEXT);
    UserDataManager& user = UserDataManager::instance();
    // A running battle's manager supplies the current points; without one the user record's value
    // is published.
    const int bp = GameManager::IsCreated() ? GameManager::instance().GetBattlePoint() : user.battlePoint();
    // The replies can arrive after the popup is destroyed, so each callback looks it up again
    // through this reference and stops when it is gone.
    engine::Ref<RankingPopup> self = this;
    FireBaseManager::instance().SetScore(bp, user.GetRebirthCount(), [self](bool ok) {
        RankingPopup* popup = self.get();
        if (!popup) return;
        if (!ok) {
            // Cleared here because OnReceiveRankInfo won't run after a refusal; left set, it would
            // make every later Show return at once.
            popup->refreshing_ = false;
            CloseLoadingMessage();
            ShowErrorNotice(SERVER_ERROR_TEXT);
            return;
        }
        FireBaseManager::instance().GetRank(
            [self](const RankDictionary& dic) {
                if (RankingPopup* p = self.get()) p->OnReceiveRankInfo(dic);
            },
            RANK_LIMIT);
    });
}

void RankingPopup::OnReceiveRankInfo(const std::vector<std::pair<std::string, Rank>>& dic) {
    refreshing_ = false;
    myRankInfo.reset();
    rankList.clear();
    const std::string& me = FireBaseManager::instance().userID();
    const int count = static_cast<int>(dic.size());
    // The reply comes lowest first: each entry goes in at the front, so the list ends best first.
    std::vector<RankInfo> reversed;
    reversed.reserve(dic.size());
    for (int i = 0; i < count; ++i) {
        const auto& [key, r] = dic[static_cast<std::size_t>(i)];
        // With three entries, i = 0 gets rank 3 and i = 2 gets rank 1. The empty check keeps a
        // player without an id from matching an entry whose key is empty.
        RankInfo info{.isMe = !me.empty() && key == me, .rank = count - i, .userName = r.username, .bp = r.score,
                      .rebirth = r.rebirth};
        // Copied before the move on the next line, which may leave info's name empty.
        if (info.isMe) myRankInfo = info;
        reversed.push_back(std::move(info));
    }
    rankList.assign(reversed.rbegin(), reversed.rend());
    // The pinned row always has data after this, even for an empty reply, which is why the log
    // line below can dereference myRankInfo.
    if (!myRankInfo) {
        UserDataManager& user = UserDataManager::instance();
        myRankInfo = RankInfo{.isMe = true, .rank = -1, .userName = user.userInfo().userName, .bp = user.battlePoint(),
                              .rebirth = user.GetRebirthCount()};
    }
    engine::Log::Info("RankingPopup: {} players, the player's rank {}", count, myRankInfo->rank);
    ShowRankingPanel();
}

void RankingPopup::ShowRankingPanel() {
    PopupBase::Show();
    if (myRankPanel && myRankInfo) myRankPanel->SetData(*myRankInfo);
    CloseLoadingMessage();
    // The reload comes back to GetNumberOfCells and the other delegate methods, which read the
    // rankList just filled; 0 starts it at the top.
    if (scroller) scroller->ReloadData(0.0f);
}

int RankingPopup::GetNumberOfCells(engine::ScrollList&) { return static_cast<int>(rankList.size()); }

float RankingPopup::GetCellViewSize(engine::ScrollList&, int) { return CELL_SIZE; }

engine::ScrollCellView* RankingPopup::GetCellView(engine::ScrollList& list, int dataIndex, int) {
    auto* cell = list.GetCellView<RankCellView>(cellViewPrefab);
    if (!cell) return nullptr;
    cell->gameObject().SetName("Cell " + std::to_string(dataIndex));
    // Unchecked access: dataIndex must lie below the count GetNumberOfCells returned, so rankList
    // must not shrink without a reload.
    cell->SetData(rankList[static_cast<std::size_t>(dataIndex)]);
    return cell;
}
