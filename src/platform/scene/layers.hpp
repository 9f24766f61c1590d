#pragma once
// Named render layers: 32 slots, names <-> index, masks built from names. Scene files name
// layers; objects store the index.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace plat {

class Layers {
public:
    static constexpr int kCount = 32;

    // Starts with the default names in slots 0, 1, 2, ...
    Layers();

    // The default layer names, in slot order (the one list of them).
    [[nodiscard]] static std::span<const std::string_view> defaultNames();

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
