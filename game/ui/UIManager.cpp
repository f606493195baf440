#include "ui/UIManager.h"

#include "core/NumberUtils.h"
#include "engine/text/Format.h"
#include "player/UserDataManager.h"

void UIManager::UpdateUI() {
    UserDataManager& user = UserDataManager::instance();
    goldText = NumberUtils::GetDisplayString(user.gold(), 4, 4);
    gemText = engine::N0(user.ruby());
}
