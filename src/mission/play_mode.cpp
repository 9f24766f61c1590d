/*
 * Defines here what needs the full MissionRecord and MissionMusic types, which the header only
 * declares.
 */
#include "mission/play_mode.hpp"

#include "app/sound_manager.hpp"
#include "mission/mission_record.hpp"
#include "platform/core/object.hpp"

MissionRecord* PlayMode::record() const { return object().getComponent<MissionRecord>(); }

MissionMusic PlayMode::music() const { return MissionMusic::drive; }
