#include "platform/anim/register.hpp"

#include "platform/anim/animator.hpp"
#include "platform/anim/sequence_player.hpp"
#include "platform/anim/stride.hpp"
#include "platform/anim/tween.hpp"
#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/widgets.hpp"

namespace plat {

void registerAnimTypes(TypeRegistry& types) {
    types.add<Animator>("Animator");
    types.add<Tween>("Tween");
    types.add<SequencePlayer>("SequencePlayer");
    types.add<Stride>("Stride");
}

void installAnim(Runtime& rt) {
    // "alpha" tracks fade the widget that draws the object: an image, a raw image or a text.
    rt.emplace<AnimSystem>().setAlphaWriter([](Object& o, float a) {
        if (auto* i = o.getComponent<Image>()) return i->color.a = a, true;
        if (auto* r = o.getComponent<RawImage>()) return r->color.a = a, true;
        if (auto* t = o.getComponent<Text>()) return t->color.a = a, true;
        return false;
    });
}

}  // namespace plat
