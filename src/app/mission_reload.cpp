/*
 * On a press of the key, reads the content tables again and then asks the scene manager to reload
 * the active scene. The two stages run in that order, so a table error stops the reload before the
 * scene is touched. Both stages report through showResult, which clears the screen notice when the
 * error list is empty.
 */
#include "app/mission_reload.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/game_content.hpp"
#include "platform/core/trace.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/notice.hpp"

// Three errors give the first one followed by "(and 2 more in the log)".
std::string MissionReload::noticeText(const std::vector<std::string>& errors) {
    if (errors.empty()) return {};
    std::string text = "Not reloaded: " + errors.front();
    if (errors.size() > 1) text += fmt::format(" (and {} more in the log)", errors.size() - 1);
    return text;
}

void MissionReload::showResult(const std::vector<std::string>& errors) const {
    if (auto* notice = rt_.find<plat::ScreenNotice>()) {
        if (errors.empty())
            notice->clear();
        else
            notice->show(noticeText(errors));
    }
}

void MissionReload::onFrameBegin(plat::Runtime& rt) {
    auto* input = rt.find<plat::Input>();
    auto* scenes = rt.find<plat::SceneManager>();
    if (!input || !scenes || !input->keyWentDown(kKey)) return;
    const int index = scenes->activeSceneIndex();
    // The index also picks the scene's name from buildList in the failure trace below, so it must
    // be in range.
    if (index < 0 || index >= scenes->sceneCount()) return;  // nothing loaded yet
    if (!contentDir_.empty()) {
        // Every table is tried before any is changed: a damaged one keeps them all as they are.
        std::string err = checkGameContent(contentDir_);
        if (err.empty()) err = loadGameContent(rt, contentDir_);
        if (!err.empty()) {
            rt.trace().event(
                "reload", {{"scene", scenes->config().buildList[static_cast<std::size_t>(index)]},
                           {"ok", false},
                           {"error", err},
                           {"errors", 1}});
            rt.log().error(err);
            showResult({err});
            return;
        }
    }
    // The callback keeps a plain pointer, so this object must still exist when the scene manager
    // calls it.
    const MissionReload* self = this;
    scenes->reloadActive(
        [self](const std::vector<std::string>& errors) { self->showResult(errors); });
}

void installMissionReload(plat::Runtime& rt, const std::filesystem::path& contentDir) {
    // A second call changes nothing: the first content directory stays in force.
    if (!rt.find<MissionReload>()) rt.emplace<MissionReload>(rt, contentDir);
}
