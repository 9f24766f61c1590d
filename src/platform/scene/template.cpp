/*
 * Reads template descriptions from JSON files on demand, checks them and turns them into live
 * objects. The library caches one entry per requested name, failures included, so a repeated
 * request does not go back to the file. Decoding a component field runs find and then check, which
 * builds the template as a dry run; fields inside it that name templates come back through the
 * same cache. Instantiation works from the handle's parsed data, builds and validates the
 * instance, and only then activates it.
 */
#include "platform/scene/template.hpp"

#include <filesystem>

#include "platform/core/file_read.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/scene_build.hpp"
#include "platform/scene/template_data.hpp"

namespace plat {

// The static string gives an empty handle something lasting to refer to, since the result is a
// reference.
const std::string& Template::name() const {
    static const std::string kEmpty;
    return data_ ? data_->name : kEmpty;
}

TemplateLibrary::TemplateLibrary(std::string dir) : dir_(std::move(dir)) {}

namespace {
// A template name is a plain file name: it never reaches outside the template folder.
bool validName(std::string_view n) {
    // Rejecting a leading dot rules out "." and "..". The list below has no slash or backslash, so
    // "a/b" fails while "door.v2" passes.
    if (n.empty() || n.front() == '.') return false;
    for (char ch : n) {
        // The cast is needed because isalnum is undefined for the negative values a plain char can
        // hold.
        bool ok = std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-' ||
                  ch == '.' || ch == ' ';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

Template TemplateLibrary::find(std::string_view name, std::vector<std::string>* errors) {
    auto it = cache_.find(std::string(name));
    if (it == cache_.end()) {
        Entry e;
        std::string file = dir_ + "/" + std::string(name) + ".json";
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // present and goes to the reader. Passing ec keeps a failing status call from throwing.
        std::error_code ec;
        // Anything by that name is read (and a directory or a pipe reported); only a
        // missing file means "no such template".
        if (validName(name) && std::filesystem::symlink_status(file, ec).type() !=
                                   std::filesystem::file_type::not_found) {
            nlohmann::json j;
            if (detail::readJsonFile(file, j, e.errors)) {
                if (!j.is_object()) {
                    e.errors.push_back(file + ": /: expected an object description");
                } else {
                    auto d = std::make_shared<TemplateData>();
                    d->name = std::string(name);
                    d->file = file;
                    d->object = std::move(j);
                    e.data = std::move(d);
                }
            }
        }
        // A bad name or a missing file is stored too, with null data and no errors; decode reports
        // that combination as an unknown template.
        it = cache_.emplace(std::string(name), std::move(e)).first;
    }
    // Appended on each call, cache hits included. Once check() has run, the list also holds what
    // it found, even though the handle is not empty.
    if (errors) errors->insert(errors->end(), it->second.errors.begin(), it->second.errors.end());
    return Template(it->second.data);
}

const std::vector<std::string>& TemplateLibrary::check(Runtime& rt, const Template& t) {
    static const std::vector<std::string> kNone;
    if (!t) return kNone;
    auto it = cache_.find(t.name());
    // A handle that does not match the current entry, such as one obtained before swapCache, is
    // not checked and yields no errors.
    if (it == cache_.end() || it->second.data != t.shared()) return kNone;
    Entry& e = it->second;
    if (e.check != Entry::Check::No) return e.errors;  // done, or a template naming itself
    // Must be set before building: a field that leads back to this template calls check again, and
    // this state ends the recursion.
    e.check = Entry::Check::Running;
    detail::SceneBuilder b(rt, nullptr);
    b.setDryRun(true);
    bool active = false;
    b.buildTemplate(*t.data(), nullptr, active);
    if (b.resolve()) b.validate();
    b.discard();
    auto errors = b.takeErrors();
    // `e` may have moved while nested templates were read.
    Entry& again = cache_.find(t.name())->second;
    again.errors.insert(again.errors.end(), errors.begin(), errors.end());
    again.check = Entry::Check::Done;
    return again.errors;
}

namespace {
Object* build(Runtime& rt, const Template& tmpl, const Vec3* position, const Quat* rotation,
              Object* parent) {
    if (!tmpl) return nullptr;
    detail::SceneBuilder b(rt, nullptr);
    b.setStandalone(true);
    bool active = true;
    Object* o = b.buildTemplate(*tmpl.data(), parent, active);
    // The pose is set before activateTogether, so the passes run there start from the requested
    // pose.
    if (o && position) o->setPose(*position, rotation ? *rotation : Quat{});
    // The tests stop at the first failure, and each failure ends the same way: log, discard,
    // return null. The caller gets a validated instance or nothing.
    if (!o || !b.resolve() || !b.validate()) {
        for (const auto& e : b.errors()) rt.log().error(e);
        b.discard();
        return nullptr;
    }
    if (active) {
        Object* roots[] = {o};
        rt.activateTogether(roots);
    }
    return o;
}
}  // namespace

Object* instantiate(Runtime& rt, const Template& tmpl, Vec3 position, Quat rotation,
                    Object* parent) {
    return build(rt, tmpl, &position, &rotation, parent);
}

Object* instantiate(Runtime& rt, const Template& tmpl, Object* parent) {
    return build(rt, tmpl, nullptr, nullptr, parent);
}

std::string FieldCodec<Template>::decode(const nlohmann::json& j, Template& out, LoadContext& ctx) {
    if (j.is_null()) {
        out = Template{};
        return {};
    }
    if (!j.is_string()) return "expected a template name";
    auto* lib = ctx.runtime().find<TemplateLibrary>();
    if (!lib) return "no template library is installed";
    std::vector<std::string> errors;
    const auto& name = j.get_ref<const std::string&>();
    out = lib->find(name, &errors);
    if (!out) {
        if (errors.empty()) return "unknown template " + quoteToken(name);
        return "template " + quoteToken(name) + " cannot be read: " + errors.front();
    }
    const auto& broken = lib->check(ctx.runtime(), out);
    if (!broken.empty()) return "template " + quoteToken(name) + " has errors: " + broken.front();
    return {};
}

// An empty handle becomes JSON null, which decode turns back into an empty handle.
void FieldCodec<Template>::encode(const Template& t, nlohmann::json& out) {
    out = t ? nlohmann::json(t.name()) : nlohmann::json();
}

}  // namespace plat
