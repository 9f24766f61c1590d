#include "mission/register_scene_effects.hpp"

#include "mission/checkpoint_clear.hpp"
#include "mission/checkpoint_sequence.hpp"
#include "mission/instruction_hand.hpp"
#include "mission/instruction_text.hpp"
#include "mission/scene_effects.hpp"

void registerSceneEffectsTypes(plat::TypeRegistry& types) {
    types.add<autotextone>("autotextone");
    types.add<HandspriteInstruction>("HandspriteInstruction");
    types.add<ActivationObjects>("ActivationObjects");
    types.add<CheckPointClear>("CheckPointClear");
    types.add<Checkpoint>("Checkpoint");
    types.add<CheckpointController>("CheckpointController");
    types.add<LookAtTargetController>("LookAtTargetController");
    types.add<OffSetMover>("OffSetMover");
    types.add<DelayedBackgroundMovement>("DelayedBackgroundMovement");
    types.add<lowlightintensity>("lowlightintensity");
    types.add<TurnOff>("TurnOff");
    types.add<ParticlesDestroy>("ParticlesDestroy");
    types.add<AAA>("AAA");
    // The path package already registers "Waypoint" (a path's child waypoint with calls);
    // two types under one name would leave the registry's entry for one of them dangling.
    types.add<Waypoint>("InvisibleWaypoint");
}
