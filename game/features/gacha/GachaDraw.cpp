/*
 * Checks the price and the category before anything changes, then draws, raises the counter and
 * charges, in that order.
 */
#include "features/gacha/GachaDraw.h"

#include "data/GameDataBase.h"
#include "player/UserDataManager.h"
#include "ui/Messages.h"

#include "engine/log/Log.h"

namespace gacha {

std::optional<std::vector<const ItemDB*>> DrawAndPay(std::string_view category, int n, int rubies) {
    UserDataManager& user = UserDataManager::instance();
    if (n <= 0 || rubies < 0 || user.ruby() < rubies) {
        ShowErrorNotice(NOT_ENOUGH_RUBY, 0.5f);
        return std::nullopt;
    }
    if (GameDataBase::instance().GetItemsCategory(category).empty()) {
        engine::Log::Error("Gacha: no items of the category \"{}\" to draw", category);
        ShowErrorNotice(NOTHING_TO_DRAW, 0.5f);
        return std::nullopt;
    }
    std::vector<const ItemDB*> items = GameDataBase::instance().GetItems(category, n);
    // The counter must move before UseRuby, whose save is the only one here; raised after it, the
    // draw would be missing from that record.
    user.SetGarchaCount(user.garchaCount() + n);
    user.UseRuby(rubies);   // takes the rubies, saves the record once, refreshes the HUD
    return items;
}

}  // namespace gacha
