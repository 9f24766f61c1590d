/*
 * Maps layer names to slot numbers by scanning a fixed table, and combines the slots into 32-bit
 * masks. loadFile parses a file and hands the result to loadJson, which fills the table from slot
 * 0 upward. The lookups and masks read that same table, so a mask made before a load or define
 * keeps its old bits.
 */
#include "platform/scene/layers.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/core/json_file.hpp"

namespace plat {

namespace {
// name() returns a reference, so its empty answer needs an object that outlives the call.
const std::string kNoName;
}  // namespace

Layers::Layers() { names_[0] = std::string(kDefaultLayer); }

std::string Layers::loadJson(const nlohmann::json& j, const std::string& source) {
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array())
        return source + ": expected {\"layers\": [\"name of slot 0\", ...]}";
    const auto& list = j["layers"];
    if (list.size() > static_cast<std::size_t>(kCount))
        return fmt::format("{}: /layers: {} names, at most {} slots", source, list.size(), kCount);
    // Names collect here first, so an error at a later entry leaves names_ as it was.
    std::array<std::string, kCount> read;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string() || list[i].get_ref<const std::string&>().empty())
            return fmt::format("{}: /layers/{}: expected a layer name", source, i);
        read[i] = list[i].get<std::string>();
        for (std::size_t k = 0; k < i; ++k)
            if (read[k] == read[i])
                return fmt::format("{}: /layers/{}: \"{}\" names slot {} already", source, i,
                                   read[i], k);
    }
    // A shorter list leaves the slots past its end with the names they had.
    for (std::size_t i = 0; i < list.size(); ++i) names_[i] = std::move(read[i]);
    return {};
}

std::string Layers::loadFile(const std::string& path) {
    nlohmann::json j;
    if (auto err = readJsonFile(path, j); !err.empty()) return err;
    return loadJson(j, path);
}

int Layers::index(std::string_view name) const {
    // Unnamed slots hold "", so without this an empty name would match the first of them.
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
    // An unknown name gives index -1, which bit() turns into 0; names in slots 0 and 3 give 1 | 8
    // = 9.
    for (auto n : names) m |= bit(index(n));
    return m;
}

std::uint32_t Layers::mask(std::span<const std::string> names) const {
    std::uint32_t m = 0;
    for (const auto& n : names) m |= bit(index(n));
    return m;
}

}  // namespace plat
