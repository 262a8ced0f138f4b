#include "voice/presence_system.hpp"

#include "core/never_destroyed.hpp"

namespace vh::voice::presence_system {

CallRecorder<consciousness::PresenceState>& recorder() {
    return never_destroyed<CallRecorder<consciousness::PresenceState>>();
}

void play_presence_signature(consciousness::PresenceState state) { recorder().record(state); }

}  // namespace vh::voice::presence_system
