#pragma once
// Sound clips: mono float samples at a sample rate, shared by name. The library holds the
// clips the game can name in scene files; a ClipRef keeps its clip alive, so a clip that is
// playing on the mixer thread never disappears under it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_codec.hpp"

namespace plat {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, about -1..1
    bool loopable = false;       // made so that its end runs seamlessly into its start

    [[nodiscard]] double length() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

// A handle to a clip of the library (or any shared clip); empty = no clip.
class ClipRef {
public:
    ClipRef() = default;
    explicit ClipRef(std::shared_ptr<const AudioClip> c) : clip_(std::move(c)) {}

    [[nodiscard]] const AudioClip* get() const { return clip_.get(); }
    [[nodiscard]] const std::shared_ptr<const AudioClip>& shared() const { return clip_; }
    const AudioClip* operator->() const { return clip_.get(); }
    explicit operator bool() const { return clip_ != nullptr; }
    bool operator==(const ClipRef& o) const { return clip_ == o.clip_; }
    [[nodiscard]] std::string_view name() const {
        return clip_ ? std::string_view(clip_->name) : std::string_view();
    }
    [[nodiscard]] double length() const { return clip_ ? clip_->length() : 0.0; }

private:
    std::shared_ptr<const AudioClip> clip_;
};

// The clips of a runtime, by name (a service: runtime().get<ClipLibrary>()).
class ClipLibrary {
public:
    // Adds or replaces the clip of that name.
    ClipRef add(AudioClip clip);
    [[nodiscard]] ClipRef find(std::string_view name) const;  // empty when unknown
    [[nodiscard]] std::vector<std::string> names() const;     // in insertion order
    [[nodiscard]] std::size_t size() const { return clips_.size(); }

private:
    std::vector<std::shared_ptr<const AudioClip>> clips_;
};

// Scene files name a clip by its library name: "clip": "explosion"; null = no clip.
template <>
struct FieldCodec<ClipRef> {
    static std::string decode(const nlohmann::json& j, ClipRef& out, LoadContext& ctx);
    static void encode(const ClipRef& c, nlohmann::json& out);
};

}  // namespace plat
