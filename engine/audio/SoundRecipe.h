// Sound recipes: the shipped sounds are JSON descriptions of notes and instruments, synthesised
// into AudioClips when they are loaded (assets/Sounds/README.md describes the format and the list).
//
//   RegisterAudioClipKind()      makes Resources::Load<AudioClip>("Sounds/Hit") read the recipe
//                                <root>/Sounds/Hit.json: a fault in it is a logged error at load; the
//                                clip knows its length at once and synthesises its samples the first
//                                time they are needed (played on a device, captured, or Prepare()).
//                                The engine registers it when it starts; it survives Resources::Reset.
//   ParseSoundRecipe(json, &error) -> SoundRecipe, or nothing with `error` naming the fault
//   RenderSoundRecipe(recipe, name, &error) -> AudioClip synthesised now, or nothing when it renders
//                                silence
//   DeferSoundRecipe(recipe, name) -> AudioClip synthesised on first use (silence is then logged)
//   LoadSoundRecipe(json, name, &error)   parse and render now
//
// A recipe has a length (seconds, or bars at a tempo), a sample rate (44100), mono or stereo, a
// peak level the result is scaled to, and parts: single sounds placed in seconds, and tracks of
// notes, chords or drum patterns placed in beats. A looping recipe wraps the tails of its last
// notes (release, echo) round to its start, so its end joins its start without a seam; a
// non-looping one fades its last few milliseconds to silence.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SoundRecipe {
    struct Part {
        std::string label;            // "track 2", "sound 1" (for messages)
        synth::Instrument instrument;
        std::vector<synth::Note> notes;
        synth::Echo echo;
    };

    int sampleRate = 44100;
    int channels = 1;
    double length = 0.0;     // seconds
    bool loop = false;
    float peak = 0.9f;       // the loudest sample after rendering
    float fadeOut = 0.01f;   // seconds of fade at the end of a non-looping sound
    std::uint32_t seed = 1;
    double bpm = 120.0;
    int beatsPerBar = 4;
    std::vector<Part> parts;
};

std::optional<SoundRecipe> ParseSoundRecipe(std::string_view json, std::string* error);
std::unique_ptr<AudioClip> RenderSoundRecipe(const SoundRecipe& recipe, std::string name, std::string* error);
std::unique_ptr<AudioClip> DeferSoundRecipe(SoundRecipe recipe, std::string name);
std::unique_ptr<AudioClip> LoadSoundRecipe(std::string_view json, std::string name, std::string* error);

void RegisterAudioClipKind();

}  // namespace engine
