#include "platform/scene/layers.hpp"

namespace plat {

namespace {
// The layers the game's scenes use; slot = position in this list.
constexpr std::string_view kDefaultNames[] = {
    "Default", "UI", "plane", "MapWater", "Water", "Player", "Vehicle", "Trigger", "Minimap",
};
const std::string kNoName;
}  // namespace

Layers::Layers() {
    for (std::size_t i = 0; i < std::size(kDefaultNames); ++i)
        names_[i] = std::string(kDefaultNames[i]);
}

std::span<const std::string_view> Layers::defaultNames() { return kDefaultNames; }

int Layers::index(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& Layers::name(int index) const {
    return index >= 0 && index < kCount ? names_[index] : kNoName;
}

bool Layers::define(int index, std::string name) {
    if (index < 0 || index >= kCount) return false;
    names_[index] = std::move(name);
    return true;
}

std::uint32_t Layers::mask(std::initializer_list<std::string_view> names) const {
    std::uint32_t m = 0;
    for (auto n : names) m |= bit(index(n));
    return m;
}

std::uint32_t Layers::mask(std::span<const std::string> names) const {
    std::uint32_t m = 0;
    for (const auto& n : names) m |= bit(index(n));
    return m;
}

}  // namespace plat
