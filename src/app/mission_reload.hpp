#pragma once
// Edit a mission, see it: F5 reads the game's content tables again (the vehicle kinds and
// their tuning, the layer names, the materials: game_content.hpp) and the running scene's
// files (the mission files, the templates), and restarts the scene from them, as the restart
// button does. A file that no longer loads leaves the running mission as it was (a damaged
// table changes no table and reloads no scene) and shows its first error line on screen (in
// the window) until a reload succeeds; the log and the trace ("reload") carry every line.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"

class MissionReload : public plat::System {
public:
    static constexpr plat::Key kKey = plat::Key::F5;

    // `contentDir`: where the content tables are read from (as at the program's start); empty
    // reads none again.
    MissionReload(plat::Runtime& rt, std::filesystem::path contentDir)
        : rt_(rt), contentDir_(std::move(contentDir)) {}
    void onFrameBegin(plat::Runtime& rt) override;

    // What the screen shows for a reload that failed: the first line, and how many follow.
    static std::string noticeText(const std::vector<std::string>& errors);

private:
    void showResult(const std::vector<std::string>& errors) const;

    plat::Runtime& rt_;
    std::filesystem::path contentDir_;
};

// Emplaces MissionReload; after installPlatform (it reads the input of the frame).
void installMissionReload(plat::Runtime& rt, const std::filesystem::path& contentDir = {});
