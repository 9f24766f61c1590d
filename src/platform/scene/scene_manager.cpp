/*
 * Turns scene requests into scene changes. Each request becomes an operation in one queue, and
 * onSceneChange works from its front, so a load that is still reading or held keeps back those
 * behind it. perform is the shared path: it takes the document read ahead or reads the file,
 * unloads the running scene, builds the new one and tells the subscribers; loadNow calls it
 * directly, past the queue. Errors go through fail, which keeps them and empties the queue, while
 * a reload whose files do not check out is only reported and the scene runs on.
 */
#include "platform/scene/scene_manager.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/scene/scene.hpp"
#include "platform/scene/template.hpp"

namespace plat {

namespace {
// Read-ahead steps of an asynchronous load before it holds at 0.9.
constexpr int kReadSteps = 3;
constexpr float kHeldProgress = 0.9f;
}  // namespace

SceneManager::SceneManager(Runtime& rt, SceneConfig config) : rt_(rt), config_(std::move(config)) {}

int SceneManager::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < config_.buildList.size(); ++i)
        if (config_.buildList[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SceneManager::filePath(int index) const {
    if (index < 0 || index >= sceneCount()) return {};
    return config_.sceneDir + "/" + config_.buildList[static_cast<std::size_t>(index)] + ".json";
}

std::shared_ptr<SceneLoadOperation> SceneManager::enqueue(int index, bool async,
                                                          std::string_view what) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->index_ = index;
    op->async_ = async;
    if (index < 0 || index >= sceneCount()) {
        // The operation comes back marked failed and is not queued, so the caller can ask it at
        // once. The -1 that indexOf gives for an unknown name ends here too.
        op->failed_ = true;
        fail({fmt::format("scene load: {} is not in the build list ({} scenes)", what,
                          sceneCount())});
        return op;
    }
    queue_.push_back(op);
    return op;
}

void SceneManager::loadScene(int index) {
    enqueue(index, false, fmt::format("build index {}", index));
}

void SceneManager::loadScene(std::string_view name) {
    enqueue(indexOf(name), false, fmt::format("scene '{}'", name));
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(int index) {
    return enqueue(index, true, fmt::format("build index {}", index));
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view name) {
    return enqueue(indexOf(name), true, fmt::format("scene '{}'", name));
}

bool SceneManager::loadNow(int index) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->index_ = index;
    op->async_ = false;
    if (index < 0 || index >= sceneCount()) {
        fail({fmt::format("scene load: build index {} is not in the build list ({} scenes)", index,
                          sceneCount())});
        return false;
    }
    return perform(*op);
}

void SceneManager::reloadActive(ReloadHandler done) {
    const int index = activeSceneIndex();
    if (index < 0 || index >= sceneCount()) return;  // nothing loaded yet: nothing to reload
    auto op = enqueue(index, false, fmt::format("build index {}", index));
    // The queue shares this operation and is only worked through in onSceneChange, so marking it
    // after enqueue is early enough.
    op->reload_ = true;
    op->reloaded_ = std::move(done);
}

void SceneManager::performReload(SceneLoadOperation& op) {
    // Every template is read again for the trial; if the files do not load, the library
    // gets back what it had read, so the running scene spawns what it always did.
    auto* lib = rt_.find<TemplateLibrary>();
    TemplateLibrary before(lib ? lib->dir() : config_.templateDir);
    if (lib) lib->swapCache(before);
    std::vector<std::string> errors;
    auto doc = parseSceneFile(filePath(op.index_), errors);
    // An empty result from checkScene is what lets the reload go on.
    if (doc) errors = checkScene(rt_, *doc);
    const std::string name = config_.buildList[static_cast<std::size_t>(op.index_)];
    if (!errors.empty()) {
        if (lib) lib->swapCache(before);
        op.failed_ = true;
        rt_.trace().event(
            "reload",
            {{"scene", name}, {"ok", false}, {"error", errors.front()}, {"errors", errors.size()}});
        for (const auto& e : errors) rt_.log().error(e);
        if (op.reloaded_) op.reloaded_(errors);
        return;
    }
    rt_.trace().event("reload", {{"scene", name}, {"ok", true}});
    // perform builds from this document, so the scene that was checked is the one that gets built,
    // even if the file changes in between.
    op.parsed_ = std::move(doc);
    if (perform(op) && op.reloaded_) op.reloaded_({});
}

int SceneManager::subscribeLoaded(std::function<void(int)> fn) {
    int id = nextSubscriber_++;
    subscribers_.push_back({id, std::move(fn)});
    return id;
}

void SceneManager::unsubscribeLoaded(int id) {
    std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
}

void SceneManager::fail(std::vector<std::string> errors) {
    if (errors.empty()) errors.push_back("scene load failed");
    // Copied, not moved: the handler below still needs the list.
    errors_.insert(errors_.end(), errors.begin(), errors.end());
    queue_.clear();  // nothing more loads after a bad file
    if (onError_) onError_(errors);
}

bool SceneManager::perform(SceneLoadOperation& op) {
    const std::string file = filePath(op.index_);
    std::shared_ptr<const SceneDocument> doc = op.parsed_;
    if (!doc) {
        std::vector<std::string> errors;
        doc = parseSceneFile(file, errors);
        if (!doc) {
            op.failed_ = true;
            fail(std::move(errors));
            return false;
        }
    }
    // The old scene goes only once the new file has been read, so a file that cannot be parsed
    // leaves it running. An error found while building comes too late for that.
    rt_.unloadScene();
    LoadResult r = buildScene(rt_, *doc);
    if (!r.ok()) {
        rt_.unloadScene();  // the half-built objects leave now; no hook ran on them
        op.failed_ = true;
        fail(std::move(r.errors));
        return false;
    }
    op.parsed_.reset();
    // Set before the subscribers run, so they already read the new index from the manager.
    rt_.setActiveSceneIndex(op.index_);
    rt_.trace().event("scene", {{"index", op.index_},
                                {"name", config_.buildList[static_cast<std::size_t>(op.index_)]}});
    op.progress_ = 1;
    op.done_ = true;
    // Subscribers may subscribe or unsubscribe while being called.
    std::vector<int> ids;
    // The ids are fixed up front: one added during the calls waits for the next load, one removed
    // is skipped below.
    ids.reserve(subscribers_.size());
    for (auto& s : subscribers_) ids.push_back(s.id);
    for (int id : ids) {
        auto it = std::find_if(subscribers_.begin(), subscribers_.end(),
                               [id](const Subscriber& s) { return s.id == id; });
        if (it == subscribers_.end()) continue;
        auto fn = it->fn;  // a copy: the subscriber may remove itself
        fn(op.index_);
    }
    return true;
}

void SceneManager::onSceneChange(Runtime&) {
    // Only the requests made before this step; loads requested by the notification wait
    // for the next frame's end.
    std::size_t budget = queue_.size();
    // Two direct requests give a budget of 2 and both run in this frame; fail may empty the queue
    // earlier.
    while (budget-- > 0 && !queue_.empty()) {
        auto op = queue_.front();
        if (op->async_) {
            if (op->steps_ < kReadSteps) {
                if (op->steps_ == 0) {
                    std::vector<std::string> errors;
                    op->parsed_ = parseSceneFile(filePath(op->index_), errors);
                    if (!op->parsed_) {
                        op->failed_ = true;
                        fail(std::move(errors));
                        return;
                    }
                }
                ++op->steps_;
                // Steps 1, 2 and 3 give 0.3, 0.6 and 0.9, so the switch comes in the fourth frame
                // at the earliest.
                op->progress_ = op->steps_ >= kReadSteps
                                    ? kHeldProgress
                                    : kHeldProgress * static_cast<float>(op->steps_) / kReadSteps;
                return;
            }
            if (!op->allow_) return;
        }
        // Taken out before it runs, since fail clears the queue and subscribers may add to it; the
        // local pointer keeps the operation alive.
        queue_.erase(queue_.begin());
        if (op->reload_) {
            performReload(*op);
            // A rejected reload adds no errors, so the next request still gets its turn; a failed
            // perform does and stops here.
            if (failed()) return;
            continue;
        }
        if (!perform(*op)) return;
    }
}

}  // namespace plat
