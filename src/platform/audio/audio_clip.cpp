/*
 * Stores clips by name and translates clip references to and from scene JSON. The codec looks
 * names up through the runtime's ClipLibrary and writes them back from the handle. Lookups scan
 * the list in order, and add keeps names unique.
 */
#include "platform/audio/audio_clip.hpp"

#include <nlohmann/json.hpp>

#include "platform/core/runtime.hpp"

namespace plat {

ClipRef ClipLibrary::add(AudioClip clip) {
    auto shared = std::make_shared<const AudioClip>(std::move(clip));
    // A replacement takes the old slot, so the order of names() holds. Handles given out earlier
    // still point to the old clip.
    for (auto& c : clips_)
        if (c->name == shared->name) return ClipRef(c = shared);
    clips_.push_back(shared);
    return ClipRef(shared);
}

ClipRef ClipLibrary::find(std::string_view name) const {
    for (auto& c : clips_)
        if (c->name == name) return ClipRef(c);
    return {};
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (auto& c : clips_) out.push_back(c->name);
    return out;
}

std::string FieldCodec<ClipRef>::decode(const nlohmann::json& j, ClipRef& out,
                                        LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return {};
    }
    if (!j.is_string()) return "expected a clip name";
    const auto name = j.get<std::string>();
    const ClipLibrary* lib = ctx.runtime().find<ClipLibrary>();
    ClipRef found = lib ? lib->find(name) : ClipRef{};
    // A runtime without a library ends here too, and out stays unchanged.
    if (!found) return "unknown audio clip \"" + name + "\"";
    out = std::move(found);
    return {};
}

void FieldCodec<ClipRef>::encode(const ClipRef& c, nlohmann::json& out) {
    out = c ? nlohmann::json(std::string(c.name())) : nlohmann::json();
}

}  // namespace plat
