#pragma once
// Internal to the scene area: the builder that turns object descriptions into objects.
// Used by the scene loader and by instantiate.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/field_codec.hpp"
#include "platform/scene/template.hpp"

namespace plat {

class Runtime;
class Object;
class Layers;
struct SceneDocument;
struct SceneText;
struct TemplateData;

namespace detail {

// "~" -> "~0", "/" -> "~1", as JSON pointers want.
std::string escapePointer(std::string_view key);
// Reads a file whole. On failure appends one line ("file: cannot read the file: cause").
std::optional<std::string> readFileText(const std::string& path, std::vector<std::string>& errors);
// Reads and parses a JSON file. On failure appends one line ("file: line L, column C: bad
// JSON: cause" or "file: cannot read the file") and returns false.
bool readJsonFile(const std::string& path, nlohmann::json& out, std::vector<std::string>& errors);
// Parses the text of a file read from `path`, failing as readJsonFile does.
bool parseJsonText(const std::string& path, const std::string& text, nlohmann::json& out,
                   std::vector<std::string>& errors);
// `rel` relative to the folder of `from`, normalised.
std::string joinRelative(const std::string& from, const std::string& rel);
// Appends a line, or the cut-off line once the cap is reached.
void addError(std::vector<std::string>& errors, std::string line);

class SceneBuilder final : public LoadContext {
public:
    // `doc`: the files of a scene, for includes (null: includes are errors).
    SceneBuilder(Runtime& rt, const SceneDocument* doc);
    ~SceneBuilder() override;

    Runtime& runtime() override { return rt_; }
    void deferObject(std::string path, std::function<std::string(Object&)> assign) override;

    // Builds the objects of the scene file `file` (its list at "/objects") as scene roots.
    // Each root is made inactive; `authoredActive` gets its flag from the file.
    void buildFileRoots(const std::string& file, std::vector<Object*>& roots,
                        std::vector<bool>& authoredActive);
    // Builds one template as a root under `parent`; returns null on error.
    Object* buildTemplate(const TemplateData& t, Object* parent, bool& authoredActive);

    // A check of a template on its own: references that leave the built subtree are not
    // resolved (they depend on where the template is used).
    void setDryRun(bool on) { dryRun_ = standalone_ = on; }
    // A template built on its own (checked alone, or instantiated at run time): validation
    // hooks are told, so they leave out what the user of the template supplies.
    void setStandalone(bool on) { standalone_ = on; }
    // A trial build of a scene that would replace the current one: references are looked
    // up among its own roots and the survivors only.
    void setReplacing(bool on) { replacing_ = on; }

    // Resolves every deferred reference. False when any error was found (now or before).
    bool resolve();
    // Runs the validation hooks of every component built (once references are resolved and
    // nothing has been found wrong). False when any error was found (now or before).
    bool validate();
    // Destroys everything built (no hook has run on it).
    void discard();

    [[nodiscard]] const std::vector<std::string>& errors() const { return errors_; }
    std::vector<std::string> takeErrors() { return std::move(errors_); }

private:
    struct Deferred;
    struct Override;
    struct OverrideTarget;
    struct OverrideFrame;
    struct Checked;
    class Reporter;

    void buildList(const nlohmann::json& list, Object* parent, std::vector<Object*>* roots,
                   std::vector<bool>* authoredActive);
    void buildFile(const std::string& file, Object* parent, std::vector<Object*>* roots,
                   std::vector<bool>* authoredActive);
    void buildItem(const nlohmann::json& item, std::size_t index, Object* parent,
                   std::vector<Object*>* roots, std::vector<bool>* authoredActive);
    Object* buildObject(const nlohmann::json& j, Object* parent, bool& authoredActive, bool isRoot,
                        const std::string* nameOverride);
    Object* buildPlain(const nlohmann::json& j, Object* parent, bool& authoredActive, bool isRoot,
                       const std::string* nameOverride);
    Object* buildInstance(const nlohmann::json& j, Object* parent, bool& authoredActive,
                          bool isRoot, const std::string* nameOverride);
    std::vector<OverrideTarget*> matchTargets(bool countUse);
    void applyPose(const nlohmann::json& j, Object& o);
    void applyCommon(const nlohmann::json& j, Object& o);
    void buildComponents(const nlohmann::json& list, Object& o,
                         const std::vector<OverrideTarget*>& targets);
    void decodeField(Component& c, const FieldInfo& f, const nlohmann::json& v,
                     std::string_view key);
    Object* resolvePath(Object* holder, std::string_view path, std::string& why);
    Object* findRoot(std::string_view name, int& count) const;

    void error(std::string_view cause);
    void errorAt(std::string_view key, std::string_view cause);

    Runtime& rt_;
    const Layers* layers_;
    std::unique_ptr<Layers> ownLayers_;
    const SceneDocument* doc_;
    std::string file_;  // the file being read
    std::string ptr_;   // the JSON pointer of the value being read
    Object* holder_ = nullptr;
    bool dryRun_ = false;
    bool standalone_ = false;
    bool replacing_ = false;
    bool escaped_ = false;  // the last path resolved went outside the built subtrees
    std::vector<std::string> errors_;
    std::vector<Deferred> deferred_;
    std::vector<Checked> checked_;          // components whose type has validation hooks
    std::set<std::string> templateFaults_;  // hook errors, each reported once
    // Where the template instances being built are written (file, pointer), outermost first.
    std::vector<std::pair<std::string, std::string>> instanceSites_;
    std::vector<Object*> built_;  // roots built, for discard
    // The same roots for lookups in constant time: by address, and by the name each was
    // built with (paths are resolved before any hook can rename an object).
    std::unordered_set<const Object*> builtSet_;
    std::unordered_multimap<std::string, std::size_t> builtByName_;  // index in built_
    std::vector<std::string> includeStack_;
    std::vector<std::string> templateStack_;
    std::vector<std::unique_ptr<OverrideFrame>> overrides_;
    std::vector<std::string_view> names_;  // names from the outermost build root down
    std::vector<Template> keep_;           // templates in use stay alive until the build ends
};

}  // namespace detail
}  // namespace plat
