#pragma once
// Named render layers: 32 slots, names <-> index, masks built from names. Scene files name
// layers; objects store the index. Slot 0 is "Default" (where every object starts); a game
// names the others from its data (loadFile).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>

namespace plat {

class Layers {
public:
    static constexpr int kCount = 32;

    static constexpr std::string_view kDefaultLayer = "Default";

    // Starts with kDefaultLayer in slot 0 and the other slots unnamed.
    Layers();

    // Reads {"layers": ["Default", "UI", ...]}: the names of slots 0, 1, 2, ... in order.
    // Returns "" or one line naming the source, the JSON path and the cause; nothing is
    // changed when the list has an error.
    std::string loadJson(const nlohmann::json& j, const std::string& source);
    std::string loadFile(const std::string& path);

    // The slot of `name`, or -1 when no slot has that name.
    [[nodiscard]] int index(std::string_view name) const;
    // The name of a slot; "" for an unnamed or out-of-range slot.
    [[nodiscard]] const std::string& name(int index) const;
    // Names a slot (index 0..31); returns false when the index is out of range.
    bool define(int index, std::string name);

    // A bit per named layer; unknown names add nothing.
    [[nodiscard]] std::uint32_t mask(std::initializer_list<std::string_view> names) const;
    [[nodiscard]] std::uint32_t mask(std::span<const std::string> names) const;
    [[nodiscard]] static constexpr std::uint32_t bit(int index) {
        return index >= 0 && index < kCount ? (1u << index) : 0u;
    }

private:
    std::array<std::string, kCount> names_;
};

}  // namespace plat
