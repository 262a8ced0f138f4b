#pragma once
// The user's emotional state as read from a command text, its punctuation and capitals, and the
// user's recent turns: a fixed keyword-and-rule scorer, no model and no state. The command
// pipeline reaches it through the EmotionEngine interface so its tests can script the emotion.

#include <cstdint>
#include <string_view>
#include <vector>

#include "database/records.hpp"

namespace vh::voice {

// The order is the detector's tie-break order and the index of every per-emotion table.
enum class Emotion : std::uint8_t {
    Happy,
    Excited,
    Sad,
    Angry,
    Frustrated,
    Confused,
    Stressed,
    Focused,
    Neutral
};

// "happy", "excited", ... "neutral": the form kept in the setting voice_active_emotion.
std::string_view emotion_name(Emotion emotion);

// The emotion whose lower-case name the text is, in any case; every other text (the empty one
// included) gives Neutral.
Emotion emotion_from_str(std::string_view name);

struct EmotionResult {
    Emotion emotion = Emotion::Neutral;
    float confidence = 0.0F;  // 0 to 1

    friend bool operator==(const EmotionResult&, const EmotionResult&) = default;
};

// Scores each emotion from keyword groups (substrings of the lower-cased text, also inside
// longer words), an exclamation mark, a question mark, a shouted word and the user's last three
// turns, and picks the highest score (ties to the earlier emotion); below 0.5 the user is
// Neutral. The confidence is the winning score over the sum of all scores plus 0.5.
// `history`: conversation rows oldest first, as the store returns them; only the user's rows
// count. Every text and history gives a result.
EmotionResult detect_emotion(std::string_view text,
                             const std::vector<database::ConversationEntry>& history);

class EmotionEngine {
public:
    virtual ~EmotionEngine() = default;
    // `history`: the last stored conversation rows, oldest first.
    virtual EmotionResult detect_emotion(
        std::string_view text, const std::vector<database::ConversationEntry>& history) const = 0;
};

// The program's engine: the scorer above.
class ScoringEmotionEngine final : public EmotionEngine {
public:
    EmotionResult detect_emotion(
        std::string_view text,
        const std::vector<database::ConversationEntry>& history) const override;
};

}  // namespace vh::voice
