#pragma once
// The game's one store of everything that outlives a scene or a run: volumes, progress,
// the privacy flag, first-run flags, lives, the control set on screen at pause and the
// mission's mode flags. A thin typed layer over the runtime's settings store: every
// setter writes its key at once; nothing is batched and no key is ever deleted.
//
// Each property is a getter/setter pair of one name: `prefs.Life()` reads, `prefs.Life(3)`
// writes the field and the key "life". Every stored key, its type and its default are in
// the table of preferences.cpp (storedKeys()), and nowhere else.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/singleton.hpp"
#include "platform/core/type_registry.hpp"

namespace plat {
class SettingsStore;
}

class Preferences : public SingeltonBase<Preferences> {
public:
    // The eleven mode flags of the chosen mission, in the order of their fields.
    enum class ModeFlag : std::uint8_t {
        rccLevel,
        busLevel,
        carLevel,
        tankLevel,
        shipLevel,
        trainLevel,
        heliLevel,
        airliftLevel,
        jetFightLevel,
        jetWSLevel,
        machineGunLevel,
    };
    static constexpr int kModeFlagCount = 11;

    enum class KeyType : std::uint8_t { Int, Float };
    // One row of the key table. `intField` / `floatField` is the field that holds the
    // value (both null for keys read and written directly through the settings).
    struct StoredKey {
        std::string_view key;
        KeyType type;
        float defaultValue;
        int Preferences::*intField = nullptr;
        float Preferences::*floatField = nullptr;
    };
    static std::span<const StoredKey> storedKeys();
    [[nodiscard]] static const StoredKey* findKey(std::string_view key);

    // Keys not held in a field: the unlock counter, the last chosen mission and the
    // per-mission marks "Level" + n (present or absent; the value is always 1).
    static constexpr std::string_view kUnlockedLevelsCounter = "unlockedLevels";
    static constexpr std::string_view kCurrentLevel = "currentLevel";
    [[nodiscard]] static std::string levelKey(int missionNumber);

    // Keeps the stored mission numbers and unlock counts within what `missionCount`
    // missions can mean ("currentLevel" 1..missionCount, the two unlock counts
    // 0..missionCount) as the store reads its file: a damaged or edited value can then
    // neither overflow a count nor make a loop over the missions run for minutes.
    static void limitStoredValues(plat::SettingsStore& store, int missionCount);

    // Scene content: the number of missions (38); never written by code.
    int totalLevels = 0;

    // --- properties ---
    [[nodiscard]] float sound() const { return _sound; }
    void sound(float v);
    [[nodiscard]] float music() const { return _music; }
    void music(float v);
    [[nodiscard]] int Rcc_Steering_controls() const { return _rcc_Steering_controls; }
    void Rcc_Steering_controls(int v);
    [[nodiscard]] int Rcccontrols() const { return _rcccontrols; }
    void Rcccontrols(int v);
    [[nodiscard]] int Helicontrols() const { return _helicontrols; }
    void Helicontrols(int v);
    [[nodiscard]] int Tank_con() const { return _tank_con; }
    void Tank_con(int v);
    [[nodiscard]] int JetFighting_con() const { return _jetFighting_con; }
    void JetFighting_con(int v);
    [[nodiscard]] int Train_con() const { return _train_con; }
    void Train_con(int v);
    [[nodiscard]] int Machinegun_con() const { return _machinegun_con; }
    void Machinegun_con(int v);
    [[nodiscard]] int WSjets_Controls() const { return _wsjets_controls; }
    void WSjets_Controls(int v);
    [[nodiscard]] int Ship_controls() const { return _ship_controls; }
    void Ship_controls(int v);
    [[nodiscard]] int Heli2Data() const { return _heli2Data; }
    void Heli2Data(int v);
    [[nodiscard]] int Helipad_one() const { return _helipad_one; }
    void Helipad_one(int v);
    [[nodiscard]] int Swipe() const { return _swipe; }
    void Swipe(int v);
    [[nodiscard]] int Life() const { return _life; }
    void Life(int v);
    [[nodiscard]] int isfirstTime() const { return _isfirstTime; }
    void isfirstTime(int v);
    [[nodiscard]] int firstTimeOnLevelScreen() const { return _firstTimeOnLevelScreen; }
    void firstTimeOnLevelScreen(int v);
    [[nodiscard]] int UnlockedLevels() const { return _unlockedlevels; }
    void UnlockedLevels(int v);
    [[nodiscard]] int levelSelection() const { return _levelSelection; }
    void levelSelection(int v);
    [[nodiscard]] int rccLevel() const { return _rccLevel; }
    void rccLevel(int v);
    [[nodiscard]] int busLevel() const { return _busLevel; }
    void busLevel(int v);
    [[nodiscard]] int carLevel() const { return _carLevel; }
    void carLevel(int v);
    [[nodiscard]] int tankLevel() const { return _tankLevel; }
    void tankLevel(int v);
    [[nodiscard]] int shipLevel() const { return _shipLevel; }
    void shipLevel(int v);
    [[nodiscard]] int trainLevel() const { return _trainLevel; }
    void trainLevel(int v);
    [[nodiscard]] int heliLevel() const { return _heliLevel; }
    void heliLevel(int v);
    [[nodiscard]] int airliftLevel() const { return _airliftLevel; }
    void airliftLevel(int v);
    [[nodiscard]] int jetFightLevel() const { return _jetFightLevel; }
    void jetFightLevel(int v);
    [[nodiscard]] int jetWSLevel() const { return _jetWSLevel; }
    void jetWSLevel(int v);
    [[nodiscard]] int machineGunLevel() const { return _machineGunLevel; }
    void machineGunLevel(int v);
    [[nodiscard]] int ISPRIVACYPOLICYACCEPTED() const { return _ISPRIVACYPOLICYACCEPTED; }
    void ISPRIVACYPOLICYACCEPTED(int v);
    // The graphics quality of the settings menu; the window follows it from the next frame.
    static constexpr int kQualityLow = 0;
    static constexpr int kQualityHigh = 1;
    [[nodiscard]] int graphicsQuality() const { return _graphicsQuality; }
    void graphicsQuality(int v);

    // A mode flag by its enumerator (the level catalogue writes flags this way).
    [[nodiscard]] int modeFlag(ModeFlag f) const;
    void setModeFlag(ModeFlag f, int v);
    [[nodiscard]] static std::string_view modeFlagName(ModeFlag f);

    // --- operations ---
    // Reads every key of the property table into its field (runs when first enabled).
    void LoadAll();
    // One value under any key, touching no field.
    void Save(std::string_view name, int value);
    void Save(std::string_view name, float value);
    void Save(std::string_view name, std::string_view value);
    // All eleven mode flags to 0, each through its setter.
    void resetprefs();
    // The unlock rule: marks the mission after "currentLevel" when every earlier mission
    // is marked, or when the counter has reached the current mission.
    void CheckForANewLevel();

    void onEnable() override;

    static void describe(plat::TypeInfo<Preferences>& t) {
        t.field("totalLevels", &Preferences::totalLevels);
        t.method("resetprefs", &Preferences::resetprefs);
        t.method("CheckForANewLevel", &Preferences::CheckForANewLevel);
    }

private:
    [[nodiscard]] plat::SettingsStore& settings() const;
    void writeInt(int Preferences::*field, int v);
    void writeFloat(float Preferences::*field, float v);
    // Hands the stored quality to the window's render settings.
    void applyGraphicsQuality() const;

    float _sound = 0;
    float _music = 0;
    int _rcc_Steering_controls = 0;
    int _rcccontrols = 0;
    int _helicontrols = 0;
    int _tank_con = 0;
    int _jetFighting_con = 0;
    int _train_con = 0;
    int _machinegun_con = 0;
    int _wsjets_controls = 0;
    int _ship_controls = 0;
    int _heli2Data = 0;
    int _helipad_one = 0;
    int _swipe = 0;
    int _life = 0;
    int _isfirstTime = 0;
    int _firstTimeOnLevelScreen = 0;
    int _unlockedlevels = 0;
    int _levelSelection = 0;
    int _rccLevel = 0;
    int _busLevel = 0;
    int _carLevel = 0;
    int _tankLevel = 0;
    int _shipLevel = 0;
    int _trainLevel = 0;
    int _heliLevel = 0;
    int _airliftLevel = 0;
    int _jetFightLevel = 0;
    int _jetWSLevel = 0;
    int _machineGunLevel = 0;
    int _ISPRIVACYPOLICYACCEPTED = 0;
    int _graphicsQuality = kQualityHigh;
    bool loaded_ = false;
};
