#include "recognizer_phrases.hpp"

#include <algorithm>
#include <string_view>

#include "control/emergency_stop.hpp"
#include "intelligence/entity_extractor.hpp"
#include "intelligence/intent_engine.hpp"
#include "platform/free_words_mark.hpp"
#include "pipeline/task_control.hpp"
#include "voice/voice_preferences.hpp"

namespace vh::recognizer_phrases {
namespace {

void add(std::vector<std::string>& phrases, std::string_view phrase) {
    if (phrase.empty()) return;
    if (std::find(phrases.begin(), phrases.end(), phrase) != phrases.end()) return;
    phrases.emplace_back(phrase);
}

void add_definitions(std::vector<std::string>& phrases,
                     std::span<const intelligence::CommandDefinition> definitions) {
    for (const intelligence::CommandDefinition& definition : definitions) {
        add(phrases, definition.phrase);
        for (const std::string& synonym : definition.synonyms) add(phrases, synonym);
    }
}

}  // namespace

std::vector<std::string> assemble(std::span<const intelligence::CommandDefinition> built_in,
                                  std::span<const intelligence::CommandDefinition> plugins) {
    std::vector<std::string> phrases;
    add_definitions(phrases, built_in);
    add_definitions(phrases, plugins);
    for (const std::string_view phrase : pipeline::kTaskControlPhrases) add(phrases, phrase);
    for (const std::string_view phrase : control::kEmergencyPhrases) add(phrases, phrase);
    for (const std::string_view phrase : voice::VoicePreferences::command_phrases()) {
        add(phrases, phrase);
    }
    // The beginnings of the commands that take the user's own words after them.
    for (const auto* openings : {&intelligence::kRememberOpenings,
                                 &intelligence::kWebSearchPrefixes}) {
        for (const std::string_view opening : *openings) {
            add(phrases, std::string(opening) + std::string(platform::kFreeWordsMark));
        }
    }
    return phrases;
}

}  // namespace vh::recognizer_phrases
