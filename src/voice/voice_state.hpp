#pragma once
// What the voice pipeline is doing; AppState::voice_state starts at Idle. Each access takes the
// handle's lock for one read or one write and nothing else.

#include <cstdint>
#include <string_view>

#include "core/guarded.hpp"

namespace vh::voice {

enum class VoiceState : std::uint8_t { Idle, Listening, Processing, Speaking };

using VoiceStateHandle = Guarded<VoiceState>;

// "Idle", "Listening", "Processing" or "Speaking".
std::string_view voice_state_name(VoiceState state);

// The state as the pages know it: "idle", "listening", "processing" or "speaking".
std::string_view voice_state_event_text(VoiceState state);

// The current state; a poisoned handle reads as Idle.
VoiceState read_voice_state(VoiceStateHandle& handle);

// Stores the state; a poisoned handle is left alone.
void set_voice_state(VoiceStateHandle& handle, VoiceState state);

// What a compare-and-set did: wrote, found another state (nothing written), or found the lock
// poisoned (nothing written, and nothing known about the state).
enum class StateWrite { Written, Moved, Poisoned };

// Stores the state only while the handle holds `expected`.
StateWrite write_voice_state_if(VoiceStateHandle& handle, VoiceState expected, VoiceState state);

// write_voice_state_if(...) == StateWrite::Written.
bool set_voice_state_if(VoiceStateHandle& handle, VoiceState expected, VoiceState state);

}  // namespace vh::voice
