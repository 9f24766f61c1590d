#include "levels/level_catalogue.hpp"

#include <array>

#include "levels/level_selection.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/settings_store.hpp"

namespace levels {
namespace {

using F = Preferences::ModeFlag;
constexpr std::uint16_t bit(F f) { return static_cast<std::uint16_t>(1u << static_cast<int>(f)); }
constexpr std::uint16_t kBus = bit(F::busLevel) | bit(F::rccLevel);
constexpr std::uint16_t kCar = bit(F::carLevel) | bit(F::rccLevel);
constexpr std::uint16_t kRcc = bit(F::rccLevel);
constexpr std::uint16_t kHeli = bit(F::heliLevel);
constexpr std::uint16_t kAirlift = bit(F::heliLevel) | bit(F::airliftLevel);
constexpr std::uint16_t kShip = bit(F::shipLevel);

constexpr std::uint8_t kOffroadRoad = kOffroad_Env | kOffroad_road_Track;
constexpr std::uint8_t kOffroadCity = kOffroadRoad | kCity_Env | kCity_road_Track;
constexpr std::uint8_t kOffroadTrain = kOffroad_Env | kOffroad_train_Track;
constexpr std::uint8_t kCityTrain = kCity_Env | kCity_train_Track;

// Texts shared by several missions.
constexpr std::string_view kSoldiers =
    "Pickup the soldiers from Kalinchok base and drop the soldiers to Cheyenne base.";
constexpr std::string_view kHeliThenCar =
    "Drive helicopter to the base camp and park it on the helipad and then drive the car to "
    "base station.";
constexpr std::string_view kTrailerTruck = "Drive the army trailer truck to base station safely.";
constexpr std::string_view kTankTrailer =
    "Drive the army tank to base station safely and park it on trailer.";
constexpr std::string_view kShipGoods =
    "Transport goods on military ship from base camp to base station.";

constexpr auto D = Water::Default;

constexpr std::array<MissionInfo, kMissionCount> kMissions{{
    {1, kBus, kSoldiers, 1, kOffroadRoad, D},
    {2, kCar, "Drive the car to heli pad and park it in the helicopter.", 2, kOffroadRoad, D},
    {3, kHeli, kHeliThenCar, 1, kOffroadCity, D},
    {4, bit(F::tankLevel),
     "Reach the Conway in army cave and save from enemies jet fighters hitting.", 0, kOffroadRoad,
     D},
    {5, bit(F::jetFightLevel),
     "Your mission is destroy the all enemies jets within given time and save your team jets.", 0,
     kNoEnvironment, Water::Green},
    {6, bit(F::trainLevel),
     "Your mission is park the army jeep on train.Moreover Park the vehicles on train and "
     "reached them to the destination with in given time.",
     0, kOffroadTrain, D},
    {7, bit(F::machineGunLevel),
     "Hit the enemies jeeps on different junctions by train machinegun and complete the level "
     "successful style.",
     1, kCityTrain, D},
    {8, bit(F::jetWSLevel),
     "Destroy the tanks before hitting the train otherwise tank destroy the train.", 1, kCityTrain,
     D},
    {9, kAirlift, "Airlift the tank from base camp and transport it to base station safely.", 0,
     kOffroadRoad, D},
    {10, kShip, "Destroy the enemy ships in the given time.", 0, kNoEnvironment, Water::Sunset},
    {11, kAirlift, "Airlift the truck from base camp and transport it to base station safely.", 2,
     kOffroadRoad, D},
    {12, kAirlift, "Airlift the jeep and transport it to base station safely.", 2, kOffroadRoad, D},
    {13, kHeli, kHeliThenCar, 0, kOffroadCity, D},
    {14, kShip, "Destroy the enemy ships before they destroy you.", 2, kNoEnvironment,
     Water::Sunset},
    {15, kBus, kSoldiers, 0, kOffroadRoad, D},
    {16, kRcc, "Drive the army jeep to base station safely and park it on trailer.", 0,
     kOffroadRoad, D},
    {17, kRcc, kTrailerTruck, 1, kOffroadRoad, D},
    {18, kRcc, "Drive the army jeep to base station safely.", 1, kOffroadRoad, D},
    {19, kRcc,
     "Drive the army trailer truck to base station safely and pick up wood logs and transport "
     "it to base station.",
     1, kOffroadRoad, D},
    {20, kRcc, kTankTrailer, 1, kOffroadRoad, D},
    {21, kRcc, kTrailerTruck, 1, kOffroadRoad, D},
    {22, kRcc, kTankTrailer, 1, kOffroadRoad, D},
    {23, kRcc, "Drive the army transport truck to base station safely and park it on trailer.", 1,
     kOffroadRoad, D},
    {24, kRcc, kTrailerTruck, 1, kOffroadRoad, D},
    {25, kRcc, "Drive the army transport truck to base station safely.", 1, kOffroadRoad, D},
    {26, kRcc, "Drive the missile launcher truck to base station safely and park it on trailer.", 1,
     kOffroadRoad, D},
    {27, kRcc, kTrailerTruck, 1, kOffroadRoad, D},
    {28, kRcc, "Drive the missile launcher truck to base station safely.", 1, kOffroadRoad, D},
    {29, kRcc, "Supply oil barrels from base camp to base station. ", 1, kOffroadRoad, D},
    {30, kRcc, "Supply bricks from base camp to base station. ", 1, kOffroadRoad, D},
    {31, kRcc, "Supply wheat bags from base camp to base station. ", 1, kOffroadRoad, D},
    {32, kRcc, "Supply resources from base camp to base station. ", 1, kOffroadRoad, D},
    {33, kRcc, "Supply guncrates from base camp to base station.", 1, kOffroadRoad, D},
    {34, kRcc, "Drive the missile truck to base station safely and park it on trailer.", 1,
     kOffroadRoad, D},
    {35, kRcc, kTrailerTruck, 1, kOffroadRoad, D},
    {36, kRcc, "Drive the missile truck to base station safely.", 1, kOffroadRoad, D},
    {37, kRcc, kShipGoods, 1, kNoEnvironment, D},
    {38, kRcc, kShipGoods, 1, kNoEnvironment, D},
}};

}  // namespace

std::span<const MissionInfo> missions() { return kMissions; }

const MissionInfo* findMission(int n) {
    if (n < 1 || n > kMissionCount) return nullptr;
    return &kMissions[static_cast<std::size_t>(n - 1)];
}

// Beyond the table: sky 1, default water; below 1 the offroad road set (as for the first
// missions), above 38 no environment object.
int skyFor(int n) {
    const MissionInfo* m = findMission(n);
    return m ? m->sky : 1;
}

std::uint8_t environmentFor(int n) {
    if (const MissionInfo* m = findMission(n)) return m->environment;
    return n < 1 ? kOffroadRoad : std::uint8_t{kNoEnvironment};
}

Water waterFor(int n) {
    const MissionInfo* m = findMission(n);
    return m ? m->water : Water::Default;
}

const MissionInfo* LevelSelectionTextDisplay(Preferences& prefs, int levelNo) {
    prefs.resetprefs();
    const MissionInfo* m = findMission(levelNo);
    if (!m) return nullptr;
    for (int f = 0; f < Preferences::kModeFlagCount; ++f) {
        const auto flag = static_cast<Preferences::ModeFlag>(f);
        if (m->hasFlag(flag)) prefs.setModeFlag(flag, 1);
    }
    return m;
}

bool chooseMission(plat::Runtime& rt, int n) {
    if (!findMission(n)) return false;
    rt.get<plat::SettingsStore>().setInt(Preferences::kCurrentLevel, n);
    LevelSelection::levelNumber = n;
    LevelSelectionTextDisplay(Preferences::instance(rt), n);
    return true;
}

}  // namespace levels
