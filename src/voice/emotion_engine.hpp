#pragma once
// The user's emotional state as read from a command text and the recent turns. The scorer is
// an interface so the command pipeline can be tested with a scripted one; the program's own
// answers Neutral until the keyword scorer is written.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "database/records.hpp"

namespace vh::voice {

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

// "happy", "excited", ... "neutral".
std::string_view emotion_name(Emotion emotion);

// The emotion with that lower-case name; none for any other text.
std::optional<Emotion> emotion_from_name(std::string_view name);

struct DetectedEmotion {
    Emotion emotion = Emotion::Neutral;
    double confidence = 0.0;
};

class EmotionEngine {
public:
    virtual ~EmotionEngine() = default;
    // `history`: the last stored conversation rows, oldest first.
    virtual DetectedEmotion detect_emotion(
        std::string_view text, const std::vector<database::ConversationEntry>& history) const = 0;
};

// Neutral for every text, until the keyword scorer replaces it.
class InterimEmotionEngine final : public EmotionEngine {
public:
    DetectedEmotion detect_emotion(
        std::string_view text,
        const std::vector<database::ConversationEntry>& history) const override;
};

}  // namespace vh::voice
