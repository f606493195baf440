/*
 * Wraps a mixer so that every start, stop, volume and pause call is also logged with the time it
 * happened. Time comes only from OnFrame, which turns elapsed seconds into whole frames and either
 * advances the mixer or, during a capture, mixes real samples into a buffer. The log is bounded
 * and drops its oldest events, while play counts keep accumulating.
 */
#include "engine/audio/RecordingMixer.h"

#include <cmath>

namespace engine {

// A capacity of at least 1 keeps Add from popping an empty log.
RecordingMixer::RecordingMixer(int sampleRate, int channels, std::size_t logCapacity)
    : mixer_(sampleRate, channels, false), capacity_(logCapacity > 0 ? logCapacity : 1) {}

void RecordingMixer::Add(AudioEvent event) {
    if (log_.size() == capacity_) log_.pop_front();
    log_.push_back(std::move(event));
}

const std::string& RecordingMixer::SourceName(std::uint64_t source) const {
    static const std::string none;
    auto it = sourceNames_.find(source);
    return it != sourceNames_.end() ? it->second : none;
}

VoiceId RecordingMixer::Start(const VoiceStart& start) {
    if (capturing_ && start.clip != nullptr) start.clip->Prepare();  // only a capture needs the samples
    const VoiceId id = mixer_.Start(start);
    // A start without a clip leaves no event and no count.
    if (start.clip == nullptr) return id;
    sourceNames_[start.source] = std::string(start.sourceName);
    AudioEvent e;
    e.kind = start.oneShot ? AudioEvent::Kind::OneShot : AudioEvent::Kind::Play;
    e.clip = start.clip->name;
    e.source = std::string(start.sourceName);
    e.sourceId = start.source;
    e.loop = start.loop;
    // A source at 0.5 with a one-shot scale of 0.5 is logged as 0.25.
    e.volume = start.sourceVolume * start.scale;
    e.time = now_;
    Add(std::move(e));
    ++totalPlays_;
    if (auto it = plays_.find(start.clip->name); it != plays_.end()) ++it->second;
    else plays_.emplace(start.clip->name, 1);
    return id;
}

void RecordingMixer::StopVoice(VoiceId voice) {
    // The voice is looked up before it is stopped, while the mixer can still describe it. An id
    // not listed there logs nothing.
    for (const MixerVoiceInfo& v : mixer_.Voices()) {
        if (v.id != voice) continue;
        Add({AudioEvent::Kind::Stop, v.clip, SourceName(v.source), v.source, v.loop, v.volume, now_});
        break;
    }
    mixer_.StopVoice(voice);
}

void RecordingMixer::StopSource(std::uint64_t source) {
    Add({AudioEvent::Kind::Stop, {}, SourceName(source), source, false, 0.0f, now_});
    mixer_.StopSource(source);
}

void RecordingMixer::SetSourceVolume(std::uint64_t source, float volume) {
    Add({AudioEvent::Kind::Volume, {}, SourceName(source), source, false, volume, now_});
    mixer_.SetSourceVolume(source, volume);
}

void RecordingMixer::SetSourcePaused(std::uint64_t source, bool paused) {
    Add({paused ? AudioEvent::Kind::Pause : AudioEvent::Kind::Resume, {}, SourceName(source), source, false, 0.0f, now_});
    mixer_.SetSourcePaused(source, paused);
}

std::uint64_t RecordingMixer::playCount(std::string_view clip) const {
    auto it = plays_.find(clip);
    return it != plays_.end() ? it->second : 0;
}

void RecordingMixer::OnFrame(double seconds) {
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(seconds > 0.0)) return;
    now_ += seconds;
    // Whole output frames up to the clock, so that rounding never drifts over a long run.
    const auto target = static_cast<std::int64_t>(std::llround(now_ * mixer_.sampleRate()));
    // At 48000 Hz, steps of 0.0001 s put the clock at 4.8, 9.6 and 14.4 frames, so the targets are
    // 5, 10 and 14 and the steps yield 5, 5 and 4.
    const std::int64_t frames = target - framesDone_;
    if (frames <= 0) return;
    framesDone_ = target;
    if (!capturing_) {
        mixer_.Advance(frames);
        return;
    }
    const std::size_t start = capture_.size();
    capture_.resize(start + static_cast<std::size_t>(frames) * static_cast<std::size_t>(mixer_.channels()));
    std::int64_t left = frames;
    // Taken after the resize, which may move the buffer.
    float* out = capture_.data() + start;
    while (left > 0) {
        // Mixes in blocks: 10000 frames go as 4096, 4096 and 1808.
        const int n = static_cast<int>(std::min<std::int64_t>(left, 4096));
        mixer_.Mix(out, n);
        out += static_cast<std::ptrdiff_t>(n) * mixer_.channels();
        left -= n;
    }
}

void RecordingMixer::StartCapture() {
    capturing_ = true;
    capture_.clear();
}

std::vector<float> RecordingMixer::TakeCapture() {
    capturing_ = false;
    std::vector<float> out = std::move(capture_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    capture_.clear();
    return out;
}

}  // namespace engine
