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

std::string_view voice_state_event_text(VoiceState state) {
    switch (state) {
        case VoiceState::Idle: return "idle";
        case VoiceState::Listening: return "listening";
        case VoiceState::Processing: return "processing";
        case VoiceState::Speaking: return "speaking";
    }
    return "idle";
}

VoiceState read_voice_state(VoiceStateHandle& handle) {
    auto guard = handle.lock();
    if (!guard) return VoiceState::Idle;
    return **guard;
}

void set_voice_state(VoiceStateHandle& handle, VoiceState state) {
    if (auto guard = handle.lock()) **guard = state;
}

StateWrite write_voice_state_if(VoiceStateHandle& handle, VoiceState expected, VoiceState state) {
    auto guard = handle.lock();
    if (!guard) return StateWrite::Poisoned;
    if (**guard != expected) return StateWrite::Moved;
    **guard = state;
    return StateWrite::Written;
}

bool set_voice_state_if(VoiceStateHandle& handle, VoiceState expected, VoiceState state) {
    return write_voice_state_if(handle, expected, state) == StateWrite::Written;
}

}  // namespace vh::voice
