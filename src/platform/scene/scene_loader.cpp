/*
 * Loads scene files into a runtime in two stages: parsing gathers a file and the files it includes
 * into one document, and building turns that document into live objects. While building, the
 * builder carries a current file and pointer for error lines, plus stacks of names, templates and
 * overrides that describe where it is. References between objects are queued while the tree grows
 * and resolved once it is complete, then validation hooks run. Build roots stay inactive through
 * all of this, so a failed load can be thrown away before anything wakes. Errors are collected as
 * text lines instead of stopping at the first one.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unordered_set>

#include "platform/core/file_read.hpp"
#include "platform/core/json_parse.hpp"
#include "platform/core/runtime.hpp"
#include "platform/scene/layers.hpp"
#include "platform/scene/route.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_build.hpp"
#include "platform/scene/template.hpp"
#include "platform/scene/template_data.hpp"

namespace plat {

using nlohmann::json;

namespace detail {

// Makes a key fit as one JSON pointer segment: "a/b~c" becomes "a~1b~0c". Working character by
// character keeps the "~" of a fresh "~1" from being escaped again.
std::string escapePointer(std::string_view longKey) {
    // A key of megabytes must not make an error line of megabytes.
    const std::string cut = longKey.size() > 80 ? cutToken(longKey) : std::string();
    // `cut` is a named local because the view may point into it for the rest of the function.
    const std::string_view key = cut.empty() ? longKey : cut;
    std::string out;
    out.reserve(key.size());
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

// The list ends up with at most kMaxLoadErrors lines plus the closing notice. Once the notice is
// in, the size is past the limit and matches neither branch, so later lines are dropped.
void addError(std::vector<std::string>& errors, std::string line) {
    if (errors.size() < kMaxLoadErrors) {
        errors.push_back(std::move(line));
    } else if (errors.size() == kMaxLoadErrors) {
        errors.push_back(fmt::format("too many errors; stopped after {}", kMaxLoadErrors));
    }
}

// An empty optional means the error line has already been added, so callers just return.
std::optional<std::string> readFileText(const std::string& path, std::vector<std::string>& errors) {
    std::string cause;
    auto bytes = readRegularFile(path, cause);
    if (!bytes) addError(errors, path + ": cannot read the file: " + cause);
    return bytes;
}

// `out` is meaningful only when this returns true; on false the cause is already in `errors`.
bool readJsonFile(const std::string& path, json& out, std::vector<std::string>& errors) {
    auto bytes = readFileText(path, errors);
    return bytes && parseJsonText(path, *bytes, out, errors);
}

// Tries the quick reader, then the depth check, then the library parser, whose exceptions give the
// place and cause for the error line. The `path` is used for messages only.
bool parseJsonText(const std::string& path, const std::string& text, json& out,
                   std::vector<std::string>& errors) {
    // The quick reader takes a sound file nested within the limit; anything else is checked
    // and parsed again below for its error.
    if (parseJsonQuick(text, out, kMaxJsonDepth)) return true;
    // Checked before parsing: the loaders below walk the document recursively.
    if (auto at = jsonTooDeepAt(text); at != std::string::npos) {
        std::size_t line = 1, col = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        addError(errors, fmt::format("{}: line {}, column {}: nested more than {} levels deep",
                                     path, line, col, kMaxJsonDepth));
        return false;
    }
    try {
        out = json::parse(text);
    } catch (const json::parse_error& e) {
        // Line and column of the byte where parsing stopped (1-based).
        std::size_t upto = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        std::size_t line = 1, col = 1;
        for (std::size_t i = 0; i < upto; ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        std::string cause = e.what();
        // Drop the library's prefix "[json.exception...] parse error at line L, column C: ".
        if (auto p = cause.find("column "); p != std::string::npos) {
            if (auto q = cause.find(": ", p); q != std::string::npos) cause = cause.substr(q + 2);
        } else if (auto q = cause.find("parse error"); q != std::string::npos) {
            cause = cause.substr(q);
        }
        addError(errors,
                 fmt::format("{}: line {}, column {}: bad JSON: {}", path, line, col, cause));
        return false;
    } catch (const json::exception& e) {
        // A number beyond what a double holds ("1e999") is out_of_range, without a place.
        std::string cause = e.what();
        // Drops the bracketed exception id in front of the library's message.
        if (auto p = cause.find("] "); p != std::string::npos) cause = cause.substr(p + 2);
        addError(errors, fmt::format("{}: bad JSON: {}", path, cause));
        return false;
    }
    return true;
}

// Takes `rel` from the folder of `from`: "maps/a/main.json" with "../b/x.json" gives
// "maps/b/x.json". The work is on the text alone, without looking at the disk. The result is the
// key of a file in SceneDocument, so the scan and the build must both come through here to find
// the same entry.
std::string joinRelative(const std::string& from, const std::string& rel) {
    namespace fs = std::filesystem;
    return (fs::path(from).parent_path() / fs::path(rel)).lexically_normal().generic_string();
}

namespace {

// The keys a plain object may carry; buildPlain reports the others. A new object key has to be
// added here as well as read there.
bool isObjectKey(std::string_view k) {
    static constexpr std::string_view kKeys[] = {"name",   "tag",        "layer",
                                                 "active", "position",   "rotation",
                                                 "scale",  "components", "children"};
    return std::find(std::begin(kKeys), std::end(kKeys), k) != std::end(kKeys);
}

// An instance takes the plain keys too, because it can change the template's root and add
// components and children to it.
bool isInstanceKey(std::string_view k) { return k == "template" || k == "set" || isObjectKey(k); }

// Turns a codec's "[2]: cause" / "args[1]: cause" prefixes into pointer segments.
void splitCodecError(std::string_view err, std::string& ptr, std::string& cause) {
    // Each round strips one prefix. "args[1][2]: bad" first gives "/args/1" and leaves "[2]: bad",
    // then adds "/2" and leaves "bad", which has no bracket and becomes the cause.
    while (true) {
        std::size_t i = 0;
        while (i < err.size() &&
               (std::isalnum(static_cast<unsigned char>(err[i])) || err[i] == '_'))
            ++i;
        if (i >= err.size() || err[i] != '[') break;
        std::size_t j = i + 1;
        while (j < err.size() && std::isdigit(static_cast<unsigned char>(err[j]))) ++j;
        // Needs at least one digit, a closing bracket and something after it; otherwise the text
        // is left as part of the cause.
        if (j == i + 1 || j + 2 > err.size() || err[j] != ']') break;
        std::size_t rest = j + 1;
        if (rest < err.size() && err[rest] == ':') {
            rest += 1;
            if (rest < err.size() && err[rest] == ' ') rest += 1;
        } else if (!(rest < err.size() && err[rest] == '[')) {
            break;
        }
        if (i > 0) {
            ptr += '/';
            ptr.append(err.substr(0, i));
        }
        ptr += '/';
        ptr.append(err.substr(i + 1, j - i - 1));
        err = err.substr(rest);
    }
    cause = std::string(err);
}

// String leaves of a value, with their pointers, in document order.
void stringLeaves(const json& v, std::string& ptr,
                  std::vector<std::pair<std::string, const std::string*>>& out) {
    // `out` points at strings inside `v`, so `v` has to outlive the list. `ptr` is shared by the
    // whole recursion and cut back after each child, which leaves it as the caller gave it.
    if (v.is_string()) {
        out.emplace_back(ptr, &v.get_ref<const std::string&>());
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            auto len = ptr.size();
            ptr += "/" + std::to_string(i);
            stringLeaves(v[i], ptr, out);
            ptr.resize(len);
        }
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            auto len = ptr.size();
            ptr += "/" + escapePointer(it.key());
            stringLeaves(*it, ptr, out);
            ptr.resize(len);
        }
    }
}

// Saves the reading position and restores it on scope exit.
struct Where {
    // The first two members refer to the builder's own strings and the other two are copies made
    // on entry, so every way out of the scope, early returns included, brings the position back.
    std::string& file;
    std::string& ptr;
    std::string savedFile, savedPtr;
    Where(std::string& f, std::string& p) : file(f), ptr(p), savedFile(f), savedPtr(p) {}
    ~Where() {
        file = std::move(savedFile);
        ptr = std::move(savedPtr);
    }
};

// Appends a segment to the pointer for the scope.
struct Seg {
    std::string& ptr;
    // The length before the segment was added. Nested segments end in reverse order, so cutting
    // back to it removes exactly this one, provided the pointer has not been left shorter in
    // between.
    std::size_t len;
    Seg(std::string& p, std::string_view key) : ptr(p), len(p.size()) {
        ptr += '/';
        ptr += escapePointer(key);
    }
    Seg(std::string& p, std::size_t index) : ptr(p), len(p.size()) {
        ptr += '/';
        ptr += std::to_string(index);
    }
    ~Seg() { ptr.resize(len); }
};

}  // namespace

// A reference to another object, kept until the whole tree exists, because the path may name an
// object that is built later.
struct SceneBuilder::Deferred {
    std::string path;
    // Receives the object found and returns an error cause, or an empty string when the object is
    // accepted.
    std::function<std::string(Object&)> assign;
    // Relative paths start from this object. Null means the reference was read outside any object,
    // which resolve() reports.
    Object* holder;
    // Copies of the position, since the builder has long moved on when the path is looked up.
    std::string file;
    std::string ptr;
};

// A component built whose type has validation hooks, and where it was written.
struct SceneBuilder::Checked {
    // The object's component list owns the component; this is a plain pointer, so the list of
    // checks must be emptied when the objects are destroyed.
    Component* component;
    const TypeInfoBase* info;
    std::string file, ptr;
    // Fields set by a template instance's "set": the field, the file and pointer of the value.
    std::vector<std::array<std::string, 3>> overridden;
    // The outermost template instance it was built for (file, pointer), if any.
    std::string siteFile, sitePtr;
};

// Turns a hook's errors into load error lines.
class SceneBuilder::Reporter final : public Validation {
public:
    // Holds references to the builder and to one entry of its checks, and is made afresh for each
    // component, so it must not outlive the pass over them.
    Reporter(SceneBuilder& b, const Checked& c) : b_(b), c_(c) {}
    // Finds the place where the faulty value was written. For the field "points/2" the key is
    // "points"; if a template instance set it at "/objects/0/set/Body/Path/points", the line
    // points at that plus "/2", otherwise at the component's own pointer plus "/points/2".
    void error(std::string_view field, std::string_view cause) override {
        std::string file = c_.file;
        std::string ptr = c_.ptr;
        std::string_view key = field.substr(0, field.find('/'));
        bool fromSet = false;
        // The last match wins, as the last value written to a field is the one it holds.
        for (const auto& o : c_.overridden)
            if (!key.empty() && o[0] == key) {
                file = o[1];
                ptr = o[2] + std::string(field.substr(key.size()));
                fromSet = true;
            }
        if (!fromSet && !field.empty()) {
            ptr += '/';
            ptr += field;
        }
        // Put together without the instance's place, so that the same template fault met through
        // two instances gives equal lines and the set below catches the second.
        std::string line = fmt::format("{}: {}: {}", file, ptr.empty() ? "/" : ptr, cause);
        // A template broken in itself is named once, with its first instance, not once for
        // every place that uses it.
        if (!b_.templateFaults_.insert(line).second) return;
        // When the value came from the instance's own file, the line already leads there and the
        // place is not added.
        if (!c_.siteFile.empty() && c_.siteFile != file)
            line += fmt::format(" (in the instance at {}: {})", c_.siteFile, c_.sitePtr);
        addError(b_.errors_, std::move(line));
    }
    [[nodiscard]] bool standalone() const override { return b_.standalone_; }

private:
    SceneBuilder& b_;
    const Checked& c_;
};

// Field values given by a template instance for one component of one template object.
struct SceneBuilder::Override {
    // Points into the instance's JSON, which stays alive while buildInstance runs; nothing may
    // keep this pointer longer than that.
    const json* fields;
    std::string file;
    std::string ptr;
    // Counts the components that took these values. Zero after the build means the named component
    // was not there, and buildInstance reports it.
    int uses = 0;
};
struct SceneBuilder::OverrideTarget {
    std::string ptr;
    std::map<std::string, Override, std::less<>> components;  // "Type" or "Type[k]"
    // Counts the objects that matched the path. Only exactly one is accepted, since sibling
    // objects of the template may share a name.
    int uses = 0;
};
// The overrides of one template instance while its template is being built. Instances nest, so
// several of these can be open at once.
struct SceneBuilder::OverrideFrame {
    std::string templateName;
    std::size_t depth = 0;  // index in names_ of the instance root
    std::map<std::string, OverrideTarget, std::less<>> targets;  // relative path, "" = root
};

// Layer names need a Layers object even in a runtime that has none installed, so the builder then
// makes its own. A null `doc` is allowed and makes buildItem refuse includes.
SceneBuilder::SceneBuilder(Runtime& rt, const SceneDocument* doc)
    : rt_(rt), layers_(rt.find<Layers>()), doc_(doc) {
    if (!layers_) {
        ownLayers_ = std::make_unique<Layers>();
        layers_ = ownLayers_.get();
    }
}

// Defined here because the nested types the builder's containers hold are complete only in this
// source.
SceneBuilder::~SceneBuilder() = default;

// An empty pointer means the document's root and is shown as "/", so the line keeps its three
// parts.
void SceneBuilder::error(std::string_view cause) {
    addError(errors_, fmt::format("{}: {}: {}", file_, ptr_.empty() ? "/" : ptr_, cause));
}

void SceneBuilder::errorAt(std::string_view key, std::string_view cause) {
    Seg s(ptr_, key);
    error(cause);
}

// Stores the holder and the position as they are now. decodeField then narrows the pointer to the
// string itself, and resolve() does the lookup.
void SceneBuilder::deferObject(std::string path, std::function<std::string(Object&)> assign) {
    deferred_.push_back(Deferred{std::move(path), std::move(assign), holder_, file_, ptr_});
}

// Builds the template as a build root even under a parent: the object stays inactive and is
// recorded for discard(), while `authoredActive` gives the caller the state the template asks for.
Object* SceneBuilder::buildTemplate(const TemplateData& t, Object* parent, bool& authoredActive) {
    Where w(file_, ptr_);
    file_ = t.file;
    ptr_.clear();
    // buildInstance looks for names on this stack, so a template that leads back to itself ends in
    // an error and not in endless recursion.
    templateStack_.push_back(t.name);
    buildObject(t.object, parent, authoredActive, true, nullptr);
    templateStack_.pop_back();
    return built_.empty() ? nullptr : built_.back();
}

// Entry i of `authoredActive` belongs to entry i of `roots`; neither includes a root that failed
// to build.
void SceneBuilder::buildFileRoots(const std::string& file, std::vector<Object*>& roots,
                                  std::vector<bool>& authoredActive) {
    buildFile(file, nullptr, &roots, &authoredActive);
}

// A file is held either as text or as a parsed tree, and this handles both. `roots` and
// `authoredActive` are null when the file is included among an object's children, whose active
// flags are set straight away.
void SceneBuilder::buildFile(const std::string& file, Object* parent, std::vector<Object*>* roots,
                             std::vector<bool>* authoredActive) {
    Where w(file_, ptr_);
    file_ = file;
    ptr_ = "/objects";
    if (auto t = doc_->texts.find(file); t != doc_->texts.end()) {
        // One root at a time: its tree is read, built and let go before the next is read.
        const std::string& text = t->second.text;
        // Each span is the offset and length of one root within the text.
        const auto& spans = t->second.roots;
        for (std::size_t i = 0; i < spans.size(); ++i) {
            json item;
            if (!parseJsonQuickItem(std::string_view(text).substr(spans[i].first, spans[i].second),
                                    item, kMaxJsonDepth)) {
                Seg s(ptr_, i);
                error("the file changed while it was read");
                break;
            }
            buildItem(item, i, parent, roots, authoredActive);
        }
    } else if (auto f = doc_->files.find(file); f != doc_->files.end()) {
        // Indexing a const JSON object needs the key to be present; parseInto stores a tree only
        // after checking that "objects" is there.
        const json& list = f->second["objects"];
        if (list.is_array())
            buildList(list, parent, roots, authoredActive);
        else
            error("expected an array of objects");
    }
}

// For an object's children both lists are null, which tells buildItem that these are not build
// roots.
void SceneBuilder::buildList(const json& list, Object* parent, std::vector<Object*>* roots,
                             std::vector<bool>* authoredActive) {
    for (std::size_t i = 0; i < list.size(); ++i)
        buildItem(list[i], i, parent, roots, authoredActive);
}

// Builds one element of a list. An include stands for all roots of its file, placed under the same
// parent, so one element may yield no objects or many.
void SceneBuilder::buildItem(const json& item, std::size_t index, Object* parent,
                             std::vector<Object*>* roots, std::vector<bool>* authoredActive) {
    Seg s(ptr_, index);
    if (item.is_object() && item.contains("include")) {
        // Extra keys are reported but the include is still followed, so one load shows the errors
        // of the included file too.
        for (auto it = item.begin(); it != item.end(); ++it)
            if (it.key() != "include")
                errorAt(it.key(), "unknown key " + quoteToken(it.key()) + " next to \"include\"");
        const json& inc = item["include"];
        if (!inc.is_string()) {
            errorAt("include", "expected a file path relative to this file");
            return;
        }
        if (!doc_) {
            errorAt("include", "includes are allowed in scene files only");
            return;
        }
        std::string target = joinRelative(file_, inc.get<std::string>());
        // Nothing is read from disk at this point: the target must already be in the document, put
        // there by the scan that ran while parsing.
        const bool held = doc_->texts.count(target) || doc_->files.count(target);
        if (!held ||
            std::find(includeStack_.begin(), includeStack_.end(), target) != includeStack_.end()) {
            errorAt("include", "cannot include " + quoteToken(target));
            return;
        }
        // Only files now being built are on this stack, so including one file twice side by side
        // is fine, while one that includes itself is refused.
        includeStack_.push_back(target);
        buildFile(target, parent, roots, authoredActive);
        includeStack_.pop_back();
        return;
    }
    bool active = true;
    Object* o = buildObject(item, parent, active, roots != nullptr, nullptr);
    // The two lists grow together because buildScene pairs them by index. A new build root is last
    // in `built_`, as its descendants are not recorded there, and a null result never matches.
    if (roots) {
        // A root that failed to build is not listed; its errors are.
        if (!built_.empty() && o == built_.back()) {
            roots->push_back(o);
            authoredActive->push_back(active);
        }
    }
}

// Chooses the builder by key: "route" comes before "template", and the rest is a plain object.
// Returns null when no object was made, in which case the cause has been reported.
Object* SceneBuilder::buildObject(const json& j, Object* parent, bool& authoredActive, bool isRoot,
                                  const std::string* nameOverride) {
    if (!j.is_object()) {
        error("expected an object description");
        return nullptr;
    }
    if (j.contains("route")) {
        // A polyline laid out as ordinary objects first (route.hpp), then built as one.
        std::vector<RouteError> routeErrors;
        // Must live until the recursive call below returns, because overrides taken from a "set"
        // hold pointers into the JSON they were read from.
        json expanded = expandRoute(j, routeErrors);
        // The expander knows nothing of where the object stands, so its own pointer is added to
        // the current one.
        for (const auto& e : routeErrors)
            addError(errors_, fmt::format("{}: {}{}: {}", file_, ptr_, e.pointer, e.cause));
        if (!routeErrors.empty()) return nullptr;
        return buildObject(expanded, parent, authoredActive, isRoot, nameOverride);
    }
    if (j.contains("template"))
        return buildInstance(j, parent, authoredActive, isRoot, nameOverride);
    return buildPlain(j, parent, authoredActive, isRoot, nameOverride);
}

// Each part is handled alone: a missing key leaves that part of the object as it is, and a bad
// value is reported without being applied. This is how an instance can move a template's root and
// keep its rotation and scale.
void SceneBuilder::applyPose(const json& j, Object& o) {
    // A codec's "[i]: cause" names the component: the error points at it.
    auto poseError = [this](std::string_view key, const std::string& err,
                            std::string_view note = {}) {
        // For "position" and the error "[1]: expected a number" the pointer ends in "/position/1"
        // for this one line; then both guards put it back.
        Seg s(ptr_, key);
        Where w(file_, ptr_);
        std::string cause;
        splitCodecError(err, ptr_, cause);
        error(cause + std::string(note));
    };
    if (auto it = j.find("position"); it != j.end()) {
        Vec3 p;
        if (auto err = FieldCodec<Vec3>::decode(*it, p, *this); !err.empty())
            poseError("position", err);
        else
            o.setLocalPosition(p);
    }
    if (auto it = j.find("rotation"); it != j.end()) {
        Quat q;
        if (auto err = FieldCodec<Quat>::decode(*it, q, *this); !err.empty())
            poseError("rotation", err, " (Euler degrees)");
        else
            o.setLocalRotation(q);
    }
    if (auto it = j.find("scale"); it != j.end()) {
        Vec3 s;
        if (auto err = FieldCodec<Vec3>::decode(*it, s, *this); !err.empty())
            poseError("scale", err);
        else
            o.setLocalScale(s);
    }
}

// Runs in buildPlain with the object's own keys, and again in buildInstance with the instance's
// keys on the template's root. Only keys that are present write anything, so the second pass
// changes just what the instance names.
void SceneBuilder::applyCommon(const json& j, Object& o) {
    if (auto it = j.find("tag"); it != j.end()) {
        if (!it->is_string())
            errorAt("tag", "expected a string");
        else
            o.setTag(it->get<std::string>());
    }
    if (auto it = j.find("layer"); it != j.end()) {
        if (!it->is_string()) {
            errorAt("layer", "expected a layer name");
        } else {
            // A negative index means the name is not known, and the object then keeps the layer it
            // had.
            int idx = layers_->index(it->get_ref<const std::string&>());
            if (idx < 0)
                errorAt("layer", "unknown layer " + quoteToken(it->get<std::string>()));
            else
                o.setLayer(idx);
        }
    }
    applyPose(j, o);
}

// Finds the overrides meant for the object whose name is last in `names_`, looking through every
// open instance.
std::vector<SceneBuilder::OverrideTarget*> SceneBuilder::matchTargets(bool countUse) {
    std::vector<OverrideTarget*> out;
    for (auto& f : overrides_) {
        // `depth` is the index the instance's root takes in `names_`; with nothing there yet, no
        // path relative to it exists.
        if (names_.size() <= f->depth) continue;
        std::string rel;
        // With depth 1 and names "Level", "Car", "Wheel", the relative path is "Wheel". At the car
        // itself the loop does not run, and the empty path stands for the instance's root.
        for (std::size_t i = f->depth + 1; i < names_.size(); ++i) {
            if (!rel.empty()) rel += '/';
            rel += names_[i];
        }
        auto it = f->targets.find(rel);
        if (it == f->targets.end()) continue;
        // Counted once per object. buildInstance asks again with `countUse` false for its extra
        // components, as the object was counted when its template was built and would otherwise
        // look like two objects.
        if (countUse) ++it->second.uses;
        out.push_back(&it->second);
    }
    return out;
}

// Makes the object, then its components, then its children. Bad keys and values are reported and
// passed over, so the rest of the tree is still read for more errors.
Object* SceneBuilder::buildPlain(const json& j, Object* parent, bool& authoredActive, bool isRoot,
                                 const std::string* nameOverride) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!isObjectKey(it.key())) errorAt(it.key(), "unknown key " + quoteToken(it.key()));
    std::string name = "Object";
    if (auto it = j.find("name"); it != j.end()) {
        if (it->is_string())
            name = it->get<std::string>();
        else
            errorAt("name", "expected a string");
    }
    // The name given by an instance beats the template's own, but a bad "name" has already been
    // reported above.
    if (nameOverride) name = *nameOverride;
    bool active = true;
    if (auto it = j.find("active"); it != j.end()) {
        if (it->is_boolean())
            active = it->get<bool>();
        else
            errorAt("active", "expected true or false");
    }
    // Handed back because the object itself cannot show it when it is a build root, which is made
    // inactive whatever the file says.
    authoredActive = active;
    // A build root stays inactive until everything is built and checked.
    Object& o = rt_.createObject(std::move(name), parent, isRoot ? false : active);
    if (isRoot) {
        // The size before the push is the index the object is about to get; findRoot uses it to go
        // from a name to the object.
        builtByName_.emplace(o.name(), built_.size());
        built_.push_back(&o);
        builtSet_.insert(&o);
    }
    // Taken from the object, since `name` has been moved from. It must be pushed before
    // matchTargets() builds its relative path.
    names_.push_back(o.name());
    // deferObject() takes the holder from this member, and building children changes it, so it is
    // put back at the end.
    Object* savedHolder = holder_;
    holder_ = &o;
    applyCommon(j, o);
    // Asked for even when there are no components, because this is also where the object is
    // counted as found for the "set" that names it.
    auto targets = matchTargets(true);
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) {
            errorAt("components", "expected an array of components");
        } else {
            Seg s(ptr_, "components");
            buildComponents(*it, o, targets);
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) {
            errorAt("children", "expected an array of objects");
        } else {
            Seg s(ptr_, "children");
            buildList(*it, &o, nullptr, nullptr);
        }
    }
    // Pairs with the push above. Nothing between the two returns early, and a new return there
    // would leave the stacks out of step.
    names_.pop_back();
    holder_ = savedHolder;
    return &o;
}

namespace {
// "Type" or "Type[k]" -> the type name and k.
std::string_view componentKeyType(std::string_view key, int& index) {
    // "Light[2]" gives "Light" and 2, and plain "Light" gives "Light" and 0. A key such as
    // "Light[]" or "Light[x]" comes back whole with index 0, so the caller's type lookup fails on
    // it and reports it.
    index = 0;
    if (!key.empty() && key.back() == ']') {
        auto open = key.rfind('[');
        if (open != std::string_view::npos && open + 2 <= key.size() - 1) {
            int k = 0;
            bool digits = true;
            for (std::size_t i = open + 1; i + 1 < key.size(); ++i) {
                if (!std::isdigit(static_cast<unsigned char>(key[i])))
                    digits = false;
                else
                    k = k * 10 + (key[i] - '0');
            }
            if (digits) {
                index = k;
                return key.substr(0, open);
            }
        }
    }
    return key;
}

// Brings spellings of a relative path to the form matchTargets() builds: "./Body//Wheel/" becomes
// "Body/Wheel", and "." becomes the empty path of the instance's root. A ".." is kept as a plain
// name.
std::string normaliseRel(std::string_view p) {
    std::string out;
    std::size_t i = 0;
    // The end position is included so that the last part is handled; it sets `i` one past the
    // size, which ends the loop, for empty input too.
    while (i <= p.size()) {
        auto slash = p.find('/', i);
        if (slash == std::string_view::npos) slash = p.size();
        auto part = p.substr(i, slash - i);
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        i = slash + 1;
    }
    return out;
}
}  // namespace

// Collects the "set" overrides, builds the template's object with them in force, applies the
// instance's own keys on top, and last reports overrides that found no place. A template that
// cannot be used gives null.
Object* SceneBuilder::buildInstance(const json& j, Object* parent, bool& authoredActive,
                                    bool isRoot, const std::string* nameOverride) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!isInstanceKey(it.key())) errorAt(it.key(), "unknown key " + quoteToken(it.key()));
    const json& tj = j["template"];
    if (!tj.is_string()) {
        errorAt("template", "expected a template name");
        return nullptr;
    }
    const std::string tname = tj.get<std::string>();
    auto* lib = rt_.find<TemplateLibrary>();
    if (!lib) {
        errorAt("template", "no template library is installed");
        return nullptr;
    }
    std::vector<std::string> terr;
    Template t = lib->find(tname, &terr);
    if (!t) {
        // The library may fail with errors of its own, for a template that exists but is broken;
        // only without them is the name called unknown.
        if (terr.empty()) errorAt("template", "unknown template " + quoteToken(tname));
        for (auto& e : terr) addError(errors_, e);
        return nullptr;
    }
    if (std::find(templateStack_.begin(), templateStack_.end(), tname) != templateStack_.end()) {
        errorAt("template", "template " + quoteToken(tname) + " contains itself");
        return nullptr;
    }
    keep_.push_back(t);

    std::string name;
    const std::string* nameOv = nameOverride;
    // A name from further out wins: if a template's root is itself an instance, the outer
    // instance's name passes through here, and this one's "name" is not looked at.
    if (!nameOv) {
        if (auto it = j.find("name"); it != j.end()) {
            if (it->is_string()) {
                name = it->get<std::string>();
                nameOv = &name;
            } else {
                errorAt("name", "expected a string");
            }
        }
    }

    auto frame = std::make_unique<OverrideFrame>();
    frame->templateName = tname;
    // The root is not named yet; buildPlain will push its name at exactly this index.
    frame->depth = names_.size();
    if (auto it = j.find("set"); it != j.end()) {
        Seg s(ptr_, "set");
        if (!it->is_object()) {
            error("expected {\"object path\": {\"ComponentType\": {\"field\": value}}}");
        } else {
            for (auto t2 = it->begin(); t2 != it->end(); ++t2) {
                Seg s2(ptr_, t2.key());
                if (!t2->is_object()) {
                    error("expected {\"ComponentType\": {\"field\": value}}");
                    continue;
                }
                // Two spellings of one path, such as "." and the empty string, land in the same
                // target, so the check for a component set twice covers them together.
                auto& target = frame->targets[normaliseRel(t2.key())];
                target.ptr = ptr_;
                for (auto c = t2->begin(); c != t2->end(); ++c) {
                    Seg s3(ptr_, c.key());
                    int k = 0;
                    auto type = componentKeyType(c.key(), k);
                    if (!rt_.types().find(type)) {
                        error("unknown component type " + quoteToken(std::string(type)));
                        continue;
                    }
                    if (!c->is_object()) {
                        error("expected {\"field\": value}");
                        continue;
                    }
                    // Index 0 is written as the bare type, so "Light" and "Light[0]" count as one
                    // component, and "Light[01]" meets "Light[1]". buildComponents makes its keys
                    // in the same form.
                    std::string key = k == 0 ? std::string(type)
                                             : std::string(type) + "[" + std::to_string(k) + "]";
                    if (target.components.count(key)) {
                        error("the component " + quoteToken(key) + " is set twice");
                        continue;
                    }
                    target.components[key] = Override{&*c, file_, ptr_, 0};
                }
            }
        }
    }
    // In place before the build, because the template's objects look for their overrides as they
    // are made. It is taken back afterwards with its use counts filled in.
    overrides_.push_back(std::move(frame));
    Object* o = nullptr;
    {
        // From here errors belong to the template's file. The braces end this before the
        // instance's own keys are read, so those are reported in the instance's file again.
        Where w(file_, ptr_);
        // Noted before the position changes. The first entry is the outermost instance, which
        // buildComponents keeps for the lines of validation errors.
        instanceSites_.emplace_back(file_, ptr_);
        file_ = t.data()->file;
        ptr_.clear();
        templateStack_.push_back(tname);
        o = buildObject(t.data()->object, parent, authoredActive, isRoot, nameOv);
        templateStack_.pop_back();
        instanceSites_.pop_back();
    }
    // Popped before the instance's own components and children are built, so a "set" reaches only
    // what the template made and the counts below speak of the template alone.
    frame = std::move(overrides_.back());
    overrides_.pop_back();
    if (!o) return nullptr;

    // The instance's own keys, read from the instance's file.
    if (auto it = j.find("active"); it != j.end()) {
        if (!it->is_boolean()) {
            errorAt("active", "expected true or false");
        } else if (isRoot) {
            // A build root stays inactive for now; only the state its caller will apply later is
            // changed.
            authoredActive = it->get<bool>();
        } else {
            o->setActive(it->get<bool>());  // an ancestor is inactive: only the flag changes
        }
    }
    Object* savedHolder = holder_;
    holder_ = o;
    applyCommon(j, *o);
    // The template's build has removed the root's name, and it is needed again so that the
    // instances further out can address the components and children added here.
    names_.push_back(o->name());
    if (auto it = j.find("components"); it != j.end()) {
        if (!it->is_array()) {
            errorAt("components", "expected an array of components");
        } else {
            Seg s(ptr_, "components");
            buildComponents(*it, *o, matchTargets(false));
        }
    }
    if (auto it = j.find("children"); it != j.end()) {
        if (!it->is_array()) {
            errorAt("children", "expected an array of objects");
        } else {
            Seg s(ptr_, "children");
            buildList(*it, o, nullptr, nullptr);
        }
    }
    names_.pop_back();
    holder_ = savedHolder;

    // An override that hits nothing, or more than one object, is an error, so that a renamed
    // template object does not silently lose its settings. The component counts are looked at only
    // when exactly one object matched.
    for (auto& [rel, target] : frame->targets) {
        std::string shown = rel.empty() ? "." : rel;
        if (target.uses == 0) {
            addError(errors_, fmt::format("{}: {}: template '{}' has no object '{}'", file_,
                                          target.ptr, tname, shown));
        } else if (target.uses > 1) {
            addError(errors_, fmt::format("{}: {}: '{}' names {} objects of template '{}'", file_,
                                          target.ptr, shown, target.uses, tname));
        } else {
            for (auto& [key, ov] : target.components)
                if (ov.uses == 0)
                    addError(errors_, fmt::format("{}: {}: '{}' of template '{}' has no "
                                                  "component {}",
                                                  ov.file, ov.ptr, shown, tname, key));
        }
    }
    return o;
}

// Makes, attaches and fills one component per list entry. An entry that cannot be made is reported
// and skipped, and the others are still built.
void SceneBuilder::buildComponents(const json& list, Object& o,
                                   const std::vector<OverrideTarget*>& targets) {
    const TypeRegistry& types = rt_.types();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Seg s(ptr_, i);
        const json& e = list[i];
        if (!e.is_object()) {
            error("expected a component {\"type\": name, fields...}");
            continue;
        }
        auto tj = e.find("type");
        if (tj == e.end() || !tj->is_string()) {
            error("a component needs a \"type\"");
            continue;
        }
        const std::string& type = tj->get_ref<const std::string&>();
        const TypeInfoBase* info = types.find(type);
        if (!info) {
            errorAt("type", "unknown component type " + quoteToken(type));
            continue;
        }
        auto made = info->create(rt_.componentStore());
        if (!made) {
            errorAt("type",
                    "component type " + quoteToken(type) + " cannot be made from a scene file");
            continue;
        }
        int k = 0;  // earlier components of the same type on this object
        for (auto& c : o.components())
            if (types.of(*c) == info) ++k;
        // Attached after the count above, so the component does not count itself: the second Light
        // on an object sees k = 1 and answers to "Light[1]".
        Component& comp = o.attach(std::move(made));
        Checked* checked = nullptr;
        if (info->hasValidation()) {
            // Records where the component was written while the position is still known. The
            // pointer is used only within this pass of the loop, before another entry is added.
            checked = &checked_.emplace_back(Checked{&comp, info, file_, ptr_, {}, {}, {}});
            if (!instanceSites_.empty()) {
                checked->siteFile = instanceSites_.front().first;
                checked->sitePtr = instanceSites_.front().second;
            }
        }

        // Overrides from more than one nested instance can apply to the same component.
        std::vector<Override*> ovs;
        if (!targets.empty()) {
            std::string key = k == 0 ? type : type + "[" + std::to_string(k) + "]";
            for (OverrideTarget* t : targets) {
                auto it = t->components.find(key);
                if (it == t->components.end() && k == 0) it = t->components.find(type + "[0]");
                if (it != t->components.end()) {
                    ++it->second.uses;
                    ovs.push_back(&it->second);
                }
            }
        }
        auto overridden = [&](const std::string& key) {
            for (Override* ov : ovs)
                if (ov->fields->contains(key)) return true;
            return false;
        };
        auto setField = [&](const std::string& key, const json& v) {
            // Handled for every component type ahead of the field lookup, so a registered field of
            // that name would not be reached from a scene file.
            if (key == "enabled") {
                if (!v.is_boolean())
                    errorAt(key, "expected true or false");
                else
                    comp.setEnabled(v.get<bool>());
                return;
            }
            const FieldInfo* f = info->findField(key);
            if (!f)
                errorAt(key, "unknown field " + quoteToken(key) + " of " + type);
            else
                decodeField(comp, *f, v, key);
        };
        for (auto it = e.begin(); it != e.end(); ++it) {
            if (it.key() == "type") continue;
            // A field that will be overridden is not decoded first: a reference in it would be
            // queued along with its replacement, and an error in it would be reported though the
            // value is not used.
            if (!ovs.empty() && overridden(it.key())) continue;
            setField(it.key(), *it);
        }
        for (Override* ov : ovs) {
            // Errors in these values must point into the "set" that gave them and not into the
            // template's component.
            Where w(file_, ptr_);
            file_ = ov->file;
            ptr_ = ov->ptr;
            for (auto it = ov->fields->begin(); it != ov->fields->end(); ++it) {
                setField(it.key(), *it);
                // Kept as copied strings, because validation runs after the override and its JSON
                // may be gone.
                if (checked)
                    checked->overridden.push_back(
                        {it.key(), ov->file, ov->ptr + "/" + escapePointer(it.key())});
            }
        }
    }
}

// Decodes one value into a component's field. The codec may queue references through deferObject()
// on the way, and these are then given exact pointers.
void SceneBuilder::decodeField(Component& c, const FieldInfo& f, const json& v,
                               std::string_view key) {
    // References queued by this decode are those from this index on; earlier ones belong to other
    // fields and must not be touched.
    std::size_t first = deferred_.size();
    std::string err = f.decode(c, v, *this);
    if (!err.empty()) {
        Seg s(ptr_, key);
        Where w(file_, ptr_);
        std::string cause;
        splitCodecError(err, ptr_, cause);
        error(cause);
        return;
    }
    if (deferred_.size() == first) return;
    // Point each reference at its own string inside the value (for its error line).
    std::string base = ptr_ + "/" + escapePointer(key);
    if (v.is_string()) {
        for (std::size_t i = first; i < deferred_.size(); ++i) deferred_[i].ptr = base;
        return;
    }
    std::vector<std::pair<std::string, const std::string*>> leaves;
    std::string p = base;
    stringLeaves(v, p, leaves);
    // Pairs each reference with the first unused string of the same text, so ["A", "A"] gives
    // pointers ending in "/0" and "/1" and not "/0" twice. A reference without a matching string
    // keeps the field's own pointer.
    std::vector<bool> taken(leaves.size(), false);
    for (std::size_t i = first; i < deferred_.size(); ++i) {
        deferred_[i].ptr = base;
        for (std::size_t k = 0; k < leaves.size(); ++k)
            if (!taken[k] && *leaves[k].second == deferred_[i].path) {
                taken[k] = true;
                deferred_[i].ptr = leaves[k].first;
                break;
            }
    }
}

// Roots named `name`: those of this build first, then every other root.
Object* SceneBuilder::findRoot(std::string_view name, int& count) const {
    // `count` goes beyond 1 for a shared name, which the caller reports as ambiguous; the object
    // returned is then just the first one.
    Object* found = nullptr;
    count = 0;
    // In build order, as the roots are listed.
    auto [lo, hi] = builtByName_.equal_range(std::string(name));
    // Starts one past the last index, so the first usable root is taken, and then the lowest index
    // wins whatever order the matches come in.
    std::size_t firstAt = built_.size();
    for (auto it = lo; it != hi; ++it) {
        const std::size_t at = it->second;
        Object* r = built_[at];
        // The table keeps the name a root had when it was made. One renamed since, being
        // destroyed, or built under a parent is no scene root of this name.
        if (r->parent() || r->name() != name || r->isDestroying()) continue;
        if (at < firstAt) {
            firstAt = at;
            found = r;
        }
        ++count;
    }
    // A root of this build hides others of the same name, so a name used in the running scene does
    // not make it ambiguous.
    if (count > 0) return found;
    for (const bool scene : {false, true}) {
        // With `replacing_` set, the roots of the current scene do not count, and a reference has
        // to be met by this build or by the survivors.
        if (replacing_ && scene) continue;
        for (auto& r : scene ? rt_.sceneRoots() : rt_.survivorRoots())
            if (r->name() == name && !r->isDestroying()) {
                if (!found) found = r.get();
                ++count;
            }
    }
    return found;
}

// A path from `holder`: "/Root/Child" from the scene, "Child/Grandchild", "..", "." from
// the holder. The roots count as siblings, so "../Other" from a root names another root.
// Every name on the way must be unique among its siblings.
Object* SceneBuilder::resolvePath(Object* holder, std::string_view path, std::string& why) {
    // Walks the path one name at a time. A null result comes with its cause in `why`.
    if (path.empty()) {
        why = "empty object path";
        return nullptr;
    }
    Object* cur = holder;  // null: the scene level, above the roots
    std::string_view rest = path;
    // Tells whether this lookup left the objects being built. It is reset on each call, so
    // resolve() must read it before the next one.
    escaped_ = false;
    auto inBuilt = [this](Object* o) {
        for (; o; o = o->parent())
            if (builtSet_.count(o)) return true;
        return false;
    };
    if (rest.front() == '/') {
        escaped_ = true;
        cur = nullptr;
        rest.remove_prefix(1);
        if (rest.empty()) {
            why = "the path '/' names no object";
            return nullptr;
        }
    }
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        // Empty parts are skipped, so "A//B" and "A/B/" work like "A/B".
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!cur) {
                why = fmt::format("no object at '{}': it goes above the scene's roots", path);
                return nullptr;
            }
            // The parent of a root is null, which is the scene level here. For "../Other" from a
            // root the next round therefore looks for "Other" among the roots.
            cur = cur->parent();
            if (!inBuilt(cur)) escaped_ = true;
            continue;
        }
        int count = 0;
        Object* next = nullptr;
        if (!cur) {
            next = findRoot(part, count);
        } else {
            // Goes through all children even after a match, since a second one of the same name
            // makes the path ambiguous.
            for (std::size_t i = 0; i < cur->childCount(); ++i) {
                Object* ch = cur->child(i);
                if (ch->name() == part && !ch->isDestroying()) {
                    if (!next) next = ch;
                    ++count;
                }
            }
        }
        if (count == 0) {
            if (!cur)
                why = fmt::format("no object at '{}': there is no root '{}'", path, part);
            else
                why = fmt::format("no object at '{}': '{}' has no child '{}'", path, cur->path(),
                                  part);
            return nullptr;
        }
        if (count > 1) {
            if (!cur)
                why = fmt::format("path '{}' is ambiguous: {} roots are named '{}'", path, count,
                                  part);
            else
                why = fmt::format("path '{}' is ambiguous: '{}' has {} children named '{}'", path,
                                  cur->path(), count, part);
            return nullptr;
        }
        cur = next;
    }
    // Reached when the path stops at the scene level, as ".." from a root does.
    if (!cur) why = fmt::format("the path '{}' names no object", path);
    return cur;
}

// Must run after the whole tree is built. It returns false for any error collected so far, those
// from building included, and not just for bad references.
bool SceneBuilder::resolve() {
    for (auto& d : deferred_) {
        std::string why;
        Object* target = d.holder ? resolvePath(d.holder, d.path, why) : nullptr;
        if (!d.holder) why = "a reference outside any object";
        // The object was found, but the assignment may still refuse it; its cause, if any, is then
        // reported below.
        if (target) why = d.assign(*target);
        if (!target && dryRun_ && escaped_) continue;  // depends on where it is used
        if (!why.empty())
            addError(errors_, fmt::format("{}: {}: {}", d.file, d.ptr.empty() ? "/" : d.ptr, why));
    }
    deferred_.clear();
    return errors_.empty();
}

// Runs after resolve(), so that hooks see references already filled in. Errors are looked at once
// before the loop, so one failing component does not keep the others from being checked.
bool SceneBuilder::validate() {
    // A scene with errors already may hold half-set fields: its hooks would only add noise.
    if (errors_.empty())
        for (const Checked& c : checked_) {
            Reporter r(*this, c);
            c.info->validate(*c.component, r);
        }
    checked_.clear();
    return errors_.empty();
}

// Destroys the build roots, last built first, and clears everything that points at them or into
// them. The errors are kept for takeErrors().
void SceneBuilder::discard() {
    for (auto it = built_.rbegin(); it != built_.rend(); ++it) rt_.destroy(*it);
    built_.clear();
    builtSet_.clear();
    builtByName_.clear();
    deferred_.clear();
    checked_.clear();
}

}  // namespace detail

// --- parsing -------------------------------------------------------------------------

namespace {

// Declared ahead because reading a file scans its items, and an item with an include reads another
// file.
void parseInto(SceneDocument& doc, const std::string& path, std::vector<std::string>& stack,
               std::vector<std::string>& errors, SceneHolding holding);

// Scene files including scene files: a chain longer than this is refused.
constexpr std::size_t kMaxIncludeDepth = 32;

// The folder of the scene file read first: every file it includes lies within it.
std::string sceneFolder(const std::string& mainFile) {
    return std::filesystem::path(mainFile).parent_path().lexically_normal().generic_string();
}

bool outsideFolder(const std::string& target, const std::string& mainFile) {
    namespace fs = std::filesystem;
    // For the folder "levels/a", "levels/a/sub/x.json" becomes "sub/x.json" and is inside, while
    // "levels/b/x.json" becomes "../b/x.json" and is outside. An empty result means no relative
    // path exists, as between an absolute and a relative one, and also counts as outside.
    const fs::path rel = fs::path(target).lexically_relative(sceneFolder(mainFile));
    return rel.empty() || *rel.begin() == "..";
}

void scanList(SceneDocument& doc, const json& list, const std::string& file, std::string& ptr,
              std::vector<std::string>& stack, std::vector<std::string>& errors,
              SceneHolding holding);

// The includes of one list item (at index `i`), read in turn.
void scanItem(SceneDocument& doc, const json& item, std::size_t i, const std::string& file,
              std::string& ptr, std::vector<std::string>& stack, std::vector<std::string>& errors,
              SceneHolding holding) {
    // Left for the build to report, as is an include that is not a string, so the fault is named
    // once.
    if (!item.is_object()) return;
    auto len = ptr.size();
    ptr += "/" + std::to_string(i);
    if (auto inc = item.find("include"); inc != item.end()) {
        if (inc->is_string()) {
            std::string target = detail::joinRelative(file, inc->get<std::string>());
            // The stack holds the files now being read, from the main file down. If a.json
            // includes b.json and that includes a.json, the chain shown is "a.json -> b.json ->
            // a.json".
            auto cyc = std::find(stack.begin(), stack.end(), target);
            if (cyc != stack.end()) {
                std::string chain;
                for (auto it = cyc; it != stack.end(); ++it) chain += *it + " -> ";
                detail::addError(errors, fmt::format("{}: {}/include: include cycle: {}{}", file,
                                                     ptr, chain, target));
            } else if (outsideFolder(target, doc.file)) {
                detail::addError(errors, fmt::format("{}: {}/include: '{}' is outside the scene "
                                                     "folder {}; include files from within it",
                                                     file, ptr, target, sceneFolder(doc.file)));
            } else if (stack.size() >= kMaxIncludeDepth) {
                detail::addError(errors, fmt::format("{}: {}/include: includes nested more than {} "
                                                     "files deep",
                                                     file, ptr, kMaxIncludeDepth));
            } else if (std::error_code ec; std::filesystem::symlink_status(target, ec).type() ==
                                           std::filesystem::file_type::not_found) {
                // Reported at the include that names the file, which is where the mistake has to
                // be mended.
                detail::addError(errors,
                                 fmt::format("{}: {}/include: no file '{}'", file, ptr, target));
            } else if (!doc.files.count(target) && !doc.texts.count(target)) {
                // A file already in the document is not read again; it is still built anew at each
                // place that includes it.
                parseInto(doc, target, stack, errors, holding);
            }
        }
    } else if (auto ch = item.find("children"); ch != item.end()) {
        // Children are scanned only for an item without an include, as buildItem accepts no other
        // key beside one.
        auto l2 = ptr.size();
        ptr += "/children";
        scanList(doc, *ch, file, ptr, stack, errors, holding);
        ptr.resize(l2);
    }
    ptr.resize(len);
}

void scanList(SceneDocument& doc, const json& list, const std::string& file, std::string& ptr,
              std::vector<std::string>& stack, std::vector<std::string>& errors,
              SceneHolding holding) {
    if (!list.is_array()) return;  // reported when building
    for (std::size_t i = 0; i < list.size(); ++i)
        scanItem(doc, list[i], i, file, ptr, stack, errors, holding);
}

// Whether scanItem would find an include in `item`.
bool mentionsInclude(const json& item) {
    // Follows the same keys as scanItem and has to stay in step with it: a root passed over here
    // is not scanned, so its include would not be read and buildItem would refuse it.
    if (!item.is_object()) return false;
    if (item.contains("include")) return true;
    auto ch = item.find("children");
    if (ch == item.end() || !ch->is_array()) return false;
    return std::any_of(ch->begin(), ch->end(), mentionsInclude);
}

// Searched for as raw text before a root is parsed. The quotes leave out longer words, but a
// string value can still match, which is why mentionsInclude() looks at the tree afterwards.
constexpr std::string_view kInclude = "\"include\"";

// Reads one file into the document and then, through its items, the files it includes. It returns
// nothing: the caller learns of failure from `errors`.
void parseInto(SceneDocument& doc, const std::string& path, std::vector<std::string>& stack,
               std::vector<std::string>& errors, SceneHolding holding) {
    auto bytes = detail::readFileText(path, errors);
    if (!bytes) return;
    // A sound file is kept as its text and the places of its roots: only a root that may
    // include a file is read as a tree here, and kept until its includes are read. (The key
    // "include" stands in the text as it is: an escape in it sends the file to the library.)
    json j;
    // Roots are noted as offsets and not as views, because the text is moved into the document
    // later and a short string changes its address when moved.
    SceneText listed;
    std::vector<std::pair<std::size_t, json>> including;
    const bool quick =
        holding == SceneHolding::Text &&
        parseJsonQuickListed(*bytes, "objects", j, kMaxJsonDepth, [&](std::string_view item) {
            // Static, so the search table is made once and not for every root.
            static const std::boyer_moore_horspool_searcher word(kInclude.begin(), kInclude.end());
            if (std::search(item.begin(), item.end(), word) != item.end()) {
                json v;
                if (parseJsonQuickItem(item, v, kMaxJsonDepth) && mentionsInclude(v))
                    including.emplace_back(listed.roots.size(), std::move(v));
            }
            // Added after the check for includes, where the size of this list is therefore the
            // root's own index.
            listed.roots.emplace_back(static_cast<std::size_t>(item.data() - bytes->data()),
                                      item.size());
        });
    if (!quick) {
        // The quick reader may have listed some roots before it gave up, and these must not be
        // mixed with the full parse.
        listed.roots.clear();
        including.clear();
        if (!detail::parseJsonText(path, *bytes, j, errors)) return;
    }
    if (!j.is_object() || !j.contains("objects")) {
        detail::addError(errors, path + ": /: expected {\"objects\": [ ... ]}");
        return;
    }
    bool bad = false;
    // All unknown keys are reported before giving up, not just the first.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects") {
            detail::addError(errors, fmt::format("{}: /{}: unknown key '{}'", path,
                                                 detail::escapePointer(it.key()), it.key()));
            bad = true;
        }
    if (!j["objects"].is_array()) {
        detail::addError(errors, path + ": /objects: expected an array of objects");
        bad = true;
    }
    if (bad) return;
    // The path has to be on the stack while its includes are read, or a file including itself
    // would not be noticed. All early returns lie above, so the pop below matches.
    stack.push_back(path);
    std::string ptr = "/objects";
    if (quick) {
        // `bytes` is not used after this. The roots with includes have trees of their own and do
        // not need the text.
        listed.text = std::move(*bytes);
        doc.texts[path] = std::move(listed);
        for (const auto& [i, item] : including)
            scanItem(doc, item, i, path, ptr, stack, errors, holding);
    } else {
        // `stored` stays in use while included files add entries to the same container, so that
        // container must keep its elements in place as it grows.
        const json& stored = doc.files[path] = std::move(j);
        scanList(doc, stored["objects"], path, ptr, stack, errors, holding);
    }
    stack.pop_back();
}

}  // namespace

std::vector<std::string> SceneDocument::paths() const {
    std::vector<std::string> out;
    for (const auto& [path, _] : files) out.push_back(path);
    for (const auto& [path, _] : texts) out.push_back(path);
    // The two containers are listed one after the other, so the sort gives one order however each
    // file is held.
    std::sort(out.begin(), out.end());
    return out;
}

// Gives a document only if it and all its includes were read without error, otherwise null with
// the causes added to `errors`.
std::shared_ptr<const SceneDocument> parseSceneFile(const std::string& path,
                                                    std::vector<std::string>& errors,
                                                    SceneHolding holding) {
    auto doc = std::make_shared<SceneDocument>();
    doc->file = path;
    std::vector<std::string> stack;
    // Compared by count, so errors the caller already had in the list do not make this load fail.
    const std::size_t before = errors.size();
    parseInto(*doc, path, stack, errors, holding);
    if (errors.size() != before) return nullptr;
    return doc;
}

// On failure the result has errors and no roots, and the objects built so far are destroyed. On
// success the roots are listed and those meant to be active are woken.
LoadResult buildScene(Runtime& rt, const SceneDocument& doc) {
    LoadResult result;
    if (!doc.files.count(doc.file) && !doc.texts.count(doc.file)) {
        result.errors.push_back(doc.file + ": the scene was not read");
        return result;
    }
    detail::SceneBuilder b(rt, &doc);
    std::vector<Object*> roots;
    std::vector<bool> active;
    b.buildFileRoots(doc.file, roots, active);
    // The order matters: hooks run only when every reference was resolved, and objects are
    // discarded before the errors are taken out.
    if (!b.resolve() || !b.validate()) {
        b.discard();
        result.errors = b.takeErrors();
        return result;
    }
    // Roots written as inactive are left out here but still listed in the result. The others wake
    // in a single call, when every object exists and every reference is set.
    std::vector<Object*> wake;
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (active[i]) wake.push_back(roots[i]);
    result.roots = std::move(roots);
    rt.activateTogether(wake);
    return result;
}

// Does a real build in the runtime and always discards it without activating the roots. It is
// judged as a scene that replaces the current one, so the current scene's roots cannot satisfy a
// reference.
std::vector<std::string> checkScene(Runtime& rt, const SceneDocument& doc) {
    if (!doc.files.count(doc.file) && !doc.texts.count(doc.file))
        return {doc.file + ": the scene was not read"};
    detail::SceneBuilder b(rt, &doc);
    b.setReplacing(true);
    std::vector<Object*> roots;
    std::vector<bool> active;
    b.buildFileRoots(doc.file, roots, active);
    // A failed resolve skips the hooks, but the discard below has to happen either way.
    if (b.resolve()) b.validate();
    b.discard();
    return b.takeErrors();
}

// Reading errors come back in `r`; when the document is good that list is empty, so the result of
// the build can be returned in its place.
LoadResult loadSceneFile(Runtime& rt, const std::string& path) {
    LoadResult r;
    auto doc = parseSceneFile(path, r.errors);
    if (!doc) return r;
    return buildScene(rt, *doc);
}

}  // namespace plat
