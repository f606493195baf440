// The sound manager of the main scene: an object "SoundManager" with the SoundManager and two
// children holding its audio sources, "BGM" (the music) and "FX" (the effects). Neither source
// plays by itself; the stage start plays the music (SoundManager::PlayBGM).
//
//   SoundManager& sound = BuildSoundManager(scene);
#pragma once

namespace engine {
class Scene;
}
class SoundManager;

SoundManager& BuildSoundManager(engine::Scene& scene);
