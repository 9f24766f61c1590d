#include "platform/scene/scene.hpp"

namespace plat {

std::shared_ptr<const SceneDocument> parseSceneFile(const std::string& path,
                                                    std::vector<std::string>& errors) {
    errors.push_back(path + ": not implemented yet");
    return nullptr;
}

LoadResult buildScene(Runtime&, const SceneDocument& doc) {
    return {{}, {doc.file + ": not implemented yet"}};
}

LoadResult loadSceneFile(Runtime& rt, const std::string& path) {
    LoadResult r;
    auto doc = parseSceneFile(path, r.errors);
    if (!doc) return r;
    return buildScene(rt, *doc);
}

}  // namespace plat
