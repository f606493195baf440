// AudioSource: a behaviour that plays clips on the backend's audio output.
//
//   clip, loop, volume (0..1), mute, playOnAwake      public settings, as a scene sets them
//   Play()            (re)starts `clip` from its beginning, looping when `loop`; resumes a pause
//   Stop()            silences the source: its clip and its one-shots
//   Pause(), UnPause()   hold and resume everything the source plays, where it is
//   isPlaying()       the clip started by Play is sounding (not stopped, paused or run out);
//                     one-shots do not count
//   time()            seconds into that clip (0 when none)
//   PlayOneShot(clip, volumeScale = 1)   plays `clip` once over whatever the source plays, at
//                     volume times volumeScale; it follows the source's volume, mute, pause and stop
//
// Changes of volume, mute and loop reach the sounding voices at once when Play or PlayOneShot is
// called, and otherwise at the end of the frame (LateUpdate): setting volume 0 silences the music
// within the frame, and the music goes on silently, so raising the volume resumes it where it is.
// An enabled source with playOnAwake plays its clip whenever it becomes enabled and active; a
// disabled, inactive or destroyed source is stopped. Play and PlayOneShot on a source that is not
// enabled and active are refused with a warning, as are calls without a clip.
#pragma once

#include "engine/audio/AudioOutput.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1.0f;
    bool mute = false;
    bool playOnAwake = true;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    float time() const;
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    static AudioOutput* Output();
    float EffectiveVolume() const;
    void Sync(AudioOutput& out);

    VoiceId voice_ = 0;
    float sentVolume_ = -1.0f;  // what the output has heard (-1: nothing started yet)
    bool sentLoop_ = false;
    bool paused_ = false;
};

}  // namespace engine
