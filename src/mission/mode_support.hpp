#pragma once
// Small helpers the hubs and the play modes share: the player's vehicle, its body made
// dynamic, the progress record, and null-safe muting and enabling of the sound manager's
// sources.

#include "mission/game_level_data.hpp"
#include "mission/game_manager.hpp"
#include "mission/player_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/ref.hpp"

namespace mission {

inline plat::Object* playerVehicle() {
    PlayerManager* pm = PlayerManager::instance.get();
    return pm ? pm->player.get() : nullptr;
}

inline void makePlayerDynamic() {
    if (PlayerManager* pm = PlayerManager::instance.get(); pm && pm->rb)
        pm->rb->setKinematic(false);
}

// The running mission's progress record (GameManager's), or null.
inline GameLevelData* levelData() {
    GameManager* gm = GameManager::instance.get();
    return gm ? gm->gameLevelData.get() : nullptr;
}

inline void mute(const plat::Ref<plat::AudioSource>& s, bool on) {
    if (s) s->mute = on;
}
inline void enable(const plat::Ref<plat::AudioSource>& s, bool on) {
    if (s) s->setEnabled(on);
}

}  // namespace mission
