/*
 * Tunes the rising gold number and, once the base class has ended it, refreshes the HUD if its
 * manager exists.
 */
#include "ui/AddMoneyText.h"

#include "ui/UIManager.h"

AddMoneyText::AddMoneyText() {
    duration = 1.0f;
    rise = 70.0f;
    fadeTime = 0.4f;
    riseEase = engine::Ease::OutQuad;
}

void AddMoneyText::Destroy() {
    FloatingText::Destroy();
    if (UIManager::IsCreated()) UIManager::instance().UpdateUI();
}
