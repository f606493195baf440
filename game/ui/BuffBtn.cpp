/*
 * Holds a buff badge in one fixed state, reapplied each frame so that outside changes do not last.
 */
#include "ui/BuffBtn.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "features/BuffManager.h"

void BuffBtn::Start() {
    // A button already set is kept.
    if (!btn) btn = GetComponent<engine::Button>();
    Show();
}

void BuffBtn::Update() { Show(); }

void BuffBtn::Show() {
    info = BuffManager::instance().ShareBuff(buffKey);
    if (engine::Image* image = icon.get()) image->SetFillAmount(1.0f);
    if (engine::Label* label = timeLabel.get()) label->SetText("");
    if (engine::Button* button = btn.get()) button->SetInteractable(false);
}
