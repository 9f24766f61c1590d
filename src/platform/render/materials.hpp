#pragma once
// Named materials: the looks that renderers, the sky and the water draw with. The table is
// engine state (no GL); the window reads it every frame, so changing a material's colour
// changes every object drawing with it at once.
//
// Scene files name materials by string; a field of type MaterialRef resolves the name
// against the installed Materials service while the scene loads (an unknown name is a load
// error). The built-in table (builtinMaterials in materials.cpp) holds plain colours and a
// few patterns; a game's data adds or overrides entries, its skies and water among them.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"

namespace plat {

// Stripes and Checker are drawn from the pattern cells; the rest sample the window's
// generated textures (one tile per 1 / patternScale units):
// Noise: a soft mottle toward patternColor with fine grain (grass, sand, ground).
// Camo: blotches of patternColor and of a darker base, as on army paint.
// Metal: brushed streaks, panel seams and rivets over the base colour.
// Road: asphalt grain, worn wheel tracks and markings in patternColor: edge lines across
// the surface's whole width and a centre dash every 1 / patternScale units along it.
enum class MaterialPattern { None, Stripes, Checker, Noise, Camo, Metal, Road };
// The pattern names of material files, in the order of MaterialPattern.
inline constexpr std::string_view kPatternNames[] = {"none", "stripes", "checker", "noise",
                                                     "camo", "metal",   "road"};

struct Material {
    std::string name;
    Color color{1, 1, 1, 1};  // alpha < 1 draws blended
    MaterialPattern pattern = MaterialPattern::None;
    Color patternColor{0, 0, 0, 1};  // the second colour of stripes/checker
    float patternScale = 1;          // pattern cells per world unit
    Color emissive{0, 0, 0, 1};      // added unlit
    Vec2 textureOffset{};            // shifts the pattern (scrolling textures)
    bool water = false;              // drawn with the water look (waves, sheen)
    Color dust{0, 0, 0, 0};          // what wheels driven over it throw up (alpha 0: none)
    // Sky materials: a vertical gradient from the bottom through the horizon to the top.
    bool sky = false;
    Color skyTop{0.25f, 0.45f, 0.85f, 1};
    Color skyHorizon{0.75f, 0.85f, 0.95f, 1};
    Color skyBottom{0.35f, 0.35f, 0.35f, 1};
};

class Materials {
public:
    Materials();  // filled with the built-in table

    [[nodiscard]] Material* find(std::string_view name) const;
    // Adds a material or, when the name exists, overwrites it in place: pointers held by
    // renderers stay valid and see the new look.
    Material& set(const Material& m);
    [[nodiscard]] const std::vector<std::unique_ptr<Material>>& all() const { return items_; }

    // Reads {"materials": [{"name": ..., "color": ..., ...}], "defaultSky": "name"}
    // ("defaultSky", optional, names a sky material: what a scene without its own shows);
    // returns "" or an error naming the file and JSON path. Nothing is changed when the file
    // has an error.
    std::string loadFile(const std::string& path);
    std::string loadJson(const nlohmann::json& j, const std::string& source);
    // The sky the last loaded table named; null when none did.
    [[nodiscard]] Material* defaultSky() const { return defaultSky_; }

private:
    std::vector<std::unique_ptr<Material>> items_;
    Material* defaultSky_ = nullptr;
};

// A scene-file reference to a named material ("Black", "day", ...). Empty = none.
struct MaterialRef {
    Material* ptr = nullptr;
    [[nodiscard]] Material* get() const { return ptr; }
    Material* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const MaterialRef&) const = default;
};

template <>
struct FieldCodec<MaterialRef> {
    static std::string decode(const nlohmann::json& j, MaterialRef& out, LoadContext& ctx);
    static void encode(const MaterialRef& m, nlohmann::json& out);
};

}  // namespace plat
