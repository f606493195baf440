// One row of the upgrade list: an ability's title, icon, level, value now and next, and the price of
// the next level, with the control that buys it.
//
//   tap                      OnClickUpgarade: one level. A refusal shows an error notice: "금액이
//                            부족합니다." when gold is short (or the table lacks the row), "최고
//                            레벨입니다." when the ability is at its top (UpgradeManager.h)
//   hold past the threshold  OnUpgradeAbility(true): one level at once, then one every 0.05 s of game
//                            time, until the release (OnUpgradeAbility(false)), a refusal (its notice
//                            shows once), or the cell is hidden
//
// Labels (GetValues): "LV. L"; attack in Korean units (4, 2 groups), critical damage "1,500 %",
// critical rate "12.50 %"; the next value "max" at the top; the price in Korean units (4, 4 groups)
// or "max" at the top, white when the gold covers it and red when not (the same comparison the
// purchase makes).
#pragma once

#include "features/upgrade/UpgradeCellViewData.h"

#include "engine/assets/Sprite.h"
#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/ScrollList.h"

#include <array>
#include <memory>
#include <string>

namespace engine {
class Image;
class Label;
}  // namespace engine
class UserDataManager;

class UpgradeCellView : public engine::ScrollCellView {
public:
    static constexpr float AUTO_UPGRADE_DELAY = 0.05f;   // seconds between purchases of a held control
    static constexpr char NOT_ENOUGH_GOLD[] = "금액이 부족합니다.";
    static constexpr char TOP_LEVEL[] = "최고 레벨입니다.";

    std::array<std::string, 3> titleStringArr{"공격력 강화", "치명타 공격력", "치명타 확률"};
    UpgradeCellViewData::UpgardeType type = UpgradeCellViewData::UpgardeType::attack;
    std::array<std::shared_ptr<engine::Sprite>, 3> iconSprArr;   // set in the scene
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Label> titleLable;
    engine::Ref<engine::Label> currentValue;
    engine::Ref<engine::Label> nextValue;
    engine::Ref<engine::Label> currentLevel;
    engine::Ref<engine::Label> upgradeCost;
    UserDataManager* userInfo = nullptr;
    engine::RoutineHandle autoUpgradeAbilityCoroutine;

    // The price label's colours (set in the scene).
    engine::Color affordColor = engine::Color::white;
    engine::Color shortColor = engine::Color::red;

    void SetData(const UpgradeCellViewData& data);
    void GetValues();
    void OnClickUpgarade();
    void OnUpgradeAbility(bool isPress);
    engine::Routine AutoUpgradeAbility();
    void RefreshCellView() override;

private:
    void StopAuto();
};
