#pragma once
// The game ships no recorded sounds: its clip library is synthesized at start-up from
// oscillators, seeded noise, envelopes and filters. The same build gives the same samples
// on every run. The list of clips and each one's recipe live in one table in clip_synth.cpp.

#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"

namespace plat {

inline constexpr int kSynthSampleRate = 44100;

struct ClipEntry {
    std::string_view name;
    double seconds;  // exact length of the clip
    bool loop;       // seamless loop (engines, rotors)
    std::string_view what;
};

// Name, length and loop flag of every synthesized clip, in table order.
[[nodiscard]] std::vector<ClipEntry> synthClipEntries();
// Renders every clip of the table.
[[nodiscard]] std::vector<AudioClip> synthesizeClips();
// Renders one clip by name; an empty clip (no samples) when the name is unknown.
[[nodiscard]] AudioClip synthesizeClip(std::string_view name);
// The music: a few tunes composed as scores (lead, bass, pad and drums) in clip_synth.cpp,
// each rendered as one seamless loop of a few bars ("menu_music", "drive_music",
// "battle_music", "flight_music", "sea_music"), mixed quieter than the effects.
[[nodiscard]] std::vector<std::string_view> synthTuneNames();
[[nodiscard]] std::vector<AudioClip> synthesizeTunes();
// Adds every synthesized clip and tune to the library.
void addSynthesizedClips(ClipLibrary& library);

}  // namespace plat
