#include "app/mission_reload.hpp"

#include <fmt/format.h>

#include "platform/scene/scene_manager.hpp"
#include "platform/ui/notice.hpp"

std::string MissionReload::noticeText(const std::vector<std::string>& errors) {
    if (errors.empty()) return {};
    std::string text = "Not reloaded: " + errors.front();
    if (errors.size() > 1) text += fmt::format(" (and {} more in the log)", errors.size() - 1);
    return text;
}

void MissionReload::onFrameBegin(plat::Runtime& rt) {
    auto* input = rt.find<plat::Input>();
    auto* scenes = rt.find<plat::SceneManager>();
    if (!input || !scenes || !input->keyWentDown(kKey)) return;
    plat::Runtime* r = &rt_;
    scenes->reloadActive([r](const std::vector<std::string>& errors) {
        if (auto* notice = r->find<plat::ScreenNotice>()) {
            if (errors.empty())
                notice->clear();
            else
                notice->show(noticeText(errors));
        }
    });
}

void installMissionReload(plat::Runtime& rt) {
    if (!rt.find<MissionReload>()) rt.emplace<MissionReload>(rt);
}
