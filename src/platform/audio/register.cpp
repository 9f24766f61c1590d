/*
 * Makes AudioSource known to the type registry, and fills the clip library with synthesized sounds
 * before the audio system is created.
 */
#include "platform/audio/register.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/audio/clip_synth.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

void registerAudioTypes(TypeRegistry& types) { types.add<AudioSource>("AudioSource"); }

void installAudio(Runtime& rt) {
    addSynthesizedClips(rt.emplace<ClipLibrary>());
    rt.emplace<AudioSystem>();
}

}  // namespace plat
