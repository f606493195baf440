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

namespace engine {
class Button;
class Label;
class RectTransform;
}  // namespace engine
class CoolTimeBtn;

class UIManager : public SingletonMono<UIManager> {
public:
    // The texts of the gold and ruby labels as of the last UpdateUI(): the gold in Korean units with
    // four groups, the rubies as a whole number with thousands separators.
    std::string goldText;
    std::string gemText;

    // The fever button (ui/CoolTimeBtn.h), set in the scene (scene/BuffButtons.h).
    engine::Ref<CoolTimeBtn> feverBtn;

    // The boss button and the kill counter beside it, set in the scene (either may be absent).
    engine::Ref<engine::Button> bossBtn;
    engine::Ref<engine::Label> killmobCountLabel;
    // The parent of the floating damage numbers (battle/Monster.h), set in the scene.
    engine::Ref<engine::RectTransform> deamgeUIArea;

    // Refreshes the HUD from the player record.
    void UpdateUI();

    // Ordinary monsters killed since the last boss attempt. Setting it refreshes the boss button:
    // from 10 on the label reads "보스도전" and the button takes presses; below, the label shows
    // "<color=red>N</color> / 10" and the button is disabled.
    int killMonsterCount() const { return _killMonster; }
    void SetKillMonsterCount(int value);

private:
    void UpdateBossButton();

    int _killMonster = 0;
};
