#pragma once
// What each mission number means where the meaning is fixed in code: the briefing text of
// the selection screen, the mode flags written when the mission is chosen, and the sky,
// environment objects and water of the gameplay scene. One table (level_catalogue.cpp);
// numbers outside 1..38 follow the rules below it.

#include <cstdint>
#include <span>
#include <string_view>

#include "app/preferences.hpp"

namespace plat {
class Runtime;
}

namespace levels {

inline constexpr int kMissionCount = 38;

// The six environment objects of the gameplay scene, as bits.
enum Environment : std::uint8_t {
    kNoEnvironment = 0,
    kOffroad_Env = 1 << 0,
    kOffroad_road_Track = 1 << 1,
    kOffroad_train_Track = 1 << 2,
    kCity_Env = 1 << 3,
    kCity_road_Track = 1 << 4,
    kCity_train_Track = 1 << 5,
};
// Scene object name of each environment bit, in bit order.
inline constexpr std::string_view kEnvironmentObjectNames[6] = {
    "Offroad_Env", "offroad_road_Track", "offroad_train_Track",
    "City_Env",    "city_road_Track",    "city_train_Track"};

// Default leaves the water plane's material as the scene (or the device rule) set it.
enum class Water : std::uint8_t { Default, Green, Sunset };

struct MissionInfo {
    int number;
    std::uint16_t flags;    // bit i = Preferences::ModeFlag i set to 1
    std::string_view text;  // exactly as shown on the selection screen
    int sky;                // index into GameManager.Skybox
    std::uint8_t environment;
    Water water;

    [[nodiscard]] bool hasFlag(Preferences::ModeFlag f) const {
        return (flags >> static_cast<int>(f)) & 1u;
    }
};

// All 38 missions, in number order.
[[nodiscard]] std::span<const MissionInfo> missions();
// The row of mission n, or null outside 1..38.
[[nodiscard]] const MissionInfo* findMission(int n);

// The three scene rules, for any number (GameManager applies them at mission start).
[[nodiscard]] int skyFor(int n);
[[nodiscard]] std::uint8_t environmentFor(int n);
[[nodiscard]] Water waterFor(int n);

// The store side of choosing mission n on the selection screen: clears the eleven mode
// flags, then, for 1..38, sets the row's flags. Returns the row (the caller shows its text),
// or null when n is outside 1..38 (the text then stays as it was).
const MissionInfo* LevelSelectionTextDisplay(Preferences& prefs, int levelNo);

// Everything choosing mission n does before the gameplay scene loads, for a direct start
// (--mission N): the stored "currentLevel", LevelSelection.levelNumber and the flags.
// Returns false (and changes nothing) when n is outside 1..38.
bool chooseMission(plat::Runtime& rt, int n);

}  // namespace levels
