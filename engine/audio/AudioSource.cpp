/*
 * Turns a source's public settings into calls on the audio output, sending volume and loop only
 * when they differ from what was last sent. A start records the sent values, the end-of-frame
 * update compares against them, and stopping clears them. A negative sent volume means the source
 * has started nothing since its last stop, which turns syncing, pausing and the stop call into
 * no-ops.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/EngineContext.h"
#include "engine/log/Log.h"
#include "engine/platform/Backend.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioOutput* AudioSource::Output() {
    EngineContext* engine = EngineContext::current();
    return engine ? &engine->backend->audio() : nullptr;
}

float AudioSource::EffectiveVolume() const {
    // A NaN would also never compare equal to sentVolume_, so Sync would resend it every frame.
    if (mute || !std::isfinite(volume)) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::Sync(AudioOutput& out) {
    if (sentVolume_ < 0.0f) return;  // nothing of ours is sounding
    const float v = EffectiveVolume();
    if (v != sentVolume_) {
        out.SetSourceVolume(instanceId(), v);
        sentVolume_ = v;
    }
    // Only the voice started by Play follows loop; one-shots are started without it.
    if (voice_ != 0 && loop != sentLoop_) {
        out.SetLoop(voice_, loop);
        sentLoop_ = loop;
    }
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource '{}': cannot play while disabled or inactive", name());
        return;
    }
    if (clip == nullptr) {
        Log::Warning("AudioSource '{}': Play without a clip", name());
        return;
    }
    AudioOutput* out = Output();
    if (out == nullptr) return;
    // Voices already sounding must hear a changed volume here. The assignment to sentVolume_ below
    // would otherwise hide the change from later syncs.
    Sync(*out);
    // Stops only the previous clip voice, so one-shots play on.
    if (voice_ != 0) out->StopVoice(voice_);
    // The pause covers the whole source, so lifting it also resumes held one-shots.
    if (paused_) {
        out->SetSourcePaused(instanceId(), false);
        paused_ = false;
    }
    const float v = EffectiveVolume();
    voice_ = out->Start({clip, instanceId(), name(), v, 1.0f, loop, false});
    sentVolume_ = v;
    sentLoop_ = loop;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource '{}': cannot play a one-shot while disabled or inactive", name());
        return;
    }
    if (oneShot == nullptr) {
        Log::Warning("AudioSource '{}': PlayOneShot without a clip", name());
        return;
    }
    AudioOutput* out = Output();
    if (out == nullptr) return;
    Sync(*out);
    const float v = EffectiveVolume();
    // The returned id is not kept: one-shots are reached through the source id, and isPlaying and
    // time ignore them.
    out->Start({oneShot, instanceId(), name(), v, volumeScale, false, true});
    sentVolume_ = v;
}

void AudioSource::Stop() {
    AudioOutput* out = Output();
    if (out != nullptr && sentVolume_ >= 0.0f) out->StopSource(instanceId());
    // The local state is reset even when there is no output to tell.
    voice_ = 0;
    paused_ = false;
    sentVolume_ = -1.0f;
}

void AudioSource::Pause() {
    AudioOutput* out = Output();
    if (out == nullptr || paused_ || sentVolume_ < 0.0f) return;
    out->SetSourcePaused(instanceId(), true);
    paused_ = true;
}

void AudioSource::UnPause() {
    AudioOutput* out = Output();
    if (out == nullptr || !paused_) return;
    out->SetSourcePaused(instanceId(), false);
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    const AudioOutput* out = Output();
    return out != nullptr && voice_ != 0 && out->IsPlaying(voice_);
}

float AudioSource::time() const {
    const AudioOutput* out = Output();
    return out != nullptr && voice_ != 0 ? static_cast<float>(out->Position(voice_)) : 0.0f;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip != nullptr) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::LateUpdate() {
    if (AudioOutput* out = Output()) Sync(*out);
}

}  // namespace engine
