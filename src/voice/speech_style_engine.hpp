#pragma once
// The pacing of a reply for the user's emotion and the assistant's personality, and the pause
// marks it puts in the text. Two constant tables: a base row per personality and an adjustment
// per emotion. The command pipeline reaches them through the SpeechStyleEngine interface so its
// tests can use a fake.

#include <string>
#include <string_view>

#include "voice/emotion_engine.hpp"
#include "voice/personality_engine.hpp"

namespace vh::voice {

// Six speech parameters, all single precision. The defaults are the Assistant personality's
// base row (the Neutral style of the default personality).
struct SpeechStyle {
    float rate = 1.0F;            // speaking-rate factor, 0.5 to 2.0 after determine_style
    float pause_length = 1.0F;    // pause-length factor, 0.5 to 2.0 after determine_style
    float pitch = 1.0F;           // pitch factor
    float warmth = 0.5F;          // 0 to 1
    float expressiveness = 0.5F;  // 0 to 1
    float formality = 0.8F;       // 0 to 1

    friend bool operator==(const SpeechStyle&, const SpeechStyle&) = default;
};

// The personality's base row with the emotion's adjustment, rate and pause length clamped to
// 0.5..2.0.
SpeechStyle determine_style(Emotion emotion, PersonalityMode personality);

// For a warm, slow style (warmth above 0.85 and rate below 0.95) ", ", "; " and " - " become
// "... "; then every double blank becomes one (left to right, so three become two), and every
// "..." is followed by a blank.
std::string format_text_style(std::string_view text, const SpeechStyle& style);

class SpeechStyleEngine {
public:
    virtual ~SpeechStyleEngine() = default;
    virtual SpeechStyle determine_style(Emotion emotion, PersonalityMode personality) const = 0;
    // The text with pause marks for the slow styles.
    virtual std::string format_text_style(std::string_view text,
                                          const SpeechStyle& style) const = 0;
};

// The program's engine: the two functions above.
class TableSpeechStyleEngine final : public SpeechStyleEngine {
public:
    SpeechStyle determine_style(Emotion emotion, PersonalityMode personality) const override;
    std::string format_text_style(std::string_view text, const SpeechStyle& style) const override;
};

}  // namespace vh::voice
