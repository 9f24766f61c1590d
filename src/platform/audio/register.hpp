#pragma once
// The audio area: the AudioSource component type, and the clip library (synthesized) and
// the audio system as services of a runtime.

namespace plat {
class TypeRegistry;
class Runtime;

void registerAudioTypes(TypeRegistry& types);
// Emplaces ClipLibrary (filled with the synthesized clips) and AudioSystem (silent backend).
void installAudio(Runtime& rt);
}  // namespace plat
