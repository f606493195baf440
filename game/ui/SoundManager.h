// The music and the effect sounds (SingletonMono): two audio sources and the two switches, music on
// and effects on, kept in the key-value store as "IsBGM" and "IsFX" (1 on, 0 off).
//
//   bgmAudio, fxAudio      the sources (set in the scene: scene/Sound.h)
//   bgmVolume, fxVolume    the volumes while a switch is on (1)
//   isBGMOn()              the music source's volume is not 0 (false without a source)
//   SetBGMOn(on)           music volume = bgmVolume or 0, and "IsBGM" = 1 or 0
//   isFxOn(), SetFxOn(on)  the same for the effects, fxVolume and "IsFX"
//   PlayBGM(clip)          the music: `clip` looping, from its start
//   PlayFx(clip)           `clip` once, over any effect still sounding
// Before the first frame both switches are set from the store: a missing key means on, and only
// the value 1 means on (anything else, also a text under the key, is off and stored again as 0).
// Music switched off keeps playing silently, so switching it on resumes it where it is; with
// bgmVolume 0 the music reads as off even when switched on.
#pragma once

#include "core/SingletonMono.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

class SoundManager : public SingletonMono<SoundManager> {
public:
    static constexpr char BGM_KEY[] = "IsBGM";
    static constexpr char FX_KEY[] = "IsFX";

    engine::Ref<engine::AudioSource> bgmAudio;
    engine::Ref<engine::AudioSource> fxAudio;
    float bgmVolume = 1;
    float fxVolume = 1;

    bool isBGMOn() const;
    void SetBGMOn(bool on);
    bool isFxOn() const;
    void SetFxOn(bool on);

    void PlayBGM(const engine::AudioClipPtr& clip);
    void PlayFx(const engine::AudioClipPtr& clip);

protected:
    void Start() override;
};
