/*
 * Draws Dear ImGui windows over the game's frame and lets some of the running state be changed
 * from them. handle() passes SDL events to ImGui and tells the caller which to withhold from the
 * game; draw() builds and renders the windows anew each frame from the Runtime. A click in tree()
 * stores the object in selected_, and the "Selected" window of the same draw() reads it. init()
 * has to succeed first, as the other public methods do nothing until ready_ is set, and handle()
 * and draw() also need visible.
 */
#include "frontend/debug_overlay.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "platform/core/object.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/type_registry.hpp"
#include "platform/services/settings_store.hpp"

namespace plat::frontend {

bool DebugOverlay::init(SDL_Window* window, void* glContext) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the player's files
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) return false;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui_ImplSDL2_Shutdown();
        return false;
    }
    // Set only once both backends run, so shutdown() never takes down a backend that did not
    // start.
    ready_ = true;
    return true;
}

void DebugOverlay::shutdown() {
    // Makes a second call, or one after a failed init(), do nothing. The backends go before the
    // context because they keep their own data in it.
    if (!ready_) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    ready_ = false;
}

// The event reaches ImGui in any case while the overlay is shown; the result only says whether the
// game should go without it. Mouse and keyboard are judged apart, so keys can still drive the game
// while the pointer is over an overlay window. Other kinds, such as controller events, always go
// on to the game.
bool DebugOverlay::handle(const SDL_Event& e) {
    if (!ready_ || !visible) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

// Draws one object and, if its node is open, its children by recursion. The mark shows the
// object's own flag and the grey text the state of the whole chain, so "[x]" in grey means active
// itself under an inactive parent.
void DebugOverlay::tree(Object& o) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (o.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
    const bool live = o.activeInHierarchy();
    if (!live) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
    // ImGui hides what follows "##" but counts it in the widget's identity. The address keeps two
    // objects of the same name apart.
    std::string label = (o.activeSelf() ? "[x] " : "[ ] ") + o.name() + "##" +
                        std::to_string(reinterpret_cast<std::uintptr_t>(&o));
    const bool open = ImGui::TreeNodeEx(label.c_str(), flags);
    // The colour is popped before the children are drawn, as each of them decides on its own.
    if (!live) ImGui::PopStyleColor();
    // A click on the arrow only folds or unfolds the node; a click elsewhere on the row selects
    // the object.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = o.ref();
    if (open) {
        for (std::size_t i = 0; i < o.childCount(); ++i) tree(*o.child(i));
        ImGui::TreePop();
    }
}

void DebugOverlay::draw(Runtime& rt) {
    if (!ready_ || !visible) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(340, 520), ImGuiCond_FirstUseEver);
    // Begin() returns false for a collapsed window, but End() must be called even then, so it
    // stands outside the if here and in the windows below.
    if (ImGui::Begin("Objects")) {
        float scale = static_cast<float>(rt.time().timeScale);
        if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f)) rt.setTimeScale(scale);
        ImGui::Text("frame %lld  game %.2f s  real %.2f s",
                    static_cast<long long>(rt.time().frameCount), rt.time().gameTime,
                    rt.time().realTime);
        ImGui::Separator();
        if (!rt.survivorRoots().empty() && ImGui::TreeNode("survivors")) {
            for (auto& o : rt.survivorRoots()) tree(*o);
            ImGui::TreePop();
        }
        for (auto& o : rt.sceneRoots()) tree(*o);
    }
    ImGui::End();

    ImGui::SetNextWindowPos(ImVec2(360, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 520), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Selected")) {
        // The reference is resolved again in each frame, and a null result leads to the hint in
        // the else branch.
        if (Object* o = selected_.get()) {
            ImGui::Text("%s", o->path().c_str());
            ImGui::Text("tag %s  layer %d  %s", o->tag().c_str(), o->layer(),
                        o->activeInHierarchy() ? "active" : "inactive");
            bool active = o->activeSelf();
            if (ImGui::Checkbox("active", &active)) o->setActive(active);
            Vec3 p = o->position(), e = o->eulerAngles();
            ImGui::Text("position %.2f %.2f %.2f", p.x, p.y, p.z);
            ImGui::Text("rotation %.1f %.1f %.1f", e.x, e.y, e.z);
            for (auto& c : o->components()) {
                if (c->isDestroyed()) continue;
                const Component& comp = *c;
                const TypeInfoBase* info = rt.types().of(comp);
                // A component type without registry data still gets a header, under its C++ type
                // name, and a working checkbox. The loop leaves before the fields, which only the
                // registry can list.
                std::string name = info ? info->name() : typeid(comp).name();
                std::string header = name + (c->enabled() ? "" : " (disabled)") + "##" +
                                     std::to_string(reinterpret_cast<std::uintptr_t>(c.get()));
                if (!ImGui::CollapsingHeader(header.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
                    continue;
                bool en = c->enabled();
                std::string enLabel = "enabled##" + header;
                if (ImGui::Checkbox(enLabel.c_str(), &en)) c->setEnabled(en);
                if (!info) continue;
                for (const FieldInfo& f : info->fields()) {
                    // A field without an encoder shows "?". Long values are cut to 200 bytes plus
                    // "...", so that one big list does not bury the other fields.
                    std::string v = f.encode ? f.encoded(*c).dump() : "?";
                    if (v.size() > 200) v = v.substr(0, 200) + "...";
                    ImGui::TextWrapped("%s = %s", f.name.c_str(), v.c_str());
                }
            }
        } else {
            ImGui::TextUnformatted("click an object in the tree");
        }
    }
    ImGui::End();

    if (auto* store = rt.find<SettingsStore>()) {
        ImGui::SetNextWindowPos(ImVec2(790, 10), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(300, 300), ImGuiCond_FirstUseEver);
        if (ImGui::Begin("Settings")) {
            for (auto& [key, value] : store->values()) {
                std::visit(
                    [&](const auto& v) {
                        using V = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<V, std::string>)
                            ImGui::Text("%s = \"%s\"", key.c_str(), v.c_str());
                        else if constexpr (std::is_same_v<V, float>)
                            ImGui::Text("%s = %g", key.c_str(), static_cast<double>(v));
                        else
                            ImGui::Text("%s = %d", key.c_str(), static_cast<int>(v));
                    },
                    value);
            }
        }
        ImGui::End();
    }

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace plat::frontend
