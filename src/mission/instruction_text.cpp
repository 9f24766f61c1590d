#include "mission/instruction_text.hpp"

#include "app/preferences.hpp"
#include "app/sound_manager.hpp"
#include "levels/level_catalogue.hpp"
#include "levels/level_selection.hpp"
#include "mission/ui_manager.hpp"
#include "platform/core/object.hpp"

namespace {
// The byte length of the UTF-8 sequence that starts with `lead`, so that a character
// outside ASCII is typed whole and the text never holds half a character.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}
}  // namespace

std::string autotextone::upperCased(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

void autotextone::onEnable() {
    stopAllSequences();
    if (typing_audio) typing_audio->volume = Preferences::instance(runtime()).sound();
    if (Sound_Manager::instance) typing_sound = Sound_Manager::instance->btnclick;
    myString.clear();
    if (txt) txt->setText({});
    myString = upperCased(sourceText());
    startSequence(AutoType());
}

std::string autotextone::sourceText() const {
    UiManager* ui = UiManager::instance.get();
    if (!ui) return {};
    if (!onStart) return ui->instructionsString;
    // The objective, from the mission table the selection screen shows it from.
    const levels::MissionInfo* m = levels::findMission(LevelSelection::levelNumber);
    if (!m) {
        logWarning("autotextone: no objective text for mission " +
                   std::to_string(LevelSelection::levelNumber));
        return {};
    }
    return m->text;
}

plat::Sequence autotextone::AutoType() {
    // The text is copied: a re-show restarts typing from a fresh copy.
    const std::string text = myString;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n =
            std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        if (txt) txt->text.append(text, at, n);
        at += n;
        if (typing_audio && typing_sound) typing_audio->playOneShot(typing_sound);
        co_await plat::GameSeconds(delay);
    }
    if (playBtn) playBtn->setActive(true);
}
