#include "voice/speech_style_engine.hpp"

namespace vh::voice {

SpeechStyle InterimSpeechStyleEngine::determine_style(Emotion emotion,
                                                      PersonalityMode personality) const {
    return {emotion, personality};
}

std::string InterimSpeechStyleEngine::format_text_style(std::string_view text,
                                                        const SpeechStyle& /*style*/) const {
    return std::string(text);
}

}  // namespace vh::voice
