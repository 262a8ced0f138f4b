#pragma once
// The pacing of a reply for the user's emotion and the assistant's personality, and the pause
// marks it puts in the text. An interface so the command pipeline can be tested with a fake;
// the program's own keeps the text unchanged until the style table is written.

#include <string>
#include <string_view>

#include "voice/emotion_engine.hpp"
#include "voice/personality_engine.hpp"

namespace vh::voice {

// The style chosen for one reply; for now it only remembers the pair it was chosen for.
struct SpeechStyle {
    Emotion emotion = Emotion::Neutral;
    PersonalityMode personality = PersonalityMode::Assistant;
};

class SpeechStyleEngine {
public:
    virtual ~SpeechStyleEngine() = default;
    virtual SpeechStyle determine_style(Emotion emotion, PersonalityMode personality) const = 0;
    // The text with pause marks for the slow styles.
    virtual std::string format_text_style(std::string_view text,
                                          const SpeechStyle& style) const = 0;
};

class InterimSpeechStyleEngine final : public SpeechStyleEngine {
public:
    SpeechStyle determine_style(Emotion emotion, PersonalityMode personality) const override;
    std::string format_text_style(std::string_view text, const SpeechStyle& style) const override;
};

}  // namespace vh::voice
