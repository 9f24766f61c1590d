#include "platform/render/materials.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/file_read.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

namespace {

Material plain(std::string name, Color c) {
    Material m;
    m.name = std::move(name);
    m.color = c;
    return m;
}

Material skyMat(std::string name, Color top, Color horizon, Color bottom) {
    Material m;
    m.name = std::move(name);
    m.sky = true;
    m.skyTop = top;
    m.skyHorizon = horizon;
    m.skyBottom = bottom;
    m.color = horizon;
    return m;
}

Material waterMat(std::string name, Color c) {
    Material m = plain(std::move(name), c);
    m.water = true;
    return m;
}

Material patterned(std::string name, Color a, Color b, MaterialPattern p, float scale) {
    Material m = plain(std::move(name), a);
    m.pattern = p;
    m.patternColor = b;
    m.patternScale = scale;
    return m;
}

// The one table of built-in looks; scene data adds its own through data/materials.json.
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
        plain("Grass", {0.32f, 0.52f, 0.22f, 1}),
        plain("Sand", {0.8f, 0.72f, 0.5f, 1}),
        plain("ArmyGreen", {0.29f, 0.33f, 0.2f, 1}),
        patterned("Road", {0.22f, 0.22f, 0.24f, 1}, {0.9f, 0.9f, 0.85f, 1},
                  MaterialPattern::Stripes, 0.25f),
        patterned("Checker", {0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.1f, 0.1f, 1}, MaterialPattern::Checker,
                  1),
        [] {
            Material m = plain("Marker", {1, 0.85f, 0.1f, 0.45f});
            m.emissive = {0.5f, 0.4f, 0.05f, 1};
            return m;
        }(),
        waterMat("Water", {0.12f, 0.35f, 0.55f, 0.92f}),
        waterMat("GreenWater", {0.15f, 0.42f, 0.3f, 0.92f}),
        waterMat("SunsetWater", {0.35f, 0.25f, 0.35f, 0.92f}),
        waterMat("DarkWater", {0.05f, 0.12f, 0.2f, 0.95f}),
        skyMat(std::string(kSkyNames[0]), {0.22f, 0.45f, 0.85f, 1}, {0.72f, 0.84f, 0.96f, 1},
               {0.45f, 0.47f, 0.5f, 1}),
        skyMat(std::string(kSkyNames[1]), {0.2f, 0.42f, 0.35f, 1}, {0.7f, 0.85f, 0.7f, 1},
               {0.3f, 0.38f, 0.3f, 1}),
        skyMat(std::string(kSkyNames[2]), {0.25f, 0.2f, 0.45f, 1}, {0.98f, 0.6f, 0.3f, 1},
               {0.35f, 0.22f, 0.2f, 1}),
    };
}

// Colour values are read with the same codec as scene files; it needs no loader state.
class NoContext final : public LoadContext {
public:
    Runtime& runtime() override { throw std::logic_error("no runtime while reading materials"); }
    void deferObject(std::string, std::function<std::string(Object&)>) override {}
};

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
        else if (key == "water")
            err = FieldCodec<bool>::decode(v, m.water, ctx);
        else if (key == "sky")
            err = FieldCodec<bool>::decode(v, m.sky, ctx);
        else if (key == "pattern") {
            std::string p = v.is_string() ? v.get<std::string>() : "";
            if (p == "none")
                m.pattern = MaterialPattern::None;
            else if (p == "stripes")
                m.pattern = MaterialPattern::Stripes;
            else if (p == "checker")
                m.pattern = MaterialPattern::Checker;
            else
                err = "expected \"none\", \"stripes\" or \"checker\"";
        } else {
            err = "unknown field";
        }
        if (!err.empty()) return "/" + key + ": " + err;
    }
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
    std::vector<Material> read;
    const auto& list = j["materials"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        Material m;
        auto err = readMaterial(list[i], m);
        if (!err.empty()) return source + ": /materials/" + std::to_string(i) + err;
        read.push_back(std::move(m));
    }
    for (auto& m : read) set(m);
    return {};
}

std::string Materials::loadFile(const std::string& path) {
    std::string cause;
    auto bytes = readRegularFile(path, cause);
    if (!bytes) return path + ": cannot read the file: " + cause;
    if (jsonTooDeepAt(*bytes) != std::string::npos)
        return path + ": nested more than " + std::to_string(kMaxJsonDepth) + " levels deep";
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(*bytes);
    } catch (const nlohmann::json::exception& e) {
        // parse_error, and out_of_range for a number beyond what a double holds ("1e999").
        return path + ": " + e.what();
    }
    return loadJson(j, path);
}

std::string FieldCodec<MaterialRef>::decode(const nlohmann::json& j, MaterialRef& out,
                                            LoadContext& ctx) {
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

void FieldCodec<MaterialRef>::encode(const MaterialRef& m, nlohmann::json& out) {
    out = m ? nlohmann::json(m->name) : nlohmann::json();
}

}  // namespace plat
