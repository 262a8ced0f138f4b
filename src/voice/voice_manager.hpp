#pragma once
// The reply reworded for the user's emotion and the assistant's personality. An interface so
// the command pipeline can be tested with a fake; the program's own leaves every text
// unchanged until the phrasing templates are written (a Neutral reply stays unchanged with
// them too).

#include <string>
#include <string_view>

#include "voice/emotion_engine.hpp"
#include "voice/personality_engine.hpp"

namespace vh::voice {

class VoiceManager {
public:
    virtual ~VoiceManager() = default;
    // Unchanged for Neutral or an empty text.
    virtual std::string get_adapted_phrasing(std::string_view reply, Emotion emotion,
                                             PersonalityMode personality) const = 0;
};

class InterimVoiceManager final : public VoiceManager {
public:
    std::string get_adapted_phrasing(std::string_view reply, Emotion emotion,
                                     PersonalityMode personality) const override;
};

}  // namespace vh::voice
