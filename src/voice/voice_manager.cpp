#include "voice/voice_manager.hpp"

namespace vh::voice {

std::string InterimVoiceManager::get_adapted_phrasing(std::string_view reply, Emotion /*emotion*/,
                                                      PersonalityMode /*personality*/) const {
    return std::string(reply);
}

}  // namespace vh::voice
