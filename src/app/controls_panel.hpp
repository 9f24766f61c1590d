#pragma once
// The Controls panel of the menu's settings: each action a player can rebind, with its keys
// and its game-controller input. Pressing an action's keys button, then a key, binds that
// key to the action (Escape leaves it as it was); the choice is stored with the other
// settings and applies at once. DEFAULTS brings back the shipped keys. The driving rows
// (accelerate, brake, steer) bind the plain direction of the same move too, so the key
// chosen for accelerating is the only one that drives forward in every mode.
//
// The rows are made by the panel itself from the bindings, one per action below, as
// children of its object named by the action's stored name ("Throttle+", "Fire", ...), each
// with the keys button "Keys".

#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class Text;
}

class ControlsPanel : public plat::Component {
public:
    // While an action waits for its key: its keys button reads this.
    static constexpr const char* kPressAKey = "PRESS A KEY";

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

    // Starts waiting for the key of the action stored under `setting`.
    void listen(const std::string& setting);
    // The shipped keys for every action, stored so.
    void restoreDefaults();

    static void describe(plat::TypeInfo<ControlsPanel>& t);

private:
    struct Row {
        std::string setting;
        std::string also;  // bound along with it, or empty
        plat::Ref<plat::Text> keys;
    };
    void refresh();

    std::vector<Row> rows_;
    std::string listening_;  // the setting waiting for a key, or empty
};
