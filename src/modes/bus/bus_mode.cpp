#include "modes/bus/bus_mode.hpp"

#include "mission/player_manager.hpp"

void BusMode::finishLine() {
    if (PlayerManager* pm = PlayerManager::instance.get())
        for (auto& door : pm->busDoors)
            if (door) door->playForward();
}
