#pragma once
// The animation area: Animator, Tween and SequencePlayer component types, and the
// animation system that advances them.

namespace plat {
class TypeRegistry;
class Runtime;

void registerAnimTypes(TypeRegistry& types);
void installAnim(Runtime& rt);
}  // namespace plat
