#pragma once
// The assistant's reply personality: its stored name and the spoken phrases that switch it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "database/db.hpp"

namespace vh::voice {

enum class PersonalityMode : std::uint8_t {
    Assistant,
    Friendly,
    Professional,
    Companion,
    Developer
};

// "assistant", "friendly", "professional", "companion" or "developer".
std::string_view personality_name(PersonalityMode mode);

// The mode named, in any case; every other text gives Assistant.
PersonalityMode personality_from_str(std::string_view name);

// voice_personality through personality_from_str; missing or unreadable gives Assistant.
PersonalityMode load_personality(database::Database& db);

// Writes voice_personality.
Result<void> save_personality(PersonalityMode mode, database::Database& db);

// The mode of the first phrase group (friendly, professional, companion, developer, assistant)
// of which a phrase occurs anywhere in the lower-cased text; none when no phrase occurs.
std::optional<PersonalityMode> detect_switch_command(std::string_view text);

// Every phrase detect_switch_command looks for, group by group.
std::vector<std::string_view> personality_switch_phrases();

}  // namespace vh::voice
