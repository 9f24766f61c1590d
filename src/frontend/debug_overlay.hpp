#pragma once
// The debug overlay (Dear ImGui, F1): the object tree with active flags, the selected
// object's components and their fields (as the type registry encodes them), the time
// scale and the stored settings. It is how one sees why a mission did not advance.

#include <SDL.h>

#include "platform/core/ref.hpp"

namespace plat {
class Runtime;
class Object;
}  // namespace plat

namespace plat::frontend {

class DebugOverlay {
public:
    bool init(SDL_Window* window, void* glContext);
    void shutdown();
    // True when ImGui wants the event (typing in a field, hovering its windows).
    bool handle(const SDL_Event& e);
    void draw(Runtime& rt);

    bool visible = false;

private:
    void tree(Object& o);
    bool ready_ = false;
    Ref<Object> selected_;
};

}  // namespace plat::frontend
