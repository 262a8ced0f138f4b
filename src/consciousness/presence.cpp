#include "consciousness/presence.hpp"

#include <string>

#include "app_state.hpp"
#include "voice/presence_system.hpp"

namespace vh::consciousness {

void set_presence_state(const shell::AppHandle& app, Guarded<PresenceState>& presence,
                        PresenceState new_state) {
    auto guard = presence.lock();
    if (!guard) return;  // poisoned: nothing is stored, sent or played
    **guard = new_state;
    // The lock stays held across the event and the sound, so concurrent callers reach the page
    // and the speaker in the order their states were stored. Emitting only queues.
    try {
        app.emit(kPresenceEvent,
                 OrderedJson{{"state", std::string(presence_state_name(new_state))}});
    } catch (...) {
        // A send that fails is dropped; the state and its sound still change.
    }
    voice::presence_system::play_presence_signature(app, new_state);
}

void set_presence_state(const shell::AppHandle& app, const app_state::AppState& state,
                        PresenceState new_state) {
    if (state.presence) set_presence_state(app, *state.presence, new_state);
}

}  // namespace vh::consciousness
