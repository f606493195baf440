/*
 * Turns one progress value into a gauge's fill and a button's interactable state, skipping
 * whichever reference is missing.
 */
#include "ui/FillBtn.h"

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

void FillBtn::Awake() {
    if (!btn) btn = GetComponent<engine::Button>();
}

void FillBtn::SetProgress(float f) {
    if (engine::Image* image = fillImage.get()) image->SetFillAmount(f);
    if (engine::Button* button = btn.get()) button->SetInteractable(f >= 1.0f);
}
