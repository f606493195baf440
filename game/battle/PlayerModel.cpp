/*
 * Turns named animation events into calls on the current player, which is looked up through
 * GameManager at every event, so the model keeps no reference of its own.
 */
#include "battle/PlayerModel.h"

#include "battle/GameManager.h"
#include "battle/PlayerControl.h"

void PlayerModel::ApplyDemageToMonster() {
    if (PlayerControl* player = GameManager::instance().player.get()) player->ApplyDemageToMonster();
}

void PlayerModel::EnableEffect() {
    if (PlayerControl* player = GameManager::instance().player.get()) player->EnableWeaponTrailEffect(true);
}

void PlayerModel::DisableEffect() {
    if (PlayerControl* player = GameManager::instance().player.get()) player->EnableWeaponTrailEffect(false);
}

// The result tells only whether the name is known: a known event returns true even when there is
// no player.
bool PlayerModel::OnAnimationEvent(const engine::AnimationEvent& event) {
    if (event.name == "ApplyDemageToMonster") {
        ApplyDemageToMonster();
    } else if (event.name == "EnableEffect") {
        EnableEffect();
    } else if (event.name == "DisableEffect") {
        DisableEffect();
    } else {
        return false;
    }
    return true;
}
