/*
 * Keeps the music and effect switches as the volumes of two audio sources and writes each change
 * to the store. Whether a switch is on is read back from the source's volume, not from the store.
 */
#include "ui/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/store/KeyValueStore.h"

namespace {

bool IsOn(const engine::Ref<engine::AudioSource>& source) {
    const engine::AudioSource* s = source.get();
    return s != nullptr && s->volume != 0;
}

// The switch is stored even when no source is set, so the choice is there at the next start.
void Switch(const engine::Ref<engine::AudioSource>& source, float volume, bool on, const char* key) {
    if (engine::AudioSource* s = source.get()) s->volume = on ? volume : 0.0f;
    engine::Prefs::SetInt(key, on ? 1 : 0);
}

// The stored switch: on when the key is missing or holds the number 1.
bool StoredSwitch(const char* key) {
    // A missing key needs its own test, since GetInt's default of 0 would read as off.
    if (!engine::Prefs::HasKey(key)) return true;
    return engine::Prefs::GetInt(key, 0) == 1;
}

}  // namespace

bool SoundManager::isBGMOn() const { return IsOn(bgmAudio); }
void SoundManager::SetBGMOn(bool on) { Switch(bgmAudio, bgmVolume, on, BGM_KEY); }
bool SoundManager::isFxOn() const { return IsOn(fxAudio); }
void SoundManager::SetFxOn(bool on) { Switch(fxAudio, fxVolume, on, FX_KEY); }

void SoundManager::Start() {
    // Going through the setter also writes the key: a first start without one stores 1.
    SetBGMOn(StoredSwitch(BGM_KEY));
    SetFxOn(StoredSwitch(FX_KEY));
}

void SoundManager::PlayBGM(const engine::AudioClipPtr& clip) {
    engine::AudioSource* source = bgmAudio.get();
    if (source == nullptr) {
        engine::Log::Warning("SoundManager: no music source is set; the music is not played");
        return;
    }
    source->clip = clip;
    source->loop = true;
    source->Play();
}

void SoundManager::PlayFx(const engine::AudioClipPtr& clip) {
    engine::AudioSource* source = fxAudio.get();
    if (source == nullptr) {
        engine::Log::Warning("SoundManager: no effect source is set; the effect is not played");
        return;
    }
    source->PlayOneShot(clip);
}
