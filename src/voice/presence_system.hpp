#pragma once
// The presence sounds. Until sound playback exists, each request is only recorded: the state
// whose sound would now be playing is recorder().last().

#include "consciousness/presence_state.hpp"
#include "voice/call_recorder.hpp"

namespace vh::voice::presence_system {

// Stops the presence sound that is playing and starts the given state's; returns at once.
void play_presence_signature(consciousness::PresenceState state);

// Every state asked for so far, process-wide, in call order.
CallRecorder<consciousness::PresenceState>& recorder();

}  // namespace vh::voice::presence_system
