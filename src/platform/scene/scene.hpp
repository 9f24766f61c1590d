#pragma once
// Scene files: JSON object descriptions turned into objects through the type registry.
// The format is documented in docs/scenes.md. Everything is validated before anything
// runs: on any error the objects built so far are destroyed without a single hook having
// run, and the errors come back as one line each: "file: /json/path: cause".

#include <cstddef>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace plat {

class Runtime;
class Object;

// More errors than this are cut off (with a last line saying so).
inline constexpr std::size_t kMaxLoadErrors = 50;

// A sound scene file kept as its text: each root is read again from its own bytes when it
// is built, so a scene of many thousands of objects never lives in memory as one tree.
struct SceneText {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> roots;  // each root's offset and length
};

// A scene file and the files it includes, read and checked but not yet built. Each file
// read is held in one of the two forms, by path.
struct SceneDocument {
    std::string file;                             // the main file, as named in errors
    std::map<std::string, nlohmann::json> files;  // files held as documents
    std::map<std::string, SceneText> texts;       // files held as text

    // Every file read, by path, whichever form it is held in.
    [[nodiscard]] std::vector<std::string> paths() const;
};

// How parseSceneFile holds a sound file: as its text, each root read as a tree when it is
// built (for loading), or as one document (for code that reads the descriptions themselves).
enum class SceneHolding { Text, Trees };

struct LoadResult {
    std::vector<Object*> roots;       // the roots built, in file order (empty on error)
    std::vector<std::string> errors;  // one line each
    [[nodiscard]] bool ok() const { return errors.empty(); }
};

// Reads `path` and every file it includes (relative to the including file). Bad JSON is
// reported with its line and column; include cycles and missing files are errors.
std::shared_ptr<const SceneDocument> parseSceneFile(const std::string& path,
                                                    std::vector<std::string>& errors,
                                                    SceneHolding holding = SceneHolding::Text);

// Builds a parsed scene as roots of the current scene: objects are made inactive, fields
// are decoded, references are resolved once everything exists, then the roots authored as
// active are activated together (one creation pass and one enable pass over the scene).
LoadResult buildScene(Runtime& rt, const SceneDocument& doc);

// Builds a parsed scene as buildScene would, runs every check (references, validation
// hooks), then throws it away: no hook runs and nothing of it stays. The roots of the
// current scene are left out of the search for references, as the scene would replace
// them; the survivors stay in. Returns the errors (none: the scene would load).
std::vector<std::string> checkScene(Runtime& rt, const SceneDocument& doc);

// parseSceneFile + buildScene.
LoadResult loadSceneFile(Runtime& rt, const std::string& path);

}  // namespace plat
