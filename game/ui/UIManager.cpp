#include "ui/UIManager.h"

#include "core/NumberUtils.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "player/UserDataManager.h"

#include <string>

void UIManager::UpdateUI() {
    UserDataManager& user = UserDataManager::instance();
    goldText = NumberUtils::GetDisplayString(user.gold(), 4, 4);
    gemText = engine::N0(user.ruby());
}

void UIManager::SetKillMonsterCount(int value) {
    _killMonster = value;
    UpdateBossButton();
}

void UIManager::UpdateBossButton() {
    const bool open = _killMonster >= 10;
    if (killmobCountLabel) {
        killmobCountLabel->SetText(open ? std::string("보스도전")
                                        : "<color=red>" + std::to_string(_killMonster) + "</color> / 10");
    }
    if (bossBtn) bossBtn->SetInteractable(open);
}
