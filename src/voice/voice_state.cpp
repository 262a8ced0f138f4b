#include "voice/voice_state.hpp"

namespace vh::voice {

std::string_view voice_state_name(VoiceState state) {
    switch (state) {
        case VoiceState::Idle: return "Idle";
        case VoiceState::Listening: return "Listening";
        case VoiceState::Processing: return "Processing";
        case VoiceState::Speaking: return "Speaking";
    }
    return "Idle";
}

}  // namespace vh::voice
