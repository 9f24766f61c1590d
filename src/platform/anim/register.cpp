#include "platform/anim/register.hpp"

#include "platform/anim/animator.hpp"
#include "platform/anim/sequence_player.hpp"
#include "platform/anim/tween.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

void registerAnimTypes(TypeRegistry& types) {
    types.add<Animator>("Animator");
    types.add<Tween>("Tween");
    types.add<SequencePlayer>("SequencePlayer");
}

void installAnim(Runtime& rt) { rt.emplace<AnimSystem>(); }

}  // namespace plat
