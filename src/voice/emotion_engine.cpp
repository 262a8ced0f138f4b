#include "voice/emotion_engine.hpp"

#include <array>

namespace vh::voice {
namespace {

constexpr std::array<std::string_view, 9> kNames = {"happy",    "excited",  "sad",
                                                    "angry",    "frustrated", "confused",
                                                    "stressed", "focused",  "neutral"};

}  // namespace

std::string_view emotion_name(Emotion emotion) { return kNames[static_cast<std::size_t>(emotion)]; }

std::optional<Emotion> emotion_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<Emotion>(i);
    }
    return std::nullopt;
}

DetectedEmotion InterimEmotionEngine::detect_emotion(
    std::string_view /*text*/, const std::vector<database::ConversationEntry>& /*history*/) const {
    return {Emotion::Neutral, 1.0};
}

}  // namespace vh::voice
