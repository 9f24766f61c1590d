#include "platform/scene/scene_manager.hpp"

namespace plat {

SceneManager::SceneManager(Runtime& rt, SceneConfig config) : rt_(rt), config_(std::move(config)) {}

int SceneManager::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < config_.buildList.size(); ++i)
        if (config_.buildList[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SceneManager::filePath(int index) const {
    if (index < 0 || index >= sceneCount()) return {};
    return config_.sceneDir + "/" + config_.buildList[index] + ".json";
}

void SceneManager::loadScene(int) {}
void SceneManager::loadScene(std::string_view) {}
std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(int) { return {}; }
std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view) { return {}; }
bool SceneManager::loadNow(int) { return false; }
int SceneManager::subscribeLoaded(std::function<void(int)>) { return 0; }
void SceneManager::unsubscribeLoaded(int) {}
void SceneManager::onSceneChange(Runtime&) {}

}  // namespace plat
