// The floating number of a gold gain (ui/FloatingText.h): a label under the HUD's gold area that rises
// and fades. Its end also brings the gold label up to date: Destroy() returns the instance to
// "EffectPool" and calls UIManager::UpdateUI(). UIManager::AddMoney spawns the instances.
#pragma once

#include "ui/FloatingText.h"

class AddMoneyText : public FloatingText {
public:
    AddMoneyText();
    void Destroy() override;
};
