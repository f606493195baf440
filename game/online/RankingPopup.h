// The ranking: the player's battle points and rebirths published, then the top 1000 players of the
// hosted database best first, one row (RankCellView) each, with the player's own row pinned in a
// panel of its own under the list.
//
//   Show()               "랭킹 동기화중." (loading, its backdrop after 1 s); publishes the battle
//                        points and rebirths (FireBaseManager::SetScore); a refused publication
//                        closes the loading message with the error notice "서버 오류." and the popup
//                        stays hidden; else the ranking is read (GetRank, 1000)
//   OnReceiveRankInfo(dic)   the rows: the reply enumerates ascending score, each entry goes in
//                        at the front with rank = entries - i, so the best is first with rank 1 and
//                        equal scores get consecutive ranks in the reply's order; the entry keyed
//                        by the player's id is the player's (isMe); a player not in the reply is
//                        pinned with rank -1 ("순위권밖", grey) and the record's battle points
//   ShowRankingPanel()   the popup shown, the pinned row filled, the loading message closed, the
//                        list reloaded from its first row
// A failed read of the ranking gives an empty list: the popup opens with the pinned row alone.
//
// A row (RankCellView::SetData): its background (the player's own, or the others'), "{n}위" in the
// rank's colour (GetRankColor) or "순위권밖" for a rank of 0 or less, the name (with
// "<color=yellow> (환생 n)</color>" after it from one rebirth on) and "BP:<color=white>{bp:N0}</color>".
// Names hold no "<" or ">" (the database refuses them), so no name turns into a colour tag.
//
// The list's delegate: one cell per row, 180 units each, named "Cell N" (N the data index).
#pragma once

#include "ui/PopupBase.h"

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/ui/ScrollList.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Image;
class Label;
class Sprite;
}  // namespace engine
struct Rank;

struct RankInfo {
    bool isMe = false;
    int rank = -1;
    std::optional<std::string> userName;
    int bp = 0;
    int rebirth = 0;
};

class RankCellView : public engine::ScrollCellView {
public:
    static constexpr char OUT_OF_RANK_TEXT[] = "순위권밖";

    engine::Ref<engine::Image> bgImg;                                        // set in the scene
    std::shared_ptr<engine::Sprite> myBgSprite, rankBgSprite;                // set in the scene
    engine::Color myBgColor = engine::Color::white, rankBgColor = engine::Color::white;   // their tints
    engine::Ref<engine::Label> rankLabel, userNameLabel, battlePointLabel;   // set in the scene

    void SetData(const RankInfo& rankInfo);
    static engine::Color GetRankColor(int rank);
    // The texts SetData shows.
    static std::string RankText(int rank);
    static std::string NameText(const RankInfo& info);
    static std::string BattlePointText(int bp);
};

class RankingPopup : public PopupBase, public engine::IScrollListDelegate {
public:
    static constexpr int RANK_LIMIT = 1000;
    static constexpr float CELL_SIZE = 180.0f;
    static constexpr char SYNC_TEXT[] = "랭킹 동기화중.";
    static constexpr char SERVER_ERROR_TEXT[] = "서버 오류.";

    engine::Ref<engine::ScrollList> scroller;   // set in the scene
    engine::Template cellViewPrefab;            // set in the scene: a row with its RankCellView
    engine::Ref<RankCellView> myRankPanel;      // set in the scene
    std::vector<RankInfo> rankList;             // best first
    std::optional<RankInfo> myRankInfo;

    void Show() override;
    void OnReceiveRankInfo(const std::vector<std::pair<std::string, Rank>>& dic);
    void ShowRankingPanel();

    int GetNumberOfCells(engine::ScrollList& list) override;
    float GetCellViewSize(engine::ScrollList& list, int dataIndex) override;
    engine::ScrollCellView* GetCellView(engine::ScrollList& list, int dataIndex, int cellIndex) override;

    // A refresh is under way (published or being read).
    bool refreshing() const { return refreshing_; }

protected:
    void Awake() override;

private:
    bool refreshing_ = false;
};
