#pragma once
// Templates: object descriptions in data/templates/<name>.json (one object each, the same
// keys as an object of a scene file), instantiated any number of times. A component field of
// type Template is written in scene files as the template's name.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/field_codec.hpp"
#include "platform/core/math.hpp"

namespace plat {

class Runtime;
class Object;

// A parsed template file (platform/scene/template_data.hpp).
struct TemplateData;

// A handle to a template; empty when no template is set.
class Template {
public:
    Template() = default;
    explicit Template(std::shared_ptr<const TemplateData> d) : data_(std::move(d)) {}
    [[nodiscard]] explicit operator bool() const { return data_ != nullptr; }
    [[nodiscard]] const std::string& name() const;
    [[nodiscard]] const TemplateData* data() const { return data_.get(); }
    [[nodiscard]] const std::shared_ptr<const TemplateData>& shared() const { return data_; }
    bool operator==(const Template& o) const { return data_ == o.data_; }

private:
    std::shared_ptr<const TemplateData> data_;
};

// The templates of a template folder, each read and parsed once. A service of the runtime
// (installed by installScene).
class TemplateLibrary {
public:
    explicit TemplateLibrary(std::string dir);
    [[nodiscard]] const std::string& dir() const { return dir_; }

    // The template `name`, read on first use. On failure returns an empty handle and
    // appends one-line errors ("file: /json/path: cause") to `errors` when given.
    Template find(std::string_view name, std::vector<std::string>* errors = nullptr);

    // Builds the template once, inactive, and throws the result away, so that a template
    // named only by a field is checked when the scene naming it loads. References that leave
    // the template (absolute, or above its root) are checked when it is instantiated.
    // Returns its errors ("" lines none); cached.
    const std::vector<std::string>& check(Runtime& rt, const Template& t);

    // Exchanges what has been read with `other` (a library of the same folder): a fresh
    // library reads every file again; swapping back restores what was read before.
    void swapCache(TemplateLibrary& other) { cache_.swap(other.cache_); }

private:
    struct Entry {
        std::shared_ptr<const TemplateData> data;
        std::vector<std::string> errors;  // kept so that every user sees the same errors
        enum class Check { No, Running, Done } check = Check::No;
    };
    std::string dir_;
    std::unordered_map<std::string, Entry> cache_;
};

// Builds an instance of `tmpl` at the world pose (position, rotation), under `parent` or
// as a root of the current scene. If the template is active (and the parent is active in
// the hierarchy), its creation and enable passes run inside this call, so the caller can
// write fields before the instance's first-frame steps. Returns null for an empty handle
// or a template with errors (they go to the log; nothing of it is left).
Object* instantiate(Runtime& rt, const Template& tmpl, Vec3 position, Quat rotation = {},
                    Object* parent = nullptr);
// The same at the template's own pose.
Object* instantiate(Runtime& rt, const Template& tmpl, Object* parent = nullptr);

template <>
struct FieldCodec<Template> {
    static std::string decode(const nlohmann::json& j, Template& out, LoadContext& ctx);
    static void encode(const Template& t, nlohmann::json& out);
};

}  // namespace plat
