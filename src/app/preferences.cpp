/*
 * Keeps the game's preferences in int and float fields and mirrors them in the settings store. One
 * table ties each stored key to its default value and, for most rows, to the field that holds it;
 * loading, the setters and the mode flags work through that table. The first enable fills the
 * fields, and from then on a setter changes the field and the store together. The mission counter
 * and the current mission have no field and are read from the store when needed. A change of
 * graphics quality is also passed on to the render settings.
 */
#include "app/preferences.hpp"

#include <array>

#include "platform/render/render.hpp"
#include "platform/services/settings_store.hpp"

namespace {
// The mode-flag rows follow each other in the table in the order of ModeFlag.
constexpr std::size_t kFirstModeFlagRow = 19;
}  // namespace

// The position of a row matters: the mode flags are found by counting from row 19, "rccLevel". A
// row added or removed above it must move kFirstModeFlagRow too, and the eleven flag rows must
// stay together. The table is static, so the span and pointers to its rows stay valid after the
// call.
std::span<const Preferences::StoredKey> Preferences::storedKeys() {
    using P = Preferences;
    using T = KeyType;
    // Every stored key of the game: name, type, value when absent, the field that holds it.
    static constexpr std::array<StoredKey, 34> kKeys{{
        {"sound", T::Float, 0, nullptr, &P::_sound},
        {"music", T::Float, 0, nullptr, &P::_music},
        {"rcc_Steering_controls", T::Int, 0, &P::_rcc_Steering_controls},
        {"rcccontrols", T::Int, 0, &P::_rcccontrols},
        {"helicontrols", T::Int, 0, &P::_helicontrols},
        {"tank_controls", T::Int, 0, &P::_tank_con},
        {"jetFighting_controls", T::Int, 0, &P::_jetFighting_con},
        {"train_controls", T::Int, 0, &P::_train_con},
        {"machinegun_controls", T::Int, 0, &P::_machinegun_con},
        {"wsjets_controls", T::Int, 0, &P::_wsjets_controls},
        {"ship_controls", T::Int, 0, &P::_ship_controls},
        {"heli2Data", T::Int, 0, &P::_heli2Data},
        {"helipad_one", T::Int, 0, &P::_helipad_one},
        {"swipe", T::Int, 0, &P::_swipe},
        {"life", T::Int, 0, &P::_life},
        {"isfirstTime", T::Int, 1, &P::_isfirstTime},
        {"firstTimeOnLevelScreen", T::Int, 1, &P::_firstTimeOnLevelScreen},
        {"UnlockedLevels", T::Int, 0, &P::_unlockedlevels},
        {"levelSelection", T::Int, 0, &P::_levelSelection},
        {"rccLevel", T::Int, 0, &P::_rccLevel},  // kFirstModeFlagRow
        {"busLevel", T::Int, 0, &P::_busLevel},
        {"carLevel", T::Int, 0, &P::_carLevel},
        {"tankLevel", T::Int, 0, &P::_tankLevel},
        {"shipLevel", T::Int, 0, &P::_shipLevel},
        {"trainLevel", T::Int, 0, &P::_trainLevel},
        {"heliLevel", T::Int, 0, &P::_heliLevel},
        {"airliftLevel", T::Int, 0, &P::_airliftLevel},
        {"jetFightLevel", T::Int, 0, &P::_jetFightLevel},
        {"jetWSLevel", T::Int, 0, &P::_jetWSLevel},
        {"machineGunLevel", T::Int, 0, &P::_machineGunLevel},
        {"ISPRIVACYPOLICYACCEPTED", T::Int, 0, &P::_ISPRIVACYPOLICYACCEPTED},
        {"graphicsQuality", T::Int, kQualityHigh, &P::_graphicsQuality},
        // Read and written directly through the settings; never cached in a field.
        {kUnlockedLevelsCounter, T::Int, 0},
        {kCurrentLevel, T::Int, 0},
    }};
    return kKeys;
}

// Returns null for a key outside the table, such as the "Level7" marks that levelKey builds.
const Preferences::StoredKey* Preferences::findKey(std::string_view key) {
    for (const auto& row : storedKeys())
        if (row.key == key) return &row;
    return nullptr;
}

std::string Preferences::levelKey(int missionNumber) {
    return "Level" + std::to_string(missionNumber);
}

// Changes the store alone. Fields that were loaded before keep their values, so the limits reach
// them only when they are applied before LoadAll.
void Preferences::limitStoredValues(plat::SettingsStore& store, int missionCount) {
    store.limitInt(kCurrentLevel, 1, missionCount);
    store.limitInt(kUnlockedLevelsCounter, 0, missionCount);
    // The row is found by its field, so the key's spelling stays in the table alone.
    for (const auto& row : storedKeys())
        if (row.intField == &Preferences::_unlockedlevels) store.limitInt(row.key, 0, missionCount);
}

// The store is required here, while applyGraphicsQuality accepts a runtime without render
// settings.
plat::SettingsStore& Preferences::settings() const { return runtime().get<plat::SettingsStore>(); }

// The member pointer serves twice: it names the field to set and finds the row whose key is
// stored. A field without a row would change in memory only and be lost at the next start.
void Preferences::writeInt(int Preferences::*field, int v) {
    this->*field = v;
    for (const auto& row : storedKeys())
        if (row.intField == field) {
            settings().setInt(row.key, v);
            return;
        }
}

// Float fields have their own column in the table, so they need this twin of writeInt.
void Preferences::writeFloat(float Preferences::*field, float v) {
    this->*field = v;
    for (const auto& row : storedKeys())
        if (row.floatField == field) {
            settings().setFloat(row.key, v);
            return;
        }
}

void Preferences::sound(float v) { writeFloat(&Preferences::_sound, v); }
void Preferences::music(float v) { writeFloat(&Preferences::_music, v); }
void Preferences::Rcc_Steering_controls(int v) {
    writeInt(&Preferences::_rcc_Steering_controls, v);
}
void Preferences::Rcccontrols(int v) { writeInt(&Preferences::_rcccontrols, v); }
void Preferences::Helicontrols(int v) { writeInt(&Preferences::_helicontrols, v); }
// The field decides the stored key, not the setter's name: Tank_con(1) sets _tank_con and stores 1
// under "tank_controls".
void Preferences::Tank_con(int v) { writeInt(&Preferences::_tank_con, v); }
void Preferences::JetFighting_con(int v) { writeInt(&Preferences::_jetFighting_con, v); }
void Preferences::Train_con(int v) { writeInt(&Preferences::_train_con, v); }
void Preferences::Machinegun_con(int v) { writeInt(&Preferences::_machinegun_con, v); }
void Preferences::WSjets_Controls(int v) { writeInt(&Preferences::_wsjets_controls, v); }
void Preferences::Ship_controls(int v) { writeInt(&Preferences::_ship_controls, v); }
void Preferences::Heli2Data(int v) { writeInt(&Preferences::_heli2Data, v); }
void Preferences::Helipad_one(int v) { writeInt(&Preferences::_helipad_one, v); }
void Preferences::Swipe(int v) { writeInt(&Preferences::_swipe, v); }
void Preferences::Life(int v) { writeInt(&Preferences::_life, v); }
void Preferences::isfirstTime(int v) { writeInt(&Preferences::_isfirstTime, v); }
void Preferences::firstTimeOnLevelScreen(int v) {
    writeInt(&Preferences::_firstTimeOnLevelScreen, v);
}
// This value has its own key and field, apart from kUnlockedLevelsCounter, which lives in the
// store alone. CheckForANewLevel raises both.
void Preferences::UnlockedLevels(int v) { writeInt(&Preferences::_unlockedlevels, v); }
void Preferences::levelSelection(int v) { writeInt(&Preferences::_levelSelection, v); }
void Preferences::rccLevel(int v) { writeInt(&Preferences::_rccLevel, v); }
void Preferences::busLevel(int v) { writeInt(&Preferences::_busLevel, v); }
void Preferences::carLevel(int v) { writeInt(&Preferences::_carLevel, v); }
void Preferences::tankLevel(int v) { writeInt(&Preferences::_tankLevel, v); }
void Preferences::shipLevel(int v) { writeInt(&Preferences::_shipLevel, v); }
void Preferences::trainLevel(int v) { writeInt(&Preferences::_trainLevel, v); }
void Preferences::heliLevel(int v) { writeInt(&Preferences::_heliLevel, v); }
void Preferences::airliftLevel(int v) { writeInt(&Preferences::_airliftLevel, v); }
void Preferences::jetFightLevel(int v) { writeInt(&Preferences::_jetFightLevel, v); }
void Preferences::jetWSLevel(int v) { writeInt(&Preferences::_jetWSLevel, v); }
void Preferences::machineGunLevel(int v) { writeInt(&Preferences::_machineGunLevel, v); }
void Preferences::ISPRIVACYPOLICYACCEPTED(int v) {
    writeInt(&Preferences::_ISPRIVACYPOLICYACCEPTED, v);
}

void Preferences::graphicsQuality(int v) {
    writeInt(&Preferences::_graphicsQuality, v);
    // Must follow the write, because it reads the quality from the field.
    applyGraphicsQuality();
}

// Any value other than kQualityLow selects high quality. Without render settings the choice is
// just kept in the field.
void Preferences::applyGraphicsQuality() const {
    if (auto* render = runtime().find<plat::RenderSettings>())
        render->quality =
            _graphicsQuality == kQualityLow ? plat::RenderQuality::Low : plat::RenderQuality::High;
}

// The flag's number is added to the first flag row: a flag with the value 3 reads row 22,
// "tankLevel". The row must have an int field, since its member pointer is followed unchecked.
int Preferences::modeFlag(ModeFlag f) const {
    return this->*storedKeys()[kFirstModeFlagRow + static_cast<std::size_t>(f)].intField;
}

// Goes through writeInt, so the flag is stored as well as set.
void Preferences::setModeFlag(ModeFlag f, int v) {
    writeInt(storedKeys()[kFirstModeFlagRow + static_cast<std::size_t>(f)].intField, v);
}

std::string_view Preferences::modeFlagName(ModeFlag f) {
    return storedKeys()[kFirstModeFlagRow + static_cast<std::size_t>(f)].key;
}

void Preferences::LoadAll() {
    const auto& s = settings();
    // Rows without a field, the last two, match neither branch and are skipped. Defaults share one
    // type for both kinds of row, hence the cast for the ints.
    for (const auto& row : storedKeys()) {
        if (row.intField)
            this->*row.intField = s.getInt(row.key, static_cast<int32_t>(row.defaultValue));
        else if (row.floatField)
            this->*row.floatField = s.getFloat(row.key, row.defaultValue);
    }
    // Set here and not in onEnable, so a direct call to LoadAll also keeps a later enable from
    // reading again.
    loaded_ = true;
    applyGraphicsQuality();
}

void Preferences::onEnable() {
    // The fields are the truth from the first load on; a later enable must not reread.
    if (!loaded_) LoadAll();
}

// The Save functions write to the store only. A field with the same key keeps its old value until
// LoadAll runs, so a key that has a field should be changed through its setter.
void Preferences::Save(std::string_view name, int value) { settings().setInt(name, value); }
void Preferences::Save(std::string_view name, float value) { settings().setFloat(name, value); }
void Preferences::Save(std::string_view name, std::string_view value) {
    settings().setString(name, value);
}

// Clears the eleven mode flags, in the fields and in the store. Control choices, volumes and
// unlocked missions stay.
void Preferences::resetprefs() {
    rccLevel(0);
    trainLevel(0);
    busLevel(0);
    carLevel(0);
    tankLevel(0);
    jetWSLevel(0);
    jetFightLevel(0);
    heliLevel(0);
    airliftLevel(0);
    machineGunLevel(0);
    shipLevel(0);
}

// Unlocks the mission after the current one. With mission 3 current and "Level1" and "Level2"
// marked, both unlock counts rise by one and "Level4" is marked.
void Preferences::CheckForANewLevel() {
    auto& s = settings();
    // Stays true for mission 1, which has no earlier missions to look at.
    bool allEarlierMarked = true;
    // The current mission is read again for every comparison, as the rule is stated.
    for (int b = 1; b < s.getInt(kCurrentLevel, 0); ++b)
        if (!s.hasKey(levelKey(b))) allEarlierMarked = false;
    const int current = s.getInt(kCurrentLevel, 0);
    const int counter = s.getInt(kUnlockedLevelsCounter, 0);
    // The last mission has no next one to unlock.
    if (totalLevels > 0 && current >= totalLevels) return;
    // A gap in the earlier marks is accepted when the current mission equals the counter: mission
    // 3 with counter 3 still unlocks mission 4 if totalLevels is above 3. With totalLevels at 0
    // and a counter of 0 or more, the marks alone decide.
    if (allEarlierMarked || (counter < totalLevels && current == counter)) {
        s.setInt(kUnlockedLevelsCounter, s.getInt(kUnlockedLevelsCounter, 0) + 1);
        UnlockedLevels(UnlockedLevels() + 1);
        // This is the mark that the loop above looks for once a later mission is the current one.
        s.setInt(levelKey(current + 1), 1);
    }
}
