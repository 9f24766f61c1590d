#pragma once
// The Controls panel of the menu's settings: each action a player can rebind, with its keys
// and its game-controller buttons. Pressing an action's keys button, then a key, binds that
// key to the action (Escape leaves it as it was); pressing its controller button, then a
// button on the controller, binds that button (the controller's Back leaves it as it was).
// The choice is stored with the other settings and applies at once. DEFAULTS brings back
// the shipped keys and buttons. The driving rows (accelerate, brake, steer) bind the plain
// direction of the same move too, so the key chosen for accelerating is the only one that
// drives forward in every mode.
//
// The rows are made by the panel itself from the bindings, one per action below, as
// children of its object named by the action's stored name ("Throttle+", "Fire", ...), each
// with the keys button "Keys" and the controller button "Pad" (which also names the
// action's stick or trigger, which stay).

#include <cstdint>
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
    // While an action waits for its key (its button): its keys (controller) button reads so.
    static constexpr const char* kPressAKey = "PRESS A KEY";
    static constexpr const char* kPressAButton = "PRESS A BUTTON";

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

    // Starts waiting for the key (the controller button) of the action stored under
    // `setting`.
    void listen(const std::string& setting);
    void listenPad(const std::string& setting);
    // The shipped keys for every action, stored so.
    void restoreDefaults();

    static void describe(plat::TypeInfo<ControlsPanel>& t);

private:
    struct Row {
        std::string setting;
        std::string also;  // bound along with it, or empty
        plat::Ref<plat::Text> keys;
        plat::Ref<plat::Text> pad;
    };
    void refresh();
    void startListening(const std::string& setting, bool pad);
    void choose(const std::string& keys, bool pad);

    std::vector<Row> rows_;
    std::string listening_;  // the setting waiting for a key or button, or empty
    bool listeningPad_ = false;
    // The frame a choice was made in: the key or button that made it may also click the
    // focused button (Enter, A), which must not start waiting again.
    std::int64_t choseInFrame_ = -1;
};
