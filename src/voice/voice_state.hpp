#pragma once
// What the voice pipeline is doing; AppState::voice_state starts at Idle.

#include <cstdint>
#include <string_view>

namespace vh::voice {

enum class VoiceState : std::uint8_t { Idle, Listening, Processing, Speaking };

// "Idle", "Listening", "Processing" or "Speaking".
std::string_view voice_state_name(VoiceState state);

}  // namespace vh::voice
