#include "platform/scene/template.hpp"

namespace plat {

const std::string& Template::name() const {
    static const std::string kEmpty;
    return data_ ? data_->name : kEmpty;
}

TemplateLibrary::TemplateLibrary(std::string dir) : dir_(std::move(dir)) {}

Template TemplateLibrary::find(std::string_view, std::vector<std::string>*) { return {}; }

Object* instantiate(Runtime&, const Template&, Vec3, Quat, Object*) { return nullptr; }
Object* instantiate(Runtime&, const Template&, Object*) { return nullptr; }

std::string FieldCodec<Template>::decode(const nlohmann::json&, Template&, LoadContext&) {
    return "templates are not implemented yet";
}
nlohmann::json FieldCodec<Template>::encode(const Template& t) {
    return t ? nlohmann::json(t.name()) : nlohmann::json();
}

}  // namespace plat
