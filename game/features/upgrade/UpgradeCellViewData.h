// Which ability a cell of the upgrade list shows.
#pragma once

struct UpgradeCellViewData {
    enum class UpgardeType : int { attack = 0, criticalAttack = 1, criticalRate = 2 };
    UpgardeType Type = UpgardeType::attack;
};
