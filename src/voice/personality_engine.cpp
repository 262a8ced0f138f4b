#include "voice/personality_engine.hpp"

#include <array>
#include <string>

#include "text/unicode.hpp"

namespace vh::voice {
namespace {

constexpr std::array<std::string_view, 5> kNames = {"assistant", "friendly", "professional",
                                                    "companion", "developer"};

struct SwitchGroup {
    PersonalityMode mode;
    std::array<std::string_view, 6> phrases;  // empty entries unused
};

constexpr std::array<SwitchGroup, 5> kSwitchGroups = {{
    {PersonalityMode::Friendly,
     {"friendly mode", "switch to friendly", "change to friendly", "be friendly",
      "personality friendly", ""}},
    {PersonalityMode::Professional,
     {"professional mode", "switch to professional", "change to professional",
      "be professional", "personality professional", ""}},
    {PersonalityMode::Companion,
     {"companion mode", "switch to companion", "change to companion", "be my companion",
      "personality companion", ""}},
    {PersonalityMode::Developer,
     {"developer mode", "switch to developer", "change to developer", "be a developer",
      "dev mode", "personality developer"}},
    {PersonalityMode::Assistant,
     {"assistant mode", "switch to assistant", "change to assistant", "be an assistant",
      "personality assistant", "standard mode"}},
}};

}  // namespace

std::string_view personality_name(PersonalityMode mode) {
    return kNames[static_cast<std::size_t>(mode)];
}

PersonalityMode personality_from_str(std::string_view name) {
    const std::string lower = text::to_lower(name);
    for (std::size_t i = 1; i < kNames.size(); ++i) {
        if (lower == kNames[i]) return static_cast<PersonalityMode>(i);
    }
    return PersonalityMode::Assistant;
}

PersonalityMode load_personality(database::Database& db) {
    const auto value = db.get_setting("voice_personality");
    if (!value || !*value) return PersonalityMode::Assistant;
    return personality_from_str(**value);
}

Result<void> save_personality(PersonalityMode mode, database::Database& db) {
    return db.set_setting("voice_personality", personality_name(mode));
}

std::optional<PersonalityMode> detect_switch_command(std::string_view text) {
    const std::string lower = text::to_lower(text);
    for (const SwitchGroup& group : kSwitchGroups) {
        for (std::string_view phrase : group.phrases) {
            if (!phrase.empty() && lower.find(phrase) != std::string::npos) return group.mode;
        }
    }
    return std::nullopt;
}

std::vector<std::string_view> personality_switch_phrases() {
    std::vector<std::string_view> phrases;
    for (const SwitchGroup& group : kSwitchGroups) {
        for (std::string_view phrase : group.phrases) {
            if (!phrase.empty()) phrases.push_back(phrase);
        }
    }
    return phrases;
}

}  // namespace vh::voice
