#pragma once
// The scene manager: the build list (0 splash, 1 menu, 2 gameplay), direct loads at the end
// of the frame, asynchronous loads with held activation, the scene-loaded notification.
//
// A change is performed at step 11 of the frame: every object that does not survive is
// destroyed (its onDestroy runs), the new file is built and its batch runs (creation and
// enable passes), subscribers are told the new index, then the next frame begins with the
// new scene's first-frame steps. Requests are queued; each completed one replaces the then
// current scene. Every load writes a trace event "scene" {"index", "name"}.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.hpp"

namespace plat {

struct SceneDocument;

struct SceneConfig {
    std::string sceneDir = "data/scenes";
    std::string templateDir = "data/templates";
    std::vector<std::string> buildList = {"splash", "menu", "gameplay"};  // <name>.json
};

// An asynchronous load. While activation is not allowed its progress stops at 0.9 and it
// is not done; once allowed, the switch happens at the end of a frame and it is done.
class SceneLoadOperation {
public:
    [[nodiscard]] float progress() const { return progress_; }
    [[nodiscard]] bool done() const { return done_; }
    [[nodiscard]] bool failed() const { return failed_; }
    [[nodiscard]] int sceneIndex() const { return index_; }
    [[nodiscard]] bool allowActivation() const { return allow_; }
    void setAllowActivation(bool on) { allow_ = on; }

private:
    friend class SceneManager;
    int index_ = -1;
    bool async_ = true;
    bool reload_ = false;  // reloadActive: checked before the running scene goes
    std::function<void(const std::vector<std::string>&)> reloaded_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool allow_ = true;
    int steps_ = 0;                                // frames of read-ahead done
    std::shared_ptr<const SceneDocument> parsed_;  // read ahead while held
};

class SceneManager : public System {
public:
    using ErrorHandler = std::function<void(const std::vector<std::string>& errors)>;

    SceneManager(Runtime& rt, SceneConfig config);

    [[nodiscard]] const SceneConfig& config() const { return config_; }
    [[nodiscard]] int activeSceneIndex() const { return rt_.activeSceneIndex(); }
    [[nodiscard]] int sceneCount() const { return static_cast<int>(config_.buildList.size()); }
    // The build index of a scene name, or -1.
    [[nodiscard]] int indexOf(std::string_view name) const;
    [[nodiscard]] std::string filePath(int index) const;

    // Loads at the end of this frame (step 11).
    void loadScene(int index);
    void loadScene(std::string_view name);
    // Starts an asynchronous load; its progress advances once per frame.
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(int index);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);
    // Loads at once, outside the frame (program start, tests). False on error.
    bool loadNow(int index);

    // Reads the active scene's files and every template again and, at the end of this frame,
    // checks them with a trial build (thrown away; no hook runs). When they load clean, the
    // scene is replaced as loadScene does, from the files just read. When they do not, the
    // running scene stays as it is and nothing of the trial is left; the errors are traced
    // ("reload" {"scene", "ok": false, "error": first line, "errors": count}) and logged,
    // and the program goes on. `done` is then called with the errors (none on success,
    // after the new scene's creation and enable passes).
    using ReloadHandler = std::function<void(const std::vector<std::string>& errors)>;
    void reloadActive(ReloadHandler done = {});

    // The scene-loaded notification: called with the new build index after the new scene's
    // creation and enable passes, before its first-frame steps.
    int subscribeLoaded(std::function<void(int index)> fn);
    void unsubscribeLoaded(int id);

    // A load that failed (bad file, unknown scene): the errors, one line each. The program
    // prints them and exits with status 2; nothing of the failed scene is left.
    [[nodiscard]] bool failed() const { return !errors_.empty(); }
    [[nodiscard]] const std::vector<std::string>& errors() const { return errors_; }
    void setErrorHandler(ErrorHandler h) { onError_ = std::move(h); }

    void onSceneChange(Runtime& rt) override;

private:
    std::shared_ptr<SceneLoadOperation> enqueue(int index, bool async, std::string_view what);
    bool perform(SceneLoadOperation& op);
    void performReload(SceneLoadOperation& op);
    void fail(std::vector<std::string> errors);

    Runtime& rt_;
    SceneConfig config_;
    std::vector<std::shared_ptr<SceneLoadOperation>> queue_;
    struct Subscriber {
        int id;
        std::function<void(int)> fn;
    };
    std::vector<Subscriber> subscribers_;
    int nextSubscriber_ = 1;
    std::vector<std::string> errors_;
    ErrorHandler onError_;
};

}  // namespace plat
