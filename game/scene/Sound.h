// The sound manager of the main scene: an object "SoundManager" with the SoundManager and two
// children holding its audio sources, "BGM" (the music) and "FX" (the effects). Neither source
// plays by itself; the stage start plays the music (SoundManager::PlayBGM).
//
//   SoundManager& sound = BuildSoundManager(scene);
//
// BATTLE_MUSIC is the stage music's resource path (the main scene gives it to the stage flow).
#pragma once

inline constexpr char BATTLE_MUSIC[] = "Sounds/BGM_Battle";

namespace engine {
class Scene;
}
class SoundManager;

SoundManager& BuildSoundManager(engine::Scene& scene);
