#pragma once
// Edit a mission, see it: F5 reads the running scene's files again (the mission files, the
// templates) and restarts it from them, as the restart button does. A file that no longer
// loads leaves the running mission as it was and shows its first error line on screen (in
// the window) until a reload succeeds; the log and the trace ("reload") carry every line.

#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"

class MissionReload : public plat::System {
public:
    static constexpr plat::Key kKey = plat::Key::F5;

    explicit MissionReload(plat::Runtime& rt) : rt_(rt) {}
    void onFrameBegin(plat::Runtime& rt) override;

    // What the screen shows for a reload that failed: the first line, and how many follow.
    static std::string noticeText(const std::vector<std::string>& errors);

private:
    plat::Runtime& rt_;
};

// Emplaces MissionReload; after installPlatform (it reads the input of the frame).
void installMissionReload(plat::Runtime& rt);
