#pragma once
// A second, simpler reading of the user's mood beside the voice's scoring detector: the first
// rule that matches decides, the tone label of the user's voice before the text and the text
// before the recent turns; and a sentence put before a reply for that mood. A library module for
// callers that have a voice tone at hand.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/records.hpp"

namespace vh::intelligence::emotional_intelligence {

enum class EmotionalState : std::uint8_t {
    Happy,
    Excited,
    Frustrated,
    Confused,
    Focused,
    Stressed,
    Neutral
};

// The first match of: the tone's phrase groups (when a tone is given), the text's phrase groups
// (both lower-cased substring tests), the user's three most recent turns (all holding "error",
// or all the same and shorter than 10 bytes: Frustrated); otherwise Neutral. `history`: rows
// oldest first, as the store returns them.
EmotionalState detect_emotion(std::optional<std::string_view> voice_tone, std::string_view text,
                              const std::vector<database::ConversationEntry>& history);

// The text with the state's opening sentence and a blank line before it; Focused and Neutral
// give the text as it is. The text is not trimmed.
std::string adapt_response(EmotionalState state, std::string_view text);

}  // namespace vh::intelligence::emotional_intelligence
