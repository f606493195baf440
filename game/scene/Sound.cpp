/*
 * Creates one object with the SoundManager on it and two child objects under it, each carrying an
 * audio source, then gives the manager pointers to both. MakeSource turns off playOnAwake, so
 * creating the sources starts no sound.
 */
#include "scene/Sound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "ui/SoundManager.h"

namespace {

engine::AudioSource& MakeSource(engine::Scene& scene, engine::GameObject& parent, const char* name) {
    engine::GameObject& go = scene.CreateGameObject(name, &parent.transform());
    engine::AudioSource& source = go.AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    return source;
}

}  // namespace

SoundManager& BuildSoundManager(engine::Scene& scene) {
    engine::GameObject& go = scene.CreateGameObject("SoundManager");
    SoundManager& sound = go.AddComponent<SoundManager>();
    sound.bgmAudio = &MakeSource(scene, go, "BGM");
    sound.fxAudio = &MakeSource(scene, go, "FX");
    return sound;
}
