// The HUD manager (SingletonMono): the refresh entry point of the interface. Every operation that
// spends or gains gold, rubies or rebirth coins calls UpdateUI() once it has changed the record.
//
// UpdateUI() computes the texts that the HUD's gold and ruby labels show (goldText, gemText); the
// labels and the popups it also refreshes (upgrade, inventory, artifacts) join it when the HUD's
// panels are built.
#pragma once

#include "core/SingletonMono.h"
#include "engine/core/Object.h"

#include <string>

class CoolTimeBtn;

class UIManager : public SingletonMono<UIManager> {
public:
    // The texts of the gold and ruby labels as of the last UpdateUI(): the gold in Korean units with
    // four groups, the rubies as a whole number with thousands separators.
    std::string goldText;
    std::string gemText;

    // The fever button (ui/CoolTimeBtn.h), set in the scene (scene/BuffButtons.h).
    engine::Ref<CoolTimeBtn> feverBtn;

    // Refreshes the HUD from the player record.
    void UpdateUI();
};
