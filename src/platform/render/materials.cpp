/*
 * Keeps the table of named looks and fills it from two sources: a built-in list at construction,
 * and JSON that is parsed and checked in full before its first entry is stored. Both go through
 * set, which overwrites an existing name in place, so pointers handed out by find survive a
 * reload. The field codec at the end turns a material name in scene data into such a pointer, so
 * the table must be in the runtime, with that name in it, before a scene refers to it.
 */
#include "platform/render/materials.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/json_file.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

namespace {

Material plain(std::string name, Color c) {
    Material m;
    m.name = std::move(name);
    m.color = c;
    return m;
}

// The scale counts pattern cells per world unit, so a smaller number stretches the pattern: the
// 1/12 given to Road repeats it every 12 units.
Material patterned(std::string name, Color a, Color b, MaterialPattern p, float scale) {
    Material m = plain(std::move(name), a);
    m.pattern = p;
    m.patternColor = b;
    m.patternScale = scale;
    return m;
}

// Takes the material by value so that it can wrap another builder call. Dust alpha defaults to 0,
// meaning none, so a built-in look not wrapped here throws up no dust.
Material dusty(Material m, Color dust) {
    m.dust = dust;
    return m;
}

// The one table of built-in looks; a game adds its own (the skies and the water among
// them) through loadFile.
std::vector<Material> builtinMaterials() {
    return {
        plain("Default", {0.8f, 0.8f, 0.8f, 1}),
        plain("White", {0.95f, 0.95f, 0.95f, 1}),
        plain("Black", {0.06f, 0.06f, 0.06f, 1}),
        plain("Grey", {0.5f, 0.5f, 0.5f, 1}),
        plain("Red", {0.85f, 0.12f, 0.1f, 1}),
        plain("Green", {0.2f, 0.65f, 0.2f, 1}),
        plain("Blue", {0.15f, 0.3f, 0.85f, 1}),
        plain("Yellow", {0.95f, 0.8f, 0.1f, 1}),
        dusty(patterned("Grass", {0.32f, 0.52f, 0.22f, 1}, {0.24f, 0.42f, 0.15f, 1},
                        MaterialPattern::Noise, 0.06f),
              {0.6f, 0.54f, 0.4f, 0.4f}),
        dusty(patterned("Sand", {0.8f, 0.72f, 0.5f, 1}, {0.7f, 0.6f, 0.4f, 1},
                        MaterialPattern::Noise, 0.3f),
              {0.78f, 0.7f, 0.52f, 0.5f}),
        patterned("ArmyGreen", {0.29f, 0.33f, 0.2f, 1}, {0.42f, 0.4f, 0.26f, 1},
                  MaterialPattern::Camo, 0.3f),
        patterned("Road", {0.22f, 0.22f, 0.24f, 1}, {0.9f, 0.9f, 0.85f, 1}, MaterialPattern::Road,
                  1.0f / 12),
        patterned("Checker", {0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.1f, 0.1f, 1}, MaterialPattern::Checker,
                  1),
        [] {
            // Alpha 0.45 makes this one draw blended; the lambda is there because plain sets no
            // emissive colour.
            Material m = plain("Marker", {1, 0.85f, 0.1f, 0.45f});
            m.emissive = {0.5f, 0.4f, 0.05f, 1};
            return m;
        }(),
    };
}

// Colour values are read with the same codec as scene files; it needs no loader state.
class NoContext final : public LoadContext {
public:
    // A codec that asks for the runtime, as MaterialRef's does, would throw here instead of
    // returning an error string, so material fields must decode without it.
    Runtime& runtime() override { throw std::logic_error("no runtime while reading materials"); }
    void deferObject(std::string, std::function<std::string(Object&)>) override {}
};

// Returns an empty string on success, otherwise the failing key's path and the reason, to which
// loadJson adds the source and index, as in "/materials/2/color: ...". Keys left out keep
// Material's defaults, and an unknown key is an error, so a misspelling is reported. After an
// error m may be half filled and has to be dropped.
std::string readMaterial(const nlohmann::json& j, Material& m) {
    if (!j.is_object()) return "expected an object";
    NoContext ctx;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        std::string err;
        auto color = [&](Color& c) { err = FieldCodec<Color>::decode(v, c, ctx); };
        if (key == "name")
            err = FieldCodec<std::string>::decode(v, m.name, ctx);
        else if (key == "color")
            color(m.color);
        else if (key == "patternColor")
            color(m.patternColor);
        else if (key == "emissive")
            color(m.emissive);
        else if (key == "skyTop")
            color(m.skyTop);
        else if (key == "skyHorizon")
            color(m.skyHorizon);
        else if (key == "skyBottom")
            color(m.skyBottom);
        else if (key == "patternScale")
            err = FieldCodec<float>::decode(v, m.patternScale, ctx);
        else if (key == "textureOffset")
            err = FieldCodec<Vec2>::decode(v, m.textureOffset, ctx);
        else if (key == "dust")
            color(m.dust);
        else if (key == "water")
            err = FieldCodec<bool>::decode(v, m.water, ctx);
        else if (key == "sky")
            err = FieldCodec<bool>::decode(v, m.sky, ctx);
        else if (key == "pattern") {
            const std::string p = v.is_string() ? v.get<std::string>() : "";
            const auto* found = std::find(std::begin(kPatternNames), std::end(kPatternNames), p);
            if (found != std::end(kPatternNames)) {
                // The position in kPatternNames is the enum value: "noise" sits at index 3 and
                // Noise is 3. Reordering one list without the other would give names the wrong
                // pattern.
                m.pattern = static_cast<MaterialPattern>(found - std::begin(kPatternNames));
            } else {
                err = "expected one of";
                for (std::string_view n : kPatternNames) err += " \"" + std::string(n) + "\"";
            }
        } else {
            err = "unknown field";
        }
        if (!err.empty()) return "/" + key + ": " + err;
    }
    // Checked after the loop, once every key has been seen, since the name need not come first.
    if (m.name.empty()) return "/name: a material needs a name";
    return {};
}

}  // namespace

Materials::Materials() {
    for (auto& m : builtinMaterials()) set(m);
}

Material* Materials::find(std::string_view name) const {
    for (auto& m : items_)
        if (m->name == name) return m.get();
    return nullptr;
}

// Materials are allocated one by one, so when items_ grows it moves the owning pointers and not
// the materials. Overwriting replaces every field, so an entry that reuses a name does not inherit
// what the old one had set.
Material& Materials::set(const Material& m) {
    if (Material* existing = find(m.name)) {
        *existing = m;
        return *existing;
    }
    items_.push_back(std::make_unique<Material>(m));
    return *items_.back();
}

std::string Materials::loadJson(const nlohmann::json& j, const std::string& source) {
    if (!j.is_object() || !j.contains("materials") || !j["materials"].is_array())
        return source + ": expected {\"materials\": [...]}";
    // Entries gather here first, so a bad one at index 5 returns before the five good ones ahead
    // of it have touched the table.
    std::vector<Material> read;
    const auto& list = j["materials"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        Material m;
        auto err = readMaterial(list[i], m);
        if (!err.empty()) return source + ": /materials/" + std::to_string(i) + err;
        read.push_back(std::move(m));
    }
    std::string sky;
    if (auto it = j.find("defaultSky"); it != j.end()) {
        if (!it->is_string()) return source + ": /defaultSky: expected a sky material's name";
        sky = it->get<std::string>();
        bool found = false;
        // The entries just read are not in the table yet, so they are searched first and the
        // installed materials second.
        for (const auto& m : read) found = found || (m.name == sky && m.sky);
        if (!found && !(find(sky) && find(sky)->sky))
            return source + ": /defaultSky: no sky material \"" + sky + "\"";
    }
    // Nothing below can report an error, so the table starts changing only here. When a name
    // occurs twice in the list, the later entry wins.
    for (auto& m : read) set(m);
    // Looked up after the entries are stored, because the sky may be one of them. Without a
    // "defaultSky" key the earlier choice stays.
    if (!sky.empty()) defaultSky_ = find(sky);
    return {};
}

std::string Materials::loadFile(const std::string& path) {
    nlohmann::json j;
    if (auto err = readJsonFile(path, j); !err.empty()) return err;
    return loadJson(j, path);
}

std::string FieldCodec<MaterialRef>::decode(const nlohmann::json& j, MaterialRef& out,
                                            LoadContext& ctx) {
    // Null is a valid value and clears the reference; the error returns below leave out as it was.
    if (j.is_null()) {
        out = {};
        return {};
    }
    if (!j.is_string()) return "expected a material name";
    auto* table = ctx.runtime().find<Materials>();
    if (!table) return "no material table is installed";
    Material* m = table->find(j.get<std::string>());
    if (!m) return "unknown material \"" + j.get<std::string>() + "\"";
    out.ptr = m;
    return {};
}

// Writes the name, or null for an empty reference, which are the two forms decode accepts.
void FieldCodec<MaterialRef>::encode(const MaterialRef& m, nlohmann::json& out) {
    out = m ? nlohmann::json(m->name) : nlohmann::json();
}

}  // namespace plat
