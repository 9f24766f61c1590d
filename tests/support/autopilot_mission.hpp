#pragma once
// A mission started from the gameplay scene and played by the autopilot, the run kept going
// after the mission ends, so a test can watch what its finish or a set piece shows.

#include "autopilot/register.hpp"
#include "levels/level_catalogue.hpp"
#include "support/mission_fixture.hpp"

namespace app_test {

class AutopilotMission {
public:
    explicit AutopilotMission(int mission)
        : shell_(store_.path(), {}, [](plat::Runtime& rt) {
              AutopilotOptions options;
              options.endRunWithMission = false;
              installAutopilot(rt, options);
          }) {
        started_ = shell_.start(0) && levels::chooseMission(*shell_.rt, mission);
        if (started_) shell_.scenes->loadScene(2);
    }
    bool started() const { return started_; }
    Shell& shell() { return shell_; }

private:
    TempDir store_;  // before the shell, which keeps its settings in it
    Shell shell_;
    bool started_ = false;
};

}  // namespace app_test
