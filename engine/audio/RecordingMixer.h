// RecordingMixer: the headless audio output. Nothing reaches a speaker; instead every request is
// written to a log (what played, on which source, looping or not, at what volume, when), and the
// voices move on with the engine clock, so a clip of 0.3 s stops playing 0.3 s of game time after
// it started, exactly as it would on a device.
//
//   RecordingMixer(sampleRate = 44100, channels = 2, logCapacity = 4096)
//   log()                  the newest `logCapacity` events, oldest first (AudioEvent below)
//   playCount(clip)        how many times a clip was started (Play and one-shots), since the start,
//                          however long the run; totalPlays()
//   Voices()               what is sounding now (MixerVoiceInfo, SoftwareMixer.h)
//   now()                  seconds of audio clock (the sum of the frame times it was given)
//   StartCapture() / TakeCapture()   keep mixing into memory from now on (the sound the run would
//                          have made, interleaved floats at sampleRate()); TakeCapture returns it and
//                          stops capturing. Without a capture no sample is computed, and clips that
//                          synthesise on first use (AudioClip.h) are never synthesised.
//   mixer()                the SoftwareMixer underneath
#pragma once

#include "engine/audio/SoftwareMixer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct AudioEvent {
    enum class Kind : std::uint8_t { Play, OneShot, Stop, Pause, Resume, Volume };
    Kind kind = Kind::Play;
    std::string clip;          // Play and OneShot only
    std::string source;        // the source object's name
    std::uint64_t sourceId = 0;
    bool loop = false;
    float volume = 0.0f;       // Play, OneShot: source volume times scale; Volume: the new volume
    double time = 0.0;         // audio clock, seconds
};

class RecordingMixer final : public AudioOutput {
public:
    explicit RecordingMixer(int sampleRate = 44100, int channels = 2, std::size_t logCapacity = 4096);

    int sampleRate() const override { return mixer_.sampleRate(); }
    int channels() const override { return mixer_.channels(); }

    VoiceId Start(const VoiceStart& start) override;
    void StopVoice(VoiceId voice) override;
    void StopSource(std::uint64_t source) override;
    void SetSourceVolume(std::uint64_t source, float volume) override;
    void SetSourcePaused(std::uint64_t source, bool paused) override;
    void SetLoop(VoiceId voice, bool loop) override { mixer_.SetLoop(voice, loop); }
    bool IsPlaying(VoiceId voice) const override { return mixer_.IsPlaying(voice); }
    double Position(VoiceId voice) const override { return mixer_.Position(voice); }
    void OnFrame(double seconds) override;

    const std::deque<AudioEvent>& log() const { return log_; }
    void ClearLog() { log_.clear(); }
    std::uint64_t playCount(std::string_view clip) const;
    std::uint64_t totalPlays() const { return totalPlays_; }
    std::vector<MixerVoiceInfo> Voices() const { return mixer_.Voices(); }
    double now() const { return now_; }

    void StartCapture();
    std::vector<float> TakeCapture();
    bool capturing() const { return capturing_; }

    SoftwareMixer& mixer() { return mixer_; }

private:
    void Add(AudioEvent event);
    const std::string& SourceName(std::uint64_t source) const;

    SoftwareMixer mixer_;
    std::size_t capacity_;
    std::deque<AudioEvent> log_;
    std::map<std::string, std::uint64_t, std::less<>> plays_;
    std::unordered_map<std::uint64_t, std::string> sourceNames_;
    std::uint64_t totalPlays_ = 0;
    double now_ = 0.0;
    std::int64_t framesDone_ = 0;
    bool capturing_ = false;
    std::vector<float> capture_;
};

}  // namespace engine
