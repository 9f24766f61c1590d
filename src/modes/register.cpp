#include "modes/register.hpp"

#include "mission/mission_record.hpp"
#include "modes/bus/register.hpp"
#include "modes/ground/register.hpp"
#include "modes/helicopter/register.hpp"
#include "modes/jet_fight/register.hpp"
#include "modes/jet_strike/register.hpp"
#include "modes/machine_gun/register.hpp"
#include "modes/ship/register.hpp"
#include "modes/tank/register.hpp"
#include "modes/train_transport/register.hpp"

// The mission record, then each mode folder's register call, one line per mode. A folder
// registers its mode and the parts it owns (stand-ins until their full components replace
// them in the same folder, under the same names).
void registerModeTypes(plat::TypeRegistry& types) {
    types.add<MissionRecord>("MissionRecord");
    registerGroundModeTypes(types);
    registerBusModeTypes(types);
    registerHelicopterModeTypes(types);
    registerTankModeTypes(types);
    registerJetFightModeTypes(types);
    registerJetStrikeModeTypes(types);
    registerTrainTransportModeTypes(types);
    registerMachineGunModeTypes(types);
    registerShipModeTypes(types);
}
